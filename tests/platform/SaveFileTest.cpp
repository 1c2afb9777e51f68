// Whole-file saves and the reads of files a person chose: a killed save, a
// read-only file or a huge file never lose data or stall the program.
#include "platform/SaveFile.h"
#include "SaveFileFixture.h"
#include "platform/ReadFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace save_file_test;

// A save killed half way leaves its work file; the next save clears it.
TEST(SaveWholeFile, AWorkFileLeftByAKilledSaveIsClearedByTheNext) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.csv");
    ASSERT_TRUE(writeFile(workFileFor(path), "half a file"));
    EXPECT_TRUE(saveWholeFile(path, "whole"));
    EXPECT_EQ(readFile(path), QByteArray("whole"));
    EXPECT_TRUE(workFiles(dir.path()).isEmpty());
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

// ---- files a person chose ----

TEST_P(ChosenFile, IsReadOnlyWhenItIsASmallRegularFile) {
    QTemporaryDir dir;
    QString path = dir.filePath("chosen");
    QByteArray expected;
    ASSERT_NO_FATAL_FAILURE(GetParam().make(path, expected));
    QString why;
    const std::optional<QByteArray> bytes = readChosenFile(path, kChosenLimit, &why);
    EXPECT_EQ(bytes.has_value(), GetParam().read);
    if (bytes) {
        EXPECT_EQ(*bytes, expected);
    } else {
        EXPECT_TRUE(why.contains(path)) << why.toStdString();
    }
}

// Only Linux has FIFOs and /dev/zero: those cases are the Linux tests'.
INSTANTIATE_TEST_SUITE_P(
    Files, ChosenFile,
    ::testing::Values(ChosenCase{"Small",
                                 [](QString& path, QByteArray& expected) {
                                     expected = "Name,MHz\nА,101.7\n";
                                     ASSERT_TRUE(writeFile(path, expected));
                                 },
                                 true},
                      ChosenCase{"ExactlyTheLimit",
                                 [](QString& path, QByteArray& expected) {
                                     expected = QByteArray(kChosenLimit, 'x');
                                     ASSERT_TRUE(writeFile(path, expected));
                                 },
                                 true},
                      ChosenCase{"OneByteOver",
                                 [](QString& path, QByteArray&) {
                                     ASSERT_TRUE(writeFile(path, QByteArray(kChosenLimit + 1, 'x')));
                                 },
                                 false},
                      ChosenCase{"SparseTerabyte",
                                 [](QString& path, QByteArray&) {
                                     QFile f(path);
                                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                     ASSERT_TRUE(f.resize(1LL << 40)); // a hole: no room taken on the disk
                                 },
                                 false},
                      ChosenCase{"Folder",
                                 [](QString& path, QByteArray&) { ASSERT_TRUE(QDir().mkdir(path)); }, false},
                      ChosenCase{"Missing", [](QString&, QByteArray&) {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
