// Builds the window: its ground with the corner labels, the radio's and the
// stations' panels over it, the test panel, the pop-up menu (also the tray
// icon's) and the timers.
#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/Look.h"
#include "window/RadioPanel.h"
#include "window/StationsPanel.h"

#include "window/ScanWindow.h"
#include "window/StationMenu.h"
#include "window/ViewGeometry.h"
#include "platform/TrayIcon.h"
#include "ui/FocusMark.h"
#include "ui/FocusReturn.h"
#include "ui/LabelButton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

using namespace look;

// The program's icon, in the small sizes it is drawn at here: every size is
// decoded as it is added, so no larger one is kept in memory for nothing. The
// files are read as the PNGs they are, by name: a reader left to find the
// format (as QIcon::addFile leaves it) loads every image plugin there is to ask
// each one.
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/%1x%1/velkor.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

LabelButton* smallLabel(QWidget* parent, const QString& text, const QColor& color, int width, int height,
                        const QString& hint) {
    auto* l = new LabelButton(text, parent);
    l->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    setTextColor(l, color);
    l->resize(width, height);
    l->setToolTip(hint);
    return l;
}

} // namespace

void TMain::buildWindow() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kNavy);
    pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled sliders and spin buttons grey out rather than look as usual.
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, kDisabledText);
    setPalette(pal);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    resize(200, 97);
    setMouseTracking(true);
    installEventFilter(this);

    buildPanel();
    // The test view's panel, shown instead of the radio's in the factory's mode.
    TESTING = new FactoryPanel(m_app.factory(), this);
    makeDragSurface(TESTING);
    buildMenu();
    nameControls();
    setReadingOrder();

    TimerAutoHide = new QTimer(this);
    TimerAutoHide->setInterval(1000);

    // Every control goes through the window's event filter: presses (a drag
    // starts only on a drag surface), moves over the drag surfaces, clicks on
    // the corner labels, and key presses in the edits that filter their keys.
    // The menus are windows of their own and stay out of it.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->window() == this)
            child->installEventFilter(this);

    m_focusMark = new FocusMark(this);
    new FocusReturn(this);

    const QIcon icon = programIcon();
    TrayIconWrapper = new TrayIcon(this, icon, this);
    TrayIconWrapper->setContextMenu(m_menu);
    setWindowIcon(icon);
    nameObjects();
}

void TMain::buildPanel() {
    PANEL = new QFrame(this);
    PANEL->setGeometry(0, 0, 385, 240);
    PANEL->hide();
    setGroupColor(PANEL, kNavy);
    makeDragSurface(PANEL);

    MODE = smallLabel(PANEL, tr("м"), kLime, 11, 16, tr("Смена вида Простой / Расширенный"));
    MINMIZE = smallLabel(PANEL, QStringLiteral("-"), kAqua, 7, 20, tr("Свернуть - Esc"));
    CLOSE = smallLabel(PANEL, QStringLiteral("x"), kRed, 8, 16, tr("Закрыть - Alt+F4"));
    placeLabels();

    // Over the corner labels where the bass group's caption reaches them, as
    // the window was drawn.
    m_radioPanel = new RadioPanel(radio(), PANEL);
    m_stationsPanel = new StationsPanel(stations(), PANEL);
    for (QWidget* panel : {static_cast<QWidget*>(m_radioPanel), static_cast<QWidget*>(m_stationsPanel)})
        panel->setGeometry(0, 0, 385, 240);
    // The digits' hint and reading follow the station that plays.
    connect(m_stationsPanel, &StationsPanel::stationShown, m_radioPanel, &RadioPanel::showStation);
}

void TMain::buildMenu() {
    m_menu = new PopupMenu(m_app.updateRoute(), this);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menu->setWindowShown(isVisible() && !isMinimized()); });
    addActions(m_menu->windowShortcuts());
}

// Every control carries its control's name as its object name (the menu's
// items have theirs from the menu): that is how the tests, and anything else
// from outside, find it.
void TMain::nameObjects() {
#define VELKOR_NAMED(member) {member, QStringLiteral(#member)}
    const std::pair<QObject*, QString> named[] = {VELKOR_NAMED(PANEL),         VELKOR_NAMED(MODE),
                                                  VELKOR_NAMED(MINMIZE),       VELKOR_NAMED(CLOSE),
                                                  VELKOR_NAMED(TimerAutoHide), VELKOR_NAMED(TrayIconWrapper)};
#undef VELKOR_NAMED
    for (const auto& [object, name] : named)
        object->setObjectName(name);
}

void TMain::connectHandlers() {
    connect(TimerAutoHide, &QTimer::timeout, this, &TMain::TimerAutoHideTimer);
    connect(MODE, &LabelButton::clicked, this, &TMain::toggleView);
    connect(MINMIZE, &LabelButton::clicked, this, &TMain::Menu_Minimize);
    connect(CLOSE, &LabelButton::clicked, this, &TMain::Menu_Exit);

    connect(m_menu, &PopupMenu::showOrHideChosen, this, [this] {
        if (isVisible() && !isMinimized())
            Menu_Minimize();
        else
            TrayIconWrapper->ShowApplication();
    });
    connect(m_menu, &PopupMenu::stationsOpening, this, [this] {
        showStationNames();
        stations().menuOpened();
    });
    connect(m_menu, &PopupMenu::stationChosen, this, &TMain::Menu_Channel);
    connect(m_menu, &PopupMenu::exportChosen, &m_app.stationTransfer(), &StationTransfer::exportStations);
    connect(m_menu, &PopupMenu::importChosen, &m_app.stationTransfer(), &StationTransfer::importStations);
    connect(m_menu, &PopupMenu::memorySaveChosen, &m_app.receiverBackup(), &ReceiverBackup::saveMemory);
    connect(m_menu, &PopupMenu::memoryRestoreChosen, &m_app.receiverBackup(), &ReceiverBackup::restoreMemory);
    connect(m_menu, &PopupMenu::scanChosen, this, &TMain::Menu_Scan);
    // The entry is the desktop's file: the user may remove it elsewhere, so
    // the mark is read afresh whenever the submenu opens.
    connect(m_menu, &PopupMenu::settingsOpening, this,
            [this] { m_menu->setAutostart(m_app.autostart().enabled()); });
    connect(m_menu, &PopupMenu::viewChosen, this, &TMain::Menu_Mode);
    connect(m_menu, &PopupMenu::optionToggled, &m_app, &Application::toggleOption);
    connect(m_menu, &PopupMenu::autostartToggled, this, &TMain::toggleAutostart);
    connect(m_menu, &PopupMenu::languageChosen, &m_app, &Application::chooseLanguage);
    connect(m_menu, &PopupMenu::siteChosen, this, &TMain::Menu_WWW);
    connect(m_menu, &PopupMenu::infoChosen, this, &TMain::Menu_Info);
    connect(m_menu, &PopupMenu::updateChosen, &m_app.updater(), &Updater::Menu_Update);
    connect(&m_app.updater(), &Updater::menuUpdateEnabledChanged, m_menu, &PopupMenu::setUpdateEnabled);
    connect(m_menu, &PopupMenu::minimizeChosen, this, &TMain::Menu_Minimize);
    connect(m_menu, &PopupMenu::exitChosen, this, &TMain::Menu_Exit);

    PowerOffTimer* powerOff = &m_app.powerOff();
    connect(m_menu, &PopupMenu::powerOffCancelChosen, powerOff, &PowerOffTimer::cancel);
    connect(powerOff, &PowerOffTimer::countdownChanged, this, [this] {
        m_menu->setPowerOffCancelShown(m_app.powerOff().counting());
        showCountdown();
    });
    connect(m_menu, &PopupMenu::sleepChosen, powerOff, &PowerOffTimer::startSleep);
    connect(m_menu, &PopupMenu::sleepShutdownToggled, powerOff,
            [powerOff] { powerOff->setShutdownAfterSleep(!powerOff->shutdownAfterSleep()); });
    connect(powerOff, &PowerOffTimer::shutdownAfterSleepChanged, m_menu, &PopupMenu::setSleepShutdown);
    // A click on the balloon that offers it calls the countdown off.
    connect(TrayIconWrapper, &TrayIcon::balloonClicked, powerOff, [powerOff] {
        if (powerOff->offeringCancel())
            powerOff->cancel();
    });
    connect(m_menu, &PopupMenu::remoteButtonChosen, &m_app, &Application::chooseRemoteButton);
    connect(m_menu, &PopupMenu::remoteDelayChosen, &m_app, &Application::chooseRemoteDelay);
    auto showRemote = [this] {
        const int seconds = m_app.powerOff().setting();
        m_menu->setRemoteButton(m_app.remoteButton(), seconds > 0 && seconds % 60 == 0 ? seconds / 60 : 0);
    };
    showRemote();
    connect(&m_app, &Application::powerOffSettingChanged, this, showRemote);
    connect(m_menu, &PopupMenu::settingsOpening, this, showRemote);
}

void TMain::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->popup(event->globalPos());
}

void TMain::Menu_Scan() {
    if (!m_scanWindow) {
        m_scanWindow = new ScanWindow(m_app, this);
        m_scanWindow->adjustSize();
        placeScanWindow();
    }
    m_scanWindow->show();
    m_scanWindow->raise();
    m_scanWindow->activateWindow();
}

void TMain::placeScanWindow() {
    // Beside this window on whichever side has room, so the digits, the corner
    // labels and the presets stay in sight and in reach during the sweep. The
    // window manager frames a new window only once it is shown: until then its
    // title bar and borders are allowed for.
    QSize frame = m_scanWindow->frameGeometry().size() - m_scanWindow->size();
    if (frame.isNull())
        frame = QSize(8, 2 * m_scanWindow->fontMetrics().height() + 8);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    // A screen too small for its size hint (a small one, or a scaled desktop)
    // gets the window shrunk to fit, its buttons in reach.
    if (screen.isValid())
        m_scanWindow->fitInto(screen, frame);
    const QSize size = m_scanWindow->size() + frame;
    if (screen.isValid())
        m_scanWindow->move(besideWindow(frameGeometry(), size, screen));
    else
        m_scanWindow->move(frameGeometry().topRight() + QPoint(8, 0));
}
