// The receiver's settings cells saved to a file and written back.
#include "radio/RadioFixture.h"

#include "stations/ReceiverBackup.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

class ReceiverBackupTest : public RadioTest {
protected:
    ReceiverBackup& backup() { return app().receiverBackup(); }
    ScriptedDialogs& dialogs() { return ta.dialogs; }
    QString path() const { return ta.dir() + "/memory.txt"; }

    // Saves the receiver's cells to path().
    void save() {
        dialogs().fileNames.push_back(path());
        backup().saveMemory();
        ASSERT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('\n').toStdString();
    }
    // The user changes things after the copy was made.
    void changeCells() {
        sim().eeprom[EE_VOLUME] = 3;
        sim().eeprom[presetCell(2)] = 0x10;
        sim().eeprom[EE_SNR_THRESHOLD] = 9;
    }
};

} // namespace

TEST_F(ReceiverBackupTest, SavesIdVersionAndCellsAndRestoresThemAfterTheConfirmation) {
    attach();
    sim().deviceId = 0x00A1B2C3;
    const auto original = sim().eeprom;
    save();
    const QByteArray file = readFile(path());
    EXPECT_TRUE(file.startsWith("Velkor receiver memory\r\nID=00A1B2C3\r\nVERSION=")) << file.toStdString();
    EXPECT_TRUE(file.contains(QByteArray("\r\n35=") + QByteArray::number(original[35]) + "\r\n"));

    changeCells();
    sim().clearRequests();

    // A No leaves the receiver as it is.
    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(false);
    backup().restoreMemory();
    EXPECT_TRUE(sim().eepromWrites().empty());

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    const QString question = dialogs().questions.last();
    EXPECT_TRUE(question.contains(QStringLiteral("16 (громкость): 3 → %1").arg(original[16])))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("23 (пресет 3): 16 → %1").arg(original[23])));
    EXPECT_TRUE(question.contains(QStringLiteral("34 (порог SNR): 9 → %1").arg(original[34])));
    EXPECT_EQ(question.count(QStringLiteral(" → ")), 3) << "only the cells that change are listed";
    EXPECT_EQ(sim().eepromWrites(),
              (std::vector<std::pair<int, int>>{{16, original[16]}, {23, original[23]}, {34, original[34]}}));
    EXPECT_EQ(sim().eeprom, original);
    EXPECT_EQ(dialogs().messages, QStringList{QStringLiteral("Память приёмника восстановлена.")});
    // The presets' mirror follows the restored cells.
    EXPECT_EQ(stations().freq(2), original[23] | (original[24] << 8));
}

TEST_F(ReceiverBackupTest, ACellThatDoesNotTakeIsReported) {
    attach();
    const auto original = sim().eeprom;
    save();
    changeCells();
    sim().refusedCells = {EE_SNR_THRESHOLD};

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    ASSERT_FALSE(dialogs().messages.isEmpty());
    EXPECT_EQ(dialogs().messages.last(), QStringLiteral("Не записались ячейки: 34 (порог SNR)."));
    EXPECT_EQ(sim().eeprom[EE_VOLUME], original[EE_VOLUME]);
    EXPECT_EQ(sim().eeprom[EE_SNR_THRESHOLD], 9);
}

TEST_F(ReceiverBackupTest, AnotherDeviceIsAskedAboutFirst) {
    attach();
    sim().deviceId = 1;
    save();
    changeCells();
    sim().deviceId = 2;
    sim().clearRequests();

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(false);
    backup().restoreMemory();
    ASSERT_EQ(dialogs().questions.size(), 3); // file box (save), file box, the device question
    EXPECT_TRUE(
        dialogs().questions.last().contains(QStringLiteral("ID 00000001, подключён приёмник ID 00000002")))
        << dialogs().questions.last().toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers = {true, true};
    backup().restoreMemory();
    EXPECT_EQ(sim().eepromWrites().size(), 3u);
}

TEST_F(ReceiverBackupTest, WithoutAReceiverBothSaySoAndAskNothing) {
    backup().saveMemory();
    backup().restoreMemory();
    EXPECT_EQ(dialogs().messages,
              (QStringList{QStringLiteral("Для сохранения памяти нужен подключённый приёмник."),
                           QStringLiteral("Для восстановления памяти нужен подключённый приёмник.")}));
    EXPECT_TRUE(dialogs().questions.isEmpty());
}

TEST_F(ReceiverBackupTest, ABrokenCopyNamesItsLineAndWritesNothing) {
    attach();
    save();
    const QByteArray good = readFile(path());
    QByteArray file = good;
    file.replace("\r\n20=", "\r\n20=x"); // line 8
    writeFile(path(), file);
    sim().clearRequests();

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers = {true, true};
    backup().restoreMemory();
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("строка 8:")))
        << dialogs().messages[0].toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());

    writeFile(path(), good.left(good.indexOf("\r\n35=") + 2)); // the last cell is missing
    dialogs().messages.clear();
    dialogs().fileNames.push_back(path());
    backup().restoreMemory();
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("нет ячейки 35")))
        << dialogs().messages[0].toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());
}
