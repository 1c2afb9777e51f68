// The action log where only Linux can put it to the test: a folder another
// user may not write to, and a FIFO in place of the file.
#include "StampsLogFixture.h"
#include "platform/ActionLog.h"
#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace stamps_log_test;

TEST_F(ActionLogTest, UnwritableFolderLosesTheLineSilently) {
    const QString folder = m_dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ExeOther));
    // Root writes into any folder; the line is written as another user.
    ChildSetup setup;
    setup.uid = kNobody;
    const auto outcome = runInChild(setup, [&]() -> QByteArray {
        ActionLog log(folder, m_clock);
        log.setGate([] { return true; });
        log.WriteLog(QStringLiteral("lost"));
        return "returned";
    });
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(outcome, QByteArray("returned"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Velkor.log")));
}

// A FIFO of the log's name, with or without a reader at its other end, takes
// no line and does not hold the program up.
class ActionLogFifoTest : public ActionLogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ActionLogFifoTest, FifoTakesNoLineAndDoesNotBlock) {
    const bool withReader = GetParam();
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_log.filePath()).constData(), 0600), 0);
    int reader = -1;
    if (withReader) {
        reader = ::open(QFile::encodeName(m_log.filePath()).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
    }
    // In a child, so that a write that blocks ends in the alarm, not in a hung test.
    const auto outcome = runInChild({}, [&]() -> QByteArray {
        ::alarm(10);
        m_log.setGate([] { return true; });
        m_log.WriteLog(QStringLiteral("Программа запущена. Версия 9."));
        m_log.WriteLog(QStringLiteral("Программа остановлена."));
        return "returned";
    });
    EXPECT_EQ(outcome, QByteArray("returned"));
    if (reader >= 0) {
        char buffer[256];
        EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
        ::close(reader);
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(m_log.filePath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Readers, ActionLogFifoTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithReader" : "WithoutReader"; });

} // namespace
