#include "app/TMain.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/InstanceLock.h"
#include "platform/Shell.h"
#include "platform/TrayIcon.h"
#include "platform/WaitMs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QTimer>
#include <cstdio>

#include "VelkorConfig.h"

namespace {

const char* const kRefusal = "Программа уже запущена или завершена некорректно!\n"
                             "Если программа не запущена - завершите сеанс пользователя и повторите снова.";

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

const Clock& clockOf(const TMainContext& ctx) {
    return ctx.clock ? *ctx.clock : SystemClock::instance();
}

} // namespace

TMain::TMain(const TMainContext& context)
    : QWidget(nullptr), Link([this](const QString& m) { WriteLog(m); }, clockOf(context)), m_ctx(context),
      m_clock(&clockOf(context)),
      m_log(context.logDir.isEmpty() ? context.dataDir : context.logDir, clockOf(context)) {
    if (m_ctx.programDir.isEmpty())
        m_ctx.programDir = m_ctx.dataDir;
    if (m_ctx.programFile.isEmpty())
        m_ctx.programFile = defaultProgramFile();
    if (m_ctx.instanceLockName.isEmpty())
        m_ctx.instanceLockName = QString::fromUtf8(VELKOR_INSTANCE_NAME);
    m_log.setGate(
        [this] { return !m_logClosed && MenuSettingsLog && MenuSettingsLog->isChecked() && !TestMode; });
    HidDeviceController = m_ctx.controller;

    buildWindow();
    m_closeRetry = new QTimer(this);
    m_closeRetry->setInterval(10);
    connect(m_closeRetry, &QTimer::timeout, this, &TMain::closeWhenIdle);

    setWindowTitle(QStringLiteral("ТАЛВИР - Velkor"));
    const QString first = m_ctx.arguments.value(0);
    TestMode = first == factoryTestWord();

    if (first == QLatin1String("UPDATE")) {
        finishUpdate();
        m_shouldRun = false;
        return;
    }

    // One copy per user. The lock dies with its process, so a crashed copy
    // never blocks the next start.
    m_instanceLock = std::make_unique<InstanceLock>(m_ctx.instanceLockName, m_ctx.instanceLockDir);
    if (!m_instanceLock->tryLock()) {
        // The running copy comes forward instead; this start ends quietly.
        QElapsedTimer asked;
        asked.start();
        if (m_instanceLock->askHolder(m_ctx.arguments, m_ctx.instanceWaitMs)) {
            HidDeviceController = nullptr;
            m_shouldRun = false;
            return;
        }
        // No answer: the holder may be closing; give it the rest of the wait.
        const qint64 rest = m_ctx.instanceWaitMs - asked.elapsed();
        if (rest > 0)
            ::WaitMs(static_cast<quint32>(rest), *m_clock);
        if (!m_instanceLock->tryLock()) {
            HidDeviceController = nullptr;
            dialogs().showMessage(QString::fromUtf8(kRefusal));
            m_shouldRun = false;
            return;
        }
    }
    m_instanceLock->listen([this](const QStringList& arguments) { showOnSecondStart(arguments); });

    QFile::remove(m_ctx.programDir + QStringLiteral("/version"));
    TimerHTTPGetVersion->start();
    Connected = false;

    connectHandlers();
    TimerUpdateState->start();
}

TMain::~TMain() {
    if (HidDeviceController)
        disconnect(HidDeviceController, nullptr, this, nullptr);
    Link.HidDevice = nullptr;
}

void TMain::FormCreate() {
    // From here on every box belongs to the window and opens above it.
    dialogs().setOwner(this);
    loadSettings();
    PANEL->setGeometry(rect());
    TESTING->setGeometry(rect());
    WriteLog(QStringLiteral("Программа запущена. Версия %1.").arg(ProgramVersion));
    if (HidDeviceController)
        HidDeviceController->start();
}

void TMain::requestClose(CloseReason reason) {
    if (reason == CloseReason::Unattended)
        m_unattended = true;
    if (m_closed) {
        // A box of the closing steps themselves may be open.
        if (m_unattended)
            dialogs().dismissAll(true);
        return;
    }
    beginClosing();
    // Whoever asked to close does not want a question answered first.
    dialogs().dismissAll(m_unattended);
    if (busy()) {
        // A handler is in the middle of a wait; it sees closing() and ends.
        m_closeRetry->start();
        return;
    }
    FormClose();
}

void TMain::closeWhenIdle() {
    if (busy())
        return;
    m_closeRetry->stop();
    hide();
    FormClose();
}

bool TMain::busy() const {
    return m_waitDepth > 0 || Link.waiting() || dialogs().isShowing();
}

// Nothing new starts from here on, and a later start no longer hears from us.
void TMain::beginClosing() {
    if (m_closing)
        return;
    m_closing = true;
    for (QTimer* t :
         {TimerUpdateState, TimerSHD, TimerHTTPGetVersion, TimerAutoHide, TimerVolUp, TimerPowerOff})
        t->stop();
    if (m_instanceLock)
        m_instanceLock->stopListening();
}

void TMain::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    m_closeRetry->stop();
    beginClosing();
    // The stop line is the last word: a device leaving as the program ends is
    // not news.
    if (HidDeviceController)
        disconnect(HidDeviceController, nullptr, this, nullptr);
    m_iniErrorShown = false; // a failing close says so once, even after a failing start
    try {
        saveSettings();
    } catch (const IniWriteError& e) {
        reportIniError(e.path());
    }
    WriteLog(QStringLiteral("Программа остановлена."));
    // The lock goes only now: a copy started during the close waits for the
    // settings to be saved instead of reading them half written.
    if (m_instanceLock)
        m_instanceLock->unlock();
    // After the stop line nothing reaches the receiver or the log.
    m_logClosed = true;
    Link.HidDevice = nullptr;
    if (m_ctx.quit)
        m_ctx.quit();
    else
        QCoreApplication::quit();
}

void TMain::closeEvent(QCloseEvent* event) {
    requestClose(CloseReason::User);
    if (m_closed)
        event->accept();
    else
        event->ignore();
}

// No argument of a later start has a meaning yet; whatever it passes is ignored.
void TMain::showOnSecondStart(const QStringList& arguments) {
    Q_UNUSED(arguments);
    if (m_closed)
        return;
    if (TrayIconWrapper)
        TrayIconWrapper->ShowApplication();
    else
        showNormal();
}

void TMain::Menu_Exit() {
    close();
}

void TMain::WriteLog(const QString& message) const {
    m_log.WriteLog(message);
}

QString TMain::settingsPath() const {
    return m_ctx.dataDir + QStringLiteral("/Velkor.ini");
}

void TMain::reportIniError(const QString& path) {
    const QString text = QStringLiteral("Unable to write to ") + path;
    WriteLog(text);
    if (m_unattended) {
        // Nobody is there to answer a box; whoever ended us may read this.
        std::fprintf(stderr, "Velkor: %s\n", text.toLocal8Bit().constData());
        return;
    }
    if (!m_iniErrorShown) {
        m_iniErrorShown = true;
        dialogs().showMessage(text);
    }
}

// The restarted copy puts the downloaded program in place of the old one and
// starts it; the old program has had time to end.
void TMain::finishUpdate() {
    ::WaitMs(static_cast<quint32>(m_ctx.updateWaitMs), *m_clock);
    const QString program = m_ctx.programDir + QLatin1Char('/') + m_ctx.programFile;
    QFile::remove(program);
    QFile::rename(m_ctx.programDir + QStringLiteral("/version"), program);
#ifndef Q_OS_WIN
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup |
                                       QFile::ExeOther | QFile::ReadOwner);
#endif
    shell().startHidden(program, {});
}

void TMain::WaitMs(std::uint32_t ms) const {
    // A close ends every handler's wait at once; the commands' own pauses
    // inside the link still run in full.
    if (m_closing)
        return;
    ++m_waitDepth;
    ::WaitMs(ms, *m_clock);
    --m_waitDepth;
}

void TMain::setTimerEnabled(QTimer* timer, bool on) {
    if (on && timer->interval() > 0)
        timer->start();
    else
        timer->stop();
}

void TMain::restartTimer(QTimer* timer) {
    timer->stop();
    setTimerEnabled(timer, true);
}

void TMain::setGroupColor(QWidget* group, const QColor& color) {
    group->setProperty("velkorColor", color);
    QPalette pal = group->palette();
    if (group->inherits("QLineEdit")) {
        pal.setColor(QPalette::Base, color);
    } else {
        group->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, color);
    }
    group->setPalette(pal);
}

QColor TMain::groupColor(const QWidget* group) const {
    const QVariant v = group->property("velkorColor");
    return v.isValid() ? v.value<QColor>() : QColor();
}

void TMain::flash(QWidget* group, const QColor& color, std::uint32_t ms) {
    const QVariant before = group->property("velkorColor");
    setGroupColor(group, color);
    WaitMs(ms);
    setGroupColor(group, before.isValid() ? before.value<QColor>() : QColor(0, 0, 128));
}
