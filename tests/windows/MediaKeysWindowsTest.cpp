// Windows' application commands (what a keyboard's media keys, a remote or
// another program send a window as WM_APPCOMMAND) reach the radio through Qt's
// windows platform while the window is active, on the real platform, not
// `minimal`: the run asks for `-platform windows`.
#include "support/TestWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>

#include <windows.h>

namespace {

struct CommandCase {
    const char* name;
    int command;
    // Whether the command arrived, given the volume before it.
    std::function<bool(TestWindow&, int)> reached;
};

} // namespace

TEST(ApplicationCommands, ActOnTheRadioWhileTheWindowIsActive) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    TestWindow tw;
    tw.plugQuiet(300, 8);
    ASSERT_TRUE(tw.radio().connected());
    tw.stations().setEntry(0, QStringLiteral("Первая"), 200);
    TestApp::pump();
    tw->show();
    tw->activateWindow();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return QApplication::activeWindow() == tw.w.get(); }));
    const auto hwnd = reinterpret_cast<HWND>(tw->winId());

    const auto toggled = [](TestWindow& t, int before) {
        return (before == 0) != (t.radio().volume() == 0) && t.radio().audioControlsEnabled();
    };
    const CommandCase cases[] = {
        {"volume up", APPCOMMAND_VOLUME_UP,
         [](TestWindow& t, int before) { return t.radio().volume() == before + 1; }},
        {"volume down", APPCOMMAND_VOLUME_DOWN,
         [](TestWindow& t, int before) { return t.radio().volume() == before - 1; }},
        // Both take turns with the mute: off after sound, the sound back after it.
        {"play/pause", APPCOMMAND_MEDIA_PLAY_PAUSE, toggled},
        {"mute", APPCOMMAND_VOLUME_MUTE, toggled},
        {"next track", APPCOMMAND_MEDIA_NEXTTRACK,
         [](TestWindow& t, int) { return t.radio().channel() == 200 && t.stations().switchEnabled(); }},
    };
    for (const CommandCase& c : cases) {
        // The commands are the active window's; another program's window may
        // have taken that meanwhile.
        tw->activateWindow();
        ASSERT_TRUE(TestApp::pumpUntil([&] { return QApplication::activeWindow() == tw.w.get(); })) << c.name;
        const int before = tw.radio().volume();
        // As a program or a remote's driver sends it (an OEM's command, not a
        // key's: those come as key messages of their own).
        ::SendMessageW(hwnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(hwnd),
                       MAKELPARAM(0, FAPPCOMMAND_OEM | c.command));
        EXPECT_TRUE(TestApp::pumpUntil([&] { return c.reached(tw, before); })) << c.name;
    }
}
