// A whole update on loopback: the running program (here the core under test,
// with a shell that really starts programs) downloads a signed release, keeps
// a copy of the real Velkor binary as Velkor_V9 and restarts through it; that
// copy, the real program, puts the release in place and starts it.
#include "UpdateFixture.h"
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

using namespace update_test;

namespace {

class StartingShell : public RecordingShell {
public:
    explicit StartingShell(const QString& runtimeDir) : m_runtimeDir(runtimeDir) {}
    void startHidden(const QString& program, const QStringList& arguments) override {
        RecordingShell::startHidden(program, arguments);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VELKOR_SIMULATOR", "1");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("XDG_RUNTIME_DIR", m_runtimeDir);
        p.setProcessEnvironment(env);
        p.setProgram(program);
        p.setArguments(arguments);
        p.setWorkingDirectory(QFileInfo(program).absolutePath());
        p.startDetached();
    }

private:
    QString m_runtimeDir;
};

struct EndToEnd : UpdateFixture {
    AppContext realContext() {
        AppContext ctx = context();
        ctx.shell = &realShell;
        return ctx;
    }
    QTemporaryDir runtime;
    StartingShell realShell{runtime.path()};
};

} // namespace

TEST(EndToEnd, TheRealProgramPutsTheSignedReleaseInPlace) {
    EndToEnd f;
    const QString program = f.path("Velkor");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELKOR_BINARY), program));
    const QByteArray oldProgram = readFile(program);
    // The release is a script that says it ran; the block after "exit" is never read.
    const QByteArray release = signedProgram("#!/bin/sh\n"
                                             "echo \"$@\" > \"$(dirname \"$0\")/ran\"\n"
                                             "exit 0\n",
                                             10);
    f.publish(release, "10", HexDword(crcOf(release)), {QStringLiteral("Новая версия")});

    f.app = std::make_unique<Application>(f.realContext());
    QObject::connect(&f.app->updater(), &Updater::requestEnded, [&f] { ++f.requestsEnded; });
    f.app->start(nullptr);
    ASSERT_TRUE(f.waitForRequests(1));
    ASSERT_TRUE(f.app->updater().menuUpdateEnabled());
    ASSERT_TRUE(f.update());
    ASSERT_EQ(f.realShell.started, QStringList{f.path("Velkor_V9") + " UPDATE"});
    EXPECT_TRUE(f.app->closed());

    // The copy waits for the old program to end, then swaps and starts.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return QFile::exists(f.path("ran")); }, 60000))
        << QDir(f.dir.path()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readFile(program), release);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(readFile(f.path("Velkor_V9")), oldProgram);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_EQ(readFile(f.path("ran")), QByteArray("\n")); // started with no argument
}

// ---- the finishing step as the real program runs it ----

namespace {

// The program the folder holds before the update: it notes that it ran.
const QByteArray kOldScript = "#!/bin/sh\n"
                              "echo old > \"$(dirname \"$0\")/old-ran\"\n";

// A folder with the real program's copy "Velkor_V9" and the old program
// "Velkor", the copy started with "UPDATE" as the old program starts it.
struct RealFinish {
    RealFinish() {
        QFile::copy(QStringLiteral(VELKOR_BINARY), path("Velkor_V9"));
        writeFile(path("Velkor"), kOldScript);
        QFile::setPermissions(path("Velkor"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~RealFinish() {
        // A copy still showing its box is ended as a logout would end it.
        if (copy.state() != QProcess::NotRunning) {
            copy.terminate(); // SIGTERM
            if (!copy.waitForFinished(10000))
                copy.kill();
        }
    }
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        copy.setProcessEnvironment(env);
        copy.setWorkingDirectory(dir.path());
        copy.start(path("Velkor_V9"), {QStringLiteral("UPDATE")});
        copy.waitForStarted();
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    bool ran(const QString& marker, int ms = 60000) const {
        return TestApp::pumpUntil([&] { return QFile::exists(path(marker)); }, ms);
    }

    QTemporaryDir dir;
    QTemporaryDir runtime;
    QProcess copy;
};

} // namespace

// The old program is still closing (a box of its close, a busy handler) for
// longer than the copy's least wait: the copy waits for its lock, and only
// then puts the release in place and starts it.
TEST(EndToEnd, TheCopyWaitsForTheOldProgramToLetGoOfItsLock) {
    RealFinish f;
    const QByteArray release = signedProgram("#!/bin/sh\n"
                                             "echo new > \"$(dirname \"$0\")/new-ran\"\n",
                                             10);
    ASSERT_TRUE(writeFile(f.path("version"), release));
    // The old program's lock, where the real program keeps it.
    InstanceLock old(QStringLiteral(VELKOR_INSTANCE_NAME), f.runtime.path());
    ASSERT_TRUE(old.tryLock());
    f.start();
    TestApp::pump(VELKOR_UPDATE_RESTART_WAIT_MS + 2000);
    EXPECT_EQ(readFile(f.path("Velkor")), kOldScript);
    EXPECT_FALSE(QFile::exists(f.path("new-ran")));
    old.unlock();

    ASSERT_TRUE(f.ran("new-ran")) << QDir(f.dir.path()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readFile(f.path("Velkor")), release);
    EXPECT_TRUE(QFileInfo(f.path("Velkor")).isExecutable());
    EXPECT_FALSE(QFile::exists(f.path("old-ran")));
    EXPECT_TRUE(f.copy.waitForFinished(10000));
    EXPECT_EQ(f.copy.exitCode(), 0);
}

struct RealRefusal {
    const char* name;
    QByteArray version; // empty: no "version" at all
};

class RealRefusedDownload : public ::testing::TestWithParam<RealRefusal> {};

// Nothing to install, or a file nobody signed: the folder keeps its program,
// and the user gets it running again.
TEST_P(RealRefusedDownload, LeavesAWorkingProgramUnderItsName) {
    RealFinish f;
    if (!GetParam().version.isEmpty()) {
        ASSERT_TRUE(writeFile(f.path("version"), GetParam().version));
    }
    f.start();
    ASSERT_TRUE(f.ran("old-ran")) << QDir(f.dir.path()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readFile(f.path("Velkor")), kOldScript);
    EXPECT_TRUE(QFileInfo(f.path("Velkor")).isExecutable());
    EXPECT_FALSE(QFile::exists(f.path("version")));
}

INSTANTIATE_TEST_SUITE_P(Downloads, RealRefusedDownload,
                         ::testing::Values(RealRefusal{"Missing", {}},
                                           RealRefusal{"Unsigned", "#!/bin/sh\necho swapped\n"}),
                         [](const auto& info) { return std::string(info.param.name); });
