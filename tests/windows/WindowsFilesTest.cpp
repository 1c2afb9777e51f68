// What only the Windows build does with files, folders and the instance lock:
// the one-step replace, read-only and open files, CR LF and Windows-1251 in a
// folder whose name has Cyrillic letters and spaces, file identities, the
// named pipe of the instance lock, and where an installed copy keeps its files.
#include "platform/DataFolders.h"
#include "platform/FileStamp.h"
#include "platform/IniFile.h"
#include "platform/InstanceLock.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

// After windows.h, which they build on.
#include <aclapi.h>
#include <sddl.h>

namespace {

// A user's name and folders are often Cyrillic on the receiver's desktops.
const QString kFolderName = QStringLiteral("Мои программы/Радио Velkor");

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_dir = m_root.filePath(kFolderName);
        ASSERT_TRUE(QDir().mkpath(m_dir));
    }
    QString path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Holds `file` open as another program would, sharing delete or not.
    static HANDLE holdOpen(const QString& file, bool shareDelete) {
        const QString native = QDir::toNativeSeparators(file);
        return ::CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | (shareDelete ? FILE_SHARE_DELETE : 0),
                             nullptr, OPEN_EXISTING, 0, nullptr);
    }

    QTemporaryDir m_root;
    QString m_dir;
};

// Another program (velkor_file_holder) that holds a file open with the
// sharing it is given until it is let go.
class Holder {
public:
    // `program`: where the holder runs from; empty, the build's own.
    Holder(const QString& file, bool shareDelete, const QString& program = {}) {
        m_process.start(program.isEmpty() ? holderProgram() : program,
                        {QDir::toNativeSeparators(file),
                         shareDelete ? QStringLiteral("share-delete") : QStringLiteral("no-share-delete")});
    }
    ~Holder() {
        if (m_process.state() != QProcess::NotRunning && !letGo())
            m_process.kill();
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    static QString holderProgram() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/velkor_file_holder.exe");
    }

    // Whether it said it holds the file.
    bool holds() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }
    // Lets go of the file and ends.
    bool letGo() {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// Puts a pause of the test's own into the saves while it lives.
class RetryPause {
public:
    explicit RetryPause(SaveRetryPause pause) : m_before(setSaveRetryPause(std::move(pause))) {}
    ~RetryPause() { setSaveRetryPause(std::move(m_before)); }
    RetryPause(const RetryPause&) = delete;
    RetryPause& operator=(const RetryPause&) = delete;

private:
    SaveRetryPause m_before;
};

// An update replaces the old program's file once its process let go of its
// lock, but that process may not have quite ended: Windows refuses to replace
// a file a process runs from, and lets it be renamed. The new program takes
// the name, and the old file goes once nothing runs from it.
TEST_F(WindowsFiles, AProgramStillRunningIsReplacedThroughARenameAside) {
    const RetryPause noWait([](int) {});
    const QString program = path(QStringLiteral("Velkor.exe"));
    const QString aside = path(QStringLiteral(".program.replaced"));
    const QString fresh = path(QStringLiteral(".version.installing"));
    ASSERT_TRUE(QFile::copy(Holder::holderProgram(), program));
    const QString held = path(QStringLiteral("held.txt"));
    write(held, "x");
    Holder running(held, true, program);
    ASSERT_TRUE(running.holds());
    write(fresh, "new program");

    EXPECT_FALSE(replaceFile(fresh, program)); // the reason for the way round
    ASSERT_TRUE(replaceProgramFile(fresh, program, aside));
    EXPECT_EQ(read(program), QByteArray("new program"));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(aside)); // still running
    EXPECT_TRUE(running.letGo());
    removeOwnFile(aside);
    EXPECT_FALSE(QFileInfo::exists(aside));
}

// A copy installed for its user alone updates itself; "Apps and features"
// then shows the version it has, not the one the installer put there. An
// entry of another folder is not this copy's.
TEST_F(WindowsFiles, AnUpdateShowsItsVersionInTheInstallersEntry) {
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\VelkorTest");
    const QString entry = root + QStringLiteral("\\Uninstall\\Velkor");
    auto displayVersion = [&] {
        return QSettings(entry, QSettings::NativeFormat).value("DisplayVersion").toString();
    };
    {
        QSettings key(entry, QSettings::NativeFormat);
        key.setValue("InstallLocation", QDir::toNativeSeparators(m_dir));
        key.setValue("DisplayVersion", "9");
    }
    noteUpdatedVersion(m_dir.toUpper() + QLatin1Char('/'), 10, entry);
    EXPECT_EQ(displayVersion(), QStringLiteral("10"));
    noteUpdatedVersion(path(QStringLiteral("elsewhere")), 11, entry);
    EXPECT_EQ(displayVersion(), QStringLiteral("10"));
    QSettings(root, QSettings::NativeFormat).remove(QString());
    // No entry at all: nothing is made.
    noteUpdatedVersion(m_dir, 12, entry);
    EXPECT_FALSE(
        QSettings(root, QSettings::NativeFormat).contains(QStringLiteral("Uninstall/Velkor/DisplayVersion")));
    QSettings(root, QSettings::NativeFormat).remove(QString());
}

// A new program that cannot go in leaves the old one under its name.
TEST_F(WindowsFiles, AProgramWhoseReplacementFailsStaysUnderItsName) {
    const RetryPause noWait([](int) {});
    const QString program = path(QStringLiteral("Velkor.exe"));
    const QString aside = path(QStringLiteral(".program.replaced"));
    write(program, "old program");
    EXPECT_FALSE(replaceProgramFile(path(QStringLiteral("missing")), program, aside));
    EXPECT_EQ(read(program), QByteArray("old program"));
    EXPECT_FALSE(QFileInfo::exists(aside));
}

TEST_F(WindowsFiles, ASaveReplacesTheFileInOneStepAndLeavesNoWorkFile) {
    const QString file = path(QStringLiteral("Станции.ini"));
    write(file, "old contents that are longer than the new ones\r\n");
    EXPECT_EQ(saveWholeFileOutcome(file, "new\r\n"), SaveOutcome::Saved);
    EXPECT_EQ(read(file), QByteArray("new\r\n"));
    EXPECT_FALSE(QFileInfo::exists(workFileFor(file)));
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"Станции.ini"});
}

// Another program reading the file must not make a save half-done: the file
// is replaced whole, or the save is refused with the old bytes kept, and no
// work file is left either way.
TEST_F(WindowsFiles, AFileAnotherProgramHoldsOpenIsReplacedWholeOrLeftAsItWas) {
    const QString file = path(QStringLiteral("Velkor.ini"));
    const RetryPause noWait([](int) {});
    for (const bool shareDelete : {true, false}) {
        SCOPED_TRACE(shareDelete ? "reader shares deletion" : "reader does not share deletion");
        write(file, "old\r\n");
        const HANDLE reader = holdOpen(file, shareDelete);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        const SaveOutcome outcome = saveWholeFileOutcome(file, "new\r\n");
        ::CloseHandle(reader);
        if (outcome == SaveOutcome::Saved) {
            EXPECT_EQ(read(file), QByteArray("new\r\n"));
        } else {
            EXPECT_EQ(outcome, SaveOutcome::Failed);
            EXPECT_EQ(read(file), QByteArray("old\r\n"));
        }
        EXPECT_FALSE(QFileInfo::exists(workFileFor(file)));
    }
}

// Wine replaces no file that is open, whatever the holder shares.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A reader that lets the file be replaced (it shares deletion) does not stop
// a save; one that does not is waited for a while, and if it keeps holding
// the file the save fails with the old file whole and no work file left.
TEST_F(WindowsFiles, AFileAnotherProcessHoldsOpenIsReplacedOrWaitedForThenLeftAsItWas) {
    const QString file = path(QStringLiteral("Velkor.ini"));
    for (const bool shareDelete : {true, false}) {
        SCOPED_TRACE(shareDelete ? "holder shares deletion" : "holder does not share deletion");
        write(file, "old\r\n");
        Holder holder(file, shareDelete);
        ASSERT_TRUE(holder.holds());
        int pauses = 0;
        const RetryPause counted([&pauses](int) { ++pauses; });
        const SaveOutcome outcome = saveWholeFileOutcome(file, "new\r\n");
        EXPECT_TRUE(holder.letGo());
        if (shareDelete && !underWine()) {
            EXPECT_EQ(outcome, SaveOutcome::Saved);
            EXPECT_EQ(read(file), QByteArray("new\r\n"));
        } else {
            EXPECT_EQ(outcome, SaveOutcome::Failed);
            EXPECT_EQ(read(file), QByteArray("old\r\n"));
            EXPECT_GT(pauses, 1) << "the save gave up at once";
        }
        EXPECT_FALSE(QFileInfo::exists(workFileFor(file)));
        EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"Velkor.ini"});
    }
}

// A virus scanner lets go of a new file within a second: the save that
// waited for it then goes through.
TEST_F(WindowsFiles, ASaveWaitsForAHolderThatLetsGoSoon) {
    const QString file = path(QStringLiteral("Настройки радио.ini"));
    write(file, "old\r\n");
    Holder holder(file, false);
    ASSERT_TRUE(holder.holds());
    int pauses = 0;
    bool letGo = false;
    const RetryPause scanner([&](int) {
        if (++pauses == 2)
            letGo = holder.letGo();
    });
    EXPECT_EQ(saveWholeFileOutcome(file, "new\r\n"), SaveOutcome::Saved);
    EXPECT_TRUE(letGo);
    EXPECT_EQ(read(file), QByteArray("new\r\n"));
    EXPECT_FALSE(QFileInfo::exists(workFileFor(file)));
}

TEST_F(WindowsFiles, AReadOnlyFileIsLeftAlone) {
    const QString file = path(QStringLiteral("Velkor.ini"));
    write(file, "kept\r\n");
    const QString native = QDir::toNativeSeparators(file);
    ASSERT_TRUE(::SetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(saveWholeFileOutcome(file, "new\r\n"), SaveOutcome::ReadOnly);
    EXPECT_EQ(read(file), QByteArray("kept\r\n"));
    ::SetFileAttributesW(reinterpret_cast<LPCWSTR>(native.utf16()), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFiles, AFolderInTheFilesPlaceIsNoFile) {
    const QString file = path(QStringLiteral("Velkor.ini"));
    ASSERT_TRUE(QDir().mkpath(file));
    EXPECT_EQ(saveWholeFileOutcome(file, "new\r\n"), SaveOutcome::NotAFile);
    QFile appended(file);
    EXPECT_EQ(openRegularForWrite(appended, QIODevice::WriteOnly | QIODevice::Append), SaveOutcome::NotAFile);
    EXPECT_TRUE(QFileInfo(file).isDir());
}

// The settings file as other programs of the receiver's world read it: CR LF
// line ends, Windows-1251 text, in a Cyrillic folder.
TEST_F(WindowsFiles, TheSettingsFileIsWindows1251WithCrLfInACyrillicFolder) {
    const QString file = path(QStringLiteral("Velkor.ini"));
    {
        IniFile ini(file);
        ini.WriteString(QStringLiteral("Stations"), QStringLiteral("Name1"), QStringLiteral("Радио Маяк"));
        ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Volume"), 7);
    }
    const QByteArray bytes = read(file);
    EXPECT_TRUE(bytes.contains(toCp1251(QStringLiteral("Name1=Радио Маяк")) + "\r\n")) << bytes.toStdString();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_FALSE(bytes.contains("\r\r"));
    IniFile again(file);
    EXPECT_EQ(again.ReadString(QStringLiteral("Stations"), QStringLiteral("Name1"), {}),
              QStringLiteral("Радио Маяк"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Main"), QStringLiteral("Volume"), 0), 7);
}

// A file replaced by another of the same size is another file: the settings
// file is read again after someone else's save.
TEST_F(WindowsFiles, AStampTellsAReplacedFileFromTheOldOne) {
    const QString file = path(QStringLiteral("Velkor.shd"));
    write(file, "same size A\r\n");
    const std::optional<FileStamp> before = fileStampOf(file);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->regular);
    EXPECT_EQ(before->size, 13);
    ASSERT_TRUE(saveWholeFile(file, "same size B\r\n"));
    const std::optional<FileStamp> after = fileStampOf(file);
    ASSERT_TRUE(after);
    EXPECT_NE(*before, *after);
    // Counted from 1970, as the system clock is: the file was written today.
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
    EXPECT_LT(std::abs(after->modifiedNs - nowNs), qint64{86400} * 1000000000);
    EXPECT_FALSE(fileStampOf(path(QStringLiteral("missing"))));
    const std::optional<FileStamp> folder = fileStampOf(m_dir);
    ASSERT_TRUE(folder);
    EXPECT_FALSE(folder->regular);
}

// The lock's socket is a named pipe: no file in the folder, a name of its own
// per folder, and a second start still reaches the first through it.
TEST_F(WindowsFiles, TheInstanceLockListensOnAPipeOfItsOwnFolder) {
    InstanceLock first(QStringLiteral("velkor-test"), m_dir);
    ASSERT_TRUE(first.tryLock());
    QStringList received;
    ASSERT_TRUE(first.listen([&received](const QStringList& arguments) { received = arguments; }));
    EXPECT_FALSE(first.socketPath().contains(QLatin1Char('/')));
    EXPECT_FALSE(first.socketPath().contains(QLatin1Char('\\')));
    InstanceLock elsewhere(QStringLiteral("velkor-test"), m_root.path());
    EXPECT_NE(first.socketPath(), elsewhere.socketPath());

    InstanceLock second(QStringLiteral("velkor-test"), m_dir);
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(second.askHolder({QStringLiteral("--station"), QStringLiteral("3")}, 10000));
    EXPECT_EQ(received, (QStringList{"--station", "3"}));
}

// Sets a variable of this process's environment, Cyrillic letters and all.
void setEnvironment(const wchar_t* name, const QString& value) {
    ::_wputenv_s(name, reinterpret_cast<const wchar_t*>(value.utf16()));
}

// The SID of the user this test runs as.
std::vector<char> userSidOfThisProcess() {
    HANDLE token = nullptr;
    std::vector<char> user;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0)
        return user;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (::GetTokenInformation(token, TokenUser, user.data(), size, &size) == 0)
        user.clear();
    ::CloseHandle(token);
    return user;
}

// The pipe's name is seen by every session of the machine, so it carries the
// user's identity rather than the name the environment gives, and its access
// list lets in this user alone.
TEST_F(WindowsFiles, TheInstanceLocksPipeBelongsToTheUserAlone) {
    const std::vector<char> user = userSidOfThisProcess();
    ASSERT_FALSE(user.empty());
    PSID sid = reinterpret_cast<TOKEN_USER*>(const_cast<char*>(user.data()))->User.Sid;
    LPWSTR sidText = nullptr;
    ASSERT_NE(::ConvertSidToStringSidW(sid, &sidText), 0);
    const QString sidString = QString::fromWCharArray(sidText);
    ::LocalFree(sidText);

    InstanceLock lock(QStringLiteral("velkor-test"), m_dir);
    EXPECT_TRUE(lock.socketPath().contains(QLatin1Char('-') + sidString + QLatin1Char('-')))
        << lock.socketPath().toStdString();
    const QString savedName = qEnvironmentVariable("USERNAME");
    setEnvironment(L"USERNAME", QStringLiteral("Другой пользователь"));
    const QString underAnotherName = InstanceLock(QStringLiteral("velkor-test"), m_dir).socketPath();
    setEnvironment(L"USERNAME", savedName);
    EXPECT_EQ(underAnotherName.toStdString(), lock.socketPath().toStdString());

    ASSERT_TRUE(lock.tryLock());
    ASSERT_TRUE(lock.listen([](const QStringList&) {}));
    const QString pipe = QStringLiteral("\\\\.\\pipe\\") + lock.socketPath();
    const HANDLE client = ::CreateFileW(reinterpret_cast<LPCWSTR>(pipe.utf16()), READ_CONTROL, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << ::GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD got = ::GetSecurityInfo(client, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &descriptor);
    ::CloseHandle(client);
    ASSERT_EQ(got, DWORD{ERROR_SUCCESS});
    ASSERT_NE(dacl, nullptr) << "a pipe without an access list is open to everyone";
    int allowed = 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_NE(::GetAce(dacl, i, &ace), 0);
        if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        ++allowed;
        EXPECT_TRUE(::EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, sid)) << "entry " << i;
    }
    EXPECT_GT(allowed, 0);
    ::LocalFree(descriptor);
}

// A copy in a folder it may write keeps its files beside itself; one under
// Program Files is installed and keeps all of them (settings, schedule, log,
// production record, the simulator's memory, a save's spare copy) in the
// user's roaming folder, whose path may have Cyrillic letters and spaces.
TEST_F(WindowsFiles, APortableCopyKeepsItsFilesBesideItselfAndAnInstalledOneInAppData) {
    const QString savedName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Velkor"));
    const DataFolders portable = dataFoldersFor(m_dir);
    EXPECT_TRUE(portable.besideProgram);
    EXPECT_EQ(portable.settings, m_dir);
    EXPECT_EQ(portable.log, m_dir);

    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    ASSERT_FALSE(programFiles.isEmpty());
    EXPECT_TRUE(isSystemProgramFolder(programFiles + QStringLiteral("\\Velkor")));
    EXPECT_FALSE(isSystemProgramFolder(m_dir));

    // The user's profile in a Cyrillic folder, as the system names it from
    // the user's name.
    const QString profile = m_root.filePath(QStringLiteral("Пользователи/Иван Петров"));
    const QString roaming = profile + QStringLiteral("/AppData/Roaming");
    ASSERT_TRUE(QDir().mkpath(roaming));
    const QString savedProfile = qEnvironmentVariable("USERPROFILE");
    const QString savedAppData = qEnvironmentVariable("APPDATA");
    setEnvironment(L"USERPROFILE", QDir::toNativeSeparators(profile));
    setEnvironment(L"APPDATA", QDir::toNativeSeparators(roaming));
    const DataFolders installed =
        dataFoldersFor(QDir::fromNativeSeparators(programFiles) + QStringLiteral("/Velkor"));
    setEnvironment(L"USERPROFILE", savedProfile);
    setEnvironment(L"APPDATA", savedAppData);
    QCoreApplication::setApplicationName(savedName);

    EXPECT_FALSE(installed.besideProgram);
    // A copy in Program Files is everyone's: a new installer brings the next version.
    EXPECT_EQ(installed.update, UpdateRoute::Installer);
    EXPECT_EQ(portable.update, UpdateRoute::Self);
    const QString expected = QDir::cleanPath(roaming + QStringLiteral("/Velkor")).toLower();
    for (const QString& folder : {installed.settings, installed.log, installed.spare})
        EXPECT_EQ(QDir::cleanPath(folder).toLower().toStdString(), expected.toStdString());
    // Asking makes no folder yet; the files then go there whole.
    EXPECT_FALSE(QFileInfo::exists(roaming + QStringLiteral("/Velkor")));
    ASSERT_TRUE(QDir().mkpath(installed.settings));
    const QString settings = installed.settings + QStringLiteral("/Velkor.ini");
    EXPECT_EQ(saveWholeFileOutcome(settings, "[Main]\r\n"), SaveOutcome::Saved);
    EXPECT_EQ(read(roaming + QStringLiteral("/Velkor/Velkor.ini")), QByteArray("[Main]\r\n"));
}

} // namespace
