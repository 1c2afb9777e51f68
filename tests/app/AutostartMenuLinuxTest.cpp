// The settings submenu's autostart item: its mark is the entry's existence
// (the XDG autostart entry).
#include "support/TestWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the autostart item against a real file in a temporary configuration folder. Each test
// gets a new folder through XDG_CONFIG_HOME, which is set before the window is built and put back
// after the window is gone. The tests trigger the item, then compare its mark with the file on
// disk, and send the settings menu's aboutToShow to have the mark read again.
class AutostartMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        // Remembered apart from the value, since qgetenv gives an empty array both for an unset
        // variable and for an empty one, and TearDown has to tell them apart.
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        tw = std::make_unique<TestWindow>();
    }
    void TearDown() override {
        tw.reset();
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QAction* item() { return ctl<QAction>((*tw), "MenuSettingsAutostart"); }
    // Emits the signal instead of opening the menu, which would put a popup on the screen.
    void openSettings() { emit ctl<QAction>((*tw), "MenuSettings")->menu()->aboutToShow(); }
    QString entry() const { return config.path() + "/autostart/velkor.desktop"; }

    QTemporaryDir config;
    std::unique_ptr<TestWindow> tw;

private:
    bool m_hadConfig = false;
    QByteArray m_oldConfig;
};

TEST_F(AutostartMenuTest, TheItemWritesAndRemovesTheEntryAndItsMarkFollowsTheFile) {
    ASSERT_TRUE(item()->isCheckable());
    EXPECT_EQ(item()->text(), QStringLiteral("Запускать при входе в систему"));
    EXPECT_TRUE(ctl<QAction>((*tw), "MenuSettings")->menu()->actions().contains(item()));
    openSettings();
    EXPECT_FALSE(item()->isChecked());

    item()->trigger(); // as a user's click
    EXPECT_TRUE(item()->isChecked());
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString program = QDir(tw->dir()).absoluteFilePath("Velkor");
    // The line breaks on both sides make this a match of the whole line, with the program's full
    // path in quotes.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains("\nExec=\"" + program + "\"\n"));
    file.close();
    EXPECT_TRUE(tw->dialogs.messages.isEmpty());

    // Removed behind the program's back: the next opening shows it gone.
    QFile::remove(entry());
    openSettings();
    EXPECT_FALSE(item()->isChecked());

    // The reopened menu left the item unmarked, so this click switches it on and writes the entry
    // anew; the next one removes it.
    item()->trigger();
    EXPECT_TRUE(QFile::exists(entry()));
    item()->trigger();
    EXPECT_FALSE(item()->isChecked());
    EXPECT_FALSE(QFile::exists(entry()));
}

TEST_F(AutostartMenuTest, AnEntryThatCannotBeWrittenIsSaidInABoxAndLeftUnmarked) {
    {
        // No autostart folder can be made where a file stands.
        QFile blocker(config.path() + "/autostart");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    item()->trigger();
    // A click marks a checkable item by itself, so the program has to take the mark back when the
    // writing fails.
    EXPECT_FALSE(item()->isChecked());
    ASSERT_EQ(tw->dialogs.messages.size(), 1);
    EXPECT_TRUE(tw->dialogs.messages[0].contains(entry())) << tw->dialogs.messages[0].toStdString();
    EXPECT_TRUE(QFile(config.path() + "/autostart").size() == 0);
}

} // namespace
