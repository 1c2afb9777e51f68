// The publisher's three commands make a release the program accepts.
#include "SignTool.h"
#include "UpdateFixture.h"
#include "update/UpdateConfig.h"
#include "update/UpdateFile.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace update_test;

TEST(MakersTool, ReleaseMadeWithItIsAccepted) {
    UpdateFixture f;
    QTemporaryDir work;
    const ToolRun keygen = tool({"keygen", "publisher.key"}, work.path());
    ASSERT_EQ(keygen.code, 0) << keygen.err.toStdString();
    const QByteArray publicKey = keygen.out.trimmed();
    ASSERT_FALSE(UpdateConfig::keyFromHex(publicKey).isEmpty()) << publicKey.toStdString();
    // A second keygen never overwrites the key.
    EXPECT_NE(tool({"keygen", "publisher.key"}, work.path()).code, 0);

    ASSERT_TRUE(writeFile(work.filePath("Velkor.exe"), "#!/bin/sh\nexit 0\n"));
    ASSERT_TRUE(
        writeFile(work.filePath("notes.txt"), QStringLiteral("Быстрее поиск\nМеньше ошибок\n").toUtf8()));
    const ToolRun sign = tool({"sign", "publisher.key", "Velkor.exe", "10", "notes.txt"}, work.path());
    ASSERT_EQ(sign.code, 0) << sign.err.toStdString();
    // The document's lines end in CR LF exactly once, also where standard
    // output would translate line ends (Windows' text mode).
    EXPECT_FALSE(sign.out.contains("\r\r")) << sign.out.toStdString();
    EXPECT_EQ(sign.out.count('\n'), sign.out.count("\r\n"));
    ASSERT_TRUE(writeFile(work.filePath("version"), sign.out));
    const ToolRun verify =
        tool({"verify", QString::fromLatin1(publicKey), "Velkor.exe", "version"}, work.path());
    EXPECT_EQ(verify.code, 0) << verify.err.toStdString();
    // A document that names another checksum is caught.
    QByteArray wrong = sign.out;
    wrong.replace(HexDword(crcOf(readFile(work.filePath("Velkor.exe")))).toLatin1(), "00000000");
    ASSERT_TRUE(writeFile(work.filePath("wrong"), wrong));
    EXPECT_NE(tool({"verify", QString::fromLatin1(publicKey), "Velkor.exe", "wrong"}, work.path()).code, 0);

    f.config.publicKey = UpdateConfig::keyFromHex(publicKey);
    f.server.serve(kVersionPath, sign.out);
    f.server.serve(kProgramPath, readFile(work.filePath("Velkor.exe")));
    ASSERT_TRUE(writeFile(f.path("Velkor"), "old program"));
    ASSERT_TRUE(f.createAndCheck());
    ASSERT_TRUE(f.menuEnabled());
    ASSERT_TRUE(f.update());
    EXPECT_EQ(f.dialogs.questions,
              QStringList{QStringLiteral("Загрузка обновления :|Быстрее поиск\nМеньше ошибок\n")});
    // The copy is a program of the system's kind: "Velkor_V9.exe" on Windows.
    EXPECT_EQ(f.shell.started,
              QStringList{f.path(QStringLiteral("Velkor_V9" VELKOR_EXE_SUFFIX)) + " UPDATE"});
}

TEST(MakersTool, KeyFromHexTakesOnlyAWholeKey) {
    const QByteArray hex(64, 'a');
    EXPECT_EQ(UpdateConfig::keyFromHex(hex).size(), 32);
    EXPECT_EQ(UpdateConfig::keyFromHex(" " + hex.toUpper() + "\n").size(), 32);
    EXPECT_TRUE(UpdateConfig::keyFromHex(hex.left(62)).isEmpty());
    EXPECT_TRUE(UpdateConfig::keyFromHex(hex + "aa").isEmpty());
    EXPECT_TRUE(UpdateConfig::keyFromHex(hex.left(63) + "g").isEmpty());
    EXPECT_TRUE(UpdateConfig::keyFromHex({}).isEmpty());
}

// A secret key that did not reach the disk whole is no key: the publisher is
// told, nothing is printed for the build, and no half file stays behind.
TEST(MakersTool, KeygenFailsWhenTheKeyCannotBeWritten) {
    QTemporaryDir work;
    // No folder to write in.
    const ToolRun noFolder = tool({"keygen", "missing/publisher.key"}, work.path());
    EXPECT_NE(noFolder.code, 0);
    EXPECT_TRUE(noFolder.out.isEmpty());
    EXPECT_TRUE(noFolder.err.contains("publisher.key")) << noFolder.err.toStdString();
}

// A Windows release is signed for the DLLs of the folder it ships in: the
// tool records them, says so, and checks a folder against the record.
TEST(MakersTool, ReleaseSignedForTheLibrariesOfItsFolder) {
    QTemporaryDir work;
    ASSERT_EQ(tool({"keygen", "publisher.key"}, work.path()).code, 0);
    const QByteArray publicKey = tool({"keygen", "other.key"}, work.path()).out.trimmed();
    QDir(work.path()).mkpath("dist/platforms");
    ASSERT_TRUE(writeFile(work.filePath("dist/Velkor.exe"), "program"));
    ASSERT_TRUE(writeFile(work.filePath("dist/Qt6Core.dll"), "core library"));
    ASSERT_TRUE(writeFile(work.filePath("dist/platforms/qwindows.dll"), "platform plugin"));
    ASSERT_TRUE(writeFile(work.filePath("notes.txt"), "Notes\n"));
    QDir(work.path()).mkpath("empty");

    // A folder without libraries is refused, the program left unsigned.
    const ToolRun none = tool(
        {"sign", "other.key", "dist/Velkor.exe", "10", "notes.txt", "--libraries", "empty"}, work.path());
    EXPECT_NE(none.code, 0);
    EXPECT_TRUE(none.err.contains("no *.dll")) << none.err.toStdString();
    EXPECT_EQ(readFile(work.filePath("dist/Velkor.exe")), QByteArray("program"));

    const ToolRun sign =
        tool({"sign", "other.key", "dist/Velkor.exe", "10", "notes.txt", "--libraries", "dist"}, work.path());
    ASSERT_EQ(sign.code, 0) << sign.err.toStdString();
    const std::optional<SignedRelease> release =
        signedRelease(work.filePath("dist/Velkor.exe"), UpdateConfig::keyFromHex(publicKey));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->libraries, folderLibraries(work.filePath("dist"))->digest);

    const QString key = QString::fromLatin1(publicKey);
    const ToolRun same = tool({"verify", key, "dist/Velkor.exe", "--libraries", "dist"}, work.path());
    EXPECT_EQ(same.code, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.contains("libraries match")) << same.out.toStdString();
    ASSERT_TRUE(writeFile(work.filePath("dist/Qt6Core.dll"), "another core library"));
    const ToolRun changed = tool({"verify", key, "dist/Velkor.exe", "--libraries", "dist"}, work.path());
    EXPECT_NE(changed.code, 0);
    EXPECT_TRUE(changed.err.contains("other libraries")) << changed.err.toStdString();
}
