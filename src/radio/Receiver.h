#pragma once

#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"

#include <cstdint>
#include <functional>

class Receiver;

// One byte of what the receiver keeps in its EEPROM, named for what it holds.
// A channel takes two, low byte first.
class KeptByte {
public:
    static constexpr KeptByte volume() { return KeptByte(EE_VOLUME); }
    static constexpr KeptByte bassBoost() { return KeptByte(EE_BASS_BOOST); }
    static constexpr KeptByte mono() { return KeptByte(EE_MONO); }
    static constexpr KeptByte spare() { return KeptByte(EE_SPARE); }
    static constexpr KeptByte snrThreshold() { return KeptByte(EE_SNR_THRESHOLD); }
    static constexpr KeptByte rssiThreshold() { return KeptByte(EE_RSSI_THRESHOLD); }
    // The channel the receiver tunes at power-up.
    static constexpr KeptByte channelLow() { return KeptByte(EE_CHANNEL_LOW); }
    static constexpr KeptByte channelHigh() { return KeptByte(EE_CHANNEL_HIGH); }
    // Preset k's channel (k 0..5).
    static constexpr KeptByte presetLow(int k) { return KeptByte(presetCell(k)); }
    static constexpr KeptByte presetHigh(int k) { return KeptByte(static_cast<std::uint8_t>(presetCell(k) + 1)); }

private:
    friend class Receiver;
    constexpr explicit KeptByte(std::uint8_t cell) : m_cell(cell) {}
    std::uint8_t m_cell;
};

// What the features ask of the receiver, named for what it means: its
// identity, the tuner's channel, sound and signal, and what it keeps for
// itself (the channel and volume it starts with, the presets, the settings,
// the IR-CH-VL record). Each operation sends exactly the commands it stands
// for, in order, over the radio's link, and says whether they succeeded; a
// failure is in the action log already. Register numbers and EEPROM cells stay
// behind it.
class Receiver {
public:
    explicit Receiver(ReceiverLink& link) : m_link(link) {}

    // How many commands were sent in the middle of another one so far (see
    // ReceiverLink::crossings): a failure that follows one is no silence.
    int commandsCrossed() const { return m_link.crossings(); }

    // ---- identity ----
    bool readFirmwareVersion(int& version);
    bool readDeviceId(std::uint32_t& id);
    bool writeDeviceId(std::uint32_t id);
    // The tuner chip's manufacturer and chip IDs.
    bool readManufacturerId(std::uint32_t& id);
    bool readChipId(std::uint32_t& id);

    // ---- the tuner ----
    // The channel the tuner is on.
    bool readTunedChannel(std::uint32_t& channel);
    // Puts the tuner on `channel`; nothing the receiver keeps changes.
    bool tune(std::uint32_t channel);
    // The tuner's audio settings (volume, bass boost and the rest) as one value.
    bool readAudio(std::uint32_t& audio);
    // The audio settings `audio` as read, at `volume`.
    bool writeVolume(std::uint32_t audio, int volume);
    bool readSnr(int& snr);
    bool readRssi(int& rssi);

    // ---- what the receiver keeps ----
    // Preset k's channel (k 0..5), its low byte first; a failed first read
    // leaves the second unasked.
    bool readPreset(int k, std::uint32_t& channel);
    // Writes preset k's channel, low byte first; a failed first write leaves
    // the second unsent.
    bool writePreset(int k, std::uint16_t channel);
    // Writes one kept byte: the start volume, a threshold, a default.
    bool store(KeptByte what, std::uint8_t value);
    // The settings cells by number, as a copy of the receiver's memory lists
    // them: the volume up to the RSSI threshold.
    static constexpr int FirstSettingsCell = EE_VOLUME;
    static constexpr int LastSettingsCell = EE_RSSI_THRESHOLD;
    bool readSettingsCell(int cell, std::uint8_t& value);
    bool writeSettingsCell(int cell, std::uint8_t value);

    // ---- the IR-CH-VL record ----
    // Reads the record, lets `change` alter it and writes it back (see
    // ReceiverLink::updateRecord).
    bool updateRecord(const std::function<void(ReceiverLink::Record&)>& change);
    // Writes the record whole, without reading it first.
    bool writeRecord(const ReceiverLink::Record& record);

private:
    ReceiverLink& m_link;
};
