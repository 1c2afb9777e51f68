#pragma once

#include "app/Application.h"
#include "window/PopupMenu.h"
#include "platform/QtBeeper.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

class FactoryPanel;
class FocusMark;
class GradientBar;
class LabelButton;
class ScanWindow;
class SevenSegmentDigits;
class SpinButton;
class TrayIcon;

// The one window. It builds the controls at their pixel positions, mirrors the
// application's radio and station book into them, and turns the user's input
// into calls on them. Views, dragging, the menu, the tray and auto-hide are its
// own.
class TMain : public QWidget, public ViewHost {
    Q_OBJECT
public:
    explicit TMain(Application& app);
    ~TMain() override;

    Application& app() const { return m_app; }
    Radio& radio() const { return m_app.radio(); }
    StationBook& stations() const { return m_app.stations(); }

    // Shows the view the settings chose and starts the application.
    void FormCreate();
    void Menu_Exit();
    // Shows the window in `view` and keeps the choice.
    void Menu_Mode(View view);
    // The `м` label: the simple view and the advanced one take turns.
    void toggleView();
    void Menu_Minimize();
    // A later start of the program asked this copy to show its window.
    void showOnSecondStart();
    void TimerAutoHideTimer();
    void FormMouseMove(QObject* Sender, Qt::MouseButtons buttons, QPoint pos);
    void Menu_WWW(PopupMenu::Site site);
    void Menu_Info();
    void Menu_Channel(int index);
    // Returns false when the key is swallowed.
    bool FindKeyPress(QObject* Sender, int key);
    bool CHANNEL_USB_KeyPress(QObject* Sender, int key);
    // Opens the band scan's window (made at the first call) above this one.
    void Menu_Scan();
    ScanWindow* scanWindow() const { return m_scanWindow; }

    // ViewHost
    void applyStartView(const QString& mode, bool autoHide) override;
    QPoint viewPosition() const override { return pos(); }

    // Asks the window system to move the window with the pointer; false where
    // it cannot (the window then follows the pointer by hand). Replaceable for tests.
    std::function<bool()> startSystemMove;


    // The tray icon, whose balloons the desktop may show another way.
    TrayIcon* trayIcon() const { return TrayIconWrapper; }
    // Whether the window follows the pointer in a drag of its own.
    bool dragging() const { return DragActive; }
    // The frame around the control that has the keyboard focus.
    FocusMark* focusMark() const { return m_focusMark; }

    // The colour a control group shows: its own, or a flash's.
    void setGroupColor(QWidget* group, const QColor& color);
    QColor groupColor(const QWidget* group) const;
    int bassItemIndex() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildWindow();
    void buildPanel();
    void buildMenu();
    void bindRadio();
    void bindStations();
    void connectHandlers();
    void nameObjects();
    void makeDragSurface(QWidget* w);
    // What a screen reader calls each control and what it says of it.
    void nameControls();
    // Tab goes through the controls as they are read: the left column top to
    // bottom, then the right one, then the corner buttons.
    void setReadingOrder();
    // The keys that open the menu: Home, the Menu key and Shift+F10.
    static bool menuKey(const QKeyEvent* event);
    // The keys that drive the radio while no edit field has the focus; true
    // when the key was one of them.
    bool radioKey(const QObject* watched, const QKeyEvent* event);
    void placeLabels();
    // Puts the scan window beside this one, covering none of it where the screen allows.
    void placeScanWindow();
    void showChannel();
    void showSignal();
    void showTint(Radio::Group group);
    void showStationName();
    // The receiver's state: its text over the digits, and every control
    // that needs a receiver greyed with the reason in its hint.
    void showReceiverState();
    // Enables a control that needs the receiver: `own` is its own condition.
    void enableForReceiver(QWidget* control, bool own);
    // Whether the sound is off, on the mute button and in its hint.
    void showMute();
    void toggleAutostart();
    void showStationTable();
    // The station submenu opens: the names as they are now.
    void showStationNames();
    void showStationButtons();
    void setBassItemIndex(int index);

    // Window drag state.
    bool DragActive = false;
    int DragStartX = 0;
    int DragStartY = 0;

    // ---- controls of PANEL ----
    QFrame* PANEL = nullptr;
    SevenSegmentDigits* FREQ_M = nullptr;
    SevenSegmentDigits* FREQ_100K = nullptr;
    SevenSegmentDigits* FREQ_10K = nullptr;
    SpinButton* ChangeChannel = nullptr;
    LabelButton* MODE = nullptr;
    LabelButton* MINMIZE = nullptr;
    LabelButton* CLOSE = nullptr;
    QSlider* VOLUME = nullptr;
    QToolButton* VOLUME_MUTE = nullptr;
    QLabel* CH_NAME = nullptr;
    // Stands over the digits in either view while the receiver cannot be
    // played, and says why.
    QLabel* RECEIVER_STATE = nullptr;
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

    // ---- the test view ----
    FactoryPanel* TESTING = nullptr;

    // ---- menu ----
    PopupMenu* m_menu = nullptr;

    // ---- timers ----
    QTimer* TimerAutoHide = nullptr;

    TrayIcon* TrayIconWrapper = nullptr;

    Application& m_app;
    QtBeeper m_beeper;
    ScanWindow* m_scanWindow = nullptr;
    FocusMark* m_focusMark = nullptr;
    QPointer<QObject> m_pressTarget; // where the left button went down
    int m_wheelDelta = 0;            // the wheel turned over the digits, short of a notch
};
