// The frequency: digits and slider, tuning, stepping.
#include "radio/Radio.h"

#include <algorithm>

class Radio::TuningRun {
public:
    explicit TuningRun(Radio& radio) : m_radio(radio) {
        if (m_radio.m_tuning++ == 0)
            emit m_radio.tuningChanged(true);
    }
    ~TuningRun() {
        if (--m_radio.m_tuning == 0)
            emit m_radio.tuningChanged(false);
    }
    TuningRun(const TuningRun&) = delete;
    TuningRun& operator=(const TuningRun&) = delete;

private:
    Radio& m_radio;
};

bool Radio::showDigits(std::uint32_t channel) {
    const ChannelDigits digits = channelToDigits(channel);
    if (digits == m_digits && m_channelKnown)
        return false;
    m_digits = digits;
    m_channelKnown = true;
    emit channelChanged();
    return true;
}

bool Radio::moveSlider(int channel) {
    channel = std::clamp(channel, 0, kMaxChannel);
    if (channel == m_channel)
        return false;
    m_channel = channel;
    emit channelChanged();
    return true;
}

void Radio::showChannelDetached(std::uint32_t registerValue) {
    // A poll's reading: digits and slider follow, nothing is sent.
    const std::uint32_t ch = channelOf(registerValue);
    showDigits(ch);
    moveSlider(static_cast<int>(ch));
    emit matchStations();
}

void Radio::setChannel(int channel) {
    // The slider's own move: the receiver follows it.
    if (m_heldForScan || !moveSlider(channel))
        return;
    const TuningRun run(*this);
    sendSliderChannel();
    showDigits(static_cast<std::uint32_t>(m_channel));
    emit matchStations();
}

void Radio::showTunedChannel(std::uint32_t registerValue) {
    // The digits show what was tuned. The slider follows, and a slider that
    // moved sends what any move of it sends, as the user's drag would, before
    // the digits show its own (clamped) channel.
    const std::uint32_t ch = channelOf(registerValue);
    showDigits(ch);
    if (moveSlider(static_cast<int>(ch))) {
        sendSliderChannel();
        showDigits(static_cast<std::uint32_t>(m_channel));
        emit matchStations();
    }
    emit matchStations();
}

void Radio::tuneToChannel(std::uint32_t channel) {
    if (m_heldForScan)
        return;
    const TuningRun run(*this);
    m_link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(channel));
    m_link.WRITE_EEPROM(EE_CHANNEL_HIGH, channelHighByte(channel));
    // The receiver's own copy of the channel follows the tune; a pending
    // request and the volume beside it stay as they are.
    m_link.updateRecord(
        [channel](ReceiverLink::Record& record) { record.channel = static_cast<int>(channel); });
    m_link.WRITE_I2C(REG_CHANNEL, channelWriteValue(channel));
    showTunedChannel(channel);
}

void Radio::tuneToPreset(int preset) {
    if (m_heldForScan)
        return;
    const TuningRun run(*this);
    std::uint32_t channel = 0;
    // Tuned from the receiver's EEPROM itself: it is the receiver's preset,
    // whatever the station table last read of it.
    if (m_receiver.readPreset(preset, channel))
        tuneToChannel(channel);
}

void Radio::changeFreqUp() {
    changeFreq(true);
}

void Radio::changeFreqDown() {
    changeFreq(false);
}

void Radio::changeFreq(bool up) {
    if (m_heldForScan)
        return;
    const TuningRun run(*this);
    setTimerEnabled(m_pollTimer, false);
    std::uint32_t reg = 0;
    if (m_link.READ_I2C(REG_CHANNEL, reg)) {
        emit matchStations();
        std::uint32_t ch = channelOf(reg);
        const bool atEdge = up ? ch >= static_cast<std::uint32_t>(kMaxChannel) : ch == 0;
        if (!atEdge) {
            ch = up ? ch + 1 : ch - 1;
            m_link.WRITE_I2C(REG_CHANNEL, channelWriteValue(ch));
            m_link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(ch));
            m_link.WRITE_EEPROM(EE_CHANNEL_HIGH, static_cast<std::uint8_t>(ch >> 8));
            showTunedChannel(ch);
            m_link.updateRecord(
                [ch](ReceiverLink::Record& record) { record.channel = static_cast<int>(ch); });
        }
    }
    setTimerEnabled(m_pollTimer, true);
}

void Radio::sendSliderChannel() {
    // A user dragging the slider should not be overtaken by a poll showing the
    // old channel: the next poll comes one full interval later.
    restartPoll();
    // The slider only listens: the record goes back as it was, and the
    // receiver's stored channel stays where the last tune, step or seek left
    // it. An unknown record is not written back.
    m_link.updateRecord([](ReceiverLink::Record&) {});
    // The tuner must end up on the slider's channel. The stored channel says
    // nothing about where the tuner is after earlier slider moves, so the
    // tuner itself is asked; when it cannot be, it is tuned all the same.
    const auto slider = static_cast<std::uint32_t>(m_channel);
    std::uint32_t tuned = 0;
    if (!m_link.READ_I2C(REG_CHANNEL, tuned) || channelOf(tuned) != slider)
        m_link.WRITE_I2C(REG_CHANNEL, channelWriteValue(slider));
}
