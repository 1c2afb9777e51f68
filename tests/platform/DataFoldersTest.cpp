/*
 * Checks which folders are chosen for the settings and the log, and which update route goes with
 * them, for a given program folder. The fixture sends the user's folders to a temporary home, so
 * each test can compare the answer with either the program folder or config/Velkor and data/Velkor
 * under that home. The cases cover writable, locked, system, missing and installer-marked folders.
 * The environment and the application name belong to the whole process, so they are saved before
 * each test and put back after it.
 */
#include "platform/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the user's folders into a temporary home and names the application
// as the program does; both are put back afterwards.
class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // The name is the last part of the expected user folders, as in config/Velkor, so it has
        // to be set before dataFoldersFor() is asked.
        m_savedName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Velkor"));
        // A null value records that the variable was not set, so that TearDown() removes it again
        // and does not leave it defined but empty. The old values must be read before the two
        // qputenv() calls below replace them.
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.emplace_back(var, qEnvironmentVariableIsSet(var) ? qgetenv(var) : QByteArray());
        // Neither folder is created here, which lets the tests check that merely asking for the
        // paths does not make them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
    }
    void TearDown() override {
        QCoreApplication::setApplicationName(m_savedName);
        for (const auto& [var, value] : m_saved) {
            if (value.isNull())
                qunsetenv(var);
            else
                qputenv(var, value);
        }
    }

    QTemporaryDir m_home;
    QString m_savedName;
    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(DataFoldersTest, WritableProgramFolderKeepsEverythingBesideTheProgram) {
    QTemporaryDir program;
    const DataFolders f = dataFoldersFor(program.path());
    EXPECT_TRUE(f.besideProgram);
    EXPECT_EQ(f.settings, program.path());
    EXPECT_EQ(f.log, program.path());
    // The probe leaves nothing behind, and the user's folders are not made.
    EXPECT_TRUE(
        QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("config")));
}

TEST_F(DataFoldersTest, UnwritableProgramFolderUsesTheUsersFolders) {
    QTemporaryDir program;
    // A subfolder is locked rather than the temporary folder itself, with read and enter
    // permission but no write permission.
    const QString bin = program.filePath("bin");
    ASSERT_TRUE(QDir().mkdir(bin));
    ASSERT_TRUE(
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Both answers are taken while the folder is still locked; only then are the permissions put
    // back.
    const bool rootWrites = folderIsWritable(bin);
    const DataFolders f = dataFoldersFor(bin);
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (rootWrites) {
        // Root ignores the permission bits; this test then runs again in a
        // child without root's capabilities, bound by them like any user.
        ASSERT_FALSE(qEnvironmentVariableIsSet("VELKOR_TEST_NO_CAPABILITIES"))
            << "the folder stays writable without capabilities";
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Marks the child as the second attempt. Should the folder still be writable there, the
        // assertion above fails and no further child is started.
        env.insert("VELKOR_TEST_NO_CAPABILITIES", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // With an empty bounding set and no inheritable capabilities, root gains none when the new
        // program starts, so the permission bits apply to it. The filter limits the child to this
        // one test.
        child.start("setpriv",
                    {"--bounding-set=-all", "--inh-caps=-all", "--", QCoreApplication::applicationFilePath(),
                     "--gtest_filter=DataFoldersTest.UnwritableProgramFolderUsesTheUsersFolders"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough, since googletest also returns 0 when a filter matches
        // no test. The summary line proves that one test ran and passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
        return;
    }
    EXPECT_FALSE(f.besideProgram);
    EXPECT_EQ(f.settings, m_home.filePath("config/Velkor"));
    EXPECT_EQ(f.log, m_home.filePath("data/Velkor"));
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("config")));
    EXPECT_FALSE(QFileInfo::exists(m_home.filePath("data")));
}

// Whoever runs it, a program in a system folder is installed: root may write
// /usr/bin, but its settings do not belong there.
TEST_F(DataFoldersTest, SystemProgramFoldersAreNeverUsedForFiles) {
    // The spelling with a trailing slash must be recognised as the same folder.
    for (const QString& dir : QStringList{"/usr/bin", "/usr/bin/", "/usr/local/bin", "/bin", "/usr/games"}) {
        EXPECT_TRUE(isSystemProgramFolder(dir)) << dir.toStdString();
        const DataFolders f = dataFoldersFor(dir);
        EXPECT_FALSE(f.besideProgram) << dir.toStdString();
        EXPECT_EQ(f.settings, m_home.filePath("config/Velkor"));
        EXPECT_EQ(f.log, m_home.filePath("data/Velkor"));
    }
    // The match is on the exact folder: neither the parent /usr nor something below /usr/bin
    // counts.
    for (const QString& dir : QStringList{"/usr", "/usr/bin/velkor", "/opt/velkor/bin", m_home.path()})
        EXPECT_FALSE(isSystemProgramFolder(dir)) << dir.toStdString();
}

struct UnwritableCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture anything. What they
    // create lies in the caller's scratch folder, which lives until the test ends.
    QString (*make)(const QTemporaryDir& dir); // the program folder to ask about
};

class UnwritableFolder : public DataFoldersTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableFolder, CountsAsNotBesideTheProgram) {
    QTemporaryDir scratch;
    const QString folder = GetParam().make(scratch);
    EXPECT_FALSE(folderIsWritable(folder));
    const DataFolders f = dataFoldersFor(folder);
    EXPECT_FALSE(f.besideProgram);
    EXPECT_EQ(f.settings, m_home.filePath("config/Velkor"));
    EXPECT_EQ(f.log, m_home.filePath("data/Velkor"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableFolder,
    ::testing::Values(UnwritableCase{"missing", [](const QTemporaryDir& d) { return d.filePath("gone"); }},
                      UnwritableCase{"a file, not a folder",
                                     [](const QTemporaryDir& d) {
                                         // Opening for writing creates the file, so the returned
                                         // path exists but is no folder.
                                         QFile f(d.filePath("file"));
                                         f.open(QIODevice::WriteOnly);
                                         return f.fileName();
                                     }},
                      UnwritableCase{"empty", [](const QTemporaryDir&) { return QString(); }}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so blanks and commas are
        // replaced one by one: "a file, not a folder" becomes a_file__not_a_folder.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ' || c == ',')
                c = '_';
        return n;
    });

} // namespace

// The file an installer leaves beside the program: the copy is installed
// wherever it lies, and only one installed for its user alone updates itself.
struct MarkerCase {
    const char* name;
    const char* marker; // the file's content; nullptr: no file
    bool besideProgram;
    bool updatesItself; // else as the platform's installed copies
};

class InstallMarker : public DataFoldersTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(InstallMarker, DecidesWhereFilesLiveAndWhoUpdates) {
    QTemporaryDir program;
    // The pointer decides whether there is a file, not the length of the text: EmptyFile has a
    // non-null pointer and leaves a marker of zero bytes, which still counts as installed.
    if (GetParam().marker) {
        // The file object ends with this block, which closes it and flushes its buffer, so
        // dataFoldersFor() below reads the complete marker.
        QFile file(program.filePath(QLatin1String(kInstallMarker)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().marker);
    }
    const DataFolders f = dataFoldersFor(program.path());
    EXPECT_EQ(f.besideProgram, GetParam().besideProgram);
    // The route is checked apart from the folder: a copy installed for the current user keeps its
    // files in the user's folders and still updates itself.
    EXPECT_EQ(f.update, GetParam().updatesItself ? UpdateRoute::Self : installedUpdateRoute());
    if (GetParam().besideProgram) {
        EXPECT_EQ(f.settings, program.path());
    } else {
        EXPECT_EQ(f.settings, m_home.filePath("config/Velkor"));
        EXPECT_EQ(f.log, m_home.filePath("data/Velkor"));
    }
}

// The program folder is writable in each case, so only the marker can move the files away from it.
// An unknown scope or an empty marker is treated like an installation for all users.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallMarker,
    ::testing::Values(MarkerCase{"NoFilePortable", nullptr, true, true},
                      MarkerCase{"ForTheUser", "[Install]\r\nScope=CurrentUser\r\n", false, true},
                      MarkerCase{"ForAllUsers", "[Install]\r\nScope=AllUsers\r\n", false, false},
                      MarkerCase{"UnknownScope", "[Install]\r\nScope=Somebody\r\n", false, false},
                      MarkerCase{"EmptyFile", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });
