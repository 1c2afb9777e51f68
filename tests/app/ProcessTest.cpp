// The real program as a user's desktop session runs it: started with the
// simulated receiver in a folder of its own, ended by a signal.
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? fromCp1251(f.readAll()).replace("\r\n", "\n") : QString();
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

class EndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(EndedBySignal, ClosesLikeTheMenuDoes) {
    QTemporaryDir dir;
    const QString program = dir.path() + "/Velkor";
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELKOR_BINARY), program));
    {
        QFile ini(dir.path() + "/Velkor.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SETTINGS]\r\nLOG=1\r\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("runtime"));
    QFile::setPermissions(dir.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess velkor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELKOR_SIMULATOR", "1");
    env.insert("XDG_RUNTIME_DIR", dir.path() + "/runtime"); // the instance lock stays in the test's folder
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    velkor.setProcessEnvironment(env);
    velkor.setWorkingDirectory(dir.path());
    velkor.start(program, {});
    ASSERT_TRUE(velkor.waitForStarted(10000));

    const QString log = dir.path() + "/Velkor.log";
    ASSERT_TRUE(waitFor(
        [&] { return readText(log).contains(QStringLiteral("USB-устройство Velkor подключено.")); }, 30000))
        << readText(log).toStdString();

    ::kill(static_cast<pid_t>(velkor.processId()), GetParam());
    ASSERT_TRUE(velkor.waitForFinished(30000));
    EXPECT_EQ(velkor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velkor.exitCode(), 0);

    const QStringList lines = readText(log).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Программа запущена. Версия 9.")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Программа остановлена.")));
    const QString ini = readText(dir.path() + "/Velkor.ini");
    EXPECT_TRUE(ini.contains("TOP_S=100\nLEFT_S=100\n")) << ini.toStdString();
    // The simulated receiver's first preset (factory value 106,2 MHz) was read at attach.
    EXPECT_TRUE(ini.contains("FREQ_0=844\n")) << ini.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });
