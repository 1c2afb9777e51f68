/*
 * Builds two texts for the user: one starts with the program version and adds a line for each
 * version or id that the receiver returns through Link, the other lists the settings, schedule and
 * log paths.
 */
#include "app/TMain.h"

#include "app/HexText.h"
#include "receiver/RegisterMap.h"

#include <QDir>

// What the program knows of itself and of the receiver, asked afresh on every
// click. Lines whose command fails are left out.
QString TMain::infoText() {
    QString text = QStringLiteral("Версия программы: %1\n").arg(ProgramVersion);
    int version = 0;
    if (Link.READ_VERSION(version))
        text +=
            QStringLiteral("Версия USB: ") + DecText(static_cast<std::uint32_t>(version)) + QLatin1Char('\n');
    std::uint32_t id = 0;
    if (Link.READ_ID(id))
        text += QStringLiteral("ID USB: ") + HexDword(id) + QStringLiteral("h\n");
    // Both register reads share this variable. Each value is printed only after its own read
    // succeeded, so a failed second read cannot show the first id again.
    std::uint32_t reg = 0;
    if (Link.READ_I2C(REG_MANF_ID, reg))
        text += QStringLiteral("MANF ID: ") + HexWord(reg) + QStringLiteral("h\n");
    if (Link.READ_I2C(REG_CHIP_ID, reg))
        text += QStringLiteral("CHIP ID: ") + HexWord(reg) + QStringLiteral("h\n");
    text += QStringLiteral("UPDATE ON");
    return text;
}

QString TMain::filesText() const {
    return QStringLiteral("Настройки: ") + QDir::toNativeSeparators(settingsPath()) +
           QStringLiteral("\nРасписание: ") +
           QDir::toNativeSeparators(m_ctx.dataDir + QStringLiteral("/Velkor.shd")) +
           QStringLiteral("\nЛог: ") + QDir::toNativeSeparators(logPath());
}
