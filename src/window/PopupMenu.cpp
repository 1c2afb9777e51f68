#include "window/PopupMenu.h"

#include "window/StationMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>

namespace {

QAction* named(QAction* action, const char* name) {
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* checkItem(QMenu* menu, const QString& text, const char* name) {
    QAction* a = named(menu->addAction(text), name);
    a->setCheckable(true);
    return a;
}

// A checkable item flips its own mark before `triggered`; the mark follows
// what the program keeps, which comes back through the setters, so Qt's flip
// is undone first.
void onCheckClick(QAction* item, QObject* receiver, std::function<void()> chosen) {
    QObject::connect(item, &QAction::triggered, receiver, [item, chosen = std::move(chosen)] {
        item->setChecked(!item->isChecked());
        chosen();
    });
}

} // namespace

PopupMenu::PopupMenu(UpdateRoute update, QWidget* parent) : QMenu(parent), m_updateRoute(update) {
    setObjectName(QStringLiteral("PopupMenu"));
    // A hidden window's way back that does not depend on the tray's left click,
    // which some trays keep for themselves.
    m_show = named(addAction(tr("Показать")), "MenuShow");
    connect(m_show, &QAction::triggered, this, &PopupMenu::showOrHideChosen);

    auto* stations = new StationMenu(tr("Станции"), this);
    m_stationMenu = stations;
    stations->setObjectName(QStringLiteral("MenuChannelMenu"));
    addMenu(stations);
    named(stations->menuAction(), "MenuChannel");
    for (int i = 0; i < StationBook::Count; ++i) {
        auto* a = new QAction(i < StationBook::PresetCount ? tr("Приёмник %1").arg(i + 1)
                                                           : tr("Станция %1").arg(i + 1),
                              stations);
        a->setObjectName(QStringLiteral("MenuChannel_%1").arg(i + 1));
        a->setCheckable(true);
        a->setVisible(i < StationBook::PresetCount);
        m_stations[i] = a;
        // The marks show the tuned station; only the station refresh sets them.
        onCheckClick(a, this, [this, i] { emit stationChosen(i); });
    }
    stations->setStations(m_stations, {10, 20});
    connect(stations, &QMenu::aboutToShow, this, &PopupMenu::stationsOpening);

    connect(named(addAction(tr("Экспорт станций…")), "MenuStationsExport"), &QAction::triggered, this,
            &PopupMenu::exportChosen);
    connect(named(addAction(tr("Импорт станций…")), "MenuStationsImport"), &QAction::triggered, this,
            &PopupMenu::importChosen);
    connect(named(addAction(tr("Сохранить память приёмника…")), "MenuMemorySave"), &QAction::triggered, this,
            &PopupMenu::memorySaveChosen);
    connect(named(addAction(tr("Восстановить память приёмника…")), "MenuMemoryRestore"), &QAction::triggered,
            this, &PopupMenu::memoryRestoreChosen);
    connect(named(addAction(tr("Сканировать диапазон…")), "MenuScan"), &QAction::triggered, this,
            &PopupMenu::scanChosen);

    QMenu* settings = addMenu(tr("Настройки"));
    named(settings->menuAction(), "MenuSettings");
    connect(settings, &QMenu::aboutToShow, this, &PopupMenu::settingsOpening);
    QMenu* mode = settings->addMenu(tr("Вид"));
    named(mode->menuAction(), "MenuMode");
    m_modeSimple = checkItem(mode, tr("Простой"), "MenuModeSimple");
    m_modeAdvanced = checkItem(mode, tr("Расширенный"), "MenuModeAdvanced");
    m_modeTest = checkItem(mode, tr("Тестовый"), "MenuModeTest");
    m_modeTest->setVisible(false);
    // The marks are set by the view the window then shows.
    for (const auto& [item, view] :
         {std::pair{m_modeSimple, View::Simple}, std::pair{m_modeAdvanced, View::Advanced},
          std::pair{m_modeTest, View::Test}})
        connect(item, &QAction::triggered, this, [this, view = view] { emit viewChosen(view); });
    m_autoHide = checkItem(settings, tr("Свернуть при запуске"), "MenuSettingsAutoHide");
    m_showMessages = checkItem(settings, tr("Системные сообщения"), "MenuSettingsShowMess");
    m_log = checkItem(settings, tr("Вести лог действий"), "MenuSettingsLog");
    for (const auto& [item, option] : {std::pair{m_autoHide, Application::Option::AutoHide},
                                       std::pair{m_showMessages, Application::Option::ShowMessages},
                                       std::pair{m_log, Application::Option::Log}})
        onCheckClick(item, this, [this, option = option] { emit optionToggled(option); });
    m_autostart = checkItem(settings, tr("Запускать при входе в систему"), "MenuSettingsAutostart");
    onCheckClick(m_autostart, this, [this] { emit autostartToggled(); });
    // Each language is named in itself, so a user who cannot read the other
    // one still finds theirs.
    QMenu* languages = settings->addMenu(tr("Язык"));
    m_russian = checkItem(languages, QStringLiteral("Русский"), "MenuLanguageRussian");
    m_english = checkItem(languages, QStringLiteral("English"), "MenuLanguageEnglish");
    onCheckClick(m_russian, this, [this] { emit languageChosen(UiLanguage::Russian); });
    onCheckClick(m_english, this, [this] { emit languageChosen(UiLanguage::English); });
    // What the remote's power button does, and the delay of its timer button,
    // which counts down to the same shutdown.
    QMenu* remote = settings->addMenu(tr("Кнопка выключения пульта"));
    named(remote->menuAction(), "MenuRemoteButton");
    const std::pair<Application::RemoteButton, QString> buttons[] = {
        {Application::RemoteButton::Ignored, tr("Кнопка выключения пульта: не действует")},
        {Application::RemoteButton::ClosesProgram, tr("Кнопка выключения пульта: закрывает программу")},
        {Application::RemoteButton::ShutsDown, tr("Кнопка выключения пульта: выключает компьютер")}};
    const char* buttonNames[] = {"MenuRemoteIgnored", "MenuRemoteCloses", "MenuRemoteShutsDown"};
    for (std::size_t i = 0; i < m_remoteButton.size(); ++i) {
        m_remoteButton.at(i) = checkItem(remote, buttons[i].second, buttonNames[i]);
        onCheckClick(m_remoteButton.at(i), this,
                     [this, button = buttons[i].first] { emit remoteButtonChosen(button); });
    }
    remote->addSeparator();
    for (std::size_t i = 0; i < kSleepMinutes.size(); ++i) {
        const int minutes = kSleepMinutes.at(i);
        m_remoteDelay.at(i) =
            checkItem(remote, tr("Таймер пульта: %1 мин").arg(minutes),
                      QStringLiteral("MenuRemoteDelay%1").arg(minutes).toLatin1().constData());
        onCheckClick(m_remoteDelay.at(i), this, [this, minutes] { emit remoteDelayChosen(minutes); });
    }
    setRemoteButton(Application::RemoteButton::Ignored, 0);

    QMenu* www = addMenu(QStringLiteral("WWW"));
    named(www->menuAction(), "MenuWWW");
    connect(named(www->addAction(tr("Новинки Зорвин")), "MenuWWWZorvinNews"), &QAction::triggered, this,
            [this] { emit siteChosen(Site::News); });
    connect(named(www->addAction(tr("Помощь")), "MenuWWWSite"), &QAction::triggered, this,
            [this] { emit siteChosen(Site::Help); });

    connect(named(addAction(tr("Инфо")), "MenuInfo"), &QAction::triggered, this, &PopupMenu::infoChosen);
    // A copy installed for all users cannot replace itself: the item says
    // what brings the new version instead, and stays off.
    m_update = named(addAction(update == UpdateRoute::Installer
                                   ? tr("Обновление: установите новую версию установщиком")
                                   : tr("Обновление")),
                     "MenuUpdate");
    m_update->setEnabled(false);
    m_update->setVisible(update != UpdateRoute::PackageManager);
    connect(m_update, &QAction::triggered, this, &PopupMenu::updateChosen);
    m_minimize = named(addAction(tr("Свернуть")), "MenuMinimize");
    m_minimize->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_minimize, &QAction::triggered, this, [this] {
        // Esc in an open menu closes the menu, and only that: the short-cut
        // belongs to the menu's own entry and comes here too. A click on the
        // entry has closed the menu already.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        emit minimizeChosen();
    });
    // The sleep timer, from the window's menu and the tray's alike. Each item
    // says all of itself, as a screen reader reads it alone.
    QMenu* sleep = addMenu(tr("Таймер сна"));
    named(sleep->menuAction(), "MenuSleep");
    for (const int minutes : kSleepMinutes) {
        QAction* item = sleep->addAction(tr("Выключить радио через %1 мин").arg(minutes));
        item->setObjectName(QStringLiteral("MenuSleep%1").arg(minutes));
        connect(item, &QAction::triggered, this, [this, minutes] { emit sleepChosen(minutes); });
    }
    sleep->addSeparator();
    m_sleepShutdown = checkItem(sleep, tr("и выключить компьютер"), "MenuSleepShutdown");
    onCheckClick(m_sleepShutdown, this, [this] { emit sleepShutdownToggled(); });
    m_sleepCancel = named(sleep->addAction(tr("Отменить")), "MenuSleepCancel");
    m_sleepCancel->setEnabled(false);
    connect(m_sleepCancel, &QAction::triggered, this, &PopupMenu::powerOffCancelChosen);

    m_powerOffCancel = named(addAction(tr("Отменить таймер отключения")), "MenuPowerOffCancel");
    m_powerOffCancel->setVisible(false);
    connect(m_powerOffCancel, &QAction::triggered, this, &PopupMenu::powerOffCancelChosen);
    m_exit = named(addAction(tr("Выход")), "MenuExit");
    m_exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(m_exit, &QAction::triggered, this, &PopupMenu::exitChosen);
    // The short-cuts work whenever the window has the focus, not only while
    // the menu is open.
    for (QAction* a : {m_minimize, m_exit})
        a->setShortcutContext(Qt::WindowShortcut);
}

void PopupMenu::setWindowShown(bool shown) {
    m_show->setText(shown ? tr("Скрыть") : tr("Показать"));
}

void PopupMenu::setStationText(int index, const QString& text) {
    m_stations.at(index)->setText(text);
}

void PopupMenu::setStation(int index, bool listed, bool marked) {
    m_stations.at(index)->setVisible(listed);
    m_stations.at(index)->setChecked(marked);
}

void PopupMenu::setStationsEnabled(bool on) {
    m_stationMenu->menuAction()->setEnabled(on);
}

void PopupMenu::setView(View view, bool testOffered) {
    m_modeSimple->setChecked(view == View::Simple);
    m_modeAdvanced->setChecked(view == View::Advanced);
    m_modeTest->setChecked(view == View::Test);
    m_modeTest->setVisible(testOffered);
}

void PopupMenu::setOption(Application::Option option, bool on) {
    switch (option) {
    case Application::Option::AutoHide:
        m_autoHide->setChecked(on);
        break;
    case Application::Option::ShowMessages:
        m_showMessages->setChecked(on);
        break;
    case Application::Option::Log:
        m_log->setChecked(on);
        break;
    }
}

void PopupMenu::setAutostart(bool on) {
    m_autostart->setChecked(on);
}

void PopupMenu::setLanguage(UiLanguage language) {
    m_russian->setChecked(language == UiLanguage::Russian);
    m_english->setChecked(language == UiLanguage::English);
}

void PopupMenu::setUpdateEnabled(bool on) {
    // Only a copy that replaces itself ever takes an update.
    m_update->setEnabled(on && m_updateRoute == UpdateRoute::Self);
}

void PopupMenu::setPowerOffCancelShown(bool shown) {
    m_powerOffCancel->setVisible(shown);
    m_sleepCancel->setEnabled(shown);
}

void PopupMenu::setRemoteButton(Application::RemoteButton button, int delayMinutes) {
    const Application::RemoteButton order[] = {Application::RemoteButton::Ignored,
                                               Application::RemoteButton::ClosesProgram,
                                               Application::RemoteButton::ShutsDown};
    for (std::size_t i = 0; i < m_remoteButton.size(); ++i)
        m_remoteButton.at(i)->setChecked(order[i] == button);
    // Only a button that shuts down has a timer: its delay is the same setting.
    for (std::size_t i = 0; i < m_remoteDelay.size(); ++i) {
        m_remoteDelay.at(i)->setEnabled(button == Application::RemoteButton::ShutsDown);
        m_remoteDelay.at(i)->setChecked(button == Application::RemoteButton::ShutsDown &&
                                        kSleepMinutes.at(i) == delayMinutes);
    }
}

void PopupMenu::setSleepShutdown(bool on) {
    m_sleepShutdown->setChecked(on);
}

QList<QAction*> PopupMenu::windowShortcuts() const {
    return {m_minimize, m_exit};
}
