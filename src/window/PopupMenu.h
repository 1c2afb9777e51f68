#pragma once

#include "app/Application.h"
#include "platform/DataFolders.h"
#include "stations/StationBook.h"

#include <QList>
#include <QMenu>
#include <array>

class QAction;

// The window's menu, also the tray icon's. It shows what it is told and says
// what the user chose through typed signals; it knows nothing of the radio or
// the settings. Every item carries its control's name as its object name.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    enum class Site { News, Help };
    // The sleep timer's choices, in minutes.
    static constexpr std::array<int, 4> kSleepMinutes{15, 30, 60, 90};

    // `update`: only a copy that may replace itself offers the update; one
    // installed for all users says that a new installer brings it, and one of
    // the system's packages shows no such item.
    PopupMenu(UpdateRoute update, QWidget* parent);

    // ---- what it shows ----
    // The first item reads "Скрыть" while the window is shown, else "Показать".
    void setWindowShown(bool shown);
    void setStationText(int index, const QString& text);
    void setStation(int index, bool listed, bool marked);
    void setStationsEnabled(bool on);
    void setView(View view, bool testOffered);
    void setOption(Application::Option option, bool on);
    void setAutostart(bool on);
    void setLanguage(UiLanguage language);
    void setUpdateEnabled(bool on);
    void setPowerOffCancelShown(bool shown);
    // What the remote's power button does, and its timer's delay in minutes
    // (0: none of the choices, or no delay while the button does not shut down).
    void setRemoteButton(Application::RemoteButton button, int delayMinutes);
    void setSleepShutdown(bool on);
    // The items whose short-cuts work wherever the window has the focus, for
    // the window to take in.
    QList<QAction*> windowShortcuts() const;

signals:
    void showOrHideChosen();
    // The station submenu is about to open.
    void stationsOpening();
    void stationChosen(int index);
    void exportChosen();
    void importChosen();
    void memorySaveChosen();
    void memoryRestoreChosen();
    void scanChosen();
    // The settings submenu is about to open.
    void settingsOpening();
    void viewChosen(View view);
    void optionToggled(Application::Option option);
    void autostartToggled();
    void languageChosen(UiLanguage language);
    void siteChosen(PopupMenu::Site site);
    void infoChosen();
    void updateChosen();
    void minimizeChosen();
    void powerOffCancelChosen();
    void remoteButtonChosen(Application::RemoteButton button);
    void remoteDelayChosen(int minutes);
    // The sleep timer: the sound off in `minutes`.
    void sleepChosen(int minutes);
    void sleepShutdownToggled();
    void exitChosen();

private:
    QAction* m_show = nullptr;
    QMenu* m_stationMenu = nullptr;
    std::array<QAction*, StationBook::Count> m_stations{};
    QAction* m_modeSimple = nullptr;
    QAction* m_modeAdvanced = nullptr;
    QAction* m_modeTest = nullptr;
    QAction* m_autoHide = nullptr;
    QAction* m_showMessages = nullptr;
    QAction* m_log = nullptr;
    QAction* m_autostart = nullptr;
    QAction* m_russian = nullptr;
    QAction* m_english = nullptr;
    QAction* m_update = nullptr;
    UpdateRoute m_updateRoute = UpdateRoute::Self;
    QAction* m_minimize = nullptr;
    QAction* m_powerOffCancel = nullptr;
    QAction* m_sleepCancel = nullptr;
    QAction* m_sleepShutdown = nullptr;
    std::array<QAction*, 3> m_remoteButton{};
    std::array<QAction*, kSleepMinutes.size()> m_remoteDelay{};
    QAction* m_exit = nullptr;
};
