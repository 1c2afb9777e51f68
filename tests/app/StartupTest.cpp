#include "support/TestWindow.h"

#include "platform/InstanceLock.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

namespace {

QString testWord() {
    return QString::fromUtf8(VELKOR_TEST_WORD_1) + QString::fromUtf8(VELKOR_TEST_WORD_2) +
           QString::fromUtf8(VELKOR_TEST_WORD_3);
}

const QString kRefusal =
    QStringLiteral("Программа уже запущена или завершена некорректно!\nЕсли программа не запущена - "
                   "завершите сеанс пользователя и повторите снова.");

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Startup, NormalStartDeletesLeftoverDownloadAndArmsTheUpdateCheck) {
    TestWindow tw({}, false);
    writeFile(tw.dir() + "/version", "half a download");
    tw.create();
    ASSERT_TRUE(tw.app().shouldRun());
    EXPECT_FALSE(QFile::exists(tw.dir() + "/version"));
    EXPECT_TRUE(tw.app().versionTimer()->isActive());
    EXPECT_EQ(tw.app().versionTimer()->interval(), 30000);
    EXPECT_FALSE(tw.radio().connected());
    EXPECT_EQ(tw->windowTitle(), QStringLiteral("ТАЛВИР - Velkor"));
    EXPECT_TRUE(tw->isVisible());
}

struct WordCase {
    const char* name;
    QString argument;
    bool testMode;
};

class TestWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(TestWordTest, OnlyTheExactWordTurnsTestModeOn) {
    const WordCase& c = GetParam();
    TestWindow tw(QStringList{c.argument});
    ASSERT_TRUE(tw.app().shouldRun()) << c.name;
    EXPECT_EQ(tw.app().testMode(), c.testMode) << c.name;
    EXPECT_EQ(ctl<QAction>(tw, "MenuModeTest")->isChecked(), c.testMode) << c.name;
    EXPECT_EQ(ctl<QAction>(tw, "MenuModeTest")->isVisible(), c.testMode) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Words, TestWordTest,
                         ::testing::Values(WordCase{"exact", testWord(), true},
                                           WordCase{"lower case", testWord().toLower(), false},
                                           WordCase{"longer", testWord() + "X", false},
                                           WordCase{"shorter", testWord().left(3), false},
                                           WordCase{"none", QString(), false},
                                           WordCase{"update in lower case", "update", false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(Startup, TestWordIsOnlyLookedForInTheFirstArgument) {
    TestWindow tw(QStringList{"x", testWord()});
    EXPECT_FALSE(tw.app().testMode());
}

// The update's copy only finishes the update (here: refuses a download no
// publisher signed) and starts the program; nothing of a normal start runs.
TEST(Startup, UpdateStartOnlyFinishesTheUpdate) {
    TestWindow tw(QStringList{"UPDATE"}, false);
    writeFile(tw.dir() + "/Velkor", "old program");
    writeFile(tw.dir() + "/version", "new program");
    tw.create();

    EXPECT_FALSE(tw.app().shouldRun());
    EXPECT_EQ(readFile(tw.dir() + "/Velkor"), QByteArray("old program"));
    EXPECT_FALSE(QFile::exists(tw.dir() + "/version"));
    EXPECT_EQ(tw.shell.started, QStringList{tw.dir() + "/Velkor"});
    // None of the normal start runs: no settings, no update check, and the
    // lock, taken only to know that the old copy has ended, is free again.
    EXPECT_FALSE(QFile::exists(tw.dir() + "/Velkor.ini"));
    EXPECT_FALSE(tw.app().versionTimer()->isActive());
    InstanceLock next("velkor-test-lock", tw.dir());
    EXPECT_TRUE(next.tryLock());
}

enum class Away { Hidden, Minimized };

class SecondStart : public ::testing::TestWithParam<Away> {};

// The running copy comes forward, whether hidden or minimized; the second
// start shows nothing, ends, and leaves the first copy's files and receiver alone.
TEST_P(SecondStart, BringsTheRunningWindowBackAndEndsQuietly) {
    TestWindow first;
    first.enableLog();
    first.plug();
    pollTimerOf(first.radio()).stop(); // the first copy's own polls are not the second's doing
    TestWindow::pump(20);
    if (GetParam() == Away::Hidden)
        first->hide();
    else
        first->showMinimized();
    ASSERT_FALSE(first->isVisible() && !first->isMinimized());
    const QByteArray iniBefore = first.iniBytes();
    const QByteArray logBefore = first.logBytes();
    const auto requestsBefore = first.sim->requests.size();

    QTemporaryDir secondDir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ManualHidDeviceWatcher watcher;
    watcher.start();
    AppContext ctx = TestWindow::context(secondDir.path(), first.dir(), dialogs, shell, &watcher);
    ctx.arguments = QStringList{"--no-such-option", "x"};
    ctx.instanceWaitMs = 10000; // an answer comes at once; a slow machine must not turn it into a refusal
    Application second(ctx);

    EXPECT_FALSE(second.shouldRun());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isMinimized());
    EXPECT_FALSE(first.app().closed());
    watcher.plug(first.sim);
    TestWindow::pump();
    EXPECT_FALSE(second.radio().connected());
    EXPECT_TRUE(QDir(secondDir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(first.iniBytes(), iniBefore);
    EXPECT_EQ(first.logBytes(), logBefore);
    EXPECT_EQ(first.sim->requests.size(), requestsBefore);
    EXPECT_TRUE(first.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Away, SecondStart, ::testing::Values(Away::Hidden, Away::Minimized),
                         [](const auto& info) {
                             return info.param == Away::Hidden ? "Hidden" : "Minimized";
                         });

// A running copy that does not answer (hung, or one that never listens) gets
// the old refusal after the wait.
TEST(Startup, SecondStartIsRefusedWhenTheRunningCopyDoesNotAnswer) {
    QTemporaryDir lockDir;
    InstanceLock running("velkor-test-lock", lockDir.path());
    ASSERT_TRUE(running.tryLock());

    QTemporaryDir secondDir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ManualHidDeviceWatcher watcher;
    watcher.start();
    Application second(TestWindow::context(secondDir.path(), lockDir.path(), dialogs, shell, &watcher));

    EXPECT_FALSE(second.shouldRun());
    EXPECT_EQ(dialogs.messages, QStringList{kRefusal});
    EXPECT_TRUE(running.isLocked());
    EXPECT_TRUE(QDir(secondDir.path()).entryList(QDir::Files).isEmpty());
}

// A later start answered before this copy's own start steps have run (the
// event loop may run early, under a box of the start): its request waits for
// them, then runs.
TEST(Startup, ALaterStartAnsweredBeforeTheStartRunsAfterIt) {
    struct Unstarted : TestApp {
        Unstarted() : TestApp({}, false) { build(); }
    } ta;
    ASSERT_TRUE(ta.app().shouldRun());
    int shown = 0;
    QObject::connect(&ta.app(), &Application::showRequested, [&shown] { ++shown; });
    InstanceLock later("velkor-test-lock", ta.dir());
    ASSERT_FALSE(later.tryLock());
    EXPECT_TRUE(later.askHolder({"--show"}, 10000));
    TestApp::pump();
    EXPECT_EQ(shown, 0);
    ta.app().start(nullptr);
    TestApp::pump();
    EXPECT_EQ(shown, 1);
}

TEST(Startup, StartAfterTheFirstCopyClosedIsAccepted) {
    // The first copy has stopped answering and lets its lock go while the
    // second one waits for its second look.
    QTemporaryDir lockDir;
    InstanceLock closing("velkor-test-lock", lockDir.path());
    ASSERT_TRUE(closing.tryLock());
    QTimer::singleShot(5, [&closing] { closing.unlock(); });
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    AppContext ctx = TestWindow::context(dir.path(), lockDir.path(), dialogs, shell);
    ctx.instanceWaitMs = 200;
    Application second(ctx);
    EXPECT_TRUE(second.shouldRun());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // It now answers later starts itself.
    InstanceLock third("velkor-test-lock", lockDir.path());
    EXPECT_TRUE(third.askHolder({}, 10000));
    second.FormClose();
}

TEST(Startup, StartAfterAKilledCopyIsAccepted) {
    TestWindow tw({}, false);
    // What a killed copy leaves behind: a lock file as Qt writes it on this
    // system (its host's name as the system gives it), naming a process that
    // is gone.
    const QString lockPath = tw.dir() + "/velkor-test-lock.lock";
    QByteArray contents;
    {
        QLockFile model(lockPath);
        ASSERT_TRUE(model.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    contents.replace(0, contents.indexOf('\n'), "999999");
    writeFile(lockPath, contents);
    tw.create();
    EXPECT_TRUE(tw.app().shouldRun());
    EXPECT_TRUE(tw.dialogs.messages.isEmpty());
}

TEST(Startup, CloseReleasesTheLockSavesAndLogs) {
    TestWindow tw;
    tw.enableLog();
    InstanceLock probe("velkor-test-lock", tw.dir());
    EXPECT_FALSE(probe.tryLock());
    tw->close();
    EXPECT_TRUE(tw.app().closed());
    EXPECT_EQ(tw.quitCalls, 1);
    EXPECT_TRUE(probe.tryLock());
    EXPECT_TRUE(tw.iniText().contains("TOP_S=100"));
    EXPECT_TRUE(tw.logText().endsWith(QStringLiteral("Программа остановлена.\n")));
    EXPECT_FALSE(pollTimerOf(tw.radio()).isActive());
    // A second close does nothing more.
    tw.app().FormClose();
    EXPECT_EQ(tw.quitCalls, 1);
}

TEST(Startup, StartAndStopLinesAreLoggedOnlyWithTheLogOn) {
    TestWindow off;
    off->close();
    EXPECT_FALSE(QFile::exists(off.dir() + "/Velkor.log"));

    TestWindow on({}, false);
    TestWindow::writeIni(on.dir(), "[SETTINGS]\r\nLOG=1\r\n");
    on.create();
    on->close();
    const QStringList lines = on.logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Программа запущена. Версия 9.")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" Программа остановлена.")));
}

TEST(Startup, UnwritableSettingsFileStillLetsTheProgramClose) {
    TestWindow tw({}, false);
    // A folder where the settings file should be: every write fails, also as root.
    ASSERT_TRUE(QDir(tw.dir()).mkdir("Velkor.ini"));
    tw.create();
    // The box names the file as the system writes paths.
    const QString message =
        QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(tw.dir() + "/Velkor.ini");
    EXPECT_EQ(tw.dialogs.messages, QStringList{message});
    // The start goes on: the window is shown and the receiver attaches.
    EXPECT_TRUE(tw->isVisible());
    EXPECT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
    tw.plug();
    EXPECT_TRUE(tw.radio().connected());

    tw->close();
    EXPECT_TRUE(tw.app().closed());
    EXPECT_EQ(tw.quitCalls, 1);
    EXPECT_EQ(tw.dialogs.messages, (QStringList{message, message}));
    // What the close could not keep shows in how the program ends.
    EXPECT_EQ(tw.app().exitCode(), 1);
}

// An installed copy: settings in one folder, the log in another (made by its
// first line), the update files beside the program.
TEST(Startup, EachFileGoesToItsOwnFolder) {
    QTemporaryDir root;
    const QString config = root.filePath("config/Velkor");
    const QString data = root.filePath("data/Velkor");
    const QString program = root.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QDir().mkpath(program));
    writeFile(program + "/version", "half a download");
    writeFile(config + "/version", "not ours");
    TestWindow::writeIni(config, "[SETTINGS]\r\nLOG=1\r\n");

    ScriptedDialogs dialogs;
    RecordingShell shell;
    AppContext ctx = TestWindow::context(config, root.path(), dialogs, shell);
    ctx.logDir = data;
    ctx.programDir = program;
    {
        Application app(ctx);
        ASSERT_TRUE(app.shouldRun());
        TMain w(app);
        w.FormCreate();
        EXPECT_EQ(app.settingsPath(), config + "/Velkor.ini");
        EXPECT_EQ(app.logPath(), data + "/Velkor.log");
        app.FormClose();
    }
    EXPECT_FALSE(QFile::exists(program + "/version"));
    EXPECT_TRUE(QFile::exists(config + "/version"));
    EXPECT_TRUE(readFile(config + "/Velkor.ini").contains("TOP_S=100"));
    const QByteArray log = readFile(data + "/Velkor.log");
    EXPECT_TRUE(log.endsWith(toCp1251(QStringLiteral("Программа остановлена.")) + "\r\n"))
        << log.toStdString();
    EXPECT_EQ(QDir(program).entryList(QDir::Files), QStringList{});
}

// A close from a signal (logout) or the remote never waits for a person: a
// settings file that cannot be written is reported to the log, not in a box.
TEST(Startup, UnattendedCloseShowsNoBoxAndLogsTheFailure) {
    TestWindow tw({}, false);
    ASSERT_TRUE(QDir(tw.dir()).mkdir("Velkor.ini"));
    tw.create();
    tw.enableLog();
    const QStringList before = tw.dialogs.messages;
    tw.app().requestClose(Application::CloseReason::Unattended);
    EXPECT_TRUE(tw.app().closed());
    EXPECT_EQ(tw.quitCalls, 1);
    EXPECT_EQ(tw.dialogs.messages, before);
    const QStringList lines = tw.logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("Unable to write to " + tw.dir() + "/Velkor.ini"));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Программа остановлена.")));
}

// The lock is held while the settings are saved, so a copy started during a
// close cannot read them half written; it goes only after the stop line.
TEST(Startup, CloseKeepsTheLockUntilTheSettingsAreSaved) {
    TestWindow tw({}, false);
    ASSERT_TRUE(QDir(tw.dir()).mkdir("Velkor.ini"));
    tw.create();
    tw.dialogs.messages.clear();
    InstanceLock probe("velkor-test-lock", tw.dir());
    bool lockedDuringSave = false;
    tw.dialogs.whileShown = [&] { lockedDuringSave = !probe.tryLock(); };
    tw->close();
    ASSERT_EQ(tw.dialogs.messages.size(), 1); // the failed save, shown once
    EXPECT_TRUE(lockedDuringSave);
    EXPECT_TRUE(probe.tryLock());
}
