#pragma once

#include "app/ActionLog.h"
#include "platform/Clock.h"
#include "receiver/HidDeviceWatcher.h"
#include "receiver/ReceiverLink.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

class Dialogs;
class GradientBar;
class IniFile;
class InstanceLock;
class SevenSegmentDigits;
class Shell;
class SpinButton;
class TrayIcon;

// The seams TMain is built from. Production wiring lives in main.cpp; tests
// pass doubles and a temporary folder.
struct TMainContext {
    QString dataDir;                        // where Velkor.ini and Velkor.shd live
    QString logDir;                         // where Velkor.log goes; empty: dataDir
    QString programDir;                     // the program and its update files; empty: dataDir
    HidDeviceWatcher* controller = nullptr; // device arrival and removal
    Dialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    const Clock* clock = nullptr; // null: the system clock
    QString instanceLockName;     // empty: the built-in name
    QString instanceLockDir;      // empty: the user's runtime folder
    QStringList arguments;        // command-line arguments after the program name
    QString programFile;          // the running program's file name ("Velkor" / "Velkor.exe")
    std::function<void()> quit;   // ends the event loop; null: QCoreApplication::quit
    int instanceWaitMs = 1000;    // the single-instance guard's second look
    int updateWaitMs = 5000;      // the update finishing step's wait
};

// The one window. It owns the state and every handler; each subsystem's
// handlers are defined in that subsystem's folder.
class TMain : public QWidget {
    Q_OBJECT
public:
    explicit TMain(const TMainContext& context);
    ~TMain() override;

    // False when this start was refused by the single-instance guard or was the
    // update finishing step: the window must not be shown and the program ends.
    bool shouldRun() const { return m_shouldRun; }

    // ---- application shell ----
    static constexpr int ProgramVersion = 9;
    bool TestMode = false;
    int UpdateStateInterval = 500;
    int PowerOffSetting = -1;

    void FormCreate();
    // The closing steps themselves (settings, stop line, lock, quit); once.
    void FormClose();
    // Every close goes through here: the window, the menu, a signal, the
    // remote. Handlers that are waiting end within one step and finish their
    // own work first; the close runs once none is left. An unattended close
    // (a signal, the remote's power-off) shows no box and answers any open one.
    enum class CloseReason { User, Unattended };
    void requestClose(CloseReason reason = CloseReason::User);
    bool closing() const { return m_closing; }
    void Menu_Exit();
    void Menu_Mode(QObject* Sender);
    void Menu_Minimize();
    // A later start of the program asked this copy to show its window.
    void showOnSecondStart(const QStringList& arguments);
    void TimerAutoHideTimer();
    void FormMouseMove(QObject* Sender, Qt::MouseButtons buttons, QPoint pos);
    void Menu_WWW(QObject* Sender);
    void Menu_Settings(QObject* Sender);
    void WriteLog(const QString& message) const;
    QString infoText();
    QString settingsPath() const;
    QString dataDir() const { return m_ctx.dataDir; }
    QString logPath() const { return m_log.filePath(); }
    // Where the settings, schedule and log files are, for the information box.
    QString filesText() const;
    // Runs the closing steps once; later calls do nothing.
    bool closed() const { return m_closed; }

    // Window drag state.
    bool DragActive = false;
    int DragStartX = 0;
    int DragStartY = 0;

    // ---- receiver link ----
    ReceiverLink Link;
    HidDevicePtr HidDevice; // the attached receiver, or null
    bool Connected = false;
    HidDeviceWatcher* HidDeviceController = nullptr;
    void USB_CONNECT(const HidDevicePtr& device);
    void USB_DISCONNECT(const HidDevicePtr& device);

    // ---- radio control ----
    void TimerUpdateStateTimer(QObject* Sender);
    void PollTick(QObject* Sender) { TimerUpdateStateTimer(Sender); }
    void ShowChannel(QObject* Sender, std::uint32_t channel);
    void TuneToChannel(std::uint32_t channel);
    void TuneToPreset(std::uint8_t cell);
    void ChangeFreqUp(QObject* Sender);
    void ChangeFreqDown(QObject* Sender);
    void FREQENCY_SET(QObject* Sender);
    void SEEK_DOWN(QObject* Sender);
    void SEEK_UP(QObject* Sender);
    void SEEK__STOP(QObject* Sender);
    void VOLUMEChange(QObject* Sender);
    void VOLUME__MUTE(QObject* Sender);
    void Timer_VolUp(QObject* Sender);
    void MONO_STEREO(QObject* Sender);
    void BASS_BOOST(QObject* Sender);
    // Returns false when the key is swallowed.
    bool FindKeyPress(QObject* Sender, int key);
    // Runs the receiver's power-off request (IR code 0).
    void PowerOffRequest(std::uint8_t irCode, int channel);
    QString composeTrayHint() const;
    int VolumeTarget = 0;
    int MutedVolume = 0;

    // ---- stations ----
    std::array<QString, 30> StationNames;
    std::array<std::int32_t, 30> StationFreqs{};
    int CurrentStation = -1;
    void RefreshStations();
    void Menu_Channel(QObject* Sender);
    void ChangeChannelUp(QObject* Sender);
    void ChangeChannelDown(QObject* Sender);
    void CHANNEL__ADD(QObject* Sender);
    void CHANNEL__EDIT(QObject* Sender);
    void CHANNEL__DEL(QObject* Sender);
    void CHANNEL__USB__READ(QObject* Sender);
    void CHANNEL__USB__SAVE(QObject* Sender);
    // Returns false when the key is swallowed.
    bool CHANNEL_USB_KeyPress(QObject* Sender, int key);

    // ---- factory test (its run comes later; the button and check boxes exist) ----
    void TEST__RUN(QObject* Sender);

    // ---- controls of PANEL ----
    QFrame* PANEL = nullptr;
    SevenSegmentDigits* FREQ_M = nullptr;
    SevenSegmentDigits* FREQ_100K = nullptr;
    SevenSegmentDigits* FREQ_10K = nullptr;
    SpinButton* ChangeChannel = nullptr;
    QLabel* MODE = nullptr;
    QLabel* MINMIZE = nullptr;
    QLabel* CLOSE = nullptr;
    QSlider* VOLUME = nullptr;
    QToolButton* VOLUME_MUTE = nullptr;
    QLabel* CH_NAME = nullptr;
    QGroupBox* BASSBOOST = nullptr;
    QButtonGroup* BassBoostItems = nullptr;
    QGroupBox* CHANNEL_USB = nullptr;
    std::array<QLineEdit*, 6> CHANNEL_USBn{};
    QPushButton* CHANNEL_USB_READ = nullptr;
    QPushButton* CHANNEL_USB_SAVE = nullptr;
    QGroupBox* GroupFreq = nullptr;
    SpinButton* ChangeFreq = nullptr;
    SpinButton* SEEK = nullptr;
    QToolButton* SEEK_STOP = nullptr;
    QLineEdit* SNR = nullptr;
    QLineEdit* RSSI = nullptr;
    GradientBar* SNR_CUR = nullptr;
    GradientBar* RSSI_CUR = nullptr;
    QSlider* FREQENCY = nullptr;
    QCheckBox* STEREO = nullptr;
    QToolButton* CHANNEL_ADD = nullptr;
    QToolButton* CHANNEL_EDIT = nullptr;
    QToolButton* CHANNEL_DEL = nullptr;

    // ---- controls of TESTING ----
    QFrame* TESTING = nullptr;
    QLabel* LabelTEST = nullptr;
    QLineEdit* TEST_ID = nullptr;
    QCheckBox* AUTOTEST = nullptr;
    QCheckBox* SaveID = nullptr;
    QPushButton* TEST_RUN = nullptr;

    // Hidden string lists.
    QStringList ListVersion;
    QStringList SHD;

    // ---- menu ----
    QMenu* PopupMenu = nullptr;
    QMenu* MenuChannelMenu = nullptr;
    QAction* MenuChannel = nullptr; // the submenu's own action
    std::array<QAction*, 30> MenuChannel_{};
    QAction* MenuSettings = nullptr;
    QAction* MenuMode = nullptr;
    QAction* MenuModeSimple = nullptr;
    QAction* MenuModeAdvanced = nullptr;
    QAction* MenuModeTest = nullptr;
    QAction* MenuSettingsAutoHide = nullptr;
    QAction* MenuSettingsShowMess = nullptr;
    QAction* MenuSettingsLog = nullptr;
    QAction* MenuWWW = nullptr;
    QAction* MenuWWWZorvinNews = nullptr;
    QAction* MenuWWWSite = nullptr;
    QAction* MenuInfo = nullptr;
    QAction* MenuUpdate = nullptr;
    QAction* MenuMinimize = nullptr;
    QAction* MenuExit = nullptr;

    // ---- timers ----
    QTimer* TimerUpdateState = nullptr;
    QTimer* TimerSHD = nullptr;
    QTimer* TimerHTTPGetVersion = nullptr;
    QTimer* TimerAutoHide = nullptr;
    QTimer* TimerVolUp = nullptr;
    QTimer* TimerPowerOff = nullptr;

    TrayIcon* TrayIconWrapper = nullptr;

    // ---- helpers shared by the handlers ----
    // A short colour flash of a control group: `color`, WaitMs(ms), then navy.
    void flash(QWidget* group, const QColor& color, std::uint32_t ms);
    void setGroupColor(QWidget* group, const QColor& color);
    QColor groupColor(const QWidget* group) const;
    void WaitMs(std::uint32_t ms) const;
    // Timers behave as the program expects of them: an interval of 0 never
    // fires, and switching a timer off and on restarts its full interval.
    static void setTimerEnabled(QTimer* timer, bool on);
    static void restartTimer(QTimer* timer);
    int bassItemIndex() const;
    void setBassItemIndex(int index);
    Dialogs& dialogs() const { return *m_ctx.dialogs; }
    Shell& shell() const { return *m_ctx.shell; }
    const Clock& clock() const { return *m_clock; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildWindow();
    void buildPanel();
    void buildTesting();
    void buildMenu();
    void connectHandlers();
    void makeDragSurface(QWidget* w);
    void finishUpdate();
    void loadSettings();
    void saveSettings();
    void placeLabels();
    void layoutTesting();
    void reportIniError(const QString& path);
    void beginClosing();
    void closeWhenIdle();
    // Whether a handler is in the middle of a wait or of a box.
    bool busy() const;
    // A failed attach lets go of the device it was attaching.
    void dropAttaching();

    TMainContext m_ctx;
    const Clock* m_clock;
    ActionLog m_log;
    std::unique_ptr<InstanceLock> m_instanceLock;
    bool m_shouldRun = true;
    bool m_closed = false;
    bool m_closing = false;
    bool m_unattended = false;
    bool m_logClosed = false;
    QTimer* m_closeRetry = nullptr;
    mutable int m_waitDepth = 0; // handler waits running, one inside another
    bool m_iniErrorShown = false;
    QPointer<QObject> m_pressTarget; // where the left button went down
    // Receivers detached while a command may still be inside one of their calls
    // (a removal handled during a wait); released at the next attach.
    std::vector<HidDevicePtr> m_retired;
    // The volume a running seek puts back at its end; -1 while no seek runs.
    int m_seekVolume = -1;
};
