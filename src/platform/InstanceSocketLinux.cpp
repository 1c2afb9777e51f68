/*
 * Puts the holder's socket in the lock's folder as a plain path and removes a leftover one before
 * the holder listens.
 */
#include "platform/InstanceSocket.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString instanceSocketName(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name + ".socket");
}

bool clearStaleInstanceSocket(const QString& socketName) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(socketName);
    // lstat looks at a link itself, so a link fails the socket test and stays.
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(st.st_mode))
        return false;
    return ::unlink(native.constData()) == 0;
}

void keepToThisUser(QLocalServer&) {}
