#include "app/TMain.h"

#include "platform/Dialogs.h"
#include "receiver/RegisterMap.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kStationCount = 30;
constexpr int kFirstOwnStation = 6; // entries 0..5 mirror the receiver's presets
constexpr int kLastStation = kStationCount - 1;
constexpr std::uint32_t kStepPauseMs = 250;

QString defaultOwnStationName(int entry) {
    return QStringLiteral("Радиостанция %1").arg(entry + 1);
}

} // namespace

void TMain::RefreshStations() {
    // Which stations the menu lists does not depend on the receiver.
    for (int i = kFirstOwnStation; i < kStationCount; ++i)
        MenuChannel_[i]->setVisible(isUsedStation(StationFreqs[i]));

    std::uint32_t value = 0;
    // Without the tuned channel the marks would be guesses; the last good ones stay.
    if (!Link.READ_I2C(REG_CHANNEL, value))
        return;
    const std::int64_t ch = channelOf(value);

    CurrentStation = -1;
    for (int i = 0; i < kStationCount; ++i) {
        const bool tuned = StationFreqs[i] == ch;
        MenuChannel_[i]->setChecked(tuned);
        if (tuned)
            CurrentStation = i;
    }

    bool room = false;
    for (int i = kFirstOwnStation; i < kStationCount; ++i) {
        room = room || !isUsedStation(StationFreqs[i]);
    }

    const QString name = CurrentStation >= 0 ? StationNames[CurrentStation] : QString();
    CH_NAME->setText(name);
    FREQ_M->setToolTip(name);
    FREQ_100K->setToolTip(name);
    FREQ_10K->setToolTip(name);

    CHANNEL_EDIT->setEnabled(CurrentStation != -1);
    CHANNEL_ADD->setEnabled(CurrentStation == -1 && room);
    CHANNEL_DEL->setEnabled(CurrentStation >= kFirstOwnStation);
}

void TMain::Menu_Channel(QObject* Sender) {
    for (int i = 0; i < kStationCount; ++i)
        MenuChannel_[i]->setText(StationNames[i]);

    if (Sender == MenuChannel) {
        RefreshStations();
        return;
    }
    for (int i = 0; i < kStationCount; ++i) {
        if (Sender != MenuChannel_[i])
            continue;
        // A preset is tuned from the receiver's own cells, which may differ from our mirror.
        if (i < kFirstOwnStation)
            TuneToPreset(presetCell(i));
        else
            TuneToChannel(static_cast<std::uint32_t>(StationFreqs[i]));
        return;
    }
}

void TMain::ChangeChannelDown(QObject*) {
    // A held switch repeats; the disabled button keeps the steps from piling up.
    ChangeChannel->setEnabled(false);
    RefreshStations();
    const int i = CurrentStation;
    if (i >= 0 && i < kFirstOwnStation - 1)
        TuneToPreset(presetCell(i + 1));
    else if (i >= -1 && i < kLastStation && isUsedStation(StationFreqs[i + 1]))
        TuneToChannel(static_cast<std::uint32_t>(StationFreqs[i + 1]));
    else // past the last entry, or the last used one, the ring closes at preset 1
        TuneToPreset(presetCell(0));
    WaitMs(kStepPauseMs);
    ChangeChannel->setEnabled(true);
}

void TMain::ChangeChannelUp(QObject*) {
    ChangeChannel->setEnabled(false);
    RefreshStations();

    // The ticks decide, lowest first: with a channel held by several entries, the step back
    // starts from the earliest of them.
    int ticked = -1;
    for (int i = 0; i <= kFirstOwnStation && ticked < 0; ++i) {
        if (MenuChannel_[i]->isChecked())
            ticked = i;
    }

    if (ticked == 0) {
        int last = -1;
        for (int i = kLastStation; i >= kFirstOwnStation && last < 0; --i) {
            if (isUsedStation(StationFreqs[i]))
                last = i;
        }
        if (last >= 0)
            TuneToChannel(static_cast<std::uint32_t>(StationFreqs[last]));
        else
            TuneToPreset(presetCell(5));
    } else if (ticked > 0) {
        TuneToPreset(presetCell(ticked - 1));
    } else if (CurrentStation > kFirstOwnStation && CurrentStation <= kLastStation &&
               isUsedStation(StationFreqs[CurrentStation - 1])) {
        TuneToChannel(static_cast<std::uint32_t>(StationFreqs[CurrentStation - 1]));
    } else {
        TuneToPreset(presetCell(5));
    }
    WaitMs(kStepPauseMs);
    ChangeChannel->setEnabled(true);
}

void TMain::CHANNEL__ADD(QObject* Sender) {
    int entry = -1;
    for (int i = kFirstOwnStation; i < kStationCount && entry < 0; ++i) {
        if (!isUsedStation(StationFreqs[i]))
            entry = i;
    }
    if (entry < 0)
        return;

    // The box is modal but the poller keeps running; the entry chosen now is the one filled.
    QString name = StationNames[entry];
    if (dialogs().inputQuery(QStringLiteral("Добавление радиостанции"), QStringLiteral("Введите имя"),
                             name)) {
        StationNames[entry] = name;
        std::uint32_t value = 0;
        if (Link.READ_I2C(REG_CHANNEL, value))
            StationFreqs[entry] = static_cast<std::int32_t>(channelOf(value));
    }
    PollTick(Sender);
}

void TMain::CHANNEL__EDIT(QObject* Sender) {
    if (CurrentStation < 0 || CurrentStation > kLastStation)
        return;
    const int entry = CurrentStation;
    QString name = StationNames[entry];
    if (dialogs().inputQuery(QStringLiteral("Переименование радиостанции"),
                             QStringLiteral("Введите новое имя"), name))
        StationNames[entry] = name;
    PollTick(Sender);
}

void TMain::CHANNEL__DEL(QObject* Sender) {
    if (CurrentStation < kFirstOwnStation || CurrentStation > kLastStation)
        return;
    // The entry asked about is the one removed, whatever the poller makes of CurrentStation
    // while the box is open.
    const int entry = CurrentStation;
    const QString question = QStringLiteral("Удалить \"%1\"?").arg(StationNames[entry]);

    // The box belongs to the window and opens above it; the window keeps its place on top.
    if (dialogs().askYesNo(question, QStringLiteral("Удаление радиостанции"))) {
        for (int j = entry; j < kLastStation; ++j) {
            StationNames[j] = StationNames[j + 1];
            StationFreqs[j] = StationFreqs[j + 1];
        }
        StationNames[kLastStation] = defaultOwnStationName(kLastStation);
        StationFreqs[kLastStation] = static_cast<std::int32_t>(kEmptyStation);
        PollTick(Sender);
        --CurrentStation;
    }
}
