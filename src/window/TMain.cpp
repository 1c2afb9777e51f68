#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/Look.h"
#include "window/RadioPanel.h"
#include "window/StationsPanel.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QTimer>
#include <QWindow>

TMain::TMain(Application& app) : QWidget(nullptr), m_app(app) {
    startSystemMove = [this] { return windowHandle() && windowHandle()->startSystemMove(); };
    buildWindow();
    setWindowTitle(tr("ТАЛВИР - Velkor"));
    m_app.services().setBalloons(TrayIconWrapper);
    m_app.services().setBeeper(&m_beeper);
    bindApplication();
    connectHandlers();
    bindMediaKeys();
}

TMain::~TMain() {
    m_app.services().setBalloons(nullptr);
    m_app.services().setBeeper(nullptr);
    disconnect(&m_app.factory(), nullptr, this, nullptr);
    disconnect(&m_app, nullptr, this, nullptr);
    disconnect(&stations(), nullptr, this, nullptr);
}

void TMain::FormCreate() {
    // From here on every box belongs to the window and opens above it.
    m_app.services().dialogs().setOwner(this);
    m_app.start(this);
    PANEL->setGeometry(rect());
    TESTING->setGeometry(rect());
}

void TMain::applyStartView(const QString& mode, bool autoHide) {
    if (autoHide)
        TimerAutoHide->start();
    if (mode == QLatin1String("SIMPLE"))
        Menu_Mode(View::Simple);
    else if (mode == QLatin1String("ADVANCED"))
        Menu_Mode(View::Advanced);
    if (m_app.testMode())
        Menu_Mode(View::Test);
}

void TMain::closeEvent(QCloseEvent* event) {
    m_app.requestClose(Application::CloseReason::User);
    if (m_app.closed())
        event->accept();
    else
        event->ignore();
}

// No argument of a later start has a meaning yet; whatever it passes is ignored.
void TMain::showOnSecondStart() {
    if (m_app.closed())
        return;
    if (TrayIconWrapper)
        TrayIconWrapper->ShowApplication();
    else
        showNormal();
}

void TMain::Menu_Exit() {
    close();
}

void TMain::bindApplication() {
    connect(&stations(), &StationBook::tableChanged, this, &TMain::showStationTable);
    connect(&m_app, &Application::receiverStateChanged, this, &TMain::showReceiverState);
    connect(&m_app, &Application::trayHintChanged, this,
            [this](const QString& hint) { TrayIconWrapper->setHint(hint); });
    connect(&m_app, &Application::optionChanged, this,
            [this](Application::Option option) { m_menu->setOption(option, m_app.option(option)); });
    auto showLanguage = [this] { m_menu->setLanguage(m_app.languageChoice()); };
    showLanguage();
    connect(&m_app, &Application::languageChoiceChanged, this, showLanguage);
    connect(&m_app, &Application::showRequested, this, [this] { showOnSecondStart(); });
    connect(&m_app, &Application::volumeNoteChanged, this,
            [this] { m_radioPanel->showVolumeNote(m_app.volumeNote()); });
    connect(&radio(), &Radio::volumeChanged, this, &TMain::showMuted);
    connect(&m_app, &Application::receiverStateChanged, this, &TMain::showMuted);
    // The window goes as soon as the close begins: what the close still waits
    // for (a handler's last receiver commands) is nothing the user has to watch.
    connect(&m_app, &Application::closingStarted, this, [this] {
        TimerAutoHide->stop();
        hide();
    });
    connect(&m_app, &Application::closeResumed, this, [this] { hide(); });
}

void TMain::showReceiverState() {
    const bool ready = m_app.receiverReady();
    const QString why = m_app.receiverStateText();
    m_radioPanel->showReceiverState(ready, why, m_app.receiverStateHint());
    m_stationsPanel->showReceiverState(ready, why);
    // The memory copy and the band scan say themselves that they need a receiver.
    m_menu->setStationsEnabled(ready);
}

void TMain::showCountdown() {
    const PowerOffTimer& timer = m_app.powerOff();
    if (!timer.counting()) {
        m_radioPanel->showCountdown(-1, QString());
        return;
    }
    m_radioPanel->showCountdown(timer.secondsLeft(), timer.endsRadioOnly()
                                                         ? tr("Радио выключится через")
                                                         : tr("Компьютер выключится через"));
}

void TMain::showMuted() {
    TrayIconWrapper->setMuted(m_app.receiverReady() && radio().volume() == 0);
}

void TMain::showStationTable() {
    for (int i = 0; i < StationBook::Count; ++i)
        m_menu->setStation(i, stations().listed(i), stations().marked(i));
}

void TMain::showStationNames() {
    for (int i = 0; i < StationBook::Count; ++i)
        m_menu->setStationText(i, stations().shownName(i));
}

void TMain::Menu_Channel(int index) {
    showStationNames();
    stations().chooseStation(index);
}

void TMain::toggleAutostart() {
    Autostart& entry = m_app.autostart();
    QString error;
    if (!entry.setEnabled(!entry.enabled(), &error))
        m_app.services().dialogs().showMessage(error);
    // The file decides the mark.
    m_menu->setAutostart(entry.enabled());
}

void TMain::Menu_Info() {
    // The receiver's lines as they always were; where the files are follows
    // after a blank line, and a button opens the settings file's folder.
    const QString text = m_app.infoText() + QStringLiteral("\n\n") + m_app.filesText();
    if (m_app.services().dialogs().showMessageWithAction(text, tr("Открыть папку настроек")))
        m_app.services().shell().openFolder(m_app.settingsPath());
}
