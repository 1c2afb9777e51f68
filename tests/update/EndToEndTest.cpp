// A whole update on loopback: the running program (here the core under test,
// with a shell that really starts programs) downloads a signed release, keeps
// a copy of the real Velkor binary as Velkor_V9 and restarts through it; that
// copy, the real program, puts the release in place and starts it.
#include "UpdateFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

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

    // The copy waits for the old program to end (5 s), then swaps and starts.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return QFile::exists(f.path("ran")); }, 60000))
        << QDir(f.dir.path()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readFile(program), release);
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_EQ(readFile(f.path("Velkor_V9")), oldProgram);
    EXPECT_FALSE(QFile::exists(f.path("version")));
    EXPECT_EQ(readFile(f.path("ran")), QByteArray("\n")); // started with no argument
}
