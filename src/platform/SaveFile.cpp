#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <utility>

namespace {

SaveRetryPause& retryPause() {
    static SaveRetryPause pause;
    return pause;
}

} // namespace

SaveRetryPause setSaveRetryPause(SaveRetryPause pause) {
    return std::exchange(retryPause(), std::move(pause));
}

void pauseBeforeSaveRetry(int ms) {
    // No event loop runs here: a save is one step its caller waits for.
    if (const SaveRetryPause& pause = retryPause())
        pause(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

// A link is saved through: the file it leads to, through any chain of links,
// gets the new bytes, and the links stay.
QString savedThroughLinks(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link that leads nowhere yet: the file is made where it points.
    const QString target = info.symLinkTarget();
    return target.isEmpty() ? path : target;
}

void removeOwnFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir().rmdir(path); // only an empty one goes
}

QString workFileFor(const QString& path) {
    const QFileInfo info(savedThroughLinks(path));
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".saving"));
}

QString cannotWriteFileText(const QString& path) {
    return QCoreApplication::translate("Files", "Не удалось записать файл %1").arg(path);
}
