#include "stations/StationNames.h"

#include "receiver/RegisterMap.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace {

constexpr int kPresetEntries = 6;

} // namespace

QString defaultStationName(int entry) {
    return entry < kPresetEntries ? QStringLiteral("Радиостанция USB %1").arg(entry + 1)
                                  : QStringLiteral("Радиостанция %1").arg(entry + 1);
}

QString foundStationName(std::uint32_t channel) {
    return QStringLiteral("%1 МГц").arg(channelToText(channel, QLocale(QLocale::Russian)));
}

QString shownStationName(const QString& stored) {
    // Only the exact forms the program writes: a name the user typed that
    // merely starts like one is theirs. A deleted entry's successors move down
    // with their names, so any number of the range counts, not only the entry's own.
    static const QRegularExpression preset(QStringLiteral("^Радиостанция USB ([1-6])$"));
    static const QRegularExpression own(QStringLiteral("^Радиостанция ([7-9]|[12][0-9]|30)$"));
    static const QRegularExpression found(QStringLiteral("^([0-9]{2,3})(?:[.,]([0-9]{1,2}))? (?:МГц|MHz)$"));
    if (const QRegularExpressionMatch m = preset.match(stored); m.hasMatch())
        return QCoreApplication::translate("StationNames", "Радиостанция USB %1").arg(m.captured(1));
    if (const QRegularExpressionMatch m = own.match(stored); m.hasMatch())
        return QCoreApplication::translate("StationNames", "Радиостанция %1").arg(m.captured(1));
    if (const QRegularExpressionMatch m = found.match(stored); m.hasMatch()) {
        QString mhz = m.captured(1);
        if (m.hasCaptured(2))
            mhz += QLocale().decimalPoint() + m.captured(2);
        return QCoreApplication::translate("StationNames", "%1 МГц").arg(mhz);
    }
    return stored;
}
