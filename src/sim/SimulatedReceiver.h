#pragma once

#include "receiver/HidFeatureDevice.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

// The receiver's firmware emulated behind HidFeatureDevice: family 0x2F, a
// firmware version, a device ID, a 64-byte EEPROM holding the factory defaults,
// the tuner registers 0, 1, 3, 4, 5, 18 and 31 over a small band of stations,
// and the IR-CH-VL record kept in step with the tuned channel and volume.
//
// For tests it can inject an IR code, fail sends, fail the next N fetches,
// answer with a wrong echo, throw from every call, be unplugged, and it keeps
// the list of every request it received.
class SimulatedReceiver : public HidFeatureDevice {
public:
    struct Station {
        int channel;
        int snr;  // peak SNR at the station's channel
        int rssi; // peak RSSI at the station's channel
    };

    explicit SimulatedReceiver(QString vendor = QString());

    // HidFeatureDevice
    QString VendorName() const override { return m_vendor; }
    bool OpenFile() override;
    void CloseFile() override;
    bool SetFeature(const FeatureReport& report) override;
    bool GetFeature(FeatureReport& report) override;

    // --- firmware state ---
    std::uint8_t family = 0x2F;
    std::uint16_t firmwareVersion = 0x0109;
    std::uint32_t deviceId = 1;
    std::array<std::uint8_t, 64> eeprom{};
    std::map<std::uint8_t, std::uint16_t> registers; // 0, 1, 3, 4, 5 (18 and 31 are derived)
    std::uint8_t irCode = 0xFF;
    std::vector<Station> band;

    // Current tuned channel (low 10 bits of register 3) and volume.
    int channel() const;
    int volume() const;
    // SNR and RSSI that registers 31 and 18 report for a channel.
    int snrAt(int channel) const;
    int rssiAt(int channel) const;
    void setEepromChannel(int channel);

    // --- faults and inspection for tests ---
    bool opened = false;
    bool openFails = false;
    bool unplugged = false;   // every call fails
    bool throwOnCall = false; // every call throws
    bool throwOnClose = false;
    int failSends = 0;       // the next N sends fail
    int failFetches = 0;     // the next N fetches fail
    bool wrongEcho = false;  // answers carry a wrong command echo
    bool answerless = false; // sends succeed but nothing is answered (fetch fails)
    void injectIrCode(std::uint8_t code) { irCode = code; }

    std::vector<FeatureReport> requests; // every request received, in order
    // Requests with the given command code.
    std::vector<FeatureReport> requestsWithCode(std::uint8_t code) const;
    // (register, value) of every register write, in order.
    std::vector<std::pair<int, int>> registerWrites() const;
    // (cell, value) of every EEPROM write, in order.
    std::vector<std::pair<int, int>> eepromWrites() const;
    void clearRequests() { requests.clear(); }

    // Restores the EEPROM to the factory defaults.
    void factoryDefaults();

private:
    void answer(const FeatureReport& rq);
    std::uint16_t readRegister(std::uint8_t reg) const;

    QString m_vendor;
    FeatureReport m_answer{};
    bool m_hasAnswer = false;
};
