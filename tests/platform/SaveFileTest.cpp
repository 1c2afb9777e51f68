// Whole-file saves and the reads of files a person chose: a full disk, a
// killed save, a FIFO or a huge file never lose data or stall the program.
#include "platform/SaveFile.h"
#include "platform/ReadFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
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
