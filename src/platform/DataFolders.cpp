#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

bool folderIsWritable(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".velkor-probe-XXXXXX")));
    return probe.open(); // removed again when `probe` goes
}

DataFolders dataFoldersFor(const QString& programDir) {
    const QString userData = installedDataFolder();
    if (!isSystemProgramFolder(programDir) && folderIsWritable(programDir))
        return {programDir, programDir, userData, true};
    return {installedSettingsFolder(), userData, userData, false};
}
