#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

bool isSystemProgramFolder(const QString& dir) {
    // The administrator may write these, but a program started from one of
    // them by root is still an installed program, not a portable copy.
    static const QStringList system{"/bin",       "/sbin",          "/usr/bin",        "/usr/sbin",
                                    "/usr/games", "/usr/local/bin", "/usr/local/sbin", "/usr/local/games"};
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return system.contains(canonical.isEmpty() ? QDir::cleanPath(dir) : canonical);
}

QString installedSettingsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString installedDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

UpdateRoute installedUpdateRoute() {
    return UpdateRoute::PackageManager;
}

void noteUpdatedVersion(const QString& /*programDir*/, int /*version*/, const QString& /*entry*/) {
    // The package manager keeps its own record of what is installed.
}
