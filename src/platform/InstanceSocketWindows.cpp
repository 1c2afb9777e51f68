#include "platform/InstanceSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>

QString instanceSocketName(const QString& folder, const QString& name) {
    const QByteArray where =
        QCryptographicHash::hash(QDir::cleanPath(folder).toLower().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return name + QLatin1Char('-') + qEnvironmentVariable("USERNAME") + QLatin1Char('-') +
           QString::fromLatin1(where);
}

// A pipe goes with the last handle to it: a dead holder leaves nothing.
bool clearStaleInstanceSocket(const QString&) {
    return true;
}

void keepToThisUser(QLocalServer& server) {
    server.setSocketOptions(QLocalServer::UserAccessOption);
}
