// The update's download where only Linux can put it to the test: a full disk,
// and a link or a FIFO where the download goes.
#include "UpdateFixture.h"
#include "UpdaterFixture.h"

#include "platform/SaveFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "VelkorConfig.h"

using namespace update_test;
using namespace updater_test;

// A disk that takes nothing more: the user is told the file could not be
// written, so that room can be made; no checksum is blamed, nothing restarts.
TEST(Update, AFullDiskIsReportedAsTheFileNotWritten) {
    UpdateFixture f;
    const QByteArray program =
        signedProgram("#!/bin/sh\nexit 0\n#" + QByteArray(qsizetype{64} * 1024, 'x') + "\n", 10);
    f.publish(program, "10", HexDword(crcOf(program)));
    ASSERT_TRUE(writeFile(f.path(kProgram), "old program"));
    ASSERT_TRUE(f.createAndCheck());
    {
        // Every file of this process stops growing at 16 KiB, as on a full disk.
        const FileSizeLimit full(rlim_t{16} * 1024);
        ASSERT_TRUE(f.update());
    }

    EXPECT_EQ(f.dialogs.messages, QStringList{cannotWriteFileText(f.path("version"))});
    EXPECT_TRUE(f.log().contains(QStringLiteral("Ошибка загрузки обновления!\n")));
    EXPECT_FALSE(f.log().contains(kRejected));
    EXPECT_EQ(f.beeper.count(), 0);
    EXPECT_TRUE(f.menuEnabled());
    EXPECT_TRUE(f.shell.started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path("version")) || QFileInfo(f.path("version")).isSymLink());
    EXPECT_FALSE(f.app->closed());
}

INSTANTIATE_TEST_SUITE_P(
    Things, DownloadInTheWay,
    ::testing::Values(InTheWayCase{"LinkToAFolder", InTheWay::LinkToAFolder, false,
                                   [](const QString& version, const QString& elsewhere) {
                                       ASSERT_TRUE(QDir().mkdir(elsewhere));
                                       ASSERT_TRUE(QFile::link(elsewhere, version));
                                   }},
                      InTheWayCase{"Fifo", InTheWay::Fifo, true,
                                   [](const QString& version, const QString&) {
                                       ASSERT_EQ(::mkfifo(QFile::encodeName(version).constData(), 0600), 0);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });
