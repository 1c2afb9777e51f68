#include "app/TMain.h"

#include "platform/Dialogs.h"
#include "receiver/RegisterMap.h"

#include <QColor>
#include <QGroupBox>
#include <QLineEdit>

#include <array>

namespace {

constexpr int kPresetCount = 6;
constexpr std::uint32_t kFailureFlashMs = 500;

} // namespace

void TMain::CHANNEL__USB__READ(QObject*) {
    for (int k = 0; k < kPresetCount; ++k) {
        std::uint8_t lo = 0;
        std::uint8_t hi = 0;
        // Presets read so far keep their new values; the rest keep the old ones.
        if (!Link.READ_EEPROM(presetCell(k), lo) || !Link.READ_EEPROM(presetCell(k) + 1, hi)) {
            flash(CHANNEL_USB, Qt::red, kFailureFlashMs);
            return;
        }
        const std::uint32_t value = bytesToChannel(lo, hi);
        CHANNEL_USBn[k]->setText(channelToText(value));
        StationFreqs[k] = static_cast<std::int32_t>(value);
    }
}

void TMain::CHANNEL__USB__SAVE(QObject*) {
    // Every text is checked before the first write: a preset outside the band would later be
    // sent to the tuner as it stands, and a half-written set is worse than none.
    std::array<std::uint16_t, kPresetCount> channels{};
    for (int k = 0; k < kPresetCount; ++k) {
        const QString text = CHANNEL_USBn[k]->text();
        const std::optional<long long> channel = textToChannel(text);
        if (!channel || !mhzTextInBand(text)) {
            dialogs().showMessage(
                QStringLiteral("Недопустимое значение частоты радиостанции %1!").arg(k + 1));
            flash(CHANNEL_USB, Qt::red, kFailureFlashMs);
            return;
        }
        channels[k] = static_cast<std::uint16_t>(*channel);
    }

    for (int k = 0; k < kPresetCount; ++k) {
        const auto lo = static_cast<std::uint8_t>(channels[k] & 0xFF);
        const auto hi = static_cast<std::uint8_t>(channels[k] >> 8);
        StationFreqs[k] = hi * 256 + lo;
        if (!Link.WRITE_EEPROM(presetCell(k), lo) || !Link.WRITE_EEPROM(presetCell(k) + 1, hi)) {
            flash(CHANNEL_USB, Qt::red, kFailureFlashMs);
            return;
        }
    }
}

bool TMain::CHANNEL_USB_KeyPress(QObject*, int key) {
    constexpr int kBackspace = 8;
    // Either separator key works whatever the locale (an English keyboard has
    // no handy comma habit, a Russian one no point); the text is read either way.
    return (key >= '0' && key <= '9') || key == kBackspace || isDecimalSeparatorKey(key);
}
