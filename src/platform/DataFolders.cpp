#include "platform/DataFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

bool folderIsWritable(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".velkor-probe-XXXXXX")));
    return probe.open(); // removed again when `probe` goes
}

DataFolders dataFoldersFor(const QString& programDir) {
    if (folderIsWritable(programDir))
        return {programDir, programDir, true};
    return {QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation), false};
}
