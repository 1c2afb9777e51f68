#include "app/Application.h"

#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/SaveFile.h"
#include "platform/Shell.h"
#include "sim/SimulatorWatcher.h"
#include "update/UpdateInstaller.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "VelkorConfig.h"

namespace {

// The production-line switch is kept in pieces so that it does not stand in the
// binary as one searchable word.
QString factoryTestWord() {
    QString word;
    word += QString::fromUtf8(VELKOR_TEST_WORD_1);
    word += QString::fromUtf8(VELKOR_TEST_WORD_2);
    word += QString::fromUtf8(VELKOR_TEST_WORD_3);
    return word;
}

QString defaultProgramFile() {
#ifdef Q_OS_WIN
    return QStringLiteral("Velkor.exe");
#else
    return QStringLiteral("Velkor");
#endif
}

const Clock& clockOf(const AppContext& ctx) {
    return ctx.clock ? *ctx.clock : SystemClock::instance();
}

AppContext withDefaults(AppContext ctx) {
    if (ctx.programDir.isEmpty())
        ctx.programDir = ctx.dataDir;
    if (ctx.programFile.isEmpty())
        ctx.programFile = defaultProgramFile();
    if (ctx.instanceLockName.isEmpty())
        ctx.instanceLockName = QString::fromUtf8(VELKOR_INSTANCE_NAME);
    return ctx;
}

} // namespace

Application::Application(const AppContext& context, QObject* parent)
    : QObject(parent), m_ctx(withDefaults(context)), m_clock(clockOf(context)),
      m_log(context.logDir.isEmpty() ? context.dataDir : context.logDir, m_clock),
      m_services(*m_ctx.dialogs, *m_ctx.shell, m_clock, [this](const QString& m) { WriteLog(m); }),
      m_radio(m_services), m_stations(m_services, m_radio),
      m_updater(m_services, m_ctx.update, m_ctx.programDir, m_ctx.programFile, ProgramVersion,
                m_ctx.updateWaitMs),
      m_factory(m_services, m_radio, m_ctx.dataDir + QStringLiteral("/Velkor_test.csv")),
      m_scheduleTimer(new QTimer(this)), m_versionTimer(new QTimer(this)), m_closeRetry(new QTimer(this)),
      m_attachRetry(new QTimer(this)) {
    const auto logOn = [this] { return !m_logClosed && m_logOn && !m_services.testMode(); };
    m_log.setGate(logOn);
    m_services.setLogWanted(logOn);
    m_scheduleTimer->setInterval(3000);
    m_versionTimer->setInterval(m_ctx.update.checkDelayMs);
    m_versionTimer->setSingleShot(true);
    connect(m_versionTimer, &QTimer::timeout, &m_updater, &Updater::TimerHTTPGetVersionTimer);
    connect(&m_updater, &Updater::restartRequested, this, [this] { requestClose(CloseReason::User); });
    m_closeRetry->setInterval(10);
    connect(m_closeRetry, &QTimer::timeout, this, &Application::closeWhenIdle);
    connect(&m_radio, &Radio::polled, this, &Application::composeTrayHint);
    // The remote's power button, or the countdown's end, has switched the
    // receiver off; nobody is there to answer a box.
    connect(&m_powerOff, &PowerOffTimer::closeRequested, this,
            [this] { requestClose(CloseReason::Unattended); });
    connect(&m_powerOff, &PowerOffTimer::countdownChanged, this, &Application::composeTrayHint);
    connect(&m_powerOff, &PowerOffTimer::soundLeftOff, this, &Application::markVolumeLowered);
    connect(&m_radio, &Radio::volumeChanged, this, &Application::volumeMoved);
    // The hint says the volume the moment it changes, not only at the next poll.
    connect(&m_radio, &Radio::volumeChanged, this, &Application::composeTrayHint);
    // The sleep timer's silence is over and the program goes on: so does the schedule.
    connect(&m_radio, &Radio::silenceEnded, this, [this] {
        if (!m_services.closing())
            m_scheduleTimer->start();
    });
    connect(this, &Application::deviceHandled, &m_factory, &FactoryTest::receiverHandled);
    connect(&m_receiverBackup, &ReceiverBackup::restored, &m_stations, &StationBook::presetsRead);
    // A confirmed import is kept at once: it was the user's explicit choice, and a
    // crash before the close must not lose it.
    connect(&m_stationTransfer, &StationTransfer::imported, this, &Application::saveStations);
    connect(&m_bandScan, &BandScan::stationsAdded, this, &Application::saveStations);
    connect(&m_radio, &Radio::connectedChanged, this, [this] { updateReceiverState(); });
    // The window greys its radio controls while a band scan holds the receiver.
    connect(&m_radio, &Radio::heldForScanChanged, this, [this] { updateReceiverState(); });
    connect(&m_radio, &Radio::answeringChanged, this, [this](bool answering) {
        WriteLog(answering ? QStringLiteral("USB-устройство Velkor снова отвечает.")
                           : QStringLiteral("USB-устройство Velkor не отвечает."));
        updateReceiverState();
        if (m_services.messagesWanted() && !m_services.closing())
            m_services.balloon(infoBalloonTitle(),
                               answering ? tr("Приёмник снова отвечает") : tr("Приёмник не отвечает"),
                               answering ? Balloons::btInfo : Balloons::btWarning, 3000);
    });
    connect(&m_radio, &Radio::accessDenied, this, [this](const HidDevicePtr& device) {
        if (std::find(m_deniedDevices.begin(), m_deniedDevices.end(), device) == m_deniedDevices.end())
            m_deniedDevices.push_back(device);
        const bool news = m_receiverState != ReceiverState::NoAccess;
        updateReceiverState();
        // The receiver is plugged in but will not play: the user has a rule to install.
        if (news && m_receiverState == ReceiverState::NoAccess && m_services.messagesWanted())
            m_services.balloon(infoBalloonTitle(), receiverStateText(), Balloons::btWarning, 3000);
    });

    connect(&m_radio, &Radio::silentAtAttach, this, [this](const HidDevicePtr& device) {
        if (std::find(m_silentDevices.begin(), m_silentDevices.end(), device) == m_silentDevices.end())
            m_silentDevices.push_back(device);
        const bool news = m_receiverState != ReceiverState::NotAnswering;
        updateReceiverState();
        if (!m_attachRetry->isActive())
            m_attachRetry->start();
        if (news && m_receiverState == ReceiverState::NotAnswering && m_services.messagesWanted() &&
            !m_services.closing())
            m_services.balloon(infoBalloonTitle(), receiverStateHint(), Balloons::btWarning, 3000);
    });
    // Named, so that a test can bring the next try at once.
    m_attachRetry->setObjectName(QStringLiteral("attachRetry"));
    m_attachRetry->setInterval(kAttachRetryMs);
    connect(m_attachRetry, &QTimer::timeout, this, &Application::retryAttach);

    const QString first = m_ctx.arguments.value(0);
    m_services.setTestMode(first == factoryTestWord());

    if (first == QLatin1String("UPDATE")) {
        finishUpdate();
        m_shouldRun = false;
        return;
    }

    // A start that asks the running copy to close is nothing more: it takes no
    // lock of its own and opens no receiver, settings or log.
    if (parseCommandLine(m_ctx.arguments, ProgramVersion).quits()) {
        closeRunningCopy();
        m_shouldRun = false;
        return;
    }

    // One copy per user. The lock dies with its process, so a crashed copy
    // never blocks the next start.
    m_instanceLock = std::make_unique<InstanceLock>(m_ctx.instanceLockName, m_ctx.instanceLockDir);
    if (!m_instanceLock->tryLock()) {
        // The running copy comes forward instead and this start ends quietly.
        // It may be busy for a while (a long settings file, a schedule check)
        // or closing: only one that stays silent all the wait is refused.
        const InstanceLock::Reply reply = m_instanceLock->reachHolder(m_ctx.arguments, m_ctx.instanceWaitMs);
        if (reply != InstanceLock::Reply::LockTaken) {
            if (reply == InstanceLock::Reply::NoAnswer)
                m_services.dialogs().showMessage(
                    tr("Программа уже запущена или завершена некорректно!\n"
                       "Если программа не запущена - завершите сеанс пользователя и повторите снова."));
            m_shouldRun = false;
            return;
        }
    }
    m_instanceLock->listen([this](const QStringList& arguments) { secondStart(arguments); });
    // A verb waits for the arrival's own steps (presets, announcement) to end.
    connect(this, &Application::deviceHandled, &m_remote, &RemoteControl::receiverHandled,
            Qt::QueuedConnection);

    // The update's files are only ever made by a copy that updates itself, in
    // its own folder; an installed copy has none to clear there.
    if (selfUpdate()) {
        removeOwnFile(m_ctx.programDir + QStringLiteral("/version"));
        removeOwnFile(m_ctx.programDir + QLatin1Char('/') + UpdateInstaller::kStagingName);
        removeOwnFile(m_ctx.programDir + QLatin1Char('/') + UpdateInstaller::kReplacedName);
        m_versionTimer->start();
    }

    if (m_ctx.controller) {
        connect(m_ctx.controller, &HidDeviceWatcher::arrival, this, &Application::USB_CONNECT);
        connect(m_ctx.controller, &HidDeviceWatcher::removal, this, &Application::USB_DISCONNECT);
    }
    m_radio.setPolling(true);
}

Application::~Application() {
    if (m_ctx.controller)
        disconnect(m_ctx.controller, nullptr, this, nullptr);
    m_radio.release();
}

void Application::start(ViewHost* host) {
    m_host = host;
    loadSettings(host);
    m_settings.beginUserChanges();
    WriteLog(QStringLiteral("Программа запущена. Версия %1.").arg(ProgramVersion));
    // The schedule runs from here to the end, with or without a receiver, in every view.
    m_scheduleTimer->start();
    // This start's own verbs run once a receiver is there.
    const CommandLine line = parseCommandLine(m_ctx.arguments, ProgramVersion);
    if (line.outcome == CommandLine::Outcome::Run) {
        if (!line.verbs.empty() && line.shows())
            emit showRequested(m_ctx.arguments);
        runVerbs(line.verbs);
    }
    // Until the first enumeration finds one, there is no receiver.
    updateReceiverState(true);
    if (m_ctx.controller)
        m_ctx.controller->start();
    m_started = true;
    for (const QStringList& early : std::exchange(m_earlyStarts, {}))
        secondStart(early);
}

void Application::secondStart(const QStringList& arguments) {
    if (m_closed)
        return;
    const CommandLine line = parseCommandLine(arguments, ProgramVersion);
    // A request that came before the start's own steps were done waits for
    // them (a box of the start may run the event loop early).
    if (!m_started) {
        m_earlyStarts.push_back(arguments);
        // The box of the start is answered now, as the Exit's close answers
        // it; the close itself follows the start.
        if (line.quits())
            m_services.dialogs().dismissAll(false);
        return;
    }
    if (line.quits()) {
        // The close the menu's Exit asks for. It runs after the answer has
        // been given, so the later start learns it was heard and then waits
        // for our lock to go.
        QTimer::singleShot(0, this, [this] { requestClose(CloseReason::User); });
        return;
    }
    // A start with arguments it could not read has said so itself and ended
    // before asking; anything else that reaches us only brings us forward.
    if (line.outcome != CommandLine::Outcome::Run || line.shows())
        emit showRequested(arguments);
    if (line.outcome != CommandLine::Outcome::Run || line.verbs.empty())
        return;
    // The later start waits for our answer; the verbs, which may take a
    // while, run after it has been given.
    QTimer::singleShot(0, this, [this, verbs = line.verbs] {
        if (!m_services.closing())
            runVerbs(verbs);
    });
}

void Application::runVerbs(const std::vector<ControlVerb>& verbs) {
    for (const ControlVerb& verb : verbs) {
        // The sleep timer counts with or without a receiver.
        if (verb.kind == ControlVerb::Kind::Sleep) {
            m_powerOff.startSleep(verb.value);
            continue;
        }
        if (verb.kind != ControlVerb::Kind::Simulate)
            continue;
        // A copy on a real receiver has nothing to unplug by hand.
        if (!m_ctx.simulator) {
            std::fprintf(stderr, "Velkor: --simulate: no simulated receiver runs\n");
            continue;
        }
        m_ctx.simulator->act(static_cast<SimulatorWatcher::Action>(verb.value));
    }
    m_remote.run(verbs);
}

void Application::WriteLog(const QString& message) const {
    m_log.WriteLog(message);
}

QString Application::settingsPath() const {
    return m_settings.path();
}

QString Application::settingsPathIn(const QString& dataDir) {
    return dataDir + QStringLiteral("/Velkor.ini");
}

// The restarted copy puts the downloaded program in place of the old one once
// the old one has ended, and starts whichever program it then has.
void Application::finishUpdate() {
    readLogOption();
    InstallTarget target;
    target.programDir = m_ctx.programDir;
    target.programFile = m_ctx.programFile;
    target.programVersion = ProgramVersion;
    target.publicKey = m_ctx.update.publicKey;
    target.lockName = m_ctx.instanceLockName;
    target.lockDir = m_ctx.instanceLockDir;
    target.minWaitMs = m_ctx.updateWaitMs;
    target.lockWaitMs = std::max(m_ctx.updateLockWaitMs, m_ctx.updateWaitMs);
    UpdateInstaller(m_services, target).run();
    m_logClosed = true;
}

void Application::closeRunningCopy() {
    InstanceLock lock(m_ctx.instanceLockName, m_ctx.instanceLockDir);
    switch (lock.endHolder(m_ctx.arguments, m_ctx.quitWaitMs)) {
    case InstanceLock::Ending::NoneRunning:
        // Nothing to close is what the caller wanted; said once, on stdout.
        std::fprintf(stdout, "%s\n", tr("Velkor не запущена: закрывать нечего.").toLocal8Bit().constData());
        break;
    case InstanceLock::Ending::Ended:
        break;
    case InstanceLock::Ending::NoAnswer:
        m_quitFailed = true;
        std::fprintf(stderr, "Velkor: %s\n",
                     tr("запущенная программа не отвечает, она не закрыта.").toLocal8Bit().constData());
        break;
    case InstanceLock::Ending::StillRunning:
        m_quitFailed = true;
        std::fprintf(stderr, "Velkor: %s\n",
                     tr("запущенная программа не завершилась за %1 с.")
                         .arg((m_ctx.quitWaitMs + 999) / 1000)
                         .toLocal8Bit()
                         .constData());
        break;
    }
}

// ---- the receiver comes and goes ----

void Application::USB_CONNECT(const HidDevicePtr& device) {
    // While a receiver is attached another arrival changes nothing shown.
    if (m_radio.connected() || !device)
        return;
    // A receiver that did not answer before gets another try; it says again if it still does not.
    const auto silent = std::find(m_silentDevices.begin(), m_silentDevices.end(), device);
    if (silent != m_silentDevices.end())
        m_silentDevices.erase(silent);
    if (m_radio.attach(device)) {
        m_stations.presetsRead();
        // The preset reads wait; if the receiver left meanwhile its removal has
        // been announced already and nothing more is said about it.
        if (m_radio.connected() && m_radio.device() == device) {
            WriteLog(QStringLiteral("USB-устройство Velkor подключено."));
            if (m_services.messagesWanted())
                m_services.balloon(infoBalloonTitle(), tr("USB-устройство подключено"), Balloons::btInfo,
                                   3000);
            // A request left pending before we attached is dropped unanswered.
            m_radio.dropPendingRequest();
        }
    }
    emit deviceHandled();
    // The production line plugs in one unit after the other; any arrival may
    // be the next one, also one that did not attach.
    m_factory.arrivalHandled();
}

void Application::USB_DISCONNECT(const HidDevicePtr& device) {
    // With no receiver attached a device leaving is not news: what a close that
    // failed left shown stays until the next arrival.
    const bool wasConnected = m_radio.connected();
    const auto denied = std::find(m_deniedDevices.begin(), m_deniedDevices.end(), device);
    if (denied != m_deniedDevices.end()) {
        m_deniedDevices.erase(denied);
        updateReceiverState();
    }
    const auto silent = std::find(m_silentDevices.begin(), m_silentDevices.end(), device);
    if (silent != m_silentDevices.end()) {
        m_silentDevices.erase(silent);
        updateReceiverState();
    }
    bool failed = false;
    if (m_radio.detach(device, failed)) {
        if (failed) {
            WriteLog(QStringLiteral("Ошибка извлечения USB-устройства"));
            return;
        }
        WriteLog(QStringLiteral("USB-устройство Velkor извлечено."));
        if (m_services.messagesWanted())
            m_services.balloon(infoBalloonTitle(), tr("USB-устройство Velkor извлечено"), Balloons::btWarning,
                               3000);
    }
    if (wasConnected)
        emit deviceHandled();
}

// ---- the view's texts ----

void Application::setView(View view) {
    m_view = view;
}

void Application::retryAttach() {
    if (m_silentDevices.empty() || m_radio.connected() || m_services.closing()) {
        m_attachRetry->stop();
        return;
    }
    // The timer is off while a try waits on the receiver: tries never overlap.
    m_attachRetry->stop();
    for (const HidDevicePtr& device : std::vector<HidDevicePtr>(m_silentDevices)) {
        if (m_radio.connected() || m_services.closing())
            break;
        USB_CONNECT(device);
    }
    // A receiver that stays silent without a try pending still counts: the state follows the list.
    updateReceiverState();
    if (!m_silentDevices.empty() && !m_radio.connected() && !m_services.closing())
        m_attachRetry->start();
}

QString Application::receiverStateText() const {
    switch (m_receiverState) {
    case ReceiverState::Missing:
        return tr("Приёмник не подключён");
    case ReceiverState::NoAccess:
        return tr("Нет доступа к приёмнику (правило udev)");
    case ReceiverState::NotAnswering:
        return tr("Приёмник не отвечает");
    case ReceiverState::Scanning:
        return Radio::scanHoldText();
    case ReceiverState::Attached:
        break;
    }
    return {};
}

QString Application::receiverStateHint() const {
    if (m_receiverState == ReceiverState::NotAnswering)
        return tr("Приёмник подключён, но не отвечает. Может помочь, если вынуть его и вставить снова.");
    return receiverStateText();
}

void Application::updateReceiverState(bool announce) {
    const ReceiverState state = m_radio.connected() ? (!m_radio.answering()    ? ReceiverState::NotAnswering
                                                       : m_radio.heldForScan() ? ReceiverState::Scanning
                                                                               : ReceiverState::Attached)
                                : !m_deniedDevices.empty() ? ReceiverState::NoAccess
                                : !m_silentDevices.empty() ? ReceiverState::NotAnswering
                                                           : ReceiverState::Missing;
    if (state == m_receiverState && !announce)
        return;
    m_receiverState = state;
    // The hint says the news at once; with a receiver the next poll fills it in.
    if (state != ReceiverState::Attached)
        composeTrayHint();
    emit receiverStateChanged();
}

void Application::composeTrayHint() {
    QString hint = tr("Зорвин\nVelkor(V%1) - USB FM радио").arg(ProgramVersion);
    if (m_view == View::Simple)
        hint += QLatin1Char('\n') + tr("Простой режим");
    if (m_view == View::Advanced)
        hint += QLatin1Char('\n') + tr("Расширенный режим");
    if (m_view == View::Test)
        hint += QLatin1Char('\n') + tr("Тестовый режим");
    // The countdown in minutes and seconds, as the window shows it.
    QString countdown;
    if (m_powerOff.counting()) {
        const QString time = PowerOffTimer::minutesSecondsText(m_powerOff.secondsLeft());
        countdown =
            QStringLiteral(", ") + (m_powerOff.endsRadioOnly() ? tr("радио выключится через %1").arg(time)
                                                               : tr("отключение через %1").arg(time));
    }
    if (m_receiverState != ReceiverState::Attached) {
        // The frequency and the signal would be the last receiver's, or none.
        hint += QLatin1Char('\n') + receiverStateText() + countdown;
        m_trayHint = hint;
        emit trayHintChanged(hint);
        return;
    }
    hint += QLatin1Char('\n') +
            tr("Частота - %1МГц").arg(channelToText(static_cast<std::uint32_t>(m_radio.channel())));
    hint += QLatin1Char('\n') + tr("Радиостанция - %1").arg(m_stations.caption());
    hint += QStringLiteral("\nSNR - ") + QString::number(m_radio.snr()) + QStringLiteral(", RSSI - ") +
            QString::number(m_radio.rssi());
    // Before the first poll the mode is unknown, which counts as mono.
    hint += QStringLiteral(", ") + (m_radio.stereo() == Radio::Stereo::Stereo ? tr("СТЕРЕО") : tr("МОНО"));
    hint += QLatin1Char('\n') +
            (m_radio.volume() == 0 ? tr("Звук выключен") : tr("Громкость - %1").arg(m_radio.volume())) +
            countdown;
    m_trayHint = hint;
    emit trayHintChanged(hint);
}

// ---- the close ----

void Application::requestClose(CloseReason reason) {
    if (reason == CloseReason::Unattended) {
        m_unattended = true;
        m_settings.setUnattended();
    }
    if (m_closed) {
        // A box of the closing steps themselves may be open.
        if (m_unattended)
            m_services.dialogs().dismissAll(true);
        return;
    }
    beginClosing();
    // Whoever asked to close does not want a question answered first.
    m_services.dialogs().dismissAll(m_unattended);
    if (busy()) {
        // A handler is in the middle of a wait; it sees closing() and ends.
        m_closeRetry->start();
        return;
    }
    FormClose();
}

void Application::closeWhenIdle() {
    if (busy())
        return;
    m_closeRetry->stop();
    emit closeResumed();
    FormClose();
}

bool Application::busy() const {
    return m_radio.busy() || m_powerOff.runDownWaiting() || m_services.dialogs().isShowing();
}

// Nothing new starts from here on, and a later start no longer hears from us.
void Application::beginClosing() {
    if (m_services.closing())
        return;
    m_services.beginClosing();
    m_radio.setPolling(false);
    for (QTimer* t : {m_scheduleTimer, m_versionTimer})
        t->stop();
    m_schedule.ramp().stop();
    m_powerOff.stopCountdown();
    if (m_instanceLock)
        m_instanceLock->stopListening();
    m_updater.stop();
    emit closingStarted();
}

void Application::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    m_closeRetry->stop();
    beginClosing();
    // Nothing waits any more: a schedule line cut short leaves its level.
    m_schedule.finishForClose();
    // The stop line is the last word: a device leaving as the program ends is
    // not news.
    if (m_ctx.controller)
        disconnect(m_ctx.controller, nullptr, this, nullptr);
    m_settings.reportAgain(); // a failing close says so once, even after a failing start
    m_closeSaveFailed = !saveSettings();
    WriteLog(QStringLiteral("Программа остановлена."));
    // The lock goes only now: a copy started during the close waits for the
    // settings to be saved instead of reading them half written.
    if (m_instanceLock)
        m_instanceLock->unlock();
    // After the stop line nothing reaches the receiver or the log.
    m_logClosed = true;
    m_radio.release();
    if (m_ctx.quit)
        m_ctx.quit();
    else
        QCoreApplication::quit();
}
