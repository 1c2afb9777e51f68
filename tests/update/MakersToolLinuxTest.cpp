// The publisher's tool with what only Linux has: the secret key's file mode,
// and a file size limit that stands for a full disk.
#include "SignTool.h"
#include "UpdateFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace update_test;

// Only its owner may read the secret key.
TEST(MakersTool, TheSecretKeyIsTheOwnersAlone) {
    QTemporaryDir work;
    const ToolRun keygen = tool({"keygen", "publisher.key"}, work.path());
    ASSERT_EQ(keygen.code, 0) << keygen.err.toStdString();
    EXPECT_EQ(QFile::permissions(work.filePath("publisher.key")) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

// A disk that takes no byte (a file size limit of 0 does what a full disk
// does): the publisher is told, nothing is printed, no half key stays behind.
TEST(MakersTool, KeygenFailsWhenTheDiskTakesNoByte) {
    QTemporaryDir work;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work.path());
    p.start("/bin/sh", {"-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" keygen publisher.key",
                        QStringLiteral(VELKOR_SIGN_TOOL)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(p.readAllStandardError().contains("cannot write"));
    EXPECT_FALSE(QFile::exists(work.filePath("publisher.key")));
}
