// Whole-file saves and the reads of files a person chose: a full disk, a
// killed save, a FIFO or a huge file never lose data or stall the program.
#include "platform/SaveFile.h"
#include "platform/ReadFile.h"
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

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList workFiles(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".saving"));
}

} // namespace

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

// A save killed half way leaves its work file; the next save clears it.
TEST(SaveWholeFile, AWorkFileLeftByAKilledSaveIsClearedByTheNext) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.csv");
    ASSERT_TRUE(writeFile(workFileFor(path), "half a file"));
    EXPECT_TRUE(saveWholeFile(path, "whole"));
    EXPECT_EQ(readFile(path), QByteArray("whole"));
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

TEST(SaveWholeFile, AFolderThatTakesNoFileIsSaid) {
    EXPECT_NE(saveWholeFileOutcome("/nonexistent-folder/x.csv", "x"), SaveOutcome::Saved);
}

// rename(2) over an existing file: there is no moment without a file at `to`.
TEST(ReplaceFile, TakesThePlaceOfTheOldFileInOneStep) {
    QTemporaryDir dir;
    const QString from = dir.filePath("new");
    const QString to = dir.filePath("old");
    ASSERT_TRUE(writeFile(from, "new"));
    ASSERT_TRUE(writeFile(to, "old"));
    EXPECT_TRUE(replaceFile(from, to));
    EXPECT_EQ(readFile(to), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_FALSE(replaceFile(dir.filePath("none"), to));
    EXPECT_EQ(readFile(to), QByteArray("new"));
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

// A file its owner made read-only stays as it is, for root as well.
TEST(SaveWholeFile, AReadOnlyFileIsLeftAsItsOwnerWantsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velkor.ini");
    ASSERT_TRUE(writeFile(path, "kept"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(saveWholeFileOutcome(path, "changed"), SaveOutcome::ReadOnly);
    EXPECT_EQ(readFile(path), QByteArray("kept"));
    EXPECT_TRUE(workFiles(dir.path()).isEmpty());
}

TEST(OpenRegularForWrite, AppendsToAFileAndMakesOneWhereNoneIs) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velkor_test.csv");
    for (const QByteArray& line : {QByteArray("a\r\n"), QByteArray("b\r\n")}) {
        QFile file(path);
        ASSERT_FALSE(openRegularForWrite(file, QIODevice::WriteOnly | QIODevice::Append).has_value());
        ASSERT_EQ(file.write(line), line.size());
    }
    EXPECT_EQ(readFile(path), QByteArray("a\r\nb\r\n"));
    QFile truncated(path);
    ASSERT_FALSE(openRegularForWrite(truncated, QIODevice::WriteOnly | QIODevice::Truncate).has_value());
    truncated.close();
    EXPECT_EQ(readFile(path), QByteArray());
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

// ---- files a person chose ----

enum class Kind { Small, ExactlyTheLimit, OneByteOver, SparseTerabyte, Fifo, Folder, DevZero, Missing };

struct ReadCase {
    const char* name;
    Kind kind;
    bool read;
};

class ChosenFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ChosenFile, IsReadOnlyWhenItIsASmallRegularFile) {
    QTemporaryDir dir;
    const qint64 limit = 1024;
    QString path = dir.filePath("chosen");
    QByteArray expected;
    switch (GetParam().kind) {
    case Kind::Small:
        expected = "Name,MHz\nА,101.7\n";
        ASSERT_TRUE(writeFile(path, expected));
        break;
    case Kind::ExactlyTheLimit:
        expected = QByteArray(limit, 'x');
        ASSERT_TRUE(writeFile(path, expected));
        break;
    case Kind::OneByteOver:
        ASSERT_TRUE(writeFile(path, QByteArray(limit + 1, 'x')));
        break;
    case Kind::SparseTerabyte: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(1LL << 40)); // a hole: no room taken on the disk
        break;
    }
    case Kind::Fifo:
        // Nobody ever writes to it: a read that waited for a writer would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Kind::Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir("chosen"));
        break;
    case Kind::DevZero:
        path = "/dev/zero";
        break;
    case Kind::Missing:
        break;
    }
    QString why;
    const std::optional<QByteArray> bytes = readChosenFile(path, limit, &why);
    EXPECT_EQ(bytes.has_value(), GetParam().read);
    if (bytes) {
        EXPECT_EQ(*bytes, expected);
    } else {
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ChosenFile,
                         ::testing::Values(ReadCase{"Small", Kind::Small, true},
                                           ReadCase{"ExactlyTheLimit", Kind::ExactlyTheLimit, true},
                                           ReadCase{"OneByteOver", Kind::OneByteOver, false},
                                           ReadCase{"SparseTerabyte", Kind::SparseTerabyte, false},
                                           ReadCase{"Fifo", Kind::Fifo, false},
                                           ReadCase{"Folder", Kind::Folder, false},
                                           ReadCase{"DevZero", Kind::DevZero, false},
                                           ReadCase{"Missing", Kind::Missing, false}),
                         [](const auto& info) { return std::string(info.param.name); });
