#pragma once

#include "platform/Services.h"
#include "radio/Receiver.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class Radio;

// A copy of the receiver's settings cells (volume, start channel, presets,
// bass, mono, thresholds) with the device it came from.
struct ReceiverMemory {
    static constexpr std::uint8_t FirstCell = Receiver::FirstSettingsCell;
    static constexpr std::uint8_t LastCell = Receiver::LastSettingsCell;
    static constexpr int CellCount = LastCell - FirstCell + 1;

    std::uint32_t deviceId = 0;
    int firmwareVersion = 0;
    std::array<std::uint8_t, CellCount> cells{};

    std::uint8_t cell(int c) const { return cells[static_cast<std::size_t>(c - FirstCell)]; }
};

// The copy as a small text file, and back; `badLine` > 0 names the first line
// that could not be read.
QByteArray writeReceiverMemory(const ReceiverMemory& memory);
ReceiverMemory readReceiverMemory(const QByteArray& bytes, int& badLine, QString& error);
// What changes when `saved` is written over `now`, one line per setting, as
// the user knows it: the channel and the presets as frequencies, the others by name.
QStringList receiverMemoryChanges(const ReceiverMemory& now, const ReceiverMemory& saved);
// The setting a cell belongs to, for the user.
QString receiverSettingName(int cell);

// Saves the receiver's settings cells to a file and writes them back, with a
// confirmation of what changes and a read-back of every cell.
class ReceiverBackup : public QObject {
    Q_OBJECT
public:
    ReceiverBackup(Services& services, Radio& radio, QObject* parent = nullptr);

    void saveMemory();
    void restoreMemory();

signals:
    // Cells were written: whatever mirrors them (the presets) reads them afresh.
    void restored();

private:
    // Says `sentence` when no receiver is attached.
    bool needsReceiver(const QString& sentence);
    // Reads the cells; false (and says so) when one cannot be read.
    bool readCells(ReceiverMemory& memory);
    // The receiver plays what the restore wrote: each setting among `changed`
    // whose cells all took (none in `refused`) is set through the radio.
    void playRestored(const ReceiverMemory& saved, const std::vector<int>& changed,
                      const std::vector<int>& refused);

    Services& m_services;
    Radio& m_radio;
};
