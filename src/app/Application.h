#pragma once

#include "app/SettingsFile.h"
#include "desktop/Autostart.h"
#include "desktop/CommandLine.h"
#include "desktop/RemoteControl.h"
#include "factory/FactoryTest.h"
#include "platform/ActionLog.h"
#include "platform/Clock.h"
#include "platform/DataFolders.h"
#include "platform/Language.h"
#include "platform/Services.h"
#include "radio/Radio.h"
#include "receiver/HidDeviceWatcher.h"
#include "scan/BandScan.h"
#include "schedule/PowerOffTimer.h"
#include "schedule/Schedule.h"
#include "stations/ReceiverBackup.h"
#include "stations/StationBook.h"
#include "stations/StationTransfer.h"
#include "update/Updater.h"

#include "VelkorConfig.h"

#include <QDir>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SimulatorWatcher;
class InstanceLock;
class QTimer;

// How long a start with --quit waits for the running copy to be reached and
// to end; a close within its budget and the save take a few seconds at most.
constexpr int kQuitWaitMs = 15000;

// The seams the program is built from. Production wiring lives in main.cpp;
// tests pass doubles and a temporary folder.
struct AppContext {
    QString dataDir;    // where Velkor.ini and Velkor.shd live
    QString logDir;     // where Velkor.log goes; empty: dataDir
    QString programDir; // the program and its update files; empty: dataDir
    QString spareDir;   // where a settings save that must go in place waits until done; empty: none
    HidDeviceWatcher* controller = nullptr; // device arrival and removal
    SimulatorWatcher* simulator = nullptr;  // the controller, when it is the simulated receiver's
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    const Clock* clock = nullptr; // null: the system clock
    QString instanceLockName;     // empty: the built-in name
    QString instanceLockDir;      // empty: the user's runtime folder
    QStringList arguments;        // command-line arguments after the program name
    QString programFile;          // the running program's file name ("Velkor" / "Velkor.exe")
    std::function<void()> quit;   // ends the event loop; null: QCoreApplication::quit
    int instanceWaitMs = 10000;   // how long a later start waits for the running copy's answer
    int quitWaitMs = kQuitWaitMs; // how long a start with --quit waits for the running copy to end
    // The update finishing step's least wait for the old copy, and its longest,
    // until the old copy lets its lock go.
    int updateWaitMs = VELKOR_UPDATE_RESTART_WAIT_MS;
    int updateLockWaitMs = 30000;
    // A portable copy, or one installed for its user alone, replaces itself;
    // another installed one leaves that to the system's packages or to a new
    // installer.
    UpdateRoute updateRoute = UpdateRoute::Self;
    // The language this run speaks, chosen before anything is shown.
    UiLanguage language = UiLanguage::Russian;
    UpdateConfig update = UpdateConfig::fromBuild();
};

// What the application asks of whatever shows it (the window, or nothing).
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The settings file's choices at start: the view ("SIMPLE", "ADVANCED" or
    // anything else, which chooses none) and whether to hide to the tray.
    virtual void applyStartView(const QString& mode, bool autoHide) = 0;
    // Where the view stands on the screen, kept per view at the close.
    virtual QPoint viewPosition() const = 0;
};

// The program without its window: the receiver's radio, the station book, the
// settings file, the action log, the single-instance lock, and the start and
// close sequences. Whatever shows it (the window) binds to its parts.
class Application : public QObject {
    Q_OBJECT
public:
    static constexpr int ProgramVersion = 9;

    explicit Application(const AppContext& context, QObject* parent = nullptr);
    ~Application() override;

    // False when this start was refused by the single-instance guard, was the
    // update finishing step or only asked the running copy to close (--quit):
    // nothing is shown and the program ends.
    bool shouldRun() const { return m_shouldRun; }

    Services& services() { return m_services; }
    Radio& radio() { return m_radio; }
    StationBook& stations() { return m_stations; }
    Updater& updater() { return m_updater; }
    bool selfUpdate() const { return m_ctx.updateRoute == UpdateRoute::Self; }
    UpdateRoute updateRoute() const { return m_ctx.updateRoute; }
    FactoryTest& factory() { return m_factory; }
    const AppContext& context() const { return m_ctx; }
    bool testMode() const { return m_services.testMode(); }

    // Reads the settings (the host shows the chosen view meanwhile), logs the
    // start and begins watching for the receiver.
    void start(ViewHost* host);

    // ---- the user's options ----
    enum class Option { AutoHide, ShowMessages, Log };
    bool option(Option option) const;
    // A menu click: flips the option and writes it to the settings file.
    void toggleOption(Option option);
    // A menu click: what the remote's power and timer buttons do, as the
    // settings file's POWER_OFF holds it (below 0 nothing, 0 the power button
    // closes the program, above 0 it also shuts the computer down and the
    // timer button counts that many seconds); kept at once.
    void setPowerOffSetting(int seconds);
    // The same, as the menu offers it: what the power button does, and the
    // timer button's delay (which only a button that shuts down has).
    enum class RemoteButton { Ignored, ClosesProgram, ShutsDown };
    RemoteButton remoteButton() const;
    void chooseRemoteButton(RemoteButton button);
    void chooseRemoteDelay(int minutes);
    // The delay a button that shuts down is given when it had none.
    static constexpr int kDefaultRemoteDelayS = 1800;

    // ---- the interface language ----
    // What this run speaks; it changes at the next start.
    UiLanguage language() const { return m_ctx.language; }
    // What the menu marks: the language chosen in the settings, else this run's.
    UiLanguage languageChoice() const { return m_languageSetting.value_or(m_ctx.language); }
    // A menu click: writes the choice to the settings file and says when it
    // takes effect.
    void chooseLanguage(UiLanguage language);

    // ---- the view, as far as the program's own texts name it ----
    void setView(View view);
    View view() const { return m_view; }
    QString trayHint() const { return m_trayHint; }
    // What the window says beside the volume after a power-off left the sound
    // at 0; empty once the volume has changed.
    QString volumeNote() const;

    // ---- files and texts ----
    // The settings file; a write it refuses is reported by it.
    SettingsFile& settings() { return m_settings; }
    QString settingsPath() const;
    static QString settingsPathIn(const QString& dataDir);
    QString dataDir() const { return m_ctx.dataDir; }
    QString logPath() const { return m_log.filePath(); }
    void WriteLog(const QString& message) const;
    // What the program knows of itself and of the receiver, asked afresh.
    QString infoText();
    // Where the settings, schedule and log files are.
    QString filesText() const;

    // ---- timers of the features that hang on the application ----
    QTimer* scheduleTimer() const { return m_scheduleTimer; }
    QTimer* versionTimer() const { return m_versionTimer; }

    // ---- the schedule file and the power-off countdown ----
    Schedule& schedule() { return m_schedule; }
    PowerOffTimer& powerOff() { return m_powerOff; }

    // ---- the station list's export and import ----
    StationTransfer& stationTransfer() { return m_stationTransfer; }
    // ---- the receiver's settings cells to a file and back ----
    ReceiverBackup& receiverBackup() { return m_receiverBackup; }
    // ---- the band scan ----
    BandScan& bandScan() { return m_bandScan; }
    // ---- the command line's verbs, from this start or a later one ----
    RemoteControl& remote() { return m_remote; }

    // ---- the user's autostart entry, which starts this program at login ----
    Autostart& autostart() { return m_autostart; }

    // ---- the close ----
    // Every close goes through here: the window, the menu, a signal, the
    // remote. Handlers that are waiting end within one step and finish their
    // own work first; the close runs once none is left. An unattended close (a
    // signal, the remote's power-off) shows no box and answers any open one.
    enum class CloseReason { User, Unattended };
    void requestClose(CloseReason reason = CloseReason::User);
    bool closing() const { return m_services.closing(); }
    // The closing steps themselves (settings, stop line, lock, quit); once.
    void FormClose();
    bool closed() const { return m_closed; }
    // What the process ends with: 1 when the close could not save the
    // settings, so that whoever ended us learns that something was lost, or
    // when a start with --quit saw the running copy go on running.
    int exitCode() const { return m_closeSaveFailed || m_quitFailed ? 1 : 0; }

    // ---- the receiver comes and goes ----
    void USB_CONNECT(const HidDevicePtr& device);
    void USB_DISCONNECT(const HidDevicePtr& device);

    // ---- whether the user has a receiver to play, as the window says it ----
    // Missing until the watching starts and while no receiver is there;
    // NoAccess while one is there that this user has no rights to open;
    // NotAnswering while the attached one leaves its commands unanswered, or
    // while one is there whose open or first commands got no answer (its
    // attach is tried again every kAttachRetryMs); Scanning while a band scan
    // holds it (Radio::holdForScan).
    enum class ReceiverState { Missing, NoAccess, NotAnswering, Scanning, Attached };
    static constexpr int kAttachRetryMs = 3000;
    ReceiverState receiverState() const { return m_receiverState; }
    // What the window and the tray hint say of the receiver while it cannot be
    // played; empty while it can.
    QString receiverStateText() const;
    // The same at more length, with what the user may do about it.
    QString receiverStateHint() const;
    // Whether the receiver can be played: attached, answering and not swept.
    bool receiverReady() const { return m_receiverState == ReceiverState::Attached; }

signals:
    void optionChanged(Option option);
    void languageChoiceChanged();
    void trayHintChanged(const QString& hint);
    // A later start of the program asked this copy to show itself (with no
    // verb, or with --show), or this start's own --show.
    void showRequested(const QStringList& arguments);
    // An arrival or a removal has been handled.
    void deviceHandled();
    // receiverState() changed, or the watching began.
    void receiverStateChanged();
    // The close begins: nothing new may start.
    void closingStarted();
    // A close that waited for the handlers runs now; whatever shows the
    // program goes away first.
    void closeResumed();
    void volumeNoteChanged();
    // The remote's power and timer buttons do something else now.
    void powerOffSettingChanged();

private:
    void finishUpdate();
    // The finishing step has no settings of its own to load; it logs as the user chose.
    void readLogOption();
    // A start with --quit: the running copy closes as its Exit closes it, and
    // this start ends once that copy has let its lock go.
    void closeRunningCopy();
    // A later start's arguments: its verbs run, and it may ask us forward.
    void secondStart(const QStringList& arguments);
    // The verbs of a start: --simulate acts at once, the rest go to the remote.
    void runVerbs(const std::vector<ControlVerb>& verbs);
    void loadSettings(ViewHost* host);
    bool saveSettings();
    // The station table's section of the settings file, in one save.
    void saveStations();
    void writeStations();
    void beginClosing();
    void closeWhenIdle();
    // Whether a handler is in the middle of a wait or of a box.
    bool busy() const;
    void composeTrayHint();
    void updateReceiverState(bool announce = false);
    void retryAttach();
    void setOptionChecked(Option option, bool on);
    // A power-off left the receiver's kept volume at 0: the next start says so.
    void markVolumeLowered();
    // The volume changed: the note and the mark for the next start go.
    void volumeMoved();

    AppContext m_ctx;
    const Clock& m_clock;
    ActionLog m_log;
    Services m_services;
    SettingsFile m_settings{settingsPathIn(m_ctx.dataDir), &m_services, m_ctx.spareDir};
    Radio m_radio;
    StationBook m_stations;
    Updater m_updater;
    FactoryTest m_factory;
    std::unique_ptr<InstanceLock> m_instanceLock;
    ViewHost* m_host = nullptr;
    QTimer* m_scheduleTimer;
    QTimer* m_versionTimer;
    QTimer* m_closeRetry;
    View m_view = View::None;
    QString m_trayHint;
    ReceiverState m_receiverState = ReceiverState::Missing;
    // Receivers present that this user may not open, until each leaves.
    std::vector<HidDevicePtr> m_deniedDevices;
    // Receivers present that did not answer their attach, until each leaves
    // or attaches; m_attachRetry tries them again.
    std::vector<HidDevicePtr> m_silentDevices;
    QTimer* m_attachRetry;
    bool m_autoHide = false;
    bool m_logOn = false;
    std::optional<UiLanguage> m_languageSetting; // only what the user chose
    bool m_shouldRun = true;
    bool m_started = false; // start() has run: a later start's verbs may run
    std::vector<QStringList> m_earlyStarts;
    bool m_closed = false;
    bool m_closeSaveFailed = false;
    bool m_quitFailed = false;
    bool m_unattended = false;
    bool m_logClosed = false;
    bool m_volumeNote = false;    // this start follows a power-off's silence
    bool m_volumeLowered = false; // the mark for the next start is in the file
    Schedule m_schedule{m_services, m_radio, m_stations, m_scheduleTimer, m_ctx.dataDir};
    PowerOffTimer m_powerOff{m_services, m_radio};
    StationTransfer m_stationTransfer{m_services, m_stations};
    ReceiverBackup m_receiverBackup{m_services, m_radio};
    BandScan m_bandScan{m_services, m_radio, m_stations};
    RemoteControl m_remote{m_services, m_radio, m_stations};
    Autostart m_autostart{QDir(m_ctx.programDir).absoluteFilePath(m_ctx.programFile)};
};
