#include "desktop/Autostart.h"

#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

Autostart::Autostart(QString program, QString configHome)
    : m_program(std::move(program)), m_configHome(std::move(configHome)) {}

QString Autostart::configHome() const {
    if (!m_configHome.isEmpty())
        return m_configHome;
    // A relative XDG_CONFIG_HOME is invalid and is to be ignored.
    QString fromEnv = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString Autostart::entryPath() const {
    return configHome() + QStringLiteral("/autostart/velkor.desktop");
}

bool Autostart::enabled() const {
    return QFileInfo::exists(entryPath());
}

QString Autostart::execArgument(const QString& program) {
    // Inside double quotes '"', '`', '$' and '\' take a backslash; the key's
    // value is a string, whose own escape doubles every backslash; '%' starts
    // a field code, so a literal one is doubled.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Autostart::entryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Velkor\n"
                          "Comment=USB FM radio receiver control\n"
                          "Comment[ru]=Управление USB FM-радиоприёмником\n"
                          "Exec=%1\n"
                          "Icon=velkor\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(execArgument(program));
}

bool Autostart::setEnabled(bool on, QString* error) {
    const QString path = entryPath();
    if (!on) {
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (error)
            *error = QCoreApplication::translate("Autostart", "Не удалось удалить %1.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Saved whole through a work file beside it: a failure leaves nothing
    // half-written for the desktop to start, and what is no file (a device, a
    // FIFO, a folder) at its place is never replaced.
    const SaveOutcome outcome = QDir().mkpath(folder)
                                    ? saveWholeFileOutcome(path, entryText(m_program).toUtf8())
                                    : SaveOutcome::NoRoomForACopy;
    if (outcome == SaveOutcome::Saved)
        return true;
    if (error)
        *error = outcome == SaveOutcome::NoRoomForACopy
                     ? QCoreApplication::translate("Autostart", "Не удалось записать %1: %2")
                           .arg(QDir::toNativeSeparators(path),
                                QCoreApplication::translate("Autostart", "папка недоступна для записи"))
                     : cannotWriteFileText(QDir::toNativeSeparators(path));
    return false;
}
