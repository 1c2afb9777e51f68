// The user's own stations to and from CSV files, with and without a receiver.
#include "StationFiles.h"
#include "support/TestApp.h"

#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "stations/StationTransfer.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace station_files;

namespace {

// A station table is loaded from the settings, as at start.
void fill(StationBook& book, int first, int count, int channel0) {
    for (int i = 0; i < count; ++i)
        book.setEntry(first + i, QStringLiteral("S%1").arg(first + i), channel0 + i);
}

} // namespace

TEST(StationExport, WritesTheOwnStationsAsUtf8CsvWithoutAReceiver) {
    TestApp t;
    ASSERT_FALSE(t.radio().connected());
    t.stations().setEntry(6, QStringLiteral("Радио \"Ретро\", FM"), 754);
    t.stations().setEntry(7, QStringLiteral("Джаз"), 880);
    t.stations().setEntry(9, QStringLiteral("Низ"), 0); // a gap before it stays a gap
    const QString path = t.dir() + "/out.csv";
    t.dialogs.fileNames.push_back(path);

    t.app().stationTransfer().exportStations();

    EXPECT_EQ(
        readFile(path),
        QStringLiteral("Name,MHz\r\n\"Радио \"\"Ретро\"\", FM\",101.7\r\nДжаз,108\r\nНиз,64\r\n").toUtf8());
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    // The file reads back to the same stations.
    const StationFileContent back = readStationCsv(readFile(path));
    ASSERT_EQ(back.badLine, 0);
    ASSERT_EQ(back.stations.size(), 3u);
    EXPECT_EQ(back.stations[0].name, QStringLiteral("Радио \"Ретро\", FM"));
    EXPECT_EQ(back.stations[0].channel, 754);
}

TEST(StationExport, CancelWritesNothingAndAnUnwritableFileIsSaid) {
    TestApp t;
    t.app().stationTransfer().exportStations(); // no name given: cancelled
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    t.dialogs.fileNames.push_back(t.dir() + "/missing/folder/out.csv");
    t.app().stationTransfer().exportStations();
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].contains("out.csv")) << t.dialogs.messages[0].toStdString();
}

struct GoodFile {
    const char* label;
    QByteArray bytes;
    QStringList stations; // "name=channel" of every in-band station read
};

std::ostream& operator<<(std::ostream& os, const GoodFile& c) {
    return os << c.label;
}

class StationFileGood : public testing::TestWithParam<GoodFile> {};

TEST_P(StationFileGood, Reads) {
    const StationFileContent c = readStationCsv(GetParam().bytes);
    ASSERT_EQ(c.badLine, 0) << c.error.toStdString();
    QStringList got;
    for (const StationLine& s : c.stations)
        if (s.inBand)
            got << QStringLiteral("%1=%2").arg(s.name).arg(s.channel);
    EXPECT_EQ(got, GetParam().stations);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationFileGood,
    testing::Values(
        GoodFile{"comma and dot", "Name,MHz\r\nA,101.7\r\nB,88\r\n", {"A=754", "B=480"}},
        GoodFile{"semicolon and decimal comma", "Имя;МГц\n A ; 101,7 \n\nB;88,05\n", {"A=754", "B=481"}},
        GoodFile{"byte order mark and quotes", "\xEF\xBB\xBFName,MHz\n\"X, \"\"Y\"\"\",64\n", {"X, \"Y\"=0"}},
        GoodFile{
            "out of band is read, not taken", "Name,MHz\nLow,63.95\nHigh,108.05\nTop,108\n", {"Top=880"}},
        GoodFile{"header only", "Name,MHz\n", {}},
        // Either language's header, as a person may write it.
        GoodFile{"russian header", "Имя,МГц\nA,101.7\n", {"A=754"}},
        GoodFile{"header in other case", "name ; mhz\nA;88\n", {"A=480"}}));

// A file without a header is told to start with the very header the export writes.
TEST(StationImport, AMissingHeaderIsNamedAsTheExportWritesIt) {
    const StationFileContent c = readStationCsv("A,101.7\n");
    EXPECT_EQ(c.badLine, 1);
    EXPECT_EQ(c.error, QStringLiteral("нет заголовка «Name,MHz»"));
    TestApp t;
    t.dialogs.fileNames.push_back(t.dir() + "/out.csv");
    t.app().stationTransfer().exportStations();
    EXPECT_TRUE(readFile(t.dir() + "/out.csv").startsWith("Name,MHz\r\n"));
}

struct BrokenFile {
    const char* label;
    QByteArray bytes;
    int badLine;
};

std::ostream& operator<<(std::ostream& os, const BrokenFile& c) {
    return os << c.label;
}

class StationFileBroken : public testing::TestWithParam<BrokenFile> {};

// A broken file names its first bad line and changes neither the table nor the settings.
TEST_P(StationFileBroken, NamesTheFirstBadLineAndChangesNothing) {
    TestApp t;
    fill(t.stations(), 6, 2, 500);
    const QStringList before = ownStations(t.stations());
    const QString iniBefore = t.iniText();
    t.dialogs.fileNames.push_back(writeFile(t.dir() + "/in.csv", GetParam().bytes));
    t.dialogs.choiceAnswers.push_back(0);

    t.app().stationTransfer().importStations();

    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].contains(QStringLiteral("строка %1:").arg(GetParam().badLine)))
        << t.dialogs.messages[0].toStdString();
    EXPECT_EQ(t.dialogs.choiceAnswers.size(), 1u) << "nothing was offered";
    EXPECT_EQ(ownStations(t.stations()), before);
    EXPECT_EQ(t.iniText(), iniBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationFileBroken,
    testing::Values(BrokenFile{"empty", "", 1}, BrokenFile{"no header", "A,101.7\nB,88\n", 1},
                    BrokenFile{"one field", "Name,MHz\nA,101.7\nB\nC,x\n", 3},
                    BrokenFile{"three fields", "Name,MHz\nA,101,7\n", 2},
                    BrokenFile{"not a number", "Name;MHz\nA;101,7\n\nB;сто\n", 4},
                    BrokenFile{"no name", "Name,MHz\n ,101.7\n", 2},
                    BrokenFile{"open quote", "Name,MHz\n\"A,101.7\n", 2},
                    BrokenFile{"not UTF-8", "Name,MHz\nA,88\n\xD0\xE0\xE4\xE8\xEE,101.7\n", 3}));

// A mixed file: the question shows each station's fate; nothing is kept until the user chooses.
TEST(StationImport, MixedFileAddsWhatFitsAfterTheConfirmation) {
    TestApp t;
    t.stations().setEntry(6, QStringLiteral("Есть"), 754);
    const QByteArray file = "Name;MHz\nДубль;101,7\nНиже;50\nНовая;88\nЕщё раз;88,0\nВторая;90,5\n";
    const QString path = writeFile(t.dir() + "/in.csv", file);

    // Closing the box changes nothing, in the table or in the settings.
    t.dialogs.fileNames.push_back(path);
    t.app().stationTransfer().importStations();
    EXPECT_EQ(ownStations(t.stations()), QStringList{"Есть=754"});
    EXPECT_FALSE(t.iniText().contains("FREQ_7")) << t.iniText().toStdString();
    ASSERT_EQ(t.dialogs.questions.size(), 2);
    const QString question = t.dialogs.questions[1];
    EXPECT_TRUE(question.startsWith(QStringLiteral("Импорт станций|Добавить к списку (2 из 5)")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Дубль (101,7): уже в списке")) ||
                question.contains(QStringLiteral("Дубль (101.7): уже в списке")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Ниже (—): вне диапазона")));
    EXPECT_TRUE(question.contains(QStringLiteral("Ещё раз (88): уже в списке")));
    EXPECT_TRUE(question.contains(QStringLiteral("Заменить список (3 из 5)")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("|Добавить/Заменить")));

    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(0);
    t.app().stationTransfer().importStations();
    EXPECT_EQ(ownStations(t.stations()), (QStringList{"Есть=754", "Новая=480", "Вторая=530"}));
    const QString ini = t.iniText();
    EXPECT_TRUE(ini.contains(QStringLiteral("NAME_7=Новая\nFREQ_7=480"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("FREQ_8=530")));
}

TEST(StationImport, FullTableSaysNoRoomAndReplaceTakesTheFile) {
    TestApp t;
    fill(t.stations(), 6, 24, 500);
    const QString path = writeFile(t.dir() + "/in.csv", "Name,MHz\nA,101.7\nB,100\n");

    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(0);
    t.app().stationTransfer().importStations();
    ASSERT_EQ(t.dialogs.questions.size(), 2);
    EXPECT_TRUE(t.dialogs.questions[1].contains(QStringLiteral("A (101,7): нет места")) ||
                t.dialogs.questions[1].contains(QStringLiteral("A (101.7): нет места")))
        << t.dialogs.questions[1].toStdString();
    EXPECT_EQ(ownStations(t.stations()).size(), 24);

    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(1);
    t.app().stationTransfer().importStations();
    EXPECT_EQ(ownStations(t.stations()), (QStringList{"A=754", "B=720"}));
    EXPECT_EQ(t.stations().name(29), QStringLiteral("Радиостанция 30"));
    EXPECT_FALSE(t.iniText().contains("FREQ_8=")) << "the emptied entries leave the settings";
}

// The presets stay through an import, replace included: a station on a
// preset's channel is listed already and gets no second entry.
TEST(StationImport, AStationOnAPresetsChannelIsListedAlready) {
    TestApp t;
    const int presets[] = {844, 478, 656, 722, 780, 834};
    for (int k = 0; k < StationBook::PresetCount; ++k)
        t.stations().setEntry(k, QStringLiteral("USB %1").arg(k + 1), presets[k]);
    t.stations().setEntry(6, QStringLiteral("Своя"), 754);
    const std::vector<StationLine> file = {
        {2, QStringLiteral("Пресет"), 656, true},
        {3, QStringLiteral("Своя снова"), 754, true},
        {4, QStringLiteral("Новая"), 500, true},
    };
    using V = ImportPlan::Verdict;
    const struct {
        bool replace;
        std::vector<V> verdicts;
    } cases[] = {
        {false, {V::Duplicate, V::Duplicate, V::Add}},
        {true, {V::Duplicate, V::Add, V::Add}},
    };
    for (const auto& c : cases) {
        const ImportPlan plan = planImport(t.stations(), file, c.replace);
        std::vector<V> verdicts;
        for (const ImportPlan::Item& item : plan.items)
            verdicts.push_back(item.verdict);
        EXPECT_EQ(verdicts, c.verdicts) << "replace " << c.replace;
    }

    const QString path =
        writeFile(t.dir() + "/in.csv", "Name,MHz\nПресет,96.8\nСвоя снова,101.7\nНовая,89\n");
    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(1);
    t.app().stationTransfer().importStations();
    EXPECT_TRUE(t.dialogs.questions.value(1).contains(QStringLiteral("Пресет (96,8): уже в списке")) ||
                t.dialogs.questions.value(1).contains(QStringLiteral("Пресет (96.8): уже в списке")))
        << t.dialogs.questions.value(1).toStdString();
    EXPECT_EQ(ownStations(t.stations()), (QStringList{"Своя снова=754", "Новая=500"}));
    EXPECT_EQ(t.stations().freq(2), 656);
}
