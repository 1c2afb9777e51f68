// The interface in English: every text the window shows is translated, while
// what goes into files (the action log, the settings) stays Russian.
#include "support/TestWindow.h"

#include "platform/Language.h"
#include "platform/TrayIcon.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

bool hasCyrillic(const QString& text) {
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every caption and hint of the window and of its menus that is still Russian.
// The station menu is filled as it opens; with a fresh settings file its names
// are the program's own defaults and count as well.
QStringList russianTexts(TMain& w) {
    emit ctl<QMenu>(w, "MenuChannelMenu")->aboutToShow();
    QStringList found;
    auto check = [&found](const QString& where, const QString& text) {
        if (hasCyrillic(text))
            found << where + QStringLiteral(": ") + text;
    };
    check(QStringLiteral("title"), w.windowTitle());
    for (QWidget* child : w.findChildren<QWidget*>()) {
        const QString name = QString::fromLatin1(child->metaObject()->className());
        check(name + QStringLiteral(" hint"), child->toolTip());
        if (auto* label = qobject_cast<QLabel*>(child))
            check(name, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            check(name, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(child))
            check(name, group->title());
    }
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a == ctl<QAction>(w, "MenuLanguageRussian"))
                continue;
            check(QStringLiteral("menu"), a->text());
            if (a->menu())
                walk(a->menu());
        }
    };
    walk(ctl<QMenu>(w, "PopupMenu"));
    return found;
}

TEST(English, TheWindowMenusAndTrayHintSpeakEnglish) {
    Translations english;
    ASSERT_TRUE(english.install(UiLanguage::English));
    TestWindow tw;
    TMain& w = *tw;

    EXPECT_EQ(russianTexts(w), QStringList());
    EXPECT_EQ(ctl<QAction>(w, "MenuExit")->text(), QStringLiteral("Exit"));
    EXPECT_EQ(stationItem(w, 0)->text(), QStringLiteral("Station USB 1"));
    EXPECT_EQ(stationItem(w, 29)->text(), QStringLiteral("Station 30"));
    EXPECT_EQ(ctl<QLabel>(w, "RECEIVER_STATE")->text(), QStringLiteral("Receiver not connected"));
    EXPECT_EQ(ctl<QPushButton>(w, "TEST_RUN")->text(), QStringLiteral("Run test"));

    // The tray hint, as a poll composes it.
    tw.plug();
    ASSERT_TRUE(tw.radio().connected());
    tw.radio().pollTick();
    const QString hint = w.trayIcon()->hint();
    EXPECT_TRUE(hint.contains(QStringLiteral("Simple view")) ||
                hint.contains(QStringLiteral("Advanced view")))
        << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("\nFrequency - "))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("MONO")) || hint.contains(QStringLiteral("STEREO")));

    // Without the catalogue the same window is Russian, as it always was.
    english.remove();
    TestWindow russian;
    EXPECT_EQ(ctl<QAction>(russian, "MenuExit")->text(), QStringLiteral("Выход"));
    EXPECT_EQ(ctl<QLabel>(russian, "RECEIVER_STATE")->text(), QStringLiteral("Приёмник не подключён"));
}

TEST(English, BalloonsAndBoxesAreEnglishWhileTheLogAndSettingsStayRussian) {
    Translations english;
    ASSERT_TRUE(english.install(UiLanguage::English));
    TestWindow tw(QStringList{}, false);
    TestApp::writeIni(tw.dir(), "[SETTINGS]\r\nLOG=1\r\n");
    tw.create();
    tw.plug();
    ASSERT_TRUE(tw.radio().connected());
    EXPECT_EQ(tw->trayIcon()->lastBalloon().title, QStringLiteral("Velkor - Information"));
    EXPECT_EQ(tw->trayIcon()->lastBalloon().text, QStringLiteral("USB device connected"));

    tw.dialogs.inputAnswers.push_back({false, QString()});
    tw.stations().channelAdd();
    ASSERT_FALSE(tw.dialogs.questions.isEmpty());
    // The name offered is the default in the interface's language.
    EXPECT_EQ(tw.dialogs.questions.last(), QStringLiteral("Add a station|Enter a name|Station 7"));

    tw.unplug();
    tw.app().requestClose();
    const QString log = tw.logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Программа запущена. Версия 9."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("USB-устройство Velkor подключено.")));
    EXPECT_TRUE(log.contains(QStringLiteral("USB-устройство Velkor извлечено.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Программа остановлена.")));
    // The default station names are the file's, not the interface's.
    EXPECT_TRUE(tw.iniText().contains(QStringLiteral("NAME_0=Радиостанция USB 1")))
        << tw.iniText().toStdString();
    EXPECT_FALSE(tw.iniText().contains(QStringLiteral("LANGUAGE")));
}

TEST(LanguageMenu, AChoiceIsWrittenMarkedAndSaidToTakeEffectAtTheNextStart) {
    TestWindow tw;
    TMain& w = *tw;
    EXPECT_TRUE(ctl<QAction>(w, "MenuLanguageRussian")->isChecked());
    EXPECT_FALSE(ctl<QAction>(w, "MenuLanguageEnglish")->isChecked());

    ctl<QAction>(w, "MenuLanguageEnglish")->trigger();
    EXPECT_TRUE(ctl<QAction>(w, "MenuLanguageEnglish")->isChecked());
    EXPECT_FALSE(ctl<QAction>(w, "MenuLanguageRussian")->isChecked());
    EXPECT_TRUE(tw.iniText().contains(QStringLiteral("LANGUAGE=en"))) << tw.iniText().toStdString();
    EXPECT_EQ(tw.dialogs.messages,
              QStringList{QStringLiteral("Язык интерфейса сменится при следующем запуске программы.")});
    // This run keeps its language.
    EXPECT_EQ(tw.app().language(), UiLanguage::Russian);
    EXPECT_EQ(ctl<QAction>(w, "MenuExit")->text(), QStringLiteral("Выход"));

    // Back to the language of this run: nothing to wait for, nothing said.
    ctl<QAction>(w, "MenuLanguageRussian")->trigger();
    EXPECT_TRUE(ctl<QAction>(w, "MenuLanguageRussian")->isChecked());
    EXPECT_FALSE(ctl<QAction>(w, "MenuLanguageEnglish")->isChecked());
    EXPECT_TRUE(tw.iniText().contains(QStringLiteral("LANGUAGE=ru")));
    EXPECT_EQ(tw.dialogs.messages.size(), 1);
}

TEST(LanguageMenu, TheMarkShowsTheChoiceReadFromTheSettings) {
    TestWindow tw(QStringList{}, false);
    TestApp::writeIni(tw.dir(), "[SETTINGS]\r\nLANGUAGE=en\r\n");
    tw.create();
    EXPECT_TRUE(ctl<QAction>(tw, "MenuLanguageEnglish")->isChecked());
    EXPECT_FALSE(ctl<QAction>(tw, "MenuLanguageRussian")->isChecked());
    EXPECT_EQ(tw.app().languageChoice(), UiLanguage::English);
}

} // namespace
