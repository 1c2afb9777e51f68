// The receiver's settings cells saved to a file and written back.
#include "radio/RadioFixture.h"

#include "stations/ReceiverBackup.h"

#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Opened without the text flag, so the CR LF pairs the tests look for arrive unchanged on every
// platform.
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// WriteOnly truncates, so a shorter copy leaves no tail of the longer one before it. The bytes
// reach the disk when f closes at the end of the function, before a restore reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

class ReceiverBackupTest : public RadioAppTest {
protected:
    ReceiverBackupTest() : RadioAppTest(Pauses::Jump) {}

    ReceiverBackup& backup() { return app().receiverBackup(); }
    ScriptedDialogs& dialogs() { return ta.dialogs; }
    // The receiver attached and the radio showing what it plays, as after its
    // first poll.
    void attachAndPoll() {
        attach();
        radio().pollTick();
    }
    QString path() const { return ta.dir() + "/memory.txt"; }

    // Saves the receiver's cells to path().
    void save() {
        // The name answers the file box that saveMemory() opens, so it has to be queued before the
        // call.
        dialogs().fileNames.push_back(path());
        backup().saveMemory();
        // A save that works shows no message. The assertion leaves only this helper, not the
        // calling test, and it needs the message list to be empty beforehand.
        ASSERT_TRUE(dialogs().messages.isEmpty()) << dialogs().messages.join('\n').toStdString();
    }
    // The user sets the radio from the window: the tuner and the kept bytes follow.
    void play(std::uint32_t channel, int volume, int bass, bool stereo, int snr, int rssi) {
        radio().tuneToChannel(channel);
        radio().setVolume(volume);
        radio().chooseBassBoost(bass);
        radio().setStereo(stereo);
        // Both thresholds go the way a user enters them: the text first, then Enter, which takes
        // the text typed so far. Swapping the two calls would confirm the old text.
        const std::pair<Radio::Threshold, int> thresholds[] = {{Radio::Threshold::Snr, snr},
                                                               {Radio::Threshold::Rssi, rssi}};
        for (auto [which, value] : thresholds) {
            radio().setThresholdText(which, QString::number(value));
            radio().thresholdKeyPress(which, '\r');
        }
    }
    // The user changes things after the copy was made.
    void changeCells() {
        // Exactly three cells change: 16, 23 and 34. They are set in the simulated memory
        // directly, so the radio hears nothing of it, and the tests can count three writes on a
        // full restore.
        sim().eeprom[EE_VOLUME] = 3;
        sim().eeprom[presetCell(2)] = 0x10;
        sim().eeprom[EE_SNR_THRESHOLD] = 9;
    }
};

struct ChangeCase {
    const char* name;
    // Pairs of cell number and value. Cells not listed here hold the same value as the copy.
    std::vector<std::pair<int, int>> before; // cells that differ from the copy, and their value now
    // The expected lines, in cell order, each reading from the value now to the value in the copy.
    QStringList lines;
};

// GoogleTest finds this by its name and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Needs no program or receiver: the comparison is a plain function of two memories.
class MemoryChanges : public ::testing::TestWithParam<ChangeCase> {};

// The confirmation names settings as the window does: the channel and the
// presets as frequencies, the rest by name; a channel counts once, whichever
// of its two cells changes.
TEST_P(MemoryChanges, AreSaidAsTheUserKnowsThem) {
    ReceiverMemory saved;
    // 101,7 MHz (754) at power-on, preset 1 at 88 MHz (480), bass off, stereo.
    const std::pair<int, int> copy[] = {{16, 8}, {17, 0xF2}, {18, 0x02}, {19, 0xE0}, {20, 0x01},
                                        {31, 0}, {32, 0},    {34, 8},    {35, 15}};
    // Cells are numbered as in the receiver while the array starts at FirstCell, hence the
    // subtraction. A channel takes two cells, low byte first: 0xF2 and 0x02 make 0x02F2 = 754,
    // 0xE0 and 0x01 make 0x01E0 = 480.
    for (auto [cell, value] : copy)
        saved.cells[cell - ReceiverMemory::FirstCell] = static_cast<std::uint8_t>(value);
    // Starting from the copy, a case has to name only the cells that differ; the rest are equal
    // and must give no line.
    ReceiverMemory now = saved;
    for (auto [cell, value] : GetParam().before)
        now.cells[cell - ReceiverMemory::FirstCell] = static_cast<std::uint8_t>(value);
    // The order of arguments matters: the receiver's present state first, the copy second, which
    // gives the direction of the arrows.
    EXPECT_EQ(receiverMemoryChanges(now, saved), GetParam().lines);
}

// A channel n is 64 + 0.05 n MHz. With only the high byte of preset 1 changed, 0x02E0 = 736 gives
// 100.8 MHz; an erased pair, 0xFFFF = 65535, gives 3340.75, shown as 3340,8. A bass value without
// a name appears as its number. The last case lists its cells out of order, and the lines still
// come in cell order.
INSTANTIATE_TEST_SUITE_P(
    ReceiverBackup, MemoryChanges,
    ::testing::Values(
        ChangeCase{"nothing", {}, {}}, ChangeCase{"volume", {{16, 3}}, {"громкость: 3 → 8"}},
        ChangeCase{"power_on_channel", {{17, 0xE0}, {18, 0x01}}, {"канал при включении: 88 МГц → 101,7 МГц"}},
        ChangeCase{"preset_high_byte_only", {{20, 0x02}}, {"пресет 1: 100,8 МГц → 88 МГц"}},
        ChangeCase{"erased_preset", {{19, 0xFF}, {20, 0xFF}}, {"пресет 1: 3340,8 МГц → 88 МГц"}},
        ChangeCase{"bass_by_name", {{31, 2}}, {"усиление басов: среднее → отключено"}},
        ChangeCase{"bass_unknown_value", {{31, 7}}, {"усиление басов: 7 → отключено"}},
        ChangeCase{"mono_by_name", {{32, 1}}, {"моно/стерео: моно → стерео"}},
        ChangeCase{"thresholds", {{34, 9}, {35, 20}}, {"порог SNR: 9 → 8", "порог RSSI: 20 → 15"}},
        ChangeCase{"several_in_cell_order",
                   {{35, 1}, {16, 0}, {21, 20}},
                   {"громкость: 0 → 8", "пресет 2: 65 МГц → 64 МГц", "порог RSSI: 1 → 15"}}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace

// Runs the restore twice on the same changed cells, first refused and then confirmed, so the
// second run also shows that the refusal left nothing behind.
TEST_F(ReceiverBackupTest, SavesIdVersionAndCellsAndRestoresThemAfterTheConfirmation) {
    attachAndPoll();
    // Set before the save, since the file records it. The leading zeros must survive: the ID is
    // written as eight upper-case hexadecimal digits.
    sim().deviceId = 0x00A1B2C3;
    const auto original = sim().eeprom;
    save();
    const QByteArray file = readFile(path());
    EXPECT_TRUE(file.startsWith("Velkor receiver memory\r\nID=00A1B2C3\r\nVERSION=")) << file.toStdString();
    // The line breaks on both sides pin the whole line and show that the last cell's line is ended
    // too.
    EXPECT_TRUE(file.contains(QByteArray("\r\n35=") + QByteArray::number(original[35]) + "\r\n"));

    changeCells();
    // From here on eepromWrites() holds only what the restores write.
    sim().clearRequests();

    // A No leaves the receiver as it is.
    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(false);
    backup().restoreMemory();
    EXPECT_TRUE(sim().eepromWrites().empty());

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    // The list also holds the file boxes and the question answered with No, so the confirmation
    // that was accepted is the last one.
    const QString question = dialogs().questions.last();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Восстановление памяти приёмника|")))
        << question.toStdString();
    // The line breaks around the text make it a whole line, so a longer number such as 3 → 80
    // could not pass for 3 → 8.
    EXPECT_TRUE(question.contains(QStringLiteral("\nгромкость: 3 → %1\n").arg(original[16])))
        << question.toStdString();
    // Only the low byte of preset 3 was changed, so the frequency shown as the present one
    // combines the new 0x10 with the untouched high byte.
    EXPECT_TRUE(question.contains(QStringLiteral("\nпресет 3: %1 МГц → %2 МГц\n")
                                      .arg(channelToText(bytesToChannel(0x10, original[24])),
                                           channelToText(bytesToChannel(original[23], original[24])))))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("\nпорог SNR: 9 → %1").arg(original[34])));
    EXPECT_EQ(question.count(QStringLiteral(" → ")), 3) << "only the settings that change are listed";
    // Cells that already match the copy are not written again; the three that differ go out in
    // ascending order.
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
    // Set after the save and the changes, so that only the restore meets the refusal.
    sim().refusedCells = {EE_SNR_THRESHOLD};

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    ASSERT_FALSE(dialogs().messages.isEmpty());
    // The report takes the place of the success message and names the setting, not the cell
    // number.
    EXPECT_EQ(dialogs().messages.last(), QStringLiteral("Не записались: порог SNR."));
    // One refused cell does not undo the others: the volume is back while the threshold keeps its
    // 9.
    EXPECT_EQ(sim().eeprom[EE_VOLUME], original[EE_VOLUME]);
    EXPECT_EQ(sim().eeprom[EE_SNR_THRESHOLD], 9);
}

TEST_F(ReceiverBackupTest, AnotherDeviceIsAskedAboutFirst) {
    attachAndPoll();
    // The file is saved under ID 1 and the receiver answers as ID 2 from the restore on.
    sim().deviceId = 1;
    save();
    changeCells();
    sim().deviceId = 2;
    sim().clearRequests();

    dialogs().fileNames.push_back(path());
    // A single No is enough: it answers the device question, and the list of changes is never
    // shown.
    dialogs().yesNoAnswers.push_back(false);
    backup().restoreMemory();
    ASSERT_EQ(dialogs().questions.size(), 3); // file box (save), file box, the device question
    EXPECT_TRUE(
        dialogs().questions.last().contains(QStringLiteral("ID 00000001, подключён приёмник ID 00000002")))
        << dialogs().questions.last().toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());

    dialogs().fileNames.push_back(path());
    // Two answers this time, for the device question and then for the list of changes.
    dialogs().yesNoAnswers = {true, true};
    backup().restoreMemory();
    EXPECT_EQ(sim().eepromWrites().size(), 3u);
}

// Nothing is attached here. File boxes count as questions, so the empty list also shows that no
// file name was asked for.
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
    // Both answers are Yes, so a restore that did get as far as asking would go on to write and be
    // caught by the empty write list below.
    dialogs().yesNoAnswers = {true, true};
    backup().restoreMemory();
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("строка 8:")))
        << dialogs().messages[0].toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());

    // The 2 keeps the CR LF that ends the line of cell 34, so the file is cut between lines and
    // its only fault is the absent cell.
    writeFile(path(), good.left(good.indexOf("\r\n35=") + 2)); // the last cell is missing
    // Cleared so that the count of one below belongs to the second attempt alone.
    dialogs().messages.clear();
    dialogs().fileNames.push_back(path());
    backup().restoreMemory();
    ASSERT_EQ(dialogs().messages.size(), 1);
    EXPECT_TRUE(dialogs().messages[0].contains(QStringLiteral("нет ячейки 35")))
        << dialogs().messages[0].toStdString();
    EXPECT_TRUE(sim().eepromWrites().empty());
}

// After a restore the receiver plays what the confirmation said, and the radio,
// which the window mirrors, shows it; a later poll reads the same.
TEST_F(ReceiverBackupTest, TheReceiverPlaysWhatTheConfirmationSaid) {
    attach();
    play(754, 5, 0, true, 8, 15);
    save();
    const auto copy = sim().eeprom;
    // Every setting differs from the saved one, so each of the six must be named and brought back.
    play(480, 12, 3, false, 20, 25);

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    const QString question = dialogs().questions.last();
    for (const QString& line :
         {QStringLiteral("громкость: 12 → 5"), QStringLiteral("канал при включении: 88 МГц → 101,7 МГц"),
          QStringLiteral("усиление басов: высокое → отключено"), QStringLiteral("моно/стерео: моно → стерео"),
          QStringLiteral("порог SNR: 20 → 8"), QStringLiteral("порог RSSI: 25 → 15")})
        EXPECT_TRUE(question.contains(line)) << question.toStdString();
    EXPECT_EQ(dialogs().messages, QStringList{QStringLiteral("Память приёмника восстановлена.")});
    EXPECT_EQ(sim().eeprom, copy);

    // Each setting is checked twice where a tuner register holds it: in the radio object, and in
    // the register that decides what is heard. The thresholds are checked by their text.
    EXPECT_EQ(radio().channel(), 754);
    EXPECT_EQ(channelOf(reg(REG_CHANNEL)), 754u);
    EXPECT_EQ(radio().volume(), 5);
    EXPECT_EQ(volumeOf(reg(REG_AUDIO)), 5);
    EXPECT_EQ(radio().bassBoost(), 0);
    EXPECT_EQ(bassBoostOf(reg(REG_AUDIO)), 0);
    EXPECT_EQ(radio().stereo(), Radio::Stereo::Stereo);
    EXPECT_TRUE(stereoAllowed(reg(REG_MONO)));
    EXPECT_EQ(radio().thresholdText(Radio::Threshold::Snr), QStringLiteral("8"));
    EXPECT_EQ(radio().thresholdText(Radio::Threshold::Rssi), QStringLiteral("15"));
}

// A setting whose cell the receiver did not take keeps playing as it was: the
// report names it, and nothing shows a value the receiver does not hold.
TEST_F(ReceiverBackupTest, ASettingThatDidNotTakeKeepsPlayingAsItWas) {
    attach();
    play(754, 5, 0, true, 8, 15);
    save();
    play(480, 12, 3, false, 20, 25);
    // Refused only after the second play(), because that call itself has to store bass 3 in the
    // cell.
    sim().refusedCells = {EE_BASS_BOOST};

    dialogs().fileNames.push_back(path());
    dialogs().yesNoAnswers.push_back(true);
    backup().restoreMemory();

    EXPECT_EQ(dialogs().messages, QStringList{QStringLiteral("Не записались: усиление басов.")});
    // The radio, the tuner register and the cell must agree on the old value 3; the settings that
    // did take follow the copy.
    EXPECT_EQ(radio().bassBoost(), 3);
    EXPECT_EQ(bassBoostOf(reg(REG_AUDIO)), 3);
    EXPECT_EQ(sim().eeprom[EE_BASS_BOOST], 3);
    EXPECT_EQ(radio().volume(), 5);
    EXPECT_EQ(radio().channel(), 754);
}
