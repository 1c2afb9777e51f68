/*
 * Turns each request into commands on the shared link and hands the link's success or failure
 * straight back. Single registers and cells are passed on as read, while channel, SNR and RSSI are
 * decoded first. No result is cached here, so every read asks the link again.
 */
#include "radio/Receiver.h"

bool Receiver::readFirmwareVersion(int& version) {
    return m_link.READ_VERSION(version);
}

bool Receiver::readDeviceId(std::uint32_t& id) {
    return m_link.READ_ID(id);
}

bool Receiver::writeDeviceId(std::uint32_t id) {
    return m_link.WRITE_ID(id);
}

bool Receiver::readManufacturerId(std::uint32_t& id) {
    return m_link.READ_I2C(REG_MANF_ID, id);
}

bool Receiver::readChipId(std::uint32_t& id) {
    return m_link.READ_I2C(REG_CHIP_ID, id);
}

bool Receiver::readTunedChannel(std::uint32_t& channel) {
    std::uint32_t reg = 0;
    // Reading into a local leaves the caller's channel untouched when the read fails.
    if (!m_link.READ_I2C(REG_CHANNEL, reg))
        return false;
    channel = channelOf(reg);
    return true;
}

bool Receiver::tune(std::uint32_t channel) {
    return m_link.WRITE_I2C(REG_CHANNEL, channelWriteValue(channel));
}

bool Receiver::readAudio(std::uint32_t& audio) {
    return m_link.READ_I2C(REG_AUDIO, audio);
}

bool Receiver::writeVolume(std::uint32_t audio, int volume) {
    // The register is written whole, so `audio` should be a fresh reading.
    return m_link.WRITE_I2C(REG_AUDIO, withVolume(audio, volume));
}

bool Receiver::readSnr(int& snr) {
    std::uint32_t reg = 0;
    if (!m_link.READ_I2C(REG_SNR, reg))
        return false;
    snr = snrOf(reg);
    return true;
}

bool Receiver::readRssi(int& rssi) {
    std::uint32_t reg = 0;
    if (!m_link.READ_I2C(REG_RSSI, reg))
        return false;
    rssi = rssiOf(reg);
    return true;
}

bool Receiver::readPreset(int k, std::uint32_t& channel) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!m_link.READ_EEPROM(KeptByte::presetLow(k).m_cell, low) ||
        !m_link.READ_EEPROM(KeptByte::presetHigh(k).m_cell, high))
        return false;
    // Joined only once both bytes have arrived, so the caller never gets half a channel.
    channel = bytesToChannel(low, high);
    return true;
}

bool Receiver::writePreset(int k, std::uint16_t channel) {
    // Channel 300 (0x012C) goes out as 0x2C, then 0x01. If the second write fails, the new low
    // byte stays beside the old high byte.
    return m_link.WRITE_EEPROM(KeptByte::presetLow(k).m_cell, static_cast<std::uint8_t>(channel & 0xFF)) &&
           m_link.WRITE_EEPROM(KeptByte::presetHigh(k).m_cell, static_cast<std::uint8_t>(channel >> 8));
}

bool Receiver::store(KeptByte what, std::uint8_t value) {
    return m_link.WRITE_EEPROM(what.m_cell, value);
}

bool Receiver::readSettingsCell(int cell, std::uint8_t& value) {
    // The cast keeps eight bits, so cell 256 would become cell 0.
    return m_link.READ_EEPROM(static_cast<std::uint8_t>(cell), value);
}

bool Receiver::writeSettingsCell(int cell, std::uint8_t value) {
    return m_link.WRITE_EEPROM(static_cast<std::uint8_t>(cell), value);
}

bool Receiver::updateRecord(const std::function<void(ReceiverLink::Record&)>& change) {
    return m_link.updateRecord(change);
}

bool Receiver::writeRecord(const ReceiverLink::Record& record) {
    // Channels 0 to 65535 survive the narrowing from int unchanged.
    return m_link.WRITE_IR_CH_VL(record.irCode, static_cast<std::uint16_t>(record.channel), record.volume);
}
