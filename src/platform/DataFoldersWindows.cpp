#include "platform/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

bool isInside(const QString& dir, const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(folder)) + QLatin1Char('/');
    const QString path = QDir::cleanPath(QDir::fromNativeSeparators(dir)) + QLatin1Char('/');
    return path.startsWith(root, Qt::CaseInsensitive);
}

} // namespace

bool isSystemProgramFolder(const QString& dir) {
    // An administrator may write Program Files, but a copy there is installed
    // for everyone, not a portable one.
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
        if (isInside(absolute, qEnvironmentVariable(name)))
            return true;
    }
    return false;
}

QString installedSettingsFolder() {
    // %APPDATA%\Velkor: the user's roaming folder, where Windows programs keep
    // what the user chose; as the user's environment names it (the system sets
    // it at logon, and follows a folder moved elsewhere), else as Qt finds it.
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!QDir::isAbsolutePath(appData))
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(QDir::fromNativeSeparators(appData)) + QLatin1Char('/') +
           QCoreApplication::applicationName();
}

QString installedDataFolder() {
    // One folder for all of an installed copy's files, as a Windows user
    // looks for them.
    return installedSettingsFolder();
}

UpdateRoute installedUpdateRoute() {
    return UpdateRoute::Installer;
}

void noteUpdatedVersion(const QString& programDir, int version, const QString& entry) {
    QSettings key(entry.isEmpty() ? QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                                                   "CurrentVersion\\Uninstall\\Velkor")
                                  : entry,
                  QSettings::NativeFormat);
    const QString location = key.value(QStringLiteral("InstallLocation")).toString();
    const auto clean = [](const QString& dir) { return QDir::cleanPath(QDir::fromNativeSeparators(dir)); };
    if (location.isEmpty() || clean(location).compare(clean(programDir), Qt::CaseInsensitive) != 0)
        return;
    key.setValue(QStringLiteral("DisplayVersion"), QString::number(version));
}
