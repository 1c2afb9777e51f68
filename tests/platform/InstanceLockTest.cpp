#include "platform/InstanceLock.h"
#include "InstanceLockFixture.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <semaphore>

namespace {

using namespace instance_lock_test;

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

// ---- a later start asking the running copy to come forward ----

TEST_F(InstanceLockTest, HolderAnswersALaterStartAndGetsItsArguments) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    std::vector<QStringList> requests;
    ASSERT_TRUE(first.listen([&requests](const QStringList& args) { requests.push_back(args); }));

    InstanceLock second(kName, m_dir.path());
    ASSERT_FALSE(second.tryLock());
    const QStringList args{"--unknown", "два слова", "", "line\nbreak"};
    EXPECT_TRUE(second.askHolder(args, 10000));
    EXPECT_TRUE(second.askHolder({}, 10000));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], args);
    EXPECT_EQ(requests[1], QStringList{});
}

// A holder that does not listen (an older copy, or one whose socket could not
// be set up) gives no answer, and the asker learns it without waiting.
TEST_F(InstanceLockTest, HolderWithoutSocketGivesNoAnswer) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.askHolder({"x"}, 10000));
}

struct SilentCase {
    const char* name;
    QByteArray reply; // what the hung copy writes back, if anything
};

class SilentHolder : public InstanceLockTest, public ::testing::WithParamInterface<SilentCase> {};

// A copy that accepts the connection but never confirms (busy, hung) or
// answers something else is no answer once the time is up.
TEST_P(SilentHolder, IsNoAnswer) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(first.socketPath()));
    std::vector<std::unique_ptr<QLocalSocket>> held;
    QObject::connect(&hung, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = hung.nextPendingConnection()) {
            held.emplace_back(s);
            if (!GetParam().reply.isEmpty())
                s->write(GetParam().reply);
        }
    });
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.askHolder({"x"}, 300));
    EXPECT_EQ(held.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentHolder,
                         ::testing::Values(SilentCase{"silent", {}}, SilentCase{"wrong_reply", "?"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StrangerCase {
    const char* name;
    QByteArray bytes;
};

class StrangerBytes : public InstanceLockTest, public ::testing::WithParamInterface<StrangerCase> {};

// Whatever else connects to the socket is dropped without a request reaching
// the window, and the holder goes on answering real starts.
TEST_P(StrangerBytes, AreDroppedAndTheHolderStillAnswers) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    std::vector<QStringList> requests;
    ASSERT_TRUE(first.listen([&requests](const QStringList& args) { requests.push_back(args); }));

    QLocalSocket stranger;
    stranger.connectToServer(first.socketPath());
    ASSERT_TRUE(stranger.waitForConnected(10000));
    stranger.write(GetParam().bytes);
    // The holder may hang up before it has taken all of them (a Windows
    // pipe's write then fails): what counts is that it does hang up.
    stranger.waitForBytesWritten(10000);
    QEventLoop loop;
    QObject::connect(&stranger, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (stranger.state() == QLocalSocket::ConnectedState)
        loop.exec();
    EXPECT_EQ(stranger.state(), QLocalSocket::UnconnectedState);
    EXPECT_TRUE(stranger.readAll().isEmpty());
    EXPECT_TRUE(requests.empty());

    InstanceLock second(kName, m_dir.path());
    EXPECT_TRUE(second.askHolder({"ok"}, 10000));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], QStringList{"ok"});
}

QByteArray be32(quint32 v) {
    QByteArray b;
    QDataStream(&b, QIODevice::WriteOnly) << v;
    return b;
}

INSTANTIATE_TEST_SUITE_P(Cases, StrangerBytes,
                         ::testing::Values(StrangerCase{"wrong_tag", be32(0x12345678) + be32(0)},
                                           // the right tag, then a count that would reserve gigabytes
                                           StrangerCase{"huge_count", be32(0x564C4B52) + be32(0xFFFFFFF0)},
                                           // the right tag and one argument that never ends
                                           StrangerCase{"too_long",
                                                        be32(0x564C4B52) + be32(1) + be32(200000) +
                                                            QByteArray(qsizetype{70} * 1024, 'x')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceLockTest, OnlyTheHolderListens) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    ASSERT_TRUE(first.listen({}));
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.listen({}));
    // The holder's socket is still there and still answers.
    EXPECT_TRUE(first.isListening());
    EXPECT_TRUE(second.askHolder({}, 10000));
}

// The socket goes with the lock, so a copy that takes over finds nothing of
// the old one and can listen in its place.
TEST_F(InstanceLockTest, UnlockStopsAnsweringAndRemovesTheSocket) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    ASSERT_TRUE(first.listen({}));
    first.unlock();
    EXPECT_FALSE(first.isListening());
    EXPECT_FALSE(QFileInfo::exists(first.socketPath()));
    InstanceLock second(kName, m_dir.path());
    EXPECT_FALSE(second.askHolder({}, 10000));
    ASSERT_TRUE(second.tryLock());
    EXPECT_TRUE(second.listen({}));
}

// ---- a later start that keeps asking a running copy ----

struct HolderCase {
    const char* name;
    bool listensFirst; // the socket is set up before the busy part
    int busyMs;        // the holder's event loop does not run meanwhile
    bool letsGo;       // after the busy part it lets the lock go instead of answering
    InstanceLock::Reply reply;
};

void PrintTo(const HolderCase& c, std::ostream* os) {
    *os << c.name;
}

class BusyHolder : public InstanceLockTest, public ::testing::WithParamInterface<HolderCase> {};

// Another copy on a thread of its own: busy for longer than a second at its
// start, or not listening yet, or closing. The later start waits for it, and
// its arguments arrive once, or it takes the lock the holder let go.
TEST_P(BusyHolder, IsWaitedFor) {
    const HolderCase& c = GetParam();
    std::binary_semaphore locked(0);
    std::mutex mutex;
    std::vector<QStringList> requests;
    const QString folder = m_dir.path();
    QThread* holder = QThread::create([&] {
        InstanceLock lock(kName, folder);
        const bool took = lock.tryLock();
        const auto onRequest = [&](const QStringList& args) {
            const std::lock_guard guard(mutex);
            requests.push_back(args);
        };
        if (took && c.listensFirst)
            lock.listen(onRequest);
        locked.release();
        if (!took)
            return;
        QThread::msleep(static_cast<unsigned long>(c.busyMs));
        if (c.letsGo) {
            lock.unlock();
            return;
        }
        lock.listen(onRequest);
        QEventLoop loop; // until the test quits this thread
        loop.exec();
    });
    holder->start();
    locked.acquire();

    InstanceLock later(kName, m_dir.path());
    ASSERT_FALSE(later.tryLock());
    const InstanceLock::Reply reply = later.reachHolder({"--mute"}, 10000);
    holder->quit();
    holder->wait();
    delete holder;

    EXPECT_EQ(reply, c.reply);
    const std::lock_guard guard(mutex);
    if (c.reply == InstanceLock::Reply::Answered) {
        EXPECT_EQ(requests, std::vector<QStringList>{{"--mute"}});
    } else {
        EXPECT_TRUE(requests.empty());
        EXPECT_TRUE(later.isLocked());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusyHolder,
    ::testing::Values(HolderCase{"BusyAfterListening", true, 1500, false, InstanceLock::Reply::Answered},
                      HolderCase{"ListeningOnlyLater", false, 1500, false, InstanceLock::Reply::Answered},
                      HolderCase{"ClosingLetsTheLockGo", false, 500, true, InstanceLock::Reply::LockTaken}),
    [](const auto& info) { return std::string(info.param.name); });

// A holder that keeps its lock and never answers is given up after the wait.
TEST_F(InstanceLockTest, SilentHolderIsGivenUpAfterTheWait) {
    InstanceLock first(kName, m_dir.path());
    ASSERT_TRUE(first.tryLock());
    InstanceLock later(kName, m_dir.path());
    EXPECT_EQ(later.reachHolder({"x"}, 300), InstanceLock::Reply::NoAnswer);
    EXPECT_FALSE(later.isLocked());
    EXPECT_TRUE(first.isLocked());
}

} // namespace
