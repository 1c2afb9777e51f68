#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

bool folderIsWritable(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".velkor-probe-XXXXXX")));
    return probe.open(); // removed again when `probe` goes
}

bool isSystemProgramFolder(const QString& dir) {
#ifdef Q_OS_UNIX
    // The administrator may write these, but a program started from one of
    // them by root is still an installed program, not a portable copy.
    static const QStringList system{"/bin",       "/sbin",          "/usr/bin",        "/usr/sbin",
                                    "/usr/games", "/usr/local/bin", "/usr/local/sbin", "/usr/local/games"};
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return system.contains(canonical.isEmpty() ? QDir::cleanPath(dir) : canonical);
#else
    Q_UNUSED(dir);
    return false;
#endif
}

DataFolders dataFoldersFor(const QString& programDir) {
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!isSystemProgramFolder(programDir) && folderIsWritable(programDir))
        return {programDir, programDir, userData, true};
    return {QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), userData, userData, false};
}
