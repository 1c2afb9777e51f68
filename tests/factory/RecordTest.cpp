// The production record: one line per run beside the settings file.
#include "FactoryFixture.h"

#include <QDir>

namespace {

class RecordTest : public FactoryTestBase {
protected:
    void SetUp() override {
        FactoryTestBase::SetUp();
        attach();
    }
};

TEST_F(RecordTest, ANewFileGetsTheHeaderOnceAndEveryRunALine) {
    EXPECT_EQ(factory().recordPath(), recordPath());
    factory().testRun();
    clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(14, 6, 0)));
    sim().deviceId = 0x0A0B0C0D;
    sim().firmwareVersion = 0x010A;
    factory().testRun();

    const QStringList all = QString::fromUtf8(recordBytes()).split("\r\n");
    ASSERT_EQ(all.size(), 4); // header, two lines, and the end of the last line
    EXPECT_EQ(all[0], "date_time,id_written,firmware,device_id,result,failed_step,duration_ms");
    EXPECT_EQ(all[1].section(',', 0, -2), "2026-03-09 14:05:07,0x00000001,265,0x00000001,pass,");
    // The firmware version and the ID as the unit had them before it was written.
    EXPECT_EQ(all[2].section(',', 0, -2), "2026-03-09 14:06:00,0x00000002,266,0x0A0B0C0D,pass,");
    EXPECT_EQ(all[3], "");
    bool number = false;
    EXPECT_GE(all[2].section(',', -1).toInt(&number), 0);
    EXPECT_TRUE(number);
}

TEST_F(RecordTest, AnEmptyFileIsNewAndAnOldOneIsAppendedTo) {
    {
        QFile f(recordPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    factory().testRun();
    EXPECT_TRUE(recordBytes().startsWith("date_time,"));

    {
        QFile f(recordPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier shift\r\n");
    }
    factory().testRun();
    const QStringList all = QString::fromUtf8(recordBytes()).split("\r\n");
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], "earlier shift");
    EXPECT_TRUE(all[1].startsWith("2026-03-09 14:05:07,0x00000002,"));
}

// The typed text goes into the record as it was, in UTF-8, quoted where a
// spreadsheet would otherwise split or misread it.
TEST_F(RecordTest, AnInvalidIdTextIsKeptAsTyped) {
    factory().setIdText(QString::fromUtf8("№ 5, \"новый\""));
    factory().testRun();
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(
        QString::fromUtf8("2026-03-09 14:05:07,,265,0x00000001,fail,\"id-text:№ 5, \"\"новый\"\"\",")))
        << lines[0].toStdString();
}

TEST_F(RecordTest, AFileThatTakesNoWriteIsSaidOnceAndChangesNoResult) {
    ASSERT_TRUE(QDir(ta.dir()).mkdir("Velkor_test.csv"));
    factory().testRun();
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Green);
    EXPECT_EQ(factory().idText(), "0x00000002");
    ASSERT_EQ(ta.dialogs.messages.size(), 1);
    EXPECT_TRUE(ta.dialogs.messages[0].endsWith(recordPath()));

    factory().testRun();
    EXPECT_EQ(factory().colour(), FactoryTest::Colour::Green);
    EXPECT_EQ(factory().passedCount(), 2);
    EXPECT_EQ(ta.dialogs.messages.size(), 1);
}

} // namespace
