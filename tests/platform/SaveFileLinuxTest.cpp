// Whole-file saves and the reads of files a person chose where only Linux can
// put them to the test: file modes, a full disk, links, FIFOs, device nodes
// and sockets.
#include "SaveFileFixture.h"
#include "platform/ReadFile.h"
#include "platform/SaveFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace save_file_test;

TEST(SaveWholeFile, ReplacesTheFileAndKeepsItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("stations.csv");
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(saveWholeFile(path, "new bytes"));
    EXPECT_EQ(readFile(path), QByteArray("new bytes"));
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(workFiles(dir.path()).isEmpty());
}

// A disk that runs out of room in the middle: the old file stays whole, the
// save says it failed, and no work file is left behind.
TEST(SaveWholeFile, AFullDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("stations.csv");
    const QByteArray old(432, 'o');
    ASSERT_TRUE(writeFile(path, old));
    bool saved = true;
    {
        const FileSizeLimit full(100);
        saved = saveWholeFile(path, QByteArray(4096, 'n'));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(workFiles(dir.path()).isEmpty());
}

TEST(SaveWholeFile, ALinkIsSavedThroughAndStaysALink) {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.csv");
    const QString link = dir.filePath("link.csv");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(saveWholeFile(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(target), QByteArray("new"));
}

// ---- what a save may replace ----

enum class Target { Fifo, CharDevice, Socket, Folder };

struct TargetCase {
    const char* name;
    Target target;
    bool behindLink; // the path is a link to the thing
};

// Makes the thing in the test's folder; false when this user cannot (a device
// node needs root).
bool makeTarget(Target target, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    switch (target) {
    case Target::Fifo:
        return ::mkfifo(name.constData(), 0666) == 0;
    case Target::CharDevice:
        // The null device's numbers, made here: never the machine's own node.
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Target::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd); // the socket's node stays in the folder
        return bound;
    }
    case Target::Folder:
        return QDir().mkdir(path);
    }
    return false;
}

mode_t typeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class SaveTarget : public ::testing::TestWithParam<TargetCase> {};

// A device node, a FIFO, a socket or a folder at the path, or at the end of a
// link there, is refused and stays what it was; a FIFO never holds the save.
TEST_P(SaveTarget, OnlyAFileIsReplaced) {
    QTemporaryDir dir;
    // A short folder name: a socket's path has little room.
    const QString thing = dir.filePath("t");
    if (!makeTarget(GetParam().target, thing))
        GTEST_SKIP() << "this user cannot make that here";
    const mode_t type = typeOf(thing);
    const QString path = GetParam().behindLink ? dir.filePath("Velkor.ini") : thing;
    if (GetParam().behindLink) {
        ASSERT_TRUE(QFile::link(thing, path));
    }

    EXPECT_EQ(saveWholeFileOutcome(path, "[VIEW]\r\n"), SaveOutcome::NotAFile);
    EXPECT_EQ(saveTargetProblem(path), SaveOutcome::NotAFile);
    QFile appended(path);
    EXPECT_EQ(openRegularForWrite(appended, QIODevice::WriteOnly | QIODevice::Append), SaveOutcome::NotAFile);
    EXPECT_FALSE(appended.isOpen());
    EXPECT_EQ(typeOf(thing), type);
    if (GetParam().behindLink) {
        EXPECT_TRUE(QFileInfo(path).isSymLink());
    }
    EXPECT_TRUE(workFiles(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveTarget,
                         ::testing::Values(TargetCase{"Fifo", Target::Fifo, false},
                                           TargetCase{"FifoBehindLink", Target::Fifo, true},
                                           TargetCase{"CharDevice", Target::CharDevice, false},
                                           TargetCase{"CharDeviceBehindLink", Target::CharDevice, true},
                                           TargetCase{"Socket", Target::Socket, false},
                                           TargetCase{"SocketBehindLink", Target::Socket, true},
                                           TargetCase{"Folder", Target::Folder, false},
                                           TargetCase{"FolderBehindLink", Target::Folder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A link to a link to a file: the file at the end gets the bytes, both links stay.
TEST(SaveWholeFile, AChainOfLinksIsSavedThroughToItsFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("elsewhere.ini");
    ASSERT_TRUE(writeFile(file, "old"));
    ASSERT_TRUE(QFile::link(file, dir.filePath("middle")));
    ASSERT_TRUE(QFile::link(dir.filePath("middle"), dir.filePath("Velkor.ini")));
    EXPECT_TRUE(saveWholeFile(dir.filePath("Velkor.ini"), "new"));
    EXPECT_EQ(readFile(file), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(dir.filePath("middle")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("Velkor.ini")).isSymLink());
}

// What the program leaves under a name of its own is cleared; what somebody
// else put there is not.
TEST(RemoveOwnFile, ClearsFilesLinksAndEmptyFoldersOnly) {
    QTemporaryDir dir;
    const QString file = dir.filePath("version");
    const QString link = dir.filePath("link");
    const QString empty = dir.filePath("empty");
    const QString full = dir.filePath("full");
    const QString fifo = dir.filePath("fifo");
    ASSERT_TRUE(writeFile(file, "x"));
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(QDir().mkdir(empty));
    ASSERT_TRUE(QDir().mkdir(full));
    ASSERT_TRUE(writeFile(full + "/keep", "y"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString& path : {link, file, empty, full, fifo})
        removeOwnFile(path);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_EQ(readFile(full + "/keep"), QByteArray("y"));
    EXPECT_EQ(typeOf(fifo), static_cast<mode_t>(S_IFIFO));
}

// A FIFO nobody ever writes to (a read that waited for a writer would hang),
// and a device that never ends.
INSTANTIATE_TEST_SUITE_P(
    Files, ChosenFile,
    ::testing::Values(ChosenCase{"Fifo",
                                 [](QString& path, QByteArray&) {
                                     ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                                 },
                                 false},
                      ChosenCase{"DevZero", [](QString& path, QByteArray&) { path = "/dev/zero"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
