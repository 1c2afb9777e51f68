// The real program as a user's desktop session runs it: started with the
// simulated receiver in a folder of its own, ended by a signal.
#include "platform/InstanceLock.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

#include "VelkorConfig.h"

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

// What a desktop session gives the program: the offscreen screen, the
// simulated receiver and a private runtime folder for the instance lock.
QProcessEnvironment sessionEnvironment(const QString& runtimeDir) {
    QDir().mkpath(runtimeDir);
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELKOR_SIMULATOR", "1");
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}

// A copy of the program in a folder of its own, which therefore keeps its
// files beside it, with `ini` as its settings file (none when empty). Empty
// when the copy could not be made.
QString portableCopy(const QString& folder, const QByteArray& ini) {
    const QString program = folder + "/Velkor";
    if (!QFile::copy(QStringLiteral(VELKOR_BINARY), program))
        return {};
    if (!ini.isEmpty()) {
        QFile file(folder + "/Velkor.ini");
        if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
            return {};
    }
    return program;
}

bool endWithSigterm(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class EndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(EndedBySignal, ClosesLikeTheMenuDoes) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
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

// Logout while the receiver answers each call only after 900 ms, with the
// attach's reads under way: the close leaves out what no longer fits its time,
// says so in the log, saves the settings and ends.
TEST(EndedBySignalWithASlowReceiver, LeavesOutWhatDoesNotFitAndSavesTheSettings) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    QProcessEnvironment env = sessionEnvironment(dir.path() + "/runtime");
    env.insert("VELKOR_SIMULATOR_STALL_MS", "900");
    QProcess velkor;
    velkor.setProcessEnvironment(env);
    velkor.start(program, {});
    ASSERT_TRUE(velkor.waitForStarted(10000));
    const QString log = dir.path() + "/Velkor.log";
    ASSERT_TRUE(waitFor([&] { return readText(log).contains(QStringLiteral("Программа запущена")); }, 30000));
    // The attach of so slow a receiver takes a minute; it is well under way.
    QThread::msleep(1500);

    EXPECT_TRUE(endWithSigterm(velkor)) << velkor.readAllStandardError().toStdString();
    const QString text = readText(log);
    EXPECT_TRUE(text.contains(QStringLiteral("Закрытие: приёмник не успевает"))) << text.toStdString();
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("Программа остановлена."))) << text.toStdString();
    const QString ini = readText(dir.path() + "/Velkor.ini");
    EXPECT_TRUE(ini.contains("TOP_S=100\nLEFT_S=100\n")) << ini.toStdString();
}

// Logout while a start-up box waits for an answer (the settings file cannot be
// written: a folder stands in its place): the signal answers the box, the close
// goes on without waiting for anyone and says what failed on stderr.
TEST(EndedBySignalDuringABox, EndsWithoutWaitingForAPerson) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), {});
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Velkor.ini"));
    const QString runtime = dir.path() + "/runtime";
    QProcess velkor;
    QProcessEnvironment env = sessionEnvironment(runtime);
    env.insert("LC_ALL", "ru_RU.UTF-8"); // the interface in Russian, whatever this machine speaks
    velkor.setProcessEnvironment(env);
    velkor.start(program, {});
    ASSERT_TRUE(velkor.waitForStarted(10000));
    // The lock file shows that the window exists and its signal handling with it;
    // the box of the failed write-back follows straight away.
    ASSERT_TRUE(waitFor([&] { return !QDir(runtime).entryList({"*.lock"}, QDir::Files).isEmpty(); }, 30000));
    QThread::msleep(1000);
    ASSERT_EQ(velkor.state(), QProcess::Running);

    // The close could not save the settings: the program says so on stderr, in
    // its interface's language, and ends with 1.
    ::kill(static_cast<pid_t>(velkor.processId()), SIGTERM);
    ASSERT_TRUE(velkor.waitForFinished(30000));
    EXPECT_EQ(velkor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(velkor.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(velkor.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Не удалось записать файл ") + dir.path() + "/Velkor.ini"))
        << errors.toStdString();
}

// A second start hands over to the running copy and ends at once with 0; it
// shows no box (an offscreen box would never be dismissed) and writes nothing.
TEST(SecondCopy, EndsQuietlyAndLeavesTheFirstRunning) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QProcessEnvironment env = sessionEnvironment(dir.path() + "/runtime");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString log = dir.path() + "/Velkor.log";
    ASSERT_TRUE(waitFor(
        [&] { return readText(log).contains(QStringLiteral("USB-устройство Velkor подключено.")); }, 30000))
        << readText(log).toStdString();
    const QString logBefore = readText(log);

    QProcess second;
    second.setProcessEnvironment(env);
    // What a desktop launcher may pass along is no reason to speak up; only the
    // first word is the update's switch.
    second.start(program, {"file:///tmp/song.mp3", "UPDATE"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(readText(log), logBefore);

    EXPECT_TRUE(endWithSigterm(first));
}

namespace {

// Starts `program` as a copy whose start keeps it busy for `busyMs` (the test
// build plays a long settings file) and waits until it holds its lock, which
// it takes before the busy part begins.
bool startBusyCopy(QProcess& first, const QString& program, const QProcessEnvironment& env,
                   const QString& runtime, int busyMs) {
    QProcessEnvironment busyEnv = env;
    busyEnv.insert("VELKOR_TEST_BUSY_START_MS", QString::number(busyMs));
    first.setProcessEnvironment(busyEnv);
    first.start(program, {});
    return first.waitForStarted(10000) &&
           waitFor([&] { return !QDir(runtime).entryList({"*.lock"}, QDir::Files).isEmpty(); }, 30000);
}

} // namespace

// A later start while the running copy is busy for seconds (its start plays a
// long settings file in the test build): the later start waits for the
// answer, hands its verb over and ends with 0, without a box (an offscreen box
// would never be dismissed); the running copy carries the verb out.
TEST(SecondCopy, WaitsForABusyFirstCopyAndHandsItsVerbOver) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QString runtime = dir.path() + "/runtime";
    const QProcessEnvironment env = sessionEnvironment(runtime);
    QProcess first;
    ASSERT_TRUE(startBusyCopy(first, program, env, runtime, 3000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {"--station", "20"});
    const bool ended = second.waitForFinished(30000);
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended) << "the later start did not end: a box waits";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Station 20 is not set: carrying the verb out says so.
    const QString log = dir.path() + "/Velkor.log";
    EXPECT_TRUE(
        waitFor([&] { return readText(log).contains(QStringLiteral("Радиостанция 20 не задана.")); }, 30000))
        << readText(log).toStdString();

    EXPECT_TRUE(endWithSigterm(first));
}

// ---- a later start with --quit ----

namespace {

// The folder's files and folders, each with its size: what a start changed in it.
QStringList listing(const QString& folder) {
    QStringList out;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        out << path + " " + QString::number(QFileInfo(path).size());
    }
    out.sort();
    return out;
}

// Runs `Velkor --quit` to its end; false when it did not end within the wait.
bool runQuit(QProcess& quit, const QString& program, const QProcessEnvironment& env) {
    quit.setProcessEnvironment(env);
    quit.start(program, {"--quit"});
    const bool ended = quit.waitForFinished(30000);
    if (!ended)
        quit.kill();
    return ended;
}

} // namespace

// The running copy closes as its menu's Exit closes it: the settings it holds
// (the presets read from the receiver since the start) are saved, the stop line
// is the log's last, and it ends with 0. The later start comes back only once
// that is done, with 0 and nothing on stderr; it never shows the window.
TEST(QuitVerb, EndsTheRunningCopyAsItsExitDoes) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QString runtime = dir.path() + "/runtime";
    const QProcessEnvironment env = sessionEnvironment(runtime);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const QString log = dir.path() + "/Velkor.log";
    ASSERT_TRUE(waitFor(
        [&] { return readText(log).contains(QStringLiteral("USB-устройство Velkor подключено.")); }, 30000))
        << readText(log).toStdString();
    const QString ini = dir.path() + "/Velkor.ini";
    // Only the close puts the presets read at the attach into the file.
    ASSERT_FALSE(readText(ini).contains("FREQ_0=844\n")) << readText(ini).toStdString();

    QProcess quit;
    ASSERT_TRUE(runQuit(quit, program, env)) << "the --quit start did not end";
    // What the first copy had done when the later start came back.
    const QString logAtReturn = readText(log);
    const QString iniAtReturn = readText(ini);
    const bool lockFreeAtReturn = [&] {
        InstanceLock probe(QStringLiteral(VELKOR_INSTANCE_NAME), runtime);
        return probe.tryLock();
    }();
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 0);
    EXPECT_EQ(quit.readAllStandardError(), QByteArray());
    EXPECT_TRUE(lockFreeAtReturn);
    EXPECT_TRUE(logAtReturn.trimmed().endsWith(QStringLiteral("Программа остановлена.")))
        << logAtReturn.toStdString();
    EXPECT_TRUE(iniAtReturn.contains("FREQ_0=844\n")) << iniAtReturn.toStdString();
    EXPECT_TRUE(iniAtReturn.contains("TOP_S=100\nLEFT_S=100\n")) << iniAtReturn.toStdString();

    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(readText(log), logAtReturn);
    // The log holds one stop line, and no copy was started for the --quit.
    EXPECT_EQ(readText(log).count(QStringLiteral("Программа запущена")), 1);
    EXPECT_EQ(readText(log).count(QStringLiteral("Программа остановлена.")), 1);
}

// With no copy running there is nothing to close, which is no failure: the
// start makes no window, opens no receiver, writes no file and ends with 0.
TEST(QuitVerb, WithNothingRunningStartsNothingAndWritesNothing) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), {});
    ASSERT_FALSE(program.isEmpty());
    const QProcessEnvironment env = sessionEnvironment(dir.path() + "/runtime");
    const QStringList before = listing(dir.path());

    QProcess quit;
    ASSERT_TRUE(runQuit(quit, program, env)) << "the --quit start did not end: it ran as a copy of its own";
    EXPECT_EQ(quit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quit.exitCode(), 0);
    EXPECT_EQ(quit.readAllStandardError(), QByteArray());
    EXPECT_EQ(listing(dir.path()), before);
}

// A running copy that is busy at its start (a long settings file, played by
// the test build) is waited for, then closes as asked.
TEST(QuitVerb, WaitsForABusyCopyAndClosesIt) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    ASSERT_FALSE(program.isEmpty());
    const QString runtime = dir.path() + "/runtime";
    const QProcessEnvironment env = sessionEnvironment(runtime);
    QProcess first;
    ASSERT_TRUE(startBusyCopy(first, program, env, runtime, 2000));

    QProcess quit;
    ASSERT_TRUE(runQuit(quit, program, env)) << "the --quit start did not end";
    EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    const QString text = readText(dir.path() + "/Velkor.log");
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("Программа остановлена."))) << text.toStdString();
}

// A box is open in the running copy (its start could not write the settings
// back: a folder stood in the file's place, gone since). --quit answers the box
// as the Exit does, as Esc would, and the close that follows saves the
// settings and ends the copy with 0.
TEST(QuitVerb, ClosesACopyWhoseBoxIsOpen) {
    QTemporaryDir dir;
    const QString program = portableCopy(dir.path(), {});
    ASSERT_FALSE(program.isEmpty());
    const QString ini = dir.path() + "/Velkor.ini";
    ASSERT_TRUE(QDir(dir.path()).mkdir("Velkor.ini"));
    const QString runtime = dir.path() + "/runtime";
    const QProcessEnvironment env = sessionEnvironment(runtime);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // As at the logout with a box open: the box follows the lock straight away.
    ASSERT_TRUE(waitFor([&] { return !QDir(runtime).entryList({"*.lock"}, QDir::Files).isEmpty(); }, 30000));
    QThread::msleep(1000);
    ASSERT_EQ(first.state(), QProcess::Running);
    ASSERT_TRUE(QDir(dir.path()).rmdir("Velkor.ini"));

    QProcess quit;
    ASSERT_TRUE(runQuit(quit, program, env)) << "the --quit start did not end";
    EXPECT_EQ(quit.exitCode(), 0) << quit.readAllStandardError().toStdString();
    const bool firstEnded = first.waitForFinished(30000);
    if (!firstEnded)
        first.kill();
    ASSERT_TRUE(firstEnded) << "the box still waits";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(readText(ini).contains("TOP_S=100\nLEFT_S=100\n")) << readText(ini).toStdString();
}

// An installed copy: its folder is read-only, so the settings go to the user's
// configuration folder and the log to the user's data folder, and both are
// there again at the next start.
// A start that only prints, or that is given a wrong value, ends before
// anything starts: nothing is written beside the program.
TEST(CommandLineProcess, PrintsOrRefusesAndEndsWithItsCode) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* out; // expected in stdout
        const char* err; // expected in stderr
    };
    for (const Case& c : {Case{{"--help"}, 0, "--tune", ""}, Case{{"--version"}, 0, "Velkor 9", ""},
                          Case{{"--tune", "120"}, 2, "", "64-108"}, Case{{"--station", "31"}, 2, "", "1-30"},
                          Case{{"--tune", "abc"}, 2, "", "abc"}, Case{{"--bogus"}, 2, "", "--bogus"},
                          Case{{"-v"}, 2, "", "--help"},
                          // --quit stands alone: a script that adds a verb learns it at once.
                          Case{{"--quit", "--next"}, 2, "", "(--next)"},
                          // Qt's own options are Qt's, not unknown ones.
                          Case{{"-platform", "offscreen", "--version"}, 0, "Velkor 9", ""}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = portableCopy(dir.path(), {});
        ASSERT_FALSE(program.isEmpty());
        QProcess p;
        p.setProcessEnvironment(sessionEnvironment(dir.path() + "/run"));
        p.start(program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(p.exitCode(), c.exitCode) << what.toStdString();
        EXPECT_TRUE(out.contains(c.out)) << what.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << what.toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.path() + "/Velkor.ini")) << what.toStdString();
    }
}

// Run from a console with no window system (over ssh, from a script), a start
// that only prints still prints and ends with its code; it never needs a display.
TEST(CommandLineProcess, PrintsWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* out;
        const char* err;
    };
    for (const Case& c : {Case{{"--help"}, 0, "--tune", ""}, Case{{"--version"}, 0, "Velkor 9", ""},
                          Case{{"--tune", "120"}, 2, "", "64-108"},
                          // The toolkit's options are passed over as a window's start passes them.
                          Case{{"-platform", "xcb", "--version"}, 0, "Velkor 9", ""},
                          Case{{"-style=Fusion", "--reverse", "--help"}, 0, "--tune", ""}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString program = portableCopy(dir.path(), {});
        ASSERT_FALSE(program.isEmpty());
        QProcessEnvironment env = sessionEnvironment(dir.path() + "/run");
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << what.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(p.exitCode(), c.exitCode) << what.toStdString() << ": " << err.toStdString();
        EXPECT_TRUE(out.contains(c.out)) << what.toStdString() << ": " << out.toStdString();
        EXPECT_TRUE(err.contains(c.err)) << what.toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.path() + "/Velkor.ini")) << what.toStdString();
    }
}

TEST(InstalledProgram, KeepsItsFilesInTheUsersFolders) {
    QTemporaryDir root;
    const QString prefix = root.filePath("prefix");
    QProcess install;
    install.start(QStringLiteral(VELKOR_CMAKE),
                  {"--install", QStringLiteral(VELKOR_BUILD_DIR), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString installed = prefix + "/bin/Velkor";
    ASSERT_TRUE(QFileInfo(installed).isExecutable());

    // Read-only as a system folder is; the listing is compared at the end.
    QStringList before;
    for (QDirIterator it(prefix, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        before << path;
        QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                 QFile::WriteGroup | QFile::WriteOther));
    }
    QFile::setPermissions(prefix, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    struct Writable {
        QString prefix;
        ~Writable() { QProcess::execute("chmod", {"-R", "u+w", prefix}); }
    } restore{prefix};
    before.sort();

    const QString home = root.filePath("home");
    QProcessEnvironment env = sessionEnvironment(root.filePath("runtime"));
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    // Root writes into any folder; without its capabilities it is bound by
    // the permissions like every other user.
    QString launcher = installed;
    QStringList launchArgs;
    if (::geteuid() == 0) {
        launcher = QStringLiteral("setpriv");
        launchArgs = {"--bounding-set=-all", "--inh-caps=-all", "--", installed};
    }
    auto start = [&](QProcess& p, const QStringList& args = {}) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.path());
        p.start(launcher, launchArgs + args);
        return p.waitForStarted(10000);
    };
    const QString ini = home + "/.config/Velkor/Velkor.ini";
    const QString log = home + "/.local/share/Velkor/Velkor.log";

    // First start, on a fresh account.
    QProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(waitFor([&] { return readText(ini).contains("UpdateState=500"); }, 30000))
        << first.readAllStandardError().toStdString();
    // Once a second start has been answered the first copy runs its event loop.
    QProcess second;
    ASSERT_TRUE(start(second, {"--show"}));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(endWithSigterm(first)) << first.readAllStandardError().toStdString();
    QString text = readText(ini);
    EXPECT_TRUE(text.contains("TOP_S=100\nLEFT_S=100\n")) << text.toStdString();
    EXPECT_FALSE(QFile::exists(log)); // the log is off: its folder is not made either
    EXPECT_FALSE(QFile::exists(home + "/.local/share/Velkor"));

    // What the user changed since (the log switched on, the window moved).
    {
        QByteArray bytes;
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        f.close();
        bytes.replace("TOP_S=100", "TOP_S=37").replace("LEFT_S=100", "LEFT_S=41");
        bytes.replace("POWER_OFF=-1", "POWER_OFF=-1\r\nLOG=1");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QProcess third;
    ASSERT_TRUE(start(third));
    ASSERT_TRUE(waitFor(
        [&] { return readText(log).contains(QStringLiteral("USB-устройство Velkor подключено.")); }, 30000))
        << third.readAllStandardError().toStdString();
    ASSERT_TRUE(endWithSigterm(third)) << third.readAllStandardError().toStdString();
    text = readText(ini);
    EXPECT_TRUE(text.contains("LOG=1")) << text.toStdString();
    EXPECT_TRUE(text.contains("TOP_S=37\nLEFT_S=41\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("FREQ_0=844\n")) << text.toStdString();
    const QStringList lines = readText(log).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Программа запущена. Версия 9.")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Программа остановлена.")));

    QStringList after;
    for (QDirIterator it(prefix, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        after << it.next();
    after.sort();
    EXPECT_EQ(after, before);
}
