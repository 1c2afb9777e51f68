#include "app/TMain.h"
#include "receiver/RegisterMap.h"
#include "ui/SevenSegmentDigits.h"

#include <QSlider>
#include <QTimer>

void TMain::ShowChannel(QObject* Sender, std::uint32_t channel) {
    const std::uint32_t ch = channelOf(channel);
    const ChannelDigits digits = channelToDigits(ch);
    FREQ_M->setValue(digits.mhz);
    FREQ_100K->setValue(digits.hundreds);
    FREQ_10K->setValue(digits.tens);
    // The slider that caused the change already shows it.
    if (Sender != FREQENCY)
        FREQENCY->setValue(static_cast<int>(ch));
    RefreshStations();
}

void TMain::TuneToChannel(std::uint32_t channel) {
    Link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(channel));
    Link.WRITE_EEPROM(EE_CHANNEL_HIGH, channelHighByte(channel));
    std::uint8_t irCode = 0;
    int recordChannel = 0;
    std::uint8_t volume = 0;
    // The receiver's own copy of the channel follows the tune; a pending
    // request and the volume beside it stay as they are.
    if (Link.READ_IR_CH_VL(irCode, recordChannel, volume))
        Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(channel), volume);
    Link.WRITE_I2C(REG_CHANNEL, channelWriteValue(channel));
    ShowChannel(nullptr, channel);
}

void TMain::TuneToPreset(std::uint8_t cell) {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    if (!Link.READ_EEPROM(cell, low) || !Link.READ_EEPROM(static_cast<std::uint8_t>(cell + 1), high))
        return;
    // Tuned from the receiver's EEPROM itself: it is the receiver's preset,
    // whatever the station table last read of it.
    TuneToChannel(high * 256u + low);
}

void TMain::ChangeFreqUp(QObject* Sender) {
    setTimerEnabled(TimerUpdateState, false);
    std::uint32_t reg = 0;
    if (Link.READ_I2C(REG_CHANNEL, reg)) {
        RefreshStations();
        std::uint32_t ch = channelOf(reg);
        // A sender marks the upper half; the lower half calls without one.
        const bool up = Sender != nullptr;
        const bool atEdge = up ? ch >= static_cast<std::uint32_t>(kMaxChannel) : ch == 0;
        if (!atEdge) {
            ch = up ? ch + 1 : ch - 1;
            Link.WRITE_I2C(REG_CHANNEL, channelWriteValue(ch));
            Link.WRITE_EEPROM(EE_CHANNEL_LOW, channelLowByte(ch));
            Link.WRITE_EEPROM(EE_CHANNEL_HIGH, static_cast<std::uint8_t>(ch >> 8));
            ShowChannel(Sender, ch);
            std::uint8_t irCode = 0;
            int recordChannel = 0;
            std::uint8_t volume = 0;
            if (Link.READ_IR_CH_VL(irCode, recordChannel, volume))
                Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(ch), volume);
        }
    }
    setTimerEnabled(TimerUpdateState, true);
}

void TMain::ChangeFreqDown(QObject*) {
    ChangeFreqUp(nullptr);
}

void TMain::FREQENCY_SET(QObject* Sender) {
    // A user dragging the slider should not be overtaken by a poll showing the
    // old channel: the next poll comes one full interval later.
    restartTimer(TimerUpdateState);
    std::uint8_t irCode = 0;
    int recordChannel = 0;
    std::uint8_t volume = 0;
    // The slider only listens; the receiver's stored channel stays where the
    // last tune, step or seek left it. An unknown record is not written back.
    if (Link.READ_IR_CH_VL(irCode, recordChannel, volume))
        Link.WRITE_IR_CH_VL(irCode, static_cast<std::uint16_t>(recordChannel), volume);
    // The tuner must end up on the slider's channel. The stored channel says
    // nothing about where the tuner is after earlier slider moves, so the
    // tuner itself is asked; when it cannot be, it is tuned all the same.
    const auto slider = static_cast<std::uint32_t>(FREQENCY->value());
    std::uint32_t tuned = 0;
    if (!Link.READ_I2C(REG_CHANNEL, tuned) || channelOf(tuned) != slider)
        Link.WRITE_I2C(REG_CHANNEL, channelWriteValue(slider));
    ShowChannel(Sender, slider);
}
