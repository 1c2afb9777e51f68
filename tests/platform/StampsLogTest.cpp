/*
 * Checks the text stamps made from a date and time, the action log that puts such a stamp before
 * each line, and the CP1251 conversion. The log tests share a fixture with a temporary folder, a
 * clock set by hand to 25.03.2012 09:05:07 and a log that starts without a gate, so a test must
 * set an open gate before a line can reach the file. Results are read back as raw bytes, so
 * encoding and line ends count too.
 */
#include "StampsLogFixture.h"
#include "platform/ActionLog.h"

#include "platform/Stamps.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace stamps_log_test;

// ---- stamps ----

struct StampCase {
    QDateTime when;
    const char* date;
    const char* time;
    // The weekday is one digit between date and time, 1 for Sunday up to 7 for Saturday.
    const char* weekdayStamp;
};

class StampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampTest, FormatsEveryStamp) {
    const StampCase& c = GetParam();
    EXPECT_EQ(DateStamp(c.when), QString::fromLatin1(c.date));
    EXPECT_EQ(TimeStamp(c.when), QString::fromLatin1(c.time));
    EXPECT_EQ(DateTimeStamp(c.when), QString::fromLatin1(c.date) + u' ' + QString::fromLatin1(c.time));
    EXPECT_EQ(DateWeekdayTimeStamp(c.when), QString::fromLatin1(c.weekdayStamp));
}

INSTANTIATE_TEST_SUITE_P(
    Padding, StampTest,
    ::testing::Values(
        // single digits padded, two digits not
        StampCase{at(2012, 3, 5, 9, 5, 7), "05.03.2012", "09:05:07", "05.03.2012 2 09:05:07"},
        StampCase{at(2012, 12, 25, 23, 59, 59), "25.12.2012", "23:59:59", "25.12.2012 3 23:59:59"},
        StampCase{at(2012, 3, 25, 9, 5, 7), "25.03.2012", "09:05:07", "25.03.2012 1 09:05:07"},
        StampCase{at(2000, 1, 1, 0, 0, 0), "01.01.2000", "00:00:00", "01.01.2000 7 00:00:00"},
        // hundredths never appear
        StampCase{QDateTime(QDate(2012, 3, 24), QTime(18, 0, 0, 990)), "24.03.2012", "18:00:00",
                  "24.03.2012 7 18:00:00"}));

TEST(StampTest, WeekdayDigitRunsFromSundayToSaturday) {
    // 18 March 2012 was a Sunday.
    for (int i = 0; i < 7; ++i) {
        const QDateTime t = at(2012, 3, 18 + i, 12, 0, 0);
        // Field 1 between the spaces is the digit: i = 0 is Sunday the 18th and gives 1, i = 6 is
        // Saturday the 24th and gives 7. Qt's dayOfWeek() counts from Monday as 1, so its value
        // passed on unchanged would fail here.
        EXPECT_EQ(DateWeekdayTimeStamp(t).section(u' ', 1, 1), QString::number(i + 1)) << i;
    }
}

TEST(StampTest, ClockOverloadsReadTheClock) {
    ManualClock clock;
    clock.setNow(at(2012, 3, 24, 18, 0, 0));
    EXPECT_EQ(DateWeekdayTimeStamp(clock), QStringLiteral("24.03.2012 7 18:00:00"));
    EXPECT_EQ(DateTimeStamp(clock), QStringLiteral("24.03.2012 18:00:00"));
}

TEST(ExeDirTest, IsTheProgramsFolderWithoutTrailingSeparator) {
    const QString dir = GetExeDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_FALSE(dir.endsWith(u'/'));
    // The folder must hold the running test program itself, which a merely plausible path would
    // not.
    EXPECT_TRUE(
        QFileInfo::exists(dir + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

// ---- action log ----

TEST_F(ActionLogTest, FileLiesInTheDataFolder) {
    EXPECT_EQ(m_log.filePath(), m_dir.path() + QStringLiteral("/Velkor.log"));
}

TEST_F(ActionLogTest, NoGateOrClosedGateWritesNothing) {
    m_log.WriteLog(QStringLiteral("Программа остановлена."));
    EXPECT_FALSE(fileExists());
    m_log.setGate([] { return false; });
    m_log.WriteLog(QStringLiteral("Программа остановлена."));
    EXPECT_FALSE(fileExists());
}

TEST_F(ActionLogTest, OpenGateAppendsStampedCp1251LinesWithCrLf) {
    m_log.setGate([] { return true; });
    m_log.WriteLog(QStringLiteral("Программа остановлена."));
    // Moving the clock between two lines shows that the stamp is taken at each write, not once
    // when the log is built.
    m_clock.setNow(at(2012, 12, 25, 23, 59, 59));
    m_log.WriteLog(QStringLiteral("Ошибка чтения I2C"));

    // The first message is spelled out in bytes, so a wrong conversion table cannot hide behind
    // toCp1251 being used on both sides of the comparison.
    const QByteArray expected = QByteArray("25.03.2012 09:05:07 ") +
                                QByteArray("\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 "
                                           "\xEE\xF1\xF2\xE0\xED\xEE\xE2\xEB\xE5\xED\xE0.\r\n") +
                                QByteArray("25.12.2012 23:59:59 ") +
                                toCp1251(QStringLiteral("Ошибка чтения I2C")) + QByteArray("\r\n");
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(ActionLogTest, GateIsAskedForEveryLine) {
    bool on = false;
    // The gate holds a reference to `on`, so changing the variable changes the next answer without
    // setting the gate again.
    m_log.setGate([&on] { return on; });
    m_log.WriteLog(QStringLiteral("one"));
    on = true;
    m_log.WriteLog(QStringLiteral("two"));
    on = false;
    m_log.WriteLog(QStringLiteral("three"));
    EXPECT_EQ(fileBytes(), QByteArray("25.03.2012 09:05:07 two\r\n"));
}

TEST_F(ActionLogTest, DeletedFileIsCreatedAgainByTheNextLine) {
    m_log.setGate([] { return true; });
    m_log.WriteLog(QStringLiteral("first"));
    // A log that kept its file open would, on Linux, go on writing to the removed file, and the
    // second line would not be found under the path.
    ASSERT_TRUE(QFile::remove(m_log.filePath()));
    m_log.WriteLog(QStringLiteral("second"));
    EXPECT_EQ(fileBytes(), QByteArray("25.03.2012 09:05:07 second\r\n"));
}

TEST_F(ActionLogTest, ExistingContentIsKept) {
    {
        // The inner block closes this file, which flushes the old line to disk before the log
        // appends its own.
        QFile f(m_log.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    m_log.setGate([] { return true; });
    m_log.WriteLog(QStringLiteral("new"));
    EXPECT_EQ(fileBytes(), QByteArray("old\r\n25.03.2012 09:05:07 new\r\n"));
}

// The user's data folder of an installed copy does not exist before the first line.
TEST_F(ActionLogTest, MissingFolderIsMadeByTheFirstLineOnly) {
    // Two levels are missing, "share" and "Velkor" in it, so making just the last one would not be
    // enough. A line stopped by the missing gate must not make either.
    const QString folder = m_dir.filePath(QStringLiteral("share/Velkor"));
    ActionLog log(folder, m_clock);
    log.WriteLog(QStringLiteral("not logged"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    log.setGate([] { return true; });
    log.WriteLog(QStringLiteral("first"));
    QFile f(log.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("25.03.2012 09:05:07 first\r\n"));
}

TEST_F(ActionLogTest, FolderThatCannotBeMadeLosesTheLineSilently) {
    // A file stands where a folder would have to be made.
    QFile blocker(m_dir.filePath(QStringLiteral("share")));
    // Opening for writing creates an empty file named "share", so no folder "share/Velkor" can be
    // made below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ActionLog log(m_dir.filePath(QStringLiteral("share/Velkor")), m_clock);
    log.setGate([] { return true; });
    log.WriteLog(QStringLiteral("lost"));
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
    EXPECT_FALSE(QFileInfo::exists(log.filePath()));
}

TEST_F(ActionLogTest, LogPathThatIsAFolderLosesTheLineSilently) {
    // A folder under the log's own name makes opening the file for writing fail, and WriteLog must
    // still return normally.
    ASSERT_TRUE(QDir().mkdir(m_log.filePath()));
    m_log.setGate([] { return true; });
    m_log.WriteLog(QStringLiteral("lost"));
    EXPECT_TRUE(QFileInfo(m_log.filePath()).isDir());
}

TEST(TextCodecTest, RoundTripsRussianThroughCp1251) {
    const QString text = QStringLiteral("Вести лог действий №1 «ёЁ»");
    const QByteArray bytes = toCp1251(text);
    EXPECT_EQ(bytes.size(), text.size()); // one byte per character
    // The bytes of the first word are fixed here because a round trip alone would also pass if
    // both directions shared the same mistake.
    EXPECT_EQ(bytes.left(5), QByteArray("\xC2\xE5\xF1\xF2\xE8"));
    EXPECT_EQ(fromCp1251(bytes), text);
}

// Every byte reads as its character and writes back as the same byte, the
// code page's one gap (0x98) included, so a file passes through unchanged.
TEST(TextCodecTest, EveryByteSurvivesAReadAndAWrite) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromCp1251(all);
    // Stops the test on a wrong length, since the lookups below use the byte value as an index
    // into the text: byte 0xFF is read at position 255.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1251(text), all);
    struct Byte {
        unsigned char byte;
        char16_t character;
    };
    for (const Byte& c :
         {Byte{0x41, u'A'}, Byte{0x80, u'Ђ'}, Byte{0x88, u'€'}, Byte{0x98, 0x0098}, Byte{0xA0, 0x00A0},
          Byte{0xA8, u'Ё'}, Byte{0xB9, u'№'}, Byte{0xC0, u'А'}, Byte{0xFF, u'я'}})
        EXPECT_EQ(text.at(c.byte).unicode(), c.character) << int(c.byte);
}

// What the code page cannot hold becomes one '?' per character: a letter of
// another alphabet, a character outside the basic plane (two UTF-16 units),
// and a lone half of such a pair.
TEST(TextCodecTest, WhatThePageLacksIsOneQuestionMarkEach) {
    // In order: 'a' stays, 'ä' becomes '?', the euro sign is 0x88, then the pair, U+FFFD and the
    // lone high half give one '?' each, 'b' stays, and the lone low half gives the last '?'. The
    // 'b' also keeps the two halves from joining into a valid pair.
    const QString text = QStringLiteral("aä€") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xFFFD) +
                         QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
    EXPECT_EQ(toCp1251(text), QByteArray("a?\x88???b?"));
}

} // namespace
