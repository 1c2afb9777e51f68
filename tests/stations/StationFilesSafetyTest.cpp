// The station list and the receiver's memory copy against files that are not
// what they seem: nothing is lost, nothing stalls.
#include "StationFiles.h"
#include "StationFilesSafetyFixture.h"
#include "support/TestApp.h"

#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "stations/StationTransfer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace station_files;

// A FIFO nobody writes to, a terabyte of holes or an endless device: each is
// refused with a message at once, and the list and the receiver stay as they were.
TEST_P(HostileFile, IsRefusedAtOnceWithAMessage) {
    TestApp t;
    t.plug();
    t.stations().setEntry(6, QStringLiteral("Есть"), 754);
    QString path = t.dir() + "/chosen.csv";
    ASSERT_NO_FATAL_FAILURE(GetParam().make(path));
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

namespace {

void makeSparseTerabyte(QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(1LL << 40));
}

} // namespace

// The FIFOs and the endless device are the Linux tests'.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(HostileCase{"ImportSparseTerabyte", makeSparseTerabyte, Reader::Import},
                      HostileCase{"RestoreSparseTerabyte", makeSparseTerabyte, Reader::Restore}),
    [](const auto& info) { return std::string(info.param.name); });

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
