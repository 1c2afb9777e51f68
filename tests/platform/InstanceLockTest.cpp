#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kName = "Velkor_test_atom";

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(InstanceLockTest, SecondLockRefusedUntilFirstLetsGo) {
    InstanceLock first(kName, m_dir.path());
    InstanceLock second(kName, m_dir.path());
    EXPECT_EQ(first.filePath(), QDir(m_dir.path()).filePath(kName + ".lock"));

    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(first.isLocked());
    EXPECT_TRUE(QFileInfo::exists(first.filePath()));
    EXPECT_FALSE(second.tryLock());
    EXPECT_FALSE(second.isLocked());

    first.unlock();
    EXPECT_FALSE(first.isLocked());
    EXPECT_FALSE(QFileInfo::exists(first.filePath()));
    EXPECT_TRUE(second.tryLock());
    EXPECT_FALSE(first.tryLock());
}

TEST_F(InstanceLockTest, AskingAgainWhileHoldingKeepsTheLock) {
    InstanceLock lock(kName, m_dir.path());
    ASSERT_TRUE(lock.tryLock());
    EXPECT_TRUE(lock.tryLock());
    EXPECT_TRUE(lock.isLocked());
}

TEST_F(InstanceLockTest, OtherNamesDoNotConflict) {
    InstanceLock first(kName, m_dir.path());
    InstanceLock other(kName + "_other", m_dir.path());
    ASSERT_TRUE(first.tryLock());
    EXPECT_TRUE(other.tryLock());
}

TEST_F(InstanceLockTest, DestroyedHolderReleases) {
    {
        InstanceLock first(kName, m_dir.path());
        ASSERT_TRUE(first.tryLock());
    }
    InstanceLock second(kName, m_dir.path());
    EXPECT_TRUE(second.tryLock());
}

// A copy that runs for hours keeps refusing others: its lock never ages out.
TEST_F(InstanceLockTest, OldLockOfARunningHolderStays) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    QFile file(first.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    file.close();
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.tryLock());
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

} // namespace
