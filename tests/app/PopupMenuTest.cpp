// The menu on its own: each item says what was chosen through its own typed
// signal, checkable items keep the mark they are told rather than Qt's flip,
// and the setters show what they are given.
#include "window/PopupMenu.h"

#include <QAction>
#include <QMetaMethod>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The search by object name goes through the menu's children at any depth, so items inside
// submenus are found too. ADD_FAILURE does not end the test: a missing name is reported and the
// caller gets null back.
QAction* item(PopupMenu& menu, const char* name) {
    auto* found = menu.findChild<QAction*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no item " << name;
    return found;
}

// Every signal the menu sends, by name, and the argument of the last one
// that has one.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // Two sets of connections work side by side. Every signal reaches record(), which keeps its
    // name, while each signal with an argument also has a typed lambda, because the generic slot
    // takes no parameters.
    explicit SignalLog(PopupMenu& menu) {
        const QMetaObject* meta = menu.metaObject();
        // The lookup by text works only while record() is declared as a slot without parameters;
        // renaming it means changing this string too.
        const QMetaMethod record = metaObject()->method(metaObject()->indexOfSlot("record()"));
        // Starting at methodOffset() leaves out inherited signals such as QObject::destroyed. A
        // signal added to the menu later is logged by name without a change here, but its argument
        // needs a lambda below.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(&menu, meta->method(i), this, record);
        connect(&menu, &PopupMenu::stationChosen, this, [this](int i) { argument = i; });
        // An enum has no implicit conversion to QVariant, so it is wrapped with fromValue, the
        // same way as the expected values in the table.
        connect(&menu, &PopupMenu::viewChosen, this, [this](View v) { argument = QVariant::fromValue(v); });
        connect(&menu, &PopupMenu::optionToggled, this,
                [this](Application::Option o) { argument = QVariant::fromValue(o); });
        connect(&menu, &PopupMenu::languageChosen, this,
                [this](UiLanguage l) { argument = QVariant::fromValue(l); });
        connect(&menu, &PopupMenu::siteChosen, this,
                [this](PopupMenu::Site s) { argument = QVariant::fromValue(s); });
        connect(&menu, &PopupMenu::sleepChosen, this, [this](int minutes) { argument = minutes; });
        connect(&menu, &PopupMenu::remoteDelayChosen, this, [this](int minutes) { argument = minutes; });
        connect(&menu, &PopupMenu::remoteButtonChosen, this,
                [this](Application::RemoteButton b) { argument = QVariant::fromValue(b); });
    }
    // In order of arrival and with repeats kept, so a signal sent twice by one click shows up as
    // two entries.
    QStringList names;
    // Stays an invalid QVariant until a signal with an argument arrives.
    QVariant argument;

public slots:
    // sender() and senderSignalIndex() have a meaning only inside a slot that a signal is calling,
    // so this has to be a real slot and not a lambda.
    void record() {
        names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
    }
};

struct ItemCase {
    const char* item;
    const char* signal;
    // An empty {} is an invalid QVariant and stands for a signal without an argument.
    QVariant argument;
};

TEST(PopupMenu, EachItemSendsItsOwnTypedSignalAndNoOther) {
    // Item names count stations from 1 and the signal counts from 0, so MenuChannel_30 must send
    // 29. The two cancel items, MenuPowerOffCancel and MenuSleepCancel, share one signal.
    const ItemCase cases[] = {
        {"MenuShow", "showOrHideChosen", {}},
        {"MenuChannel_1", "stationChosen", 0},
        {"MenuChannel_30", "stationChosen", 29},
        {"MenuStationsExport", "exportChosen", {}},
        {"MenuStationsImport", "importChosen", {}},
        {"MenuMemorySave", "memorySaveChosen", {}},
        {"MenuMemoryRestore", "memoryRestoreChosen", {}},
        {"MenuScan", "scanChosen", {}},
        {"MenuModeSimple", "viewChosen", QVariant::fromValue(View::Simple)},
        {"MenuModeAdvanced", "viewChosen", QVariant::fromValue(View::Advanced)},
        {"MenuModeTest", "viewChosen", QVariant::fromValue(View::Test)},
        {"MenuSettingsAutoHide", "optionToggled", QVariant::fromValue(Application::Option::AutoHide)},
        {"MenuSettingsShowMess", "optionToggled", QVariant::fromValue(Application::Option::ShowMessages)},
        {"MenuSettingsLog", "optionToggled", QVariant::fromValue(Application::Option::Log)},
        {"MenuSettingsAutostart", "autostartToggled", {}},
        {"MenuLanguageRussian", "languageChosen", QVariant::fromValue(UiLanguage::Russian)},
        {"MenuLanguageEnglish", "languageChosen", QVariant::fromValue(UiLanguage::English)},
        {"MenuWWWZorvinNews", "siteChosen", QVariant::fromValue(PopupMenu::Site::News)},
        {"MenuWWWSite", "siteChosen", QVariant::fromValue(PopupMenu::Site::Help)},
        {"MenuInfo", "infoChosen", {}},
        {"MenuUpdate", "updateChosen", {}},
        {"MenuMinimize", "minimizeChosen", {}},
        {"MenuPowerOffCancel", "powerOffCancelChosen", {}},
        {"MenuSleep15", "sleepChosen", 15},
        {"MenuSleep30", "sleepChosen", 30},
        {"MenuSleep60", "sleepChosen", 60},
        {"MenuSleep90", "sleepChosen", 90},
        {"MenuSleepShutdown", "sleepShutdownToggled", {}},
        {"MenuSleepCancel", "powerOffCancelChosen", {}},
        {"MenuRemoteIgnored", "remoteButtonChosen", QVariant::fromValue(Application::RemoteButton::Ignored)},
        {"MenuRemoteCloses", "remoteButtonChosen",
         QVariant::fromValue(Application::RemoteButton::ClosesProgram)},
        {"MenuRemoteShutsDown", "remoteButtonChosen",
         QVariant::fromValue(Application::RemoteButton::ShutsDown)},
        {"MenuRemoteDelay15", "remoteDelayChosen", 15},
        {"MenuRemoteDelay90", "remoteDelayChosen", 90},
        {"MenuExit", "exitChosen", {}},
    };
    for (const ItemCase& c : cases) {
        // Each row gets a new window, menu and log, so no mark or logged name carries over from
        // the row before.
        QWidget window;
        PopupMenu menu(UpdateRoute::Self, &window);
        SignalLog log(menu);
        QAction* a = item(menu, c.item);
        ASSERT_NE(a, nullptr);
        // trigger() does nothing on a disabled action, and some items start disabled, MenuUpdate
        // among them.
        a->setEnabled(true);
        a->trigger();
        // Comparing the whole list catches a missing signal, a wrong one, an extra one and a
        // repeat at once.
        EXPECT_EQ(log.names, QStringList{QString::fromLatin1(c.signal)}) << c.item;
        EXPECT_EQ(log.argument, c.argument) << c.item;
    }
}

TEST(PopupMenu, MarksFollowTheSettersNotTheClick) {
    QWidget window;
    PopupMenu menu(UpdateRoute::Self, &window);
    QAction* log = item(menu, "MenuSettingsLog");
    // Nothing is connected to the menu here, so no one answers the click with a setter call and
    // any change of the mark would be the menu's own.
    log->trigger();
    EXPECT_FALSE(log->isChecked()) << "the click alone marks nothing";
    menu.setOption(Application::Option::Log, true);
    EXPECT_TRUE(log->isChecked());

    QAction* station = item(menu, "MenuChannel_8");
    // The setter counts from 0: index 7 is the item MenuChannel_8. With both flags true it is
    // visible and marked, with both false it is hidden.
    menu.setStation(7, true, true);
    station->trigger();
    EXPECT_TRUE(station->isChecked()) << "the tuned station keeps its mark";
    EXPECT_TRUE(station->isVisible());
    menu.setStation(7, false, false);
    EXPECT_FALSE(station->isVisible());

    // The second argument decides whether MenuModeTest is visible; the first moves the mark.
    menu.setView(View::Advanced, false);
    EXPECT_TRUE(item(menu, "MenuModeAdvanced")->isChecked());
    EXPECT_FALSE(item(menu, "MenuModeSimple")->isChecked());
    EXPECT_FALSE(item(menu, "MenuModeTest")->isVisible());
    menu.setView(View::Test, true);
    EXPECT_TRUE(item(menu, "MenuModeTest")->isChecked());
    EXPECT_TRUE(item(menu, "MenuModeTest")->isVisible());

    menu.setLanguage(UiLanguage::English);
    EXPECT_TRUE(item(menu, "MenuLanguageEnglish")->isChecked());
    EXPECT_FALSE(item(menu, "MenuLanguageRussian")->isChecked());

    // The remote's button: one choice marked; its timer only where it shuts down.
    menu.setRemoteButton(Application::RemoteButton::ShutsDown, 60);
    EXPECT_TRUE(item(menu, "MenuRemoteShutsDown")->isChecked());
    EXPECT_FALSE(item(menu, "MenuRemoteIgnored")->isChecked());
    EXPECT_TRUE(item(menu, "MenuRemoteDelay60")->isChecked());
    EXPECT_TRUE(item(menu, "MenuRemoteDelay15")->isEnabled());
    EXPECT_FALSE(item(menu, "MenuRemoteDelay15")->isChecked());
    // This starts from the state left above, with the 60-minute delay marked. The change of button
    // must both clear that mark and disable the delay item.
    menu.setRemoteButton(Application::RemoteButton::ClosesProgram, 0);
    EXPECT_TRUE(item(menu, "MenuRemoteCloses")->isChecked());
    EXPECT_FALSE(item(menu, "MenuRemoteShutsDown")->isChecked());
    EXPECT_FALSE(item(menu, "MenuRemoteDelay60")->isChecked());
    EXPECT_FALSE(item(menu, "MenuRemoteDelay60")->isEnabled());
    item(menu, "MenuSleepShutdown")->trigger();
    EXPECT_FALSE(item(menu, "MenuSleepShutdown")->isChecked()) << "the click alone marks nothing";
    menu.setSleepShutdown(true);
    EXPECT_TRUE(item(menu, "MenuSleepShutdown")->isChecked());
    // This must come before setPowerOffCancelShown(true), which enables the item.
    EXPECT_FALSE(item(menu, "MenuSleepCancel")->isEnabled());
    menu.setPowerOffCancelShown(true);
    EXPECT_TRUE(item(menu, "MenuSleepCancel")->isEnabled());

    menu.setWindowShown(true);
    // The label names what a click would do next, not the present state: a shown window gives
    // "Скрыть".
    EXPECT_EQ(item(menu, "MenuShow")->text(), QStringLiteral("Скрыть"));
    menu.setWindowShown(false);
    EXPECT_EQ(item(menu, "MenuShow")->text(), QStringLiteral("Показать"));
}

struct UpdateItemCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    const char* name;
    UpdateRoute route;
    // Separate from `offered`: the Installer route shows the item with a hint in its text, yet
    // never enables it.
    bool shown;
    bool offered; // it may be enabled once a newer version is known
    const char* text;
};

class UpdateItem : public ::testing::TestWithParam<UpdateItemCase> {};

// Runs once for each route. The disabled state is checked before setUpdateEnabled(true), since
// only the difference between the two shows what the call did.
TEST_P(UpdateItem, IsOfferedOnlyWhereTheCopyMayReplaceItself) {
    const UpdateItemCase& c = GetParam();
    QWidget window;
    PopupMenu menu(c.route, &window);
    QAction* update = item(menu, "MenuUpdate");
    EXPECT_EQ(update->isVisible(), c.shown);
    EXPECT_EQ(update->text(), QString::fromUtf8(c.text));
    EXPECT_FALSE(update->isEnabled()) << "until a newer version is known";
    menu.setUpdateEnabled(true);
    // An item of a copy that cannot replace itself is never enabled: no
    // short-cut reaches it either.
    EXPECT_EQ(update->isEnabled(), c.offered);
}

// The lambda names each case after its route, so a failure reads as Self, Installer or
// PackageManager instead of a number.
INSTANTIATE_TEST_SUITE_P(Routes, UpdateItem,
                         ::testing::Values(UpdateItemCase{"Self", UpdateRoute::Self, true, true,
                                                          "Обновление"},
                                           UpdateItemCase{"Installer", UpdateRoute::Installer, true, false,
                                                          "Обновление: установите новую версию установщиком"},
                                           UpdateItemCase{"PackageManager", UpdateRoute::PackageManager,
                                                          false, false, "Обновление"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "PopupMenuTest.moc"
