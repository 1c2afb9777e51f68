// The station list and the receiver's memory copy against files that are not
// what they seem and a disk that runs out: nothing is lost, nothing stalls.
#include "StationFiles.h"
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

enum class Hostile { Fifo, SparseTerabyte, DevZero };
enum class Reader { Import, Restore };

struct HostileCase {
    const char* name;
    Hostile file;
    Reader reader;
};

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

} // namespace

// A FIFO nobody writes to, a terabyte of holes or an endless device: each is
// refused with a message at once, and the list and the receiver stay as they were.
TEST_P(HostileFile, IsRefusedAtOnceWithAMessage) {
    TestApp t;
    t.plug();
    t.stations().setEntry(6, QStringLiteral("Есть"), 754);
    QString path = t.dir() + "/chosen.csv";
    switch (GetParam().file) {
    case Hostile::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Hostile::SparseTerabyte: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(1LL << 40));
        break;
    }
    case Hostile::DevZero:
        path = "/dev/zero";
        break;
    }
    t.sim->clearRequests();
    t.dialogs.fileNames.push_back(path);
    if (GetParam().reader == Reader::Import)
        t.app().stationTransfer().importStations();
    else
        t.app().receiverBackup().restoreMemory();

    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].contains(path)) << t.dialogs.messages[0].toStdString();
    EXPECT_EQ(ownStations(t.stations()), QStringList{"Есть=754"});
    EXPECT_TRUE(t.sim->eepromWrites().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(HostileCase{"ImportFifo", Hostile::Fifo, Reader::Import},
                      HostileCase{"ImportSparseTerabyte", Hostile::SparseTerabyte, Reader::Import},
                      HostileCase{"ImportDevZero", Hostile::DevZero, Reader::Import},
                      HostileCase{"RestoreFifo", Hostile::Fifo, Reader::Restore},
                      HostileCase{"RestoreSparseTerabyte", Hostile::SparseTerabyte, Reader::Restore}),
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

// Names the settings file cannot hold are shown as they will be kept, and the
// user may still say no.
TEST(StationFiles, NamesOutsideWindows1251AreShownAsTheyWillBeKept) {
    TestApp t;
    const QString path =
        writeFile(t.dir() + "/in.csv", QStringLiteral("Name,MHz\nラジオ東京,90.1\nМаяк,91\n").toUtf8());
    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(-1);
    t.app().stationTransfer().importStations();

    ASSERT_EQ(t.dialogs.questions.size(), 2);
    const QString preview = t.dialogs.questions[1];
    EXPECT_TRUE(preview.contains(QStringLiteral("ラジオ東京 → ?????"))) << preview.toStdString();
    EXPECT_TRUE(preview.contains(QStringLiteral("«?»")));
    EXPECT_FALSE(preview.contains(QStringLiteral("Маяк →")));
    EXPECT_TRUE(ownStations(t.stations()).isEmpty());
}
