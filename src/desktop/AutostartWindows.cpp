/*
 * Keeps the program's start at login as one string value under a registry key, reached through
 * QSettings in its native format. A constructor argument can take the place of the user's Run key;
 * the same key then serves the reads, the writes and the path named in the error texts.
 */
#include "desktop/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

const char* const kRunKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char* const kValueName = "Velkor";

} // namespace

Autostart::Autostart(QString program, QString configHome)
    : m_program(std::move(program)), m_configHome(std::move(configHome)) {}

QString Autostart::configHome() const {
    return m_configHome.isEmpty() ? QString::fromLatin1(kRunKey) : m_configHome;
}

QString Autostart::entryPath() const {
    return configHome() + QLatin1Char('\\') + QLatin1String(kValueName);
}

bool Autostart::enabled() const {
    return QSettings(configHome(), QSettings::NativeFormat).contains(QLatin1String(kValueName));
}

QString Autostart::execArgument(const QString& program) {
    // A Windows path holds no double quote; the quotes keep its spaces in.
    return QLatin1Char('"') + QDir::toNativeSeparators(program) + QLatin1Char('"');
}

QString Autostart::entryText(const QString& program) {
    return execArgument(program);
}

bool Autostart::setEnabled(bool on, QString* error) {
    QSettings run(configHome(), QSettings::NativeFormat);
    if (on)
        run.setValue(QLatin1String(kValueName), entryText(m_program));
    else
        run.remove(QLatin1String(kValueName));
    run.sync();
    // Both tests are needed: with an old value still in place enabled() is true even after a write
    // that failed, and then the status alone tells. enabled() opens the key anew instead of asking
    // this object.
    if (run.status() == QSettings::NoError && enabled() == on)
        return true;
    if (error)
        *error = on ? QCoreApplication::translate("Autostart", "Не удалось записать %1: %2")
                          .arg(entryPath(),
                               QCoreApplication::translate("Autostart", "реестр недоступен для записи"))
                    : QCoreApplication::translate("Autostart", "Не удалось удалить %1.").arg(entryPath());
    return false;
}
