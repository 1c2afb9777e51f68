// The station table, its switch and its edits.
#include "stations/StationBook.h"

#include "platform/Dialogs.h"
#include "radio/Radio.h"
#include "receiver/RegisterMap.h"
#include "stations/StationNames.h"

#include <QTimer>

namespace {

constexpr int kLastStation = StationBook::Count - 1;
constexpr std::uint32_t kStepPauseMs = 250;

} // namespace

StationBook::StationBook(Services& services, Radio& radio, QObject* parent)
    : QObject(parent), m_services(services), m_radio(radio), m_presetRetry(new QTimer(this)) {
    connect(&m_radio, &Radio::matchStations, this, &StationBook::refresh);
    // A new receiver's presets are unknown until read; a receiver gone has
    // none to wait for.
    connect(&m_radio, &Radio::connectedChanged, this, [this](bool connected) {
        if (!connected)
            m_presetRetry->stop();
        setPending(0, connected);
    });
    // Named, so that a test can bring the next try at once.
    m_presetRetry->setObjectName(QStringLiteral("presetRetry"));
    m_presetRetry->setSingleShot(true);
    m_presetRetry->setInterval(kPresetRetryMs);
    connect(m_presetRetry, &QTimer::timeout, this, &StationBook::retryPresets);
}

void StationBook::setEntry(int entry, const QString& name, std::int32_t freq) {
    m_names[entry] = name;
    m_freqs[entry] = freq;
    emit tableChanged();
}

QString StationBook::shownName(int entry) const {
    return shownStationName(m_names[entry]);
}

bool StationBook::askName(int entry, const QString& caption, const QString& prompt) {
    // The box offers the name as the interface shows it; taken back unchanged,
    // the kept form stays, so it still follows the interface's language.
    const QString offered = shownName(entry);
    QString name = offered;
    if (!m_services.dialogs().inputQuery(caption, prompt, name))
        return false;
    if (name != offered)
        m_names[entry] = name;
    return true;
}

bool StationBook::listed(int entry) const {
    return entry < FirstOwn || isUsedStation(m_freqs[entry]);
}

void StationBook::refresh() {
    std::uint32_t tuned = 0;
    // Without the tuned channel the marks would be guesses; the last good ones
    // stay. Which stations are listed does not depend on the receiver, so the
    // table is announced either way.
    if (!m_radio.receiver().readTunedChannel(tuned)) {
        emit tableChanged();
        return;
    }
    const std::int64_t ch = tuned;

    // Every entry on the channel is marked; the last of them is the current one.
    m_current = -1;
    for (int i = 0; i < Count; ++i) {
        m_marks[i] = m_freqs[i] == ch;
        if (m_marks[i])
            m_current = i;
    }
    emit tableChanged();

    bool room = false;
    for (int i = FirstOwn; i < Count; ++i)
        room = room || !isUsedStation(m_freqs[i]);

    const QString name = m_current >= 0 ? shownName(m_current) : QString();
    if (name != m_caption) {
        m_caption = name;
        emit captionChanged(name);
    }
    m_editEnabled = m_current != -1;
    m_addEnabled = m_current == -1 && room;
    m_deleteEnabled = m_current >= FirstOwn;
    emit buttonsChanged();
}

void StationBook::menuOpened() {
    refresh();
}

void StationBook::chooseStation(int entry) {
    if (entry < 0 || entry >= Count)
        return;
    // A preset is tuned from the receiver's own cells, which may differ from our mirror.
    if (entry < FirstOwn)
        m_radio.tuneToPreset(entry);
    else
        m_radio.tuneToChannel(static_cast<std::uint32_t>(m_freqs[entry]));
}

void StationBook::setSwitchEnabled(bool on) {
    if (on == m_switchEnabled)
        return;
    m_switchEnabled = on;
    emit buttonsChanged();
}

void StationBook::changeChannelDown() {
    // A band scan holds the tuner: the switch's read and tune would cross it.
    if (m_radio.heldForScan())
        return;
    // A held switch repeats; the disabled switch keeps the steps from piling up.
    setSwitchEnabled(false);
    refresh();
    const int i = m_current;
    if (i >= 0 && i < FirstOwn - 1)
        m_radio.tuneToPreset(i + 1);
    else if (i >= -1 && i < kLastStation && isUsedStation(m_freqs[i + 1]))
        m_radio.tuneToChannel(static_cast<std::uint32_t>(m_freqs[i + 1]));
    else // past the last entry, or the last used one, the ring closes at preset 1
        m_radio.tuneToPreset(0);
    m_services.waitMs(kStepPauseMs);
    setSwitchEnabled(true);
}

void StationBook::changeChannelUp() {
    // A band scan holds the tuner: the switch's read and tune would cross it.
    if (m_radio.heldForScan())
        return;
    setSwitchEnabled(false);
    refresh();

    // The marks decide, lowest first: with a channel held by several entries,
    // the step back starts from the earliest of them.
    int ticked = -1;
    for (int i = 0; i <= FirstOwn && ticked < 0; ++i) {
        if (m_marks[i])
            ticked = i;
    }

    if (ticked == 0) {
        int last = -1;
        for (int i = kLastStation; i >= FirstOwn && last < 0; --i) {
            if (isUsedStation(m_freqs[i]))
                last = i;
        }
        if (last >= 0)
            m_radio.tuneToChannel(static_cast<std::uint32_t>(m_freqs[last]));
        else
            m_radio.tuneToPreset(5);
    } else if (ticked > 0) {
        m_radio.tuneToPreset(ticked - 1);
    } else if (m_current > FirstOwn && m_current <= kLastStation && isUsedStation(m_freqs[m_current - 1])) {
        m_radio.tuneToChannel(static_cast<std::uint32_t>(m_freqs[m_current - 1]));
    } else {
        m_radio.tuneToPreset(5);
    }
    m_services.waitMs(kStepPauseMs);
    setSwitchEnabled(true);
}

void StationBook::pollAfterEdit() {
    m_radio.pollTick();
}

void StationBook::channelAdd() {
    int entry = -1;
    for (int i = FirstOwn; i < Count && entry < 0; ++i) {
        if (!isUsedStation(m_freqs[i]))
            entry = i;
    }
    if (entry < 0)
        return;

    // The box is modal but the poller keeps running; the entry chosen now is the one filled.
    if (askName(entry, tr("Добавление радиостанции"), tr("Введите имя"))) {
        std::uint32_t tuned = 0;
        if (m_radio.receiver().readTunedChannel(tuned))
            m_freqs[entry] = static_cast<std::int32_t>(tuned);
        emit tableChanged();
    }
    pollAfterEdit();
}

void StationBook::channelEdit() {
    if (m_current < 0 || m_current > kLastStation)
        return;
    const int entry = m_current;
    if (askName(entry, tr("Переименование радиостанции"), tr("Введите новое имя")))
        emit tableChanged();
    pollAfterEdit();
}

void StationBook::channelDelete() {
    if (m_current < FirstOwn || m_current > kLastStation)
        return;
    // The entry asked about is the one removed, whatever the poller makes of
    // the current entry while the box is open.
    const int entry = m_current;
    const QString question = tr("Удалить \"%1\"?").arg(shownName(entry));

    if (m_services.dialogs().askYesNo(question, tr("Удаление радиостанции"))) {
        for (int j = entry; j < kLastStation; ++j) {
            m_names[j] = m_names[j + 1];
            m_freqs[j] = m_freqs[j + 1];
        }
        m_names[kLastStation] = defaultStationName(kLastStation);
        m_freqs[kLastStation] = static_cast<std::int32_t>(kEmptyStation);
        emit tableChanged();
        pollAfterEdit();
        --m_current;
    }
}
