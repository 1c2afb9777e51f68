// The receiver's arrival and removal, the poll, and the silence before a power-off.
#include "radio/Radio.h"

#include "VelkorConfig.h"

#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

bool isReceiverVendor(const QString& vendor) {
    // Exact match, letter case included: a near miss is some other maker's device.
    return vendor == QString::fromUtf8(VELKOR_VENDOR_1) || vendor == QString::fromUtf8(VELKOR_VENDOR_2);
}

} // namespace

Radio::Radio(Services& services, QObject* parent)
    : QObject(parent), m_services(services),
      m_link([&services](const QString& m) { services.log(m); }, services.clock()),
      m_pollTimer(new QTimer(this)), m_snrHint(tr("Текущее значение SNR")),
      m_rssiHint(tr("Текущее значение RSSI")) {
    // Named, so that a test can look at the poll's rhythm.
    m_pollTimer->setObjectName(QStringLiteral("pollTimer"));
    m_pollTimer->setInterval(10);
    m_link.setClosing([&services]() -> std::optional<quint32> {
        if (!services.closing())
            return std::nullopt;
        return services.closingSinceMs();
    });
    m_link.setAnsweringChanged([this](bool answering) {
        if (m_connected)
            emit answeringChanged(answering);
    });
    connect(m_pollTimer, &QTimer::timeout, this, &Radio::pollTick);
}

Radio::~Radio() {
    m_link.HidDevice = nullptr;
}

void Radio::setTimerEnabled(QTimer* timer, bool on) {
    // An interval of 0 never fires, and switching a timer off and on restarts
    // its full interval.
    if (on && timer->interval() > 0)
        timer->start();
    else
        timer->stop();
}

void Radio::setPolling(bool on) {
    setTimerEnabled(m_pollTimer, on);
}

bool Radio::polling() const {
    return m_pollTimer->isActive();
}

void Radio::restartPoll() {
    m_pollTimer->stop();
    setTimerEnabled(m_pollTimer, true);
}

bool Radio::attach(const HidDevicePtr& device) {
    if (m_connected || !device || !isReceiverVendor(device->VendorName()))
        return false;

    // Nothing of an earlier receiver can still be in use once a new one
    // arrives from the event loop.
    m_retired.clear();
    m_device = device;
    m_link.HidDevice = device.get();
    // Whatever the last receiver did, this one has not failed yet.
    m_link.resetAnswering();
    // Every device call may run the event loop while it waits, so a removal
    // and even a new receiver's whole attach can happen inside this one. From
    // each such call on, the shared state belongs to this attach only while
    // m_device is still this device; a failing attach lets go of its own
    // device and leaves alone whatever a nested attach took up.
    const bool opened = device->OpenFile();
    const bool stillHere = m_device == device;
    if (!opened) {
        if (stillHere)
            dropAttaching();
        if (device->AccessDenied()) {
            // Said with the node, so the user knows which rights are missing.
            const QString node = device->NodePath();
            m_services.log(
                QStringLiteral("Ошибка подключения к USB-устройству: нет прав на чтение и запись %1 "
                               "(правило udev).")
                    .arg(node.isEmpty() ? QStringLiteral("?") : node));
            // A removal handled while the open waited has gone by already.
            if (stillHere)
                emit accessDenied(device);
        } else {
            m_services.log(QStringLiteral("Ошибка подключения к USB-устройству."));
        }
        return false;
    }
    if (!stillHere) {
        // Whether the close worked or not, this attach is over.
        device->CloseFile();
        return false;
    }
    std::uint8_t family = 0;
    const bool familyRead = m_link.READ_FAMILY(family);
    // A removal handled while the family request waited has already let go of
    // the device: it must not be taken up as attached.
    if (!familyRead || family != RECEIVER_FAMILY || m_device != device) {
        if (m_device == device)
            dropAttaching();
        // A device that fails to close is dropped all the same.
        device->CloseFile();
        return false;
    }
    m_connected = true;
    emit connectedChanged(true);
    setTimerEnabled(m_pollTimer, false);
    m_pollTimer->setInterval(100);
    setTimerEnabled(m_pollTimer, true);
    return true;
}

void Radio::dropAttaching() {
    m_connected = false;
    m_link.HidDevice = nullptr;
    m_device.reset();
}

void Radio::dropPendingRequest() {
    m_link.updateRecord([](ReceiverLink::Record& record) { record.irCode = IR_NONE; });
}

bool Radio::detach(const HidDevicePtr& device, bool& failed) {
    failed = false;
    if (!m_connected) {
        // The receiver being attached went away while the attach waited on it:
        // let go of it so that the attach fails and a later plug attaches again.
        if (device && device == m_device) {
            m_link.HidDevice = nullptr;
            m_retired.push_back(std::move(m_device));
            m_device.reset();
        }
        return false;
    }
    if (device != m_device)
        return false;

    m_connected = false;
    // Commands still running in an outer handler fail from here on; the object
    // itself stays alive until the next attach in case one of them is inside a
    // call on it right now.
    m_link.HidDevice = nullptr;
    m_retired.push_back(m_device);
    m_device.reset();
    emit connectedChanged(false);
    failed = !device->CloseFile();
    return true;
}

void Radio::release() {
    m_link.HidDevice = nullptr;
}

void Radio::fillThreshold(std::uint8_t cell, Threshold which) {
    // Filled from the receiver only while it still shows the start-up "0";
    // whatever the user typed is left alone.
    std::uint8_t value = 0;
    if (m_link.READ_EEPROM(cell, value) && thresholdText(which) == QLatin1String("0"))
        setThresholdText(which, QString::number(value));
}

void Radio::pollTick() {
    if (m_services.testMode())
        return;

    // Re-applied on every tick: the attach step shortens it once.
    const bool running = m_pollTimer->isActive();
    m_pollTimer->setInterval(m_updateStateInterval);
    setTimerEnabled(m_pollTimer, running);

    if (!m_connected) {
        setSignal(m_snr, m_rssi, QString(), QString());
        return;
    }

    // The commands below wait with the event loop running; no tick may start
    // in the middle of this one.
    setTimerEnabled(m_pollTimer, false);
    // A handler run during one of those waits switches the timer on again when
    // it is done. Its tick would queue its calls behind this one's and refill
    // the shared reports under it; this tick re-arms the timer when it ends.
    if (m_pollRunning)
        return;
    m_pollRunning = true;
    const auto pollEnded = qScopeGuard([this] { m_pollRunning = false; });

    std::uint32_t value = 0;
    if (m_link.READ_I2C(REG_CHANNEL, value))
        showChannelDetached(value);
    if (m_link.READ_I2C(REG_AUDIO, value)) {
        setVolumeDetached(volumeOf(value));
        setBassDetached(bassBoostOf(value));
    }
    if (m_link.READ_I2C(REG_MONO, value))
        setStereoDetached(stereoAllowed(value) ? Stereo::Stereo : Stereo::Mono);
    fillThreshold(EE_SNR_THRESHOLD, Threshold::Snr);
    fillThreshold(EE_RSSI_THRESHOLD, Threshold::Rssi);
    // A failed read keeps the bar where it was but empties the hint, so a stale
    // number is not offered as current.
    int snr = m_snr;
    int rssi = m_rssi;
    QString snrHint;
    QString rssiHint;
    if (m_link.READ_I2C(REG_SNR, value)) {
        snr = std::clamp(snrOf(value), 0, 255);
        snrHint = tr("Текущее значение SNR=%1").arg(snr);
    }
    if (m_link.READ_I2C(REG_RSSI, value)) {
        rssi = std::clamp(rssiOf(value), 0, 31);
        rssiHint = tr("Текущее значение RSSI=%1").arg(rssi);
    }
    setSignal(snr, rssi, snrHint, rssiHint);

    emit polled();

    // Whatever the request, it is taken off the record so it is served once.
    ReceiverLink::Record seen;
    if (m_link.updateRecord([&seen](ReceiverLink::Record& record) {
            seen = record;
            record.irCode = IR_NONE;
        })) {
        // The power-off follows the remote's power and timer buttons.
        if (seen.irCode != IR_NONE)
            emit remoteRequest(seen.irCode, seen.channel);
    }

    // A power-off request closes the program: there is nothing left to poll.
    if (!m_services.closing())
        setTimerEnabled(m_pollTimer, true);
}

void Radio::beginSilence() {
    if (m_silenced)
        return;
    m_silenced = true;
    // A running seek sees this at its next step; its end leaves the sound alone.
    seekStop();
    // The user cannot turn the sound up against the shutdown either.
    m_audioEnabled = false;
    emit audioControlsEnabledChanged(false);
    emit silenceBegun();
}

void Radio::setSignal(int snr, int rssi, const QString& snrHint, const QString& rssiHint) {
    if (snr == m_snr && rssi == m_rssi && snrHint == m_snrHint && rssiHint == m_rssiHint)
        return;
    m_snr = snr;
    m_rssi = rssi;
    m_snrHint = snrHint;
    m_rssiHint = rssiHint;
    emit signalChanged();
}

Tint Radio::tint(Group group) const {
    return m_tints[static_cast<int>(group)];
}

void Radio::setTint(Group group, Tint tint) {
    m_tints[static_cast<int>(group)] = tint;
    emit tintChanged(group);
}

void Radio::flash(Group group, Tint tint, std::uint32_t ms) {
    setTint(group, tint);
    m_services.waitMs(ms);
    setTint(group, Tint::Normal);
}
