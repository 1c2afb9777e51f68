#pragma once

#include "app/Application.h"
#include "platform/QtBeeper.h"
#include "window/PopupMenu.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QFrame;
class QKeyEvent;
class QTimer;

class FactoryPanel;
class MediaControls;
class FocusMark;
class LabelButton;
class RadioPanel;
class ScanWindow;
class StationsPanel;
class TrayIcon;

// The one window: a frame of panels. The radio's panel and the stations' panel
// (and, in the factory's mode, the test panel) each bind their part of the
// application; the frame owns the views, dragging, the keys that drive the
// radio, the menu, the tray, auto-hide and the band scan's window.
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildWindow();
    void buildPanel();
    void buildMenu();
    void bindApplication();
    void connectHandlers();
    void nameObjects();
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
    // The keyboard's media keys (Windows' application commands arrive as
    // them too) act on the radio while the window is active, as the desktop's
    // media player does.
    void bindMediaKeys();
    void placeLabels();
    // Puts the scan window beside this one, covering none of it where the screen allows.
    void placeScanWindow();
    // The receiver's state, to both panels and the menu: its text over the
    // digits, and every control that needs a receiver greyed with the reason
    // in its hint.
    void showReceiverState();
    void toggleAutostart();
    void showStationTable();
    // The station submenu opens: the names as they are now.
    void showStationNames();
    // The countdown to the sound's end, in the window; the tray hint has its own.
    void showCountdown();
    // The tray icon is struck through while the receiver plays nothing.
    void showMuted();

    // Window drag state.
    bool DragActive = false;
    int DragStartX = 0;
    int DragStartY = 0;

    // The window's ground, under the panels of the radio's views: a drag
    // surface, with the corner labels.
    QFrame* PANEL = nullptr;
    LabelButton* MODE = nullptr;
    LabelButton* MINMIZE = nullptr;
    LabelButton* CLOSE = nullptr;
    RadioPanel* m_radioPanel = nullptr;
    StationsPanel* m_stationsPanel = nullptr;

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
    MediaControls* m_media = nullptr;
    QPointer<QObject> m_pressTarget; // where the left button went down
};
