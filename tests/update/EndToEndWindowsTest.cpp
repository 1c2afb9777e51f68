// A whole update on Windows, on loopback: the running program (the core under
// test, with the desktop's real shell) downloads the real Velkor.exe signed as
// a newer release for the DLLs beside it, keeps the old Velkor.exe as
// Velkor_V9.exe and restarts through it; that copy, the real program, waits
// for the old one's lock, puts the release in place of Velkor.exe and starts
// it, and the new program runs from the folder until a --quit closes it.
#include "UpdateFixture.h"
#include "platform/Shell.h"
#include "update/UpdateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

#include "VelkorConfig.h"

using namespace update_test;

namespace {

// What the folder of the program is.
enum class Copy { Portable, InstalledForTheUser };

// The environment every program started from here inherits, put back after;
// set in UTF-16, since a user's folder may have letters no code page holds.
class Environment {
public:
    void set(const wchar_t* name, const QString& value) {
        m_saved.emplace_back(name,
                             qEnvironmentVariable(QString::fromWCharArray(name).toLatin1().constData()));
        put(name, value);
    }
    ~Environment() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            put(it->first, it->second);
    }

private:
    static void put(const wchar_t* name, const QString& value) {
        ::_wputenv_s(name, reinterpret_cast<const wchar_t*>(value.utf16()));
    }
    std::vector<std::pair<const wchar_t*, QString>> m_saved;
};

struct WindowsUpdate : UpdateFixture {
    explicit WindowsUpdate(Copy copy) : copy(copy) {
        // A user's folders: Cyrillic letters and spaces.
        folder = root.filePath(copy == Copy::Portable
                                   ? QStringLiteral("Мои программы/Velkor")
                                   : QStringLiteral("Иван Петров/AppData/Local/Programs/Velkor"));
        appData = root.filePath(QStringLiteral("Иван Петров/AppData/Roaming"));
        QDir().mkpath(folder);
        QDir().mkpath(appData);
        QFile::copy(QStringLiteral(VELKOR_BINARY), program());
        // The DLLs a copy ships with; nothing loads this one, but the release
        // must be signed for it.
        writeFile(folder + QStringLiteral("/libvelkor-sample.dll"), "a library beside the program");
        if (copy == Copy::InstalledForTheUser)
            writeFile(folder + QStringLiteral("/install.ini"), "[Install]\r\nScope=CurrentUser\r\n");
        env.set(L"VELKOR_SIMULATOR", QStringLiteral("1"));
        env.set(L"APPDATA", QDir::toNativeSeparators(appData));
        config.maxProgramBytes = qint64{512} * 1024 * 1024;
    }
    ~WindowsUpdate() {
        // The new program, if it runs, closes through its own close.
        if (QFileInfo::exists(program())) {
            QProcess quit;
            quit.start(program(), {QStringLiteral("--quit")});
            quit.waitForFinished(30000);
        }
    }
    AppContext realContext() {
        AppContext ctx = context();
        ctx.shell = &realShell;
        ctx.programDir = folder;
        ctx.programFile = QStringLiteral("Velkor.exe");
        return ctx;
    }
    QString program() const { return folder + QStringLiteral("/Velkor.exe"); }
    QString at(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Where the new program keeps its settings when it runs.
    QString settingsOfTheNewProgram() const {
        return copy == Copy::Portable ? at(QStringLiteral("Velkor.ini"))
                                      : appData + QStringLiteral("/Velkor/Velkor.ini");
    }
    // The real Velkor.exe as version 10, signed for `libraries`.
    QByteArray release(const QByteArray& libraries) const {
        return signedProgram(readFile(QStringLiteral(VELKOR_BINARY)), 10, publisher(), libraries);
    }
    QByteArray librariesHere() const { return librariesDigestOf(folder); }
    void startOldProgram() {
        app = std::make_unique<Application>(realContext());
        QObject::connect(&app->updater(), &Updater::requestEnded, [this] { ++requestsEnded; });
        app->start(nullptr);
    }

    Copy copy;
    QTemporaryDir root;
    QString folder;
    QString appData;
    Environment env;
    DesktopShell realShell;
};

class WholeUpdate : public ::testing::TestWithParam<Copy> {};

} // namespace

TEST_P(WholeUpdate, PutsTheReleaseInPlaceAndStartsIt) {
    WindowsUpdate f(GetParam());
    const QByteArray oldProgram = readFile(f.program());
    const QByteArray release = f.release(f.librariesHere());
    f.publish(release, "10", HexDword(crcOf(release)), {QStringLiteral("Новая версия")});

    f.startOldProgram();
    ASSERT_TRUE(f.waitForRequests(1));
    ASSERT_TRUE(f.app->updater().menuUpdateEnabled());
    ASSERT_TRUE(f.update());
    EXPECT_TRUE(f.app->closed());

    // The copy waits for the old program, swaps, and starts the new one.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return readFile(f.program()) == release; }, 60000))
        << QDir(f.folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_EQ(readFile(f.at(QStringLiteral("Velkor_V9.exe"))), oldProgram);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return QFileInfo::exists(f.settingsOfTheNewProgram()); }, 60000))
        << "the new program did not start";
    // The new program runs: it holds the folder's lock, and --quit closes it.
    QProcess quit;
    quit.start(f.program(), {QStringLiteral("--quit")});
    ASSERT_TRUE(quit.waitForFinished(60000));
    EXPECT_EQ(quit.exitCode(), 0);
    EXPECT_TRUE(quit.readAllStandardOutput().isEmpty()) << "no copy was running";
    // Nothing of the update is left but the old program's copy.
    for (const char* leftover : {"version", ".version.installing", ".program.replaced"})
        EXPECT_FALSE(QFileInfo::exists(f.at(QLatin1String(leftover)))) << leftover;
    // An installed copy's settings are the user's, never beside the program.
    EXPECT_EQ(QFileInfo::exists(f.at(QStringLiteral("Velkor.ini"))), GetParam() == Copy::Portable);
}

// A release for other DLLs is refused before the restart: the old program
// keeps running and the folder keeps its program.
TEST_P(WholeUpdate, AReleaseForOtherLibrariesLeavesTheOldProgramRunning) {
    WindowsUpdate f(GetParam());
    const QByteArray oldProgram = readFile(f.program());
    const QByteArray release = f.release(QByteArray(32, 'o'));
    f.publish(release, "10", HexDword(crcOf(release)));

    f.startOldProgram();
    ASSERT_TRUE(f.waitForRequests(1));
    ASSERT_TRUE(f.update());
    EXPECT_FALSE(f.app->closed());
    EXPECT_EQ(f.dialogs.messages, QStringList{Updater::librariesDifferText()});
    EXPECT_EQ(readFile(f.program()), oldProgram);
    EXPECT_FALSE(QFileInfo::exists(f.at(QStringLiteral("Velkor_V9.exe"))));
    EXPECT_FALSE(QFileInfo::exists(f.at(QStringLiteral("version"))));
    EXPECT_TRUE(f.app->updater().menuUpdateEnabled());
}

INSTANTIATE_TEST_SUITE_P(Copies, WholeUpdate, ::testing::Values(Copy::Portable, Copy::InstalledForTheUser),
                         [](const auto& info) {
                             return std::string(info.param == Copy::Portable ? "Portable"
                                                                             : "InstalledForTheUser");
                         });
