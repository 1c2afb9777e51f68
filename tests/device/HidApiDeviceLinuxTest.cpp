#include "device/HidApiDevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A node the user has no rights on, as a receiver's hidraw node is before the
// udev rule gives it to the logged-in user. Root may open anything, so as root
// the test runs itself again as nobody.
TEST(HidApiDeviceTest, ANodeWithoutRightsIsToldApartFromAMissingOne) {
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv to drop the rights";
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv,
                    {"--reuid=65534", "--regid=65534", "--clear-groups",
                     QCoreApplication::applicationFilePath(),
                     "--gtest_filter=HidApiDeviceTest.ANodeWithoutRightsIsToldApartFromAMissingOne"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString node = dir.filePath("hidraw7");
    {
        QFile file(node);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(node, QFileDevice::Permissions()));

    HidApiDevice device(node, "radio.velkor.example");
    EXPECT_FALSE(device.OpenFile());
    EXPECT_TRUE(device.AccessDenied());
    EXPECT_EQ(device.NodePath(), node);
}

} // namespace
