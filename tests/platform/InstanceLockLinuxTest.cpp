// The instance lock where only Linux can put it to the test: a dead process's
// lock file, the runtime folder, and what is left at the socket's path.
#include "InstanceLockFixture.h"
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace instance_lock_test;

// A copy that runs for hours keeps refusing others: its lock never ages out.
// (Windows keeps a held lock file closed to everyone else, so it cannot be
// aged there.)
TEST_F(InstanceLockTest, OldLockOfARunningHolderStays) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    QFile file(first.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(qint64{-3} * 3600),
                                 QFileDevice::FileModificationTime));
    file.close();
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.tryLock());
}

// The holder listens on a socket file beside its lock (a named pipe on Windows).
TEST_F(InstanceLockTest, TheSocketIsAFileBesideTheLock) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    ASSERT_TRUE(first.listen({}));
    EXPECT_EQ(first.socketPath(), QDir(m_dir.path()).filePath(kName + ".socket"));
    EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
}

// A copy that was killed leaves its lock file behind; the next start takes it over.
TEST_F(InstanceLockTest, LockLeftByADeadProcessIsTakenOver) {
    const QString path = QDir(m_dir.path()).filePath(kName + ".lock");

    // A process id that certainly belongs to no process now.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // A lock file in Qt's own format, then made to name the dead process.
    QByteArray contents;
    {
        QLockFile model(path);
        ASSERT_TRUE(model.tryLock(0));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
        model.unlock();
    }
    const qsizetype firstLineEnd = contents.indexOf('\n');
    ASSERT_GT(firstLineEnd, 0);
    contents = QByteArray::number(child) + contents.mid(firstLineEnd);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    InstanceLock lock(kName, m_dir.path());
    EXPECT_TRUE(lock.tryLock());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
}

// Without a folder the lock lies in the user's runtime folder.
TEST_F(InstanceLockTest, DefaultFolderIsTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    {
        InstanceLock first(kName);
        InstanceLock second(kName);
        EXPECT_EQ(first.filePath(), QDir(m_dir.path()).filePath(kName + ".lock"));
        EXPECT_TRUE(first.tryLock());
        EXPECT_FALSE(second.tryLock());
    }
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// A killed copy leaves its socket file; the next holder replaces it.
TEST_F(InstanceLockTest, SocketLeftByADeadCopyIsReplaced) {
    InstanceLock first(kName, m_dir.path());
    {
        // A bound socket whose descriptor is closed: the file stays, nobody listens.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(first.socketPath());
        ASSERT_LT(path.size(), static_cast<qsizetype>(sizeof addr.sun_path));
        std::memcpy(addr.sun_path, path.constData(), static_cast<size_t>(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(first.socketPath()));
    ASSERT_TRUE(first.tryLock());
    int requests = 0;
    ASSERT_TRUE(first.listen([&requests](const QStringList&) { ++requests; }));
    InstanceLock second(kName, m_dir.path());
    EXPECT_TRUE(second.askHolder({}, 10000));
    EXPECT_EQ(requests, 1);
}

// Only a socket is ever removed; anything else at its place stays untouched,
// and the copy simply runs without answering later starts.
TEST_F(InstanceLockTest, WhatIsNotASocketIsLeftAlone) {
    InstanceLock first(kName, m_dir.path());
    const QString target = m_dir.filePath("elsewhere");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    for (const bool asLink : {false, true}) {
        QFile::remove(first.socketPath());
        if (asLink) {
            ASSERT_TRUE(QFile::link(target, first.socketPath()));
        } else {
            ASSERT_TRUE(QFile::copy(target, first.socketPath()));
        }
        ASSERT_TRUE(first.tryLock());
        EXPECT_FALSE(first.listen({})) << asLink;
        EXPECT_TRUE(first.isLocked());
        EXPECT_EQ(QFileInfo(first.socketPath()).isSymLink(), asLink);
        QFile f(first.socketPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
        first.unlock();
    }
}

} // namespace
