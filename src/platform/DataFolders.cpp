#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

bool folderIsWritable(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".velkor-probe-XXXXXX")));
    return probe.open(); // removed again when `probe` goes
}

namespace {

enum class InstallScope { None, CurrentUser, AllUsers };

// Any other scope, or a file that does not read, is taken as the stricter
// "all users": such a copy never replaces itself.
InstallScope installScope(const QString& programDir) {
    const QString marker = QDir(programDir).filePath(QLatin1String(kInstallMarker));
    if (!QFileInfo(marker).isFile())
        return InstallScope::None;
    const QSettings file(marker, QSettings::IniFormat);
    const QString scope = file.value(QStringLiteral("Install/Scope")).toString();
    return scope.compare(QLatin1String("CurrentUser"), Qt::CaseInsensitive) == 0 ? InstallScope::CurrentUser
                                                                                 : InstallScope::AllUsers;
}

} // namespace

DataFolders dataFoldersFor(const QString& programDir) {
    const QString userData = installedDataFolder();
    DataFolders installed{installedSettingsFolder(), userData, userData, false, installedUpdateRoute()};
    // Asked by writing a probe, so only where the answer matters.
    const auto mayWriteItsFolder = [&programDir] {
        return !isSystemProgramFolder(programDir) && folderIsWritable(programDir);
    };
    switch (installScope(programDir)) {
    case InstallScope::CurrentUser:
        if (mayWriteItsFolder())
            installed.update = UpdateRoute::Self;
        return installed;
    case InstallScope::AllUsers:
        return installed;
    case InstallScope::None:
        break;
    }
    if (mayWriteItsFolder())
        return {programDir, programDir, userData, true, UpdateRoute::Self};
    return installed;
}
