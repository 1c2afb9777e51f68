// The checks a download goes through: its CRC-32 and the publisher's block.
#include "update/UpdateFile.h"
#include "UpdateFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace update_test;

// Starts from the standard check value of CRC-32, 0xCBF43926 for the nine digits, so the
// expectation does not rest on zlib alone; the longer file is then compared with crcOf, which does
// call zlib.
TEST(FileCrc, IsTheCrcOfZlibOverTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    ASSERT_TRUE(writeFile(path, "123456789"));
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(0xCBF43926u));
    // Across many 8192-byte blocks and a short last one.
    QByteArray big;
    // 3 * 8192 + 17 = 24593 bytes, so the last 17 bytes are lost if a reader counts whole blocks
    // only.
    for (int i = 0; i < 3 * 8192 + 17; ++i)
        big.append(static_cast<char>(i * 7));
    ASSERT_TRUE(writeFile(path, big));
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(crcOf(big)));
    ASSERT_TRUE(writeFile(path, {}));
    // An empty file has a checksum, 0, and so differs from a missing one, which yields 0xFFFFFFFF
    // rather than an empty optional.
    EXPECT_EQ(fileCrc32(path), std::optional<std::uint32_t>(0u));
    EXPECT_EQ(fileCrc32(dir.filePath("missing")), std::optional<std::uint32_t>(0xFFFFFFFFu));
}

TEST(SignatureBlock, CarriesTheSignedVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    const QByteArray program = signedProgram("program body", 12);
    // Signing appends 76 bytes: 12 of content become 88. The block opens with its eight-letter
    // tag, and the version follows at offset 20, low byte first.
    ASSERT_EQ(program.size(), 12 + 76);
    EXPECT_TRUE(program.mid(12).startsWith("VLKRSIG1\x0c\x00\x00\x00"));
    ASSERT_TRUE(writeFile(path, program));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(12u));
    // A valid signature is not enough: under another key, or with no key at all, the caller gets
    // no version instead of an unverified 12.
    EXPECT_EQ(signedVersion(path, stranger().publicKey), std::nullopt);
    EXPECT_EQ(signedVersion(path, {}), std::nullopt);
}

// With a 12-byte body the offsets fall on the body's two ends (0 and 11), the tag (12), the
// version (20) and the first and last signature bytes (24 and 87).
TEST(SignatureBlock, AnyChangeBreaksIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("version");
    const QByteArray program = signedProgram("program body", 12);
    // The body, the magic, the version bytes and the signature itself.
    for (qsizetype at :
         {qsizetype(0), qsizetype(11), qsizetype(12), qsizetype(20), qsizetype(24), program.size() - 1}) {
        QByteArray changed = program;
        // XOR with 1 flips one bit, so the byte differs whatever it held; each round starts from a
        // fresh copy, so one change is tested at a time.
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        ASSERT_TRUE(writeFile(path, changed));
        EXPECT_EQ(signedVersion(path, publisher().publicKey), std::nullopt) << at;
    }
    // In turn: the signature's last byte gone, the body's first byte gone with the block whole, a
    // file one byte shorter than a block, and an empty file.
    for (const QByteArray& cut :
         {program.left(program.size() - 1), program.mid(1), program.right(75), QByteArray()}) {
        ASSERT_TRUE(writeFile(path, cut));
        EXPECT_EQ(signedVersion(path, publisher().publicKey), std::nullopt) << cut.size();
    }
    // A block over an empty program is still a program's block.
    const QByteArray empty = signedProgram({}, 3);
    // This file is the block alone, 76 bytes, the shortest that can be accepted.
    ASSERT_TRUE(writeFile(path, empty));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(3u));
}

TEST(SignatureBlock, IsAppendedOnlyOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velkor.exe");
    ASSERT_TRUE(writeFile(path, "program"));
    QString error;
    ASSERT_TRUE(release::signFile(path, publisher().secretKey, 10, &error));
    // signFile changes the file in place. The second call is refused even for a higher version,
    // and the file still reads as version 10.
    EXPECT_FALSE(release::signFile(path, publisher().secretKey, 11, &error));
    EXPECT_TRUE(error.contains("signed already"));
    EXPECT_EQ(signedVersion(path, publisher().publicKey), std::optional<std::uint32_t>(10u));
}

// The libraries a program was built for are signed with it, just before the block.
TEST(LibrariesRecord, IsSignedWithTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Velkor.exe");
    const QByteArray libraries(32, '\x5a');
    const QByteArray program = signedProgram("program body", 12, publisher(), libraries);
    // 12 bytes of body, 40 of record (a 32-byte digest, then an eight-letter tag) and the 76-byte
    // block make 128.
    ASSERT_EQ(program.size(), 12 + 40 + 76);
    EXPECT_EQ(program.mid(12, 40), libraries + "VLKRLIBS");
    ASSERT_TRUE(writeFile(path, program));
    const std::optional<SignedRelease> release = signedRelease(path, publisher().publicKey);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, 12u);
    EXPECT_EQ(release->libraries, libraries);
    // A program signed without a record names none.
    ASSERT_TRUE(writeFile(path, signedProgram("program body", 12)));
    // Asserted first because the next line dereferences the optional; a release without a record
    // is still valid, only its digest is empty.
    ASSERT_TRUE(signedRelease(path, publisher().publicKey));
    EXPECT_TRUE(signedRelease(path, publisher().publicKey)->libraries.isEmpty());
    // The record cannot be changed or swapped for another's.
    for (qsizetype at : {qsizetype(12), qsizetype(43), qsizetype(44), qsizetype(51)}) {
        QByteArray changed = program;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        ASSERT_TRUE(writeFile(path, changed));
        EXPECT_EQ(signedRelease(path, publisher().publicKey), std::nullopt) << at;
    }
    EXPECT_FALSE(release::signFile(path, publisher().secretKey, 13, nullptr, QByteArray(31, 'x')));
}

namespace {

// A folder laid out as a Windows copy's: the program, its DLLs and plugins.
struct ProgramFolder {
    // Two of the four files are libraries, one of them in a subfolder, so the tests also cover the
    // search below the top folder.
    ProgramFolder() {
        put("Velkor.exe", "program");
        put("Qt6Core.dll", "core library");
        put("platforms/qwindows.dll", "platform plugin");
        put("qt.conf", "[Paths]");
    }
    // Const because it changes the disk and not the object, which lets the cases alter a const
    // folder. The parent folder is made first, or the plugin could not be written.
    void put(const QString& name, const QByteArray& content) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, content);
    }
    // Computed from the disk at each call, so it shows what put or a removal has just done.
    QByteArray digest() const { return librariesDigestOf(dir.path()); }
    QTemporaryDir dir;
};

} // namespace

// One change to the folder and whether the digest should survive it. `change` is a plain function
// pointer, so its lambdas cannot capture; `name` becomes part of the test's name and must be
// unique, in letters and digits.
struct FolderChange {
    const char* name;
    void (*change)(const ProgramFolder& folder);
    bool sameLibraries;
};

class LibrariesOfAFolder : public ::testing::TestWithParam<FolderChange> {};

// The digest is taken before the change and compared with one computed afterwards.
TEST_P(LibrariesOfAFolder, AreTheDllsInItAndBelowIt) {
    const ProgramFolder folder;
    const std::optional<FolderLibraries> before = folderLibraries(folder.dir.path());
    ASSERT_TRUE(before);
    EXPECT_EQ(before->count, 2);
    GetParam().change(folder);
    EXPECT_EQ(folder.digest() == before->digest, GetParam().sameLibraries);
}

// "core librarY" keeps the length and changes one letter, so comparing sizes would miss it;
// "Qt6Network.DLL" must count despite its capital extension.
INSTANTIATE_TEST_SUITE_P(
    Changes, LibrariesOfAFolder,
    ::testing::Values(
        FolderChange{"NoneLeavesThemAlone", [](const ProgramFolder&) {}, true},
        FolderChange{"TheProgramIsNoLibrary",
                     [](const ProgramFolder& f) { f.put("Velkor.exe", "new program"); }, true},
        FolderChange{"OtherFilesAreNoLibraries",
                     [](const ProgramFolder& f) { f.put("Velkor.ini", "[VIEW]"); }, true},
        FolderChange{"ALibraryChanged", [](const ProgramFolder& f) { f.put("Qt6Core.dll", "core librarY"); },
                     false},
        FolderChange{"APluginChanged",
                     [](const ProgramFolder& f) { f.put("platforms/qwindows.dll", "platform plugin 2"); },
                     false},
        FolderChange{"ALibraryAdded", [](const ProgramFolder& f) { f.put("Qt6Network.DLL", "network"); },
                     false},
        FolderChange{"ALibraryGone",
                     [](const ProgramFolder& f) { QFile::remove(f.dir.filePath("Qt6Core.dll")); }, false},
        FolderChange{"ALibraryMoved",
                     [](const ProgramFolder& f) {
                         // Content and file name stay the same and only the folder differs, so the
                         // digest has to depend on the path below the program's folder.
                         QFile::rename(f.dir.filePath("platforms/qwindows.dll"),
                                       f.dir.filePath("qwindows.dll"));
                     },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibrariesOfAFolder, DoNotDependOnTheLetterCaseOfTheirNames) {
    const ProgramFolder upper;
    ProgramFolder lower;
    // Removed before the other spelling is written: where letter case matters on disk, both would
    // remain and the folder would hold three libraries.
    QFile::remove(lower.dir.filePath("Qt6Core.dll"));
    lower.put("qt6core.DLL", "core library");
    EXPECT_EQ(upper.digest(), lower.digest());
}

// `releaseForThisFolder` has a say only when `releaseNamesLibraries` is true; otherwise the
// release's digest stays empty.
struct FitCase {
    const char* name;
    bool releaseNamesLibraries;
    bool releaseForThisFolder;
    bool folderHasLibraries;
    bool fits;
};

class ReleaseFit : public ::testing::TestWithParam<FitCase> {};

// A copy beside libraries takes only a release for exactly those; one with
// none beside it (the Linux program) takes one that names none.
TEST_P(ReleaseFit, OnlyForTheLibrariesThere) {
    const FitCase& c = GetParam();
    ProgramFolder folder;
    // Taken while the libraries are still there, as the removal below would change it.
    const QByteArray these = folder.digest();
    if (!c.folderHasLibraries) {
        QFile::remove(folder.dir.filePath("Qt6Core.dll"));
        QFile::remove(folder.dir.filePath("platforms/qwindows.dll"));
    }
    SignedRelease release{10, {}};
    // The foreign digest has the full 32 bytes, so it is refused for its value and not for its
    // length.
    if (c.releaseNamesLibraries)
        release.libraries = c.releaseForThisFolder ? these : QByteArray(32, '\x01');
    EXPECT_EQ(librariesFit(release, folder.dir.path()), c.fits);
}

// Only two cases fit: equal digests, or no libraries on either side. A mismatch is refused in both
// directions, also when just one side has libraries.
INSTANTIATE_TEST_SUITE_P(Cases, ReleaseFit,
                         ::testing::Values(FitCase{"SameLibraries", true, true, true, true},
                                           FitCase{"OtherLibraries", true, false, true, false},
                                           FitCase{"NoneNamedBesideLibraries", false, false, true, false},
                                           FitCase{"NoneNamedNoneThere", false, false, false, true},
                                           FitCase{"NamedButNoneThere", true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// CR LF counts as one break, and a break at the end opens no further line. So "\r\r\n" is a lone
// CR and then a pair, giving two empty lines, while empty text gives no line at all.
TEST(VersionLines, BreakAtEveryKindOfLineEnd) {
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(splitLines("a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitLines("\r\r\n"), (QStringList{"", ""}));
    EXPECT_EQ(splitLines(""), QStringList{});
}
