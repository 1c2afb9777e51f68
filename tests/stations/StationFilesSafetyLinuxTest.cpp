// The station list and the receiver's memory copy against a FIFO, an endless
// device and a disk that runs out: nothing is lost, nothing stalls.
#include "StationFiles.h"
#include "StationFilesSafetyFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TestApp.h"

#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "stations/StationTransfer.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace station_files;

namespace {

void makeFifo(QString& path) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void nameDevZero(QString& path) {
    path = "/dev/zero";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Files, HostileFile,
                         ::testing::Values(HostileCase{"ImportFifo", makeFifo, Reader::Import},
                                           HostileCase{"ImportDevZero", nameDevZero, Reader::Import},
                                           HostileCase{"RestoreFifo", makeFifo, Reader::Restore}),
                         [](const auto& info) { return std::string(info.param.name); });

// An import the disk cannot take whole: the settings file keeps the old list
// whole, not the first few stations of the new one, and the user is told.
TEST(StationFiles, AnImportTheDiskCannotTakeKeepsTheOldListWhole) {
    TestApp t;
    for (int i = 0; i < 24; ++i)
        t.stations().setEntry(6 + i, QStringLiteral("Old-%1").arg(i), 100 + i);
    t.app().stationTransfer().imported(); // the list as the file holds it now
    const QByteArray before = t.iniBytes();
    ASSERT_TRUE(before.contains("NAME_29=Old-23"));

    QByteArray file = "Name,MHz\n";
    for (int i = 0; i < 24; ++i)
        file += QStringLiteral("Новая станция номер %1,%2\n").arg(i).arg(70 + i).toUtf8();
    const QString path = writeFile(t.dir() + "/in.csv", file);
    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(1); // replace the list
    {
        const FileSizeLimit full(static_cast<rlim_t>(before.size()) + 100);
        t.app().stationTransfer().importStations();
    }
    EXPECT_EQ(t.iniBytes(), before);
    ASSERT_FALSE(t.dialogs.messages.isEmpty());
    EXPECT_TRUE(t.dialogs.messages.last().contains("Velkor.ini")) << t.dialogs.messages.last().toStdString();
}
