// The checks a download goes through: its CRC-32 and the publisher's block.
#include "update/UpdateFile.h"
#include "UpdateFixture.h"

#include <gtest/gtest.h>

using namespace update_test;

TEST(FileCrc, IsTheCrcOfZlibOverTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    ASSERT_TRUE(writeFile(path, "123456789"));
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(0xCBF43926u));
    // Across many 8192-byte blocks and a short last one.
    QByteArray big;
    for (int i = 0; i < 3 * 8192 + 17; ++i)
        big.append(static_cast<char>(i * 7));
    ASSERT_TRUE(writeFile(path, big));
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(crcOf(big)));
    ASSERT_TRUE(writeFile(path, {}));
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(0u));
    EXPECT_EQ(fileCrc32(dir.filePath("missing")), std::optional<std::uint32_t>(0xFFFFFFFFu));
}

TEST(SignatureBlock, CarriesTheSignedVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    const QByteArray program = signedProgram("program body", 12);
    ASSERT_EQ(program.size(), 12 + 76);
    EXPECT_TRUE(program.mid(12).startsWith("VLKRSIG1\x0c\x00\x00\x00"));
    ASSERT_TRUE(writeFile(path, program));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(12u));
    EXPECT_EQ(signedVersion(path, stranger().publicKey), std::nullopt);
    EXPECT_EQ(signedVersion(path, {}), std::nullopt);
}

TEST(SignatureBlock, AnyChangeBreaksIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    const QByteArray program = signedProgram("program body", 12);
    // The body, the magic, the version bytes and the signature itself.
    for (qsizetype at :
         {qsizetype(0), qsizetype(11), qsizetype(12), qsizetype(20), qsizetype(24), program.size() - 1}) {
        QByteArray changed = program;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        ASSERT_TRUE(writeFile(path, changed));
        EXPECT_EQ(signedVersion(path, publisher().publicKey), std::nullopt) << at;
    }
    for (const QByteArray& cut :
         {program.left(program.size() - 1), program.mid(1), program.right(75), QByteArray()}) {
        ASSERT_TRUE(writeFile(path, cut));
        EXPECT_EQ(signedVersion(path, publisher().publicKey), std::nullopt) << cut.size();
    }
    // A block over an empty program is still a program's block.
    const QByteArray empty = signedProgram({}, 3);
    ASSERT_TRUE(writeFile(path, empty));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(3u));
}

TEST(SignatureBlock, IsAppendedOnlyOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velkor.exe");
    ASSERT_TRUE(writeFile(path, "program"));
    QString error;
    ASSERT_TRUE(release::signFile(path, publisher().secretKey, 10, &error));
    EXPECT_FALSE(release::signFile(path, publisher().secretKey, 11, &error));
    EXPECT_TRUE(error.contains("signed already"));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(10u));
}

TEST(VersionLines, BreakAtEveryKindOfLineEnd) {
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(splitLines("a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitLines("\r\r\n"), (QStringList{"", ""}));
    EXPECT_EQ(splitLines(""), QStringList{});
}
