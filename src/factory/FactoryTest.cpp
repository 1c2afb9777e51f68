#include "factory/FactoryTest.h"

#include "platform/HexText.h"
#include "platform/Dialogs.h"
#include "platform/WholeNumber.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"

#include <iterator>

namespace {

struct Default {
    KeptByte what;
    std::uint8_t value;
};

constexpr Default presetLow(int k, std::uint32_t channel) {
    return {KeptByte::presetLow(k), channelLowByte(channel)};
}
constexpr Default presetHigh(int k, std::uint32_t channel) {
    return {KeptByte::presetHigh(k), channelHighByte(channel)};
}

// What a receiver leaves the line with. The first six are the settings; a unit
// that fails one of them is not worth the rest. Then the channel and the six
// presets, in the order the receiver keeps them.
constexpr Default kDefaults[] = {
    {KeptByte::volume(), 8},
    {KeptByte::bassBoost(), 0},
    {KeptByte::mono(), 0},
    {KeptByte::spare(), 0},
    {KeptByte::snrThreshold(), 8},
    {KeptByte::rssiThreshold(), 15},
    {KeptByte::channelLow(), channelLowByte(754)}, // 101.7 MHz
    {KeptByte::channelHigh(), channelHighByte(754)},
    presetLow(0, 844), // 106.2 MHz
    presetHigh(0, 844),
    presetLow(1, 478), // 87.9 MHz
    presetHigh(1, 478),
    presetLow(2, 656), // 96.8 MHz
    presetHigh(2, 656),
    presetLow(3, 722), // 100.1 MHz
    presetHigh(3, 722),
    presetLow(4, 780), // 103.0 MHz
    presetHigh(4, 780),
    presetLow(5, 834), // 105.7 MHz
    presetHigh(5, 834),
};
constexpr int kSettingCells = 6;
constexpr int kAllCells = static_cast<int>(std::size(kDefaults));

constexpr int kFailureBeeps = 3;
constexpr std::uint32_t kBeepPauseMs = 200;

// The failing step as the record names it.
const QString kStepDefaults = QStringLiteral("defaults");
const QString kStepCells = QStringLiteral("cells");
const QString kStepChip = QStringLiteral("chip");
const QString kStepId = QStringLiteral("id");
const QString kStepClosed = QStringLiteral("closed");
// Followed by the text itself, so that no typed text can pass for a step name.
const QString kStepIdText = QStringLiteral("id-text:");

} // namespace

FactoryTest::FactoryTest(Services& services, Radio& radio, const QString& recordPath, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_record(recordPath) {}

std::optional<std::uint32_t> FactoryTest::deviceIdFromText(const QString& text) {
    if (const std::optional<qint32> value = strToInt(text))
        return static_cast<std::uint32_t>(*value);
    // IDs are unsigned: decimal text takes the upper half of the range too.
    qsizetype i = 0;
    if (skipBlanksAndSign(text, i))
        return std::nullopt;
    const QStringView digits = QStringView(text).mid(i);
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// ---- the panel ----

void FactoryTest::setIdText(const QString& text) {
    if (m_idText == text)
        return;
    m_idText = text;
    emit idTextChanged(text);
}

void FactoryTest::setSaveId(bool on) {
    if (m_saveId == on)
        return;
    m_saveId = on;
    emit saveIdChanged(on);
}

void FactoryTest::setAutoTest(bool on) {
    if (m_autoTest == on)
        return;
    m_autoTest = on;
    emit autoTestChanged(on);
}

void FactoryTest::setColour(Colour colour) {
    if (m_colour == colour)
        return;
    m_colour = colour;
    emit colourChanged(colour);
}

void FactoryTest::setIdTint(Tint tint) {
    if (m_idTint == tint)
        return;
    m_idTint = tint;
    emit idTintChanged(tint);
}

void FactoryTest::setRunning(bool on) {
    const bool before = runEnabled();
    m_running = on;
    if (runEnabled() != before)
        emit runEnabledChanged(runEnabled());
}

void FactoryTest::receiverHandled() {
    const bool before = runEnabled();
    m_attached = m_radio.connected();
    if (runEnabled() != before)
        emit runEnabledChanged(runEnabled());
}

// ---- the runs ----

void FactoryTest::arrivalHandled() {
    if (m_autoTest && m_services.testMode())
        testRun();
}

void FactoryTest::testRun() {
    if (m_services.closing())
        return;
    // A run never starts inside another one: they would share the receiver's
    // report buffers. The one asked for meanwhile follows.
    if (m_running) {
        m_runAsked = true;
        return;
    }
    do {
        m_runAsked = false;
        runOnce();
    } while (m_runAsked && !m_services.closing());
}

void FactoryTest::runOnce() {
    const quint32 started = m_services.clock().tickMs();
    Outcome out;
    out.entry.when = m_services.clock().now();
    setRunning(true);
    setColour(Colour::Yellow);
    work(out);
    finish(out);
    setRunning(false);
    out.entry.durationMs = static_cast<quint32>(m_services.clock().tickMs() - started);
    if (m_services.testMode())
        writeRecord(out.entry);
}

bool FactoryTest::writeCells(int from, int to) {
    Receiver& receiver = m_radio.receiver();
    bool ok = true;
    // Every cell is written whatever became of the one before; only a close
    // ends the row early.
    for (int i = from; i < to; ++i) {
        if (m_services.closing())
            return false;
        if (!receiver.store(kDefaults[i].what, kDefaults[i].value))
            ok = false;
    }
    return ok;
}

void FactoryTest::work(Outcome& out) {
    Receiver& receiver = m_radio.receiver();
    ProductionRecord::Entry& e = out.entry;
    QString& failed = e.step;
    auto fail = [&failed](const QString& step) {
        if (failed.isEmpty())
            failed = step;
    };

    // Which unit this is, for the record; the test itself does not need it.
    if (m_services.testMode()) {
        int version = 0;
        if (receiver.readFirmwareVersion(version))
            e.firmware = version;
        std::uint32_t id = 0;
        if (receiver.readDeviceId(id))
            e.deviceId = id;
    }

    // An ID that is no number fails the unit before anything is written to it.
    std::optional<std::uint32_t> id;
    if (m_saveId) {
        id = deviceIdFromText(m_idText);
        if (!id) {
            out.invalidId = true;
            fail(kStepIdText + m_idText);
            return;
        }
    }

    if (!writeCells(0, kSettingCells)) {
        fail(m_services.closing() ? kStepClosed : kStepDefaults);
        return;
    }
    if (!writeCells(kSettingCells, kAllCells))
        fail(m_services.closing() ? kStepClosed : kStepCells);
    if (m_services.closing()) {
        fail(kStepClosed);
        return;
    }

    std::uint32_t manufacturer = 0;
    if (!receiver.readManufacturerId(manufacturer) || manufacturer != kManufacturerId)
        fail(kStepChip);
    if (m_services.closing()) {
        fail(kStepClosed);
        return;
    }

    // The ID goes in even after a failed chip check: the unit is then known by it.
    if (id) {
        if (receiver.writeDeviceId(*id))
            e.idWritten = *id;
        else
            fail(kStepId);
    }
}

void FactoryTest::finish(Outcome& out) {
    ProductionRecord::Entry& e = out.entry;
    e.passed = e.step.isEmpty();
    if (e.passed) {
        // The next unit gets the next ID; after 0xFFFFFFFF comes 0.
        if (e.idWritten)
            setIdText(QStringLiteral("0x") + HexDword(*e.idWritten + 1u));
        m_services.beep();
        setColour(Colour::Green);
        ++m_passed;
    } else {
        if (out.invalidId)
            setIdTint(Tint::Red);
        // Nobody hears the beeps of a program that is closing.
        for (int i = 0; i < kFailureBeeps && !m_services.closing(); ++i) {
            m_services.beep();
            m_services.waitMs(kBeepPauseMs);
        }
        setIdTint(Tint::Normal);
        setColour(Colour::Red);
        ++m_failed;
    }
    emit countsChanged(m_passed, m_failed);
}

void FactoryTest::writeRecord(const ProductionRecord::Entry& entry) {
    if (m_record.append(entry) || m_recordErrorShown)
        return;
    // The unit's result stands; the line only could not be kept. Said once, so
    // that the line keeps moving.
    m_recordErrorShown = true;
    m_services.dialogs().showMessage(tr("Ошибка записи в файл %1").arg(m_record.path()));
}
