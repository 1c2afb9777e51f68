// The start and the close where only Linux can put them to the test: the
// settings file a link to a FIFO or a device node.
#include "support/TestWindow.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

enum class NotAFile { Fifo, CharDevice };

class SettingsFileIsNoFile : public ::testing::TestWithParam<NotAFile> {};

// The settings file is a link to a FIFO or a device node (made in the test's
// folder): the start does not replace it with a file, says once that it cannot
// be written, and the program still runs and closes.
TEST_P(SettingsFileIsNoFile, IsNeverReplacedAndSaidOnce) {
    TestWindow tw({}, false);
    const QString thing = tw.dir() + "/thing";
    const QByteArray name = QFile::encodeName(thing);
    if (GetParam() == NotAFile::Fifo) {
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    } else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "only root makes a device node";
    }
    const QString ini = tw.dir() + "/Velkor.ini";
    ASSERT_TRUE(QFile::link(thing, ini));
    tw.create();
    tw->close();
    EXPECT_TRUE(tw.app().closed());
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_FALSE(QFileInfo(thing).isFile());
    EXPECT_TRUE(QFileInfo(thing).exists());
    const QString message = QStringLiteral("Не удалось записать файл ") + ini;
    EXPECT_EQ(tw.dialogs.messages.first(), message);
    EXPECT_EQ(tw.app().exitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(Things, SettingsFileIsNoFile,
                         ::testing::Values(NotAFile::Fifo, NotAFile::CharDevice), [](const auto& info) {
                             return info.param == NotAFile::Fifo ? "Fifo" : "CharDevice";
                         });

} // namespace
