// The simulated receiver where only Linux can put it to the test: its memory
// file a link to a FIFO.
#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"
#include "sim/SimulatorWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The receiver's memory file is a link to a FIFO in the test's folder: the
// memory is never written into it nor put in its place, and that it is not
// kept is said once, not at every change.
TEST(SimulatorWatcherTest, AMemoryFileThatIsNoFileIsLeftAloneAndSaidOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    const QString memory = dir.filePath("Velkor-simulator.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, memory));
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    {
        SimulatorWatcher watcher(memory);
        ReceiverLink link{[](const QString&) {}};
        link.HidDevice = watcher.receiver().get();
        EXPECT_TRUE(link.WRITE_EEPROM(EE_VOLUME, 5));
        EXPECT_TRUE(link.WRITE_EEPROM(EE_VOLUME, 6));
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(memory).isSymLink());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

} // namespace
