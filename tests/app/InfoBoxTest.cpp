/*
 * Checks the number formatters and the text of the info box. The HexText cases call the formatters
 * directly, while most InfoBox tests trigger the menu entry and compare the message recorded by
 * scripted dialogs. Where a receiver is needed, the simulator is put straight into the link's
 * HidDevice without plugging it in, and the test sets the pointer back to nullptr at its end.
 */
#include "support/RadioTestAccess.h"
#include "support/TestWindow.h"

#include "platform/HexText.h"
#include "receiver/RegisterMap.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct HexCase {
    // The formatters share this signature, so one table can drive them all.
    QString (*fn)(std::uint32_t);
    std::uint32_t value;
    const char* expected;
};

class HexText : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexText, FixedWidthUpperCase) {
    EXPECT_EQ(GetParam().fn(GetParam().value), QString::fromLatin1(GetParam().expected));
}

// Digits beyond the width are cut from the left: HexByte turns 0x1A5 into A5 and HexWord turns
// 0x12345 into 2345. Small values are padded, 7 becoming 07. DecText reads the 32 bits as signed,
// so 0xFFFFFFFF gives -1.
INSTANTIATE_TEST_SUITE_P(
    Values, HexText,
    ::testing::Values(HexCase{HexNibble, 0, "0"}, HexCase{HexNibble, 9, "9"}, HexCase{HexNibble, 10, "A"},
                      HexCase{HexNibble, 0x1F, "F"}, HexCase{HexByte, 0x1A5, "A5"}, HexCase{HexByte, 7, "07"},
                      HexCase{HexWord, 0x12345, "2345"}, HexCase{HexWord, 0xB002, "B002"},
                      HexCase{HexDword, 42, "0000002A"}, HexCase{HexDword, 1, "00000001"},
                      HexCase{HexDword, 0xFFFFFFFF, "FFFFFFFF"}, HexCase{DecText, 265, "265"},
                      HexCase{DecText, 0xFFFFFFFF, "-1"}, HexCase{DecText, 0x80000000, "-2147483648"}));

TEST(InfoBox, WithoutReceiverOnlyTheProgramLines) {
    TestWindow tw;
    // Has to come before the box is opened, since the failed reads are logged while its text is
    // put together.
    tw.enableLog();
    ctl<QAction>(tw, "MenuInfo")->trigger();
    EXPECT_EQ(tw.dialogs.messages,
              QStringList{QStringLiteral("Версия программы: 9\nUPDATE ON\n\n") + tw.app().filesText()});
    // Each failed command left its line in the log.
    const QString log = tw.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Ошибка чтения номера версии прошивки")));
    EXPECT_TRUE(log.contains(QStringLiteral("Ошибка чтения ID устройства")));
    // Two register reads fail, matching the MANF ID and CHIP ID lines that are missing from the
    // box.
    EXPECT_EQ(log.count(QStringLiteral("Ошибка чтения I2C")), 2);
}

TEST(InfoBox, WithReceiverEveryLine) {
    TestWindow tw;
    tw.sim->deviceId = 42;
    // Shown in decimal, 0x0109 being 256 + 9 = 265, whereas the ID 42 appears as 0000002Ah. The
    // MANF ID is not set here and comes from the simulator's own registers.
    tw.sim->firmwareVersion = 0x0109;
    tw.sim->registers[REG_CHIP_ID] = 0x1242;
    RadioTestAccess::link(tw.radio()).HidDevice = tw.sim.get();
    ctl<QAction>(tw, "MenuInfo")->trigger();
    EXPECT_EQ(
        tw.dialogs.messages,
        QStringList{QStringLiteral("Версия программы: 9\nВерсия USB: 265\nID USB: 0000002Ah\nMANF ID: B002h\n"
                                   "CHIP ID: 1242h\nUPDATE ON\n\n") +
                    tw.app().filesText()});
    RadioTestAccess::link(tw.radio()).HidDevice = nullptr;
}

TEST(InfoBox, AFailingRegisterLeavesOnlyItsLineOut) {
    TestWindow tw;
    // An ID with all bits set is still a valid one: it must be printed, not taken for a failed
    // read.
    tw.sim->deviceId = 0xFFFFFFFF;
    RadioTestAccess::link(tw.radio()).HidDevice = tw.sim.get();
    // With this on, the receiver is present but all of its lines drop out. Turning it off brings
    // them back in the same window, so the failure leaves no lasting state.
    tw.sim->wrongEcho = true;
    const QString none = tw.app().infoText();
    EXPECT_EQ(none, QStringLiteral("Версия программы: 9\nUPDATE ON"));
    tw.sim->wrongEcho = false;
    EXPECT_TRUE(tw.app().infoText().contains(QStringLiteral("ID USB: FFFFFFFFh\n")));
    RadioTestAccess::link(tw.radio()).HidDevice = nullptr;
}

// Below the receiver's lines the box tells where the files are; the log may
// lie apart from the settings (an installed copy).
TEST(InfoBox, SaysWhereTheFilesAre) {
    // The directories are declared first and so removed last, after the window and the application
    // that use them.
    QTemporaryDir settings;
    QTemporaryDir logs;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    AppContext ctx = TestWindow::context(settings.path(), settings.path(), dialogs, shell);
    // Changed before the Application is built from the context, so that the log directory differs
    // from the one for settings.
    ctx.logDir = logs.path() + "/Velkor";
    Application app(ctx);
    ASSERT_TRUE(app.shouldRun());
    TMain w(app);
    ctl<QAction>(w, "MenuInfo")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Named as the user's system writes paths.
    const QString expectedFiles =
        "Настройки: " + QDir::toNativeSeparators(settings.path() + "/Velkor.ini") +
        "\nРасписание: " + QDir::toNativeSeparators(settings.path() + "/Velkor.shd") +
        "\nЛог: " + QDir::toNativeSeparators(logs.path() + "/Velkor/Velkor.log");
    EXPECT_EQ(dialogs.messages[0], "Версия программы: 9\nUPDATE ON\n\n" + expectedFiles);
    app.FormClose();
}

// The box's second button opens the settings file's folder; OK opens nothing.
TEST(InfoBox, ItsButtonOpensTheSettingsFolder) {
    TestWindow tw;
    // The declined pass has to come first, because the recorded lists grow over both passes: the
    // button is offered once, then twice, and no folder appears until it is pressed.
    for (const bool clicked : {false, true}) {
        tw.dialogs.actionAnswers.push_back(clicked);
        ctl<QAction>(tw, "MenuInfo")->trigger();
        EXPECT_EQ(tw.dialogs.messageActions.count(QStringLiteral("Открыть папку настроек")), clicked ? 2 : 1);
        EXPECT_EQ(tw.shell.folders, clicked ? QStringList{tw.app().settingsPath()} : QStringList{})
            << clicked;
    }
    // Opening a folder is recorded in folders; nothing may land in the other list.
    EXPECT_TRUE(tw.shell.opened.isEmpty());
}
