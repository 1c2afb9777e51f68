// The finishing step with what only Linux has: execute bits, and a symbolic
// link standing in the download's place (a Windows shortcut is a plain file).
#include "FinishFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace update_test;

TEST(Finish, TheNewProgramMayBeRunByEveryoneWhoCouldRunTheOld) {
    Finish f;
    ASSERT_TRUE(writeFile(f.path("version"), signedRelease()));
    f.run();

    ASSERT_EQ(f.shell.started, QStringList{f.program()});
    const QFile::Permissions p = QFile::permissions(f.program());
    EXPECT_TRUE(p & QFile::ExeOwner);
    EXPECT_TRUE(p & QFile::ExeGroup);
    EXPECT_TRUE(p & QFile::ExeOther);
}

INSTANTIATE_TEST_SUITE_P(Links, RefusedDownload,
                         ::testing::Values(RefusedCase{"LinkToARelease", Download::LinkToRelease,
                                                       UpdateInstaller::Outcome::NoDownload}),
                         [](const auto& info) { return std::string(info.param.name); });
