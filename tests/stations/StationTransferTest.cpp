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
    // Names follow the entry index and channels count up from channel0: fill(book, 6, 2, 500) sets
    // entry 6 to S6 on 500 and entry 7 to S7 on 501.
    for (int i = 0; i < count; ++i)
        book.setEntry(first + i, QStringLiteral("S%1").arg(first + i), channel0 + i);
}

} // namespace

// The dialogs are scripted: a test queues a file name, runs the transfer, then reads the messages
// and questions it left. The name has to be queued before exportStations(), since an empty queue
// counts as a cancelled dialog.
TEST(StationExport, WritesTheOwnStationsAsUtf8CsvWithoutAReceiver) {
    TestApp t;
    ASSERT_FALSE(t.radio().connected());
    // The name holds both a quote and a comma, so the writer has to quote the field and double the
    // inner quotes. Channels are steps of 0.05 MHz above 64 MHz: 754 is 64 + 754 * 0.05 = 101.7.
    t.stations().setEntry(6, QStringLiteral("Радио \"Ретро\", FM"), 754);
    t.stations().setEntry(7, QStringLiteral("Джаз"), 880);
    // Channel 0 is a real station at the bottom of the band, 64 MHz, and must not be taken for an
    // empty entry. Entry 8 is left unset and gets no row of its own in the file.
    t.stations().setEntry(9, QStringLiteral("Низ"), 0); // a gap before it stays a gap
    const QString path = t.dir() + "/out.csv";
    t.dialogs.fileNames.push_back(path);

    t.app().stationTransfer().exportStations();

    // Whole bytes are compared, which pins the details a looser check would miss: CRLF line ends,
    // no byte order mark, a decimal dot, and no trailing zeros (108, not 108.0).
    EXPECT_EQ(
        readFile(path),
        QStringLiteral("Name,MHz\r\n\"Радио \"\"Ретро\"\", FM\",101.7\r\nДжаз,108\r\nНиз,64\r\n").toUtf8());
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    // The file reads back to the same stations.
    const StationFileContent back = readStationCsv(readFile(path));
    ASSERT_EQ(back.badLine, 0);
    // The size is asserted, not just expected, because the lines below index into the vector.
    ASSERT_EQ(back.stations.size(), 3u);
    EXPECT_EQ(back.stations[0].name, QStringLiteral("Радио \"Ретро\", FM"));
    EXPECT_EQ(back.stations[0].channel, 754);
}

TEST(StationExport, CancelWritesNothingAndAnUnwritableFileIsSaid) {
    TestApp t;
    t.app().stationTransfer().exportStations(); // no name given: cancelled
    EXPECT_TRUE(t.dialogs.messages.isEmpty());

    // The folders are never created, so opening the file for writing fails and the message has to
    // name the file.
    t.dialogs.fileNames.push_back(t.dir() + "/missing/folder/out.csv");
    t.app().stationTransfer().exportStations();
    ASSERT_EQ(t.dialogs.messages.size(), 1);
    EXPECT_TRUE(t.dialogs.messages[0].contains("out.csv")) << t.dialogs.messages[0].toStdString();
}

struct GoodFile {
    const char* label;
    QByteArray bytes;
    // Channels are worked out as (MHz - 64) * 20, so 88.05 in a file is expected as 481.
    QStringList stations; // "name=channel" of every in-band station read
};

// Lets gtest print the case's label when a test fails.
std::ostream& operator<<(std::ostream& os, const GoodFile& c) {
    return os << c.label;
}

class StationFileGood : public testing::TestWithParam<GoodFile> {};

TEST_P(StationFileGood, Reads) {
    const StationFileContent c = readStationCsv(GetParam().bytes);
    ASSERT_EQ(c.badLine, 0) << c.error.toStdString();
    QStringList got;
    // Lines outside the band come back from the reader with inBand false and do not make the file
    // bad, so they are filtered out here before the comparison.
    for (const StationLine& s : c.stations)
        if (s.inBand)
            got << QStringLiteral("%1=%2").arg(s.name).arg(s.channel);
    EXPECT_EQ(got, GetParam().stations);
}

// The band includes both its ends: 64 reads as channel 0 and 108 as 880, while 63.95 and 108.05,
// one step beyond, are left out. Blank lines are skipped and spaces around a field are dropped, so
// " A ; 101,7 " gives A=754.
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
        GoodFile{"header in other case", "name ; mhz\nA;88\n", {"A=480"}},
        // What a spreadsheet in a comma locale saves: the rows as wide as its
        // widest, empty rows, quoted fields.
        GoodFile{
            "trailing empty fields", "Имя;МГц;;\nРадио;95,5;;\nДжаз;101,7;\n", {"Радио=630", "Джаз=754"}},
        GoodFile{"empty rows", ";;\nИмя;МГц\n;;\nA;88\n ; \n", {"A=480"}},
        GoodFile{"quoted semicolon fields",
                 "\"Имя\";\"Частота, МГц\"\n\"Радио; Ретро\";\"95,5\";\"\"\n",
                 {"Радио; Ретро=630"}},
        GoodFile{"quoted decimal comma in a comma file", "Name,MHz\nA,\"101,7\"\n", {"A=754"}}));

// A file without a header is told to start with the very header the export writes.
TEST(StationImport, AMissingHeaderIsNamedAsTheExportWritesIt) {
    const StationFileContent c = readStationCsv("A,101.7\n");
    EXPECT_EQ(c.badLine, 1);
    EXPECT_EQ(c.error, QStringLiteral("нет заголовка «Name,MHz»"));
    TestApp t;
    t.dialogs.fileNames.push_back(t.dir() + "/out.csv");
    t.app().stationTransfer().exportStations();
    // Just the beginning is compared, so the check does not depend on which stations a fresh table
    // would export.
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
    // Two stations are put in first, so that an import which wrongly cleared or extended the table
    // would show in the comparisons below.
    fill(t.stations(), 6, 2, 500);
    const QStringList before = ownStations(t.stations());
    const QString iniBefore = t.iniText();
    t.dialogs.fileNames.push_back(writeFile(t.dir() + "/in.csv", GetParam().bytes));
    // This answer is meant to stay unused. If the import did ask its question, it would take the
    // answer and the size check below would fail.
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
                    BrokenFile{"a third filled field", "Имя;МГц\nA;88;\nB;90;x;\n", 3},
                    BrokenFile{"no frequency before the empty fields", "Имя;МГц;;\nA;;\n", 2},
                    BrokenFile{"a header of one field", "Имя;;\nA;88\n", 1},
                    BrokenFile{"not a number", "Name;MHz\nA;101,7\n\nB;сто\n", 4},
                    BrokenFile{"no name", "Name,MHz\n ,101.7\n", 2},
                    BrokenFile{"open quote", "Name,MHz\n\"A,101.7\n", 2},
                    BrokenFile{"not UTF-8", "Name,MHz\nA,88\n\xD0\xE0\xE4\xE8\xEE,101.7\n", 3}));

// A mixed file: the question shows each station's fate; nothing is kept until the user chooses.
TEST(StationImport, MixedFileAddsWhatFitsAfterTheConfirmation) {
    TestApp t;
    t.stations().setEntry(6, QStringLiteral("Есть"), 754);
    // Adding takes 2 of the 5: 101,7 is channel 754, already in the table; 50 is below the band;
    // 88 fits as 480; 88,0 is 480 again, a duplicate within the file; 90,5 fits as 530. Replacing
    // takes 3, because the listed 754 goes and no longer blocks its row.
    const QByteArray file = "Name;MHz\nДубль;101,7\nНиже;50\nНовая;88\nЕщё раз;88,0\nВторая;90,5\n";
    const QString path = writeFile(t.dir() + "/in.csv", file);

    // Closing the box changes nothing, in the table or in the settings.
    t.dialogs.fileNames.push_back(path);
    t.app().stationTransfer().importStations();
    EXPECT_EQ(ownStations(t.stations()), QStringList{"Есть=754"});
    EXPECT_FALSE(t.iniText().contains("FREQ_7")) << t.iniText().toStdString();
    // One import leaves two recorded questions, and the one about the stations is the second,
    // hence index 1 here and in the tests below.
    ASSERT_EQ(t.dialogs.questions.size(), 2);
    const QString question = t.dialogs.questions[1];
    EXPECT_TRUE(question.startsWith(QStringLiteral("Импорт станций|Добавить к списку (2 из 5)")))
        << question.toStdString();
    // Either decimal mark is accepted, so the test does not depend on the locale the number is
    // formatted in.
    EXPECT_TRUE(question.contains(QStringLiteral("Дубль (101,7): уже в списке")) ||
                question.contains(QStringLiteral("Дубль (101.7): уже в списке")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Ниже (50): вне диапазона 64–108")))
        << question.toStdString();
    // The file has 88,0 but the question shows 88: a station inside the band is shown in the
    // program's own form, not as the file spells it.
    EXPECT_TRUE(question.contains(QStringLiteral("Ещё раз (88): уже в списке")));
    EXPECT_TRUE(question.contains(QStringLiteral("Заменить список (3 из 5)")));
    EXPECT_TRUE(question.endsWith(QStringLiteral("|Добавить/Заменить")));

    t.dialogs.fileNames.push_back(path);
    // Answers are indexes into the buttons that end the question: 0 is Добавить, 1 is Заменить.
    t.dialogs.choiceAnswers.push_back(0);
    t.app().stationTransfer().importStations();
    EXPECT_EQ(ownStations(t.stations()), (QStringList{"Есть=754", "Новая=480", "Вторая=530"}));
    const QString ini = t.iniText();
    EXPECT_TRUE(ini.contains(QStringLiteral("NAME_7=Новая\nFREQ_7=480"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("FREQ_8=530")));
}

TEST(StationImport, FullTableSaysNoRoomAndReplaceTakesTheFile) {
    TestApp t;
    // Entries 6 to 29 are filled, which is the whole own part of the table. Their channels run
    // from 500 to 523, clear of the file's 754 and 720, so the verdict has to be about room and
    // not about duplicates.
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
    // An emptied entry gets its default name back; entry 29 is the last one, Радиостанция 30.
    EXPECT_EQ(t.stations().name(29), QStringLiteral("Радиостанция 30"));
    // The file's two stations take entries 6 and 7, so entry 8 is the first one emptied.
    EXPECT_FALSE(t.iniText().contains("FREQ_8=")) << "the emptied entries leave the settings";
}

// The presets stay through an import, replace included: a station on a
// preset's channel is listed already and gets no second entry.
TEST(StationImport, AStationOnAPresetsChannelIsListedAlready) {
    TestApp t;
    // One channel for each preset entry, so the array must be PresetCount long. The third, 656, is
    // 96.8 MHz, which the file below repeats.
    const int presets[] = {844, 478, 656, 722, 780, 834};
    for (int k = 0; k < StationBook::PresetCount; ++k)
        t.stations().setEntry(k, QStringLiteral("USB %1").arg(k + 1), presets[k]);
    t.stations().setEntry(6, QStringLiteral("Своя"), 754);
    const std::vector<StationLine> file = {
        {2, QStringLiteral("Пресет"), 656, true, QStringLiteral("96.8")},
        {3, QStringLiteral("Своя снова"), 754, true, QStringLiteral("101.7")},
        {4, QStringLiteral("Новая"), 500, true, QStringLiteral("89")},
    };
    using V = ImportPlan::Verdict;
    // Adding checks the file against the presets and the own list. Replacing checks it against the
    // presets alone, since the own list goes: 754 turns from Duplicate to Add, while 656 stays
    // Duplicate.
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
    // value(1) gives an empty string when there is no second question, so the check fails instead
    // of reading past the end of the list.
    EXPECT_TRUE(t.dialogs.questions.value(1).contains(QStringLiteral("Пресет (96,8): уже в списке")) ||
                t.dialogs.questions.value(1).contains(QStringLiteral("Пресет (96.8): уже в списке")))
        << t.dialogs.questions.value(1).toStdString();
    EXPECT_EQ(ownStations(t.stations()), (QStringList{"Своя снова=754", "Новая=500"}));
    EXPECT_EQ(t.stations().freq(2), 656);
}

// A line past a field too many names how many it has.
TEST(StationImport, AnExtraFieldIsNamed) {
    // The decimal comma is read as a separator here: A, 101 and 7 make three fields.
    const StationFileContent c = readStationCsv("Name,MHz\nA,101,7\n");
    EXPECT_EQ(c.badLine, 2);
    EXPECT_EQ(c.error, QStringLiteral("ожидались два поля: имя и частота, а их 3"));
}

// A frequency outside the band is shown as the file writes it, beside the band.
TEST(StationImport, AnOutOfBandLineShowsItsValue) {
    // 63,95 and 108.05 lie one channel step beyond either end of the band. The loop makes a new
    // TestApp for each value, so the count of questions starts from zero.
    for (const char* mhz : {"200", "63,95", "108.05", "-5"}) {
        TestApp t;
        const QByteArray file = QByteArray("Имя;МГц\nДалеко;") + mhz + ";;\n";
        t.dialogs.fileNames.push_back(writeFile(t.dir() + "/in.csv", file));
        t.app().stationTransfer().importStations();
        ASSERT_EQ(t.dialogs.questions.size(), 2) << t.dialogs.messages.join('\n').toStdString();
        // No choice of decimal mark is needed here: the value is expected exactly as the file
        // spells it, comma or dot.
        EXPECT_TRUE(t.dialogs.questions[1].contains(
            QStringLiteral("Далеко (%1): вне диапазона 64–108").arg(QString::fromLatin1(mhz))))
            << t.dialogs.questions[1].toStdString();
    }
}

// A file as a spreadsheet in a Russian locale saves it goes into the table as it reads.
TEST(StationImport, ASpreadsheetsSemicolonFileIsImported) {
    TestApp t;
    // The header has an unquoted comma inside its second field, so the reader must settle on the
    // semicolon as separator. The row of bare semicolons is skipped, leaving four stations.
    const QByteArray file = "\xEF\xBB\xBFНазвание;Частота, МГц;;\r\n"
                            "Радио 1;88,0;;\r\n"
                            "\"Радио; два\";90,5;;\r\n"
                            ";;;\r\n"
                            "Радио 3;95,5;;\r\n"
                            "Радио 4;101,7;;\r\n";
    t.dialogs.fileNames.push_back(writeFile(t.dir() + "/in.csv", file));
    t.dialogs.choiceAnswers.push_back(0);
    t.app().stationTransfer().importStations();
    EXPECT_TRUE(t.dialogs.messages.isEmpty()) << t.dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(ownStations(t.stations()),
              (QStringList{"Радио 1=480", "Радио; два=530", "Радио 3=630", "Радио 4=754"}));
}

// Replace empties the user's own list: the question names every station that
// goes before the user chooses, and none that stays.
TEST(StationImport, ReplaceNamesEveryStationItRemoves) {
    TestApp t;
    // The file keeps Та же as it is, gives 530 a new name and lists Дважды once. Four entries go:
    // Есть, Джаз, Старое имя under its old name, and one of the two Дважды.
    const std::pair<const char*, int> own[] = {{"Есть", 754},       {"Джаз", 880},   {"Та же", 480},
                                               {"Старое имя", 530}, {"Дважды", 600}, {"Дважды", 600}};
    int entry = 6;
    for (const auto& [name, channel] : own)
        t.stations().setEntry(entry++, QString::fromUtf8(name), channel);
    const QString path =
        writeFile(t.dir() + "/in.csv", "Name,MHz\nТа же,88\nНовое имя,90.5\nДважды,94\nНовая,95.5\n");
    t.dialogs.fileNames.push_back(path);
    t.dialogs.choiceAnswers.push_back(1);
    t.app().stationTransfer().importStations();
    const QStringList after = ownStations(t.stations());
    EXPECT_EQ(after, (QStringList{"Та же=480", "Новое имя=530", "Дважды=600", "Новая=630"}));

    // What the table lost, one entry for each that went.
    QStringList gone;
    QStringList left = after;
    // removeOne() strikes out a single match, so the one Дважды left in the table covers just one
    // of the two old entries and the other counts as gone.
    for (const auto& [name, channel] : own)
        if (!left.removeOne(QStringLiteral("%1=%2").arg(QString::fromUtf8(name)).arg(channel)))
            gone << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(name), channelToText(channel));
    EXPECT_EQ(gone.size(), 4);

    ASSERT_EQ(t.dialogs.questions.size(), 2);
    const QString question = t.dialogs.questions[1];
    const QString title = QStringLiteral("Заменить удалит из списка (%1):\n").arg(gone.size());
    const qsizetype at = question.indexOf(title);
    ASSERT_GE(at, 0) << question.toStdString();
    // The names run from the end of the title to the last '|', which sets off the buttons.
    // Comparing the whole list also checks the order and that no station which stays is named.
    const qsizetype from = at + title.size();
    const QStringList named =
        question.mid(from, question.lastIndexOf(QLatin1Char('|')) - from).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(named, gone) << question.toStdString();
}
