#include "platform/Shell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

void DesktopShell::startHidden(const QString& program, const QStringList& arguments) {
    QProcess::startDetached(program, arguments);
}

void DesktopShell::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void DesktopShell::openFolder(const QString& file) {
    // The freedesktop file managers have no common way to select a file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

bool DesktopShell::requestShutdown() {
    // systemd-logind lets the active local user schedule a power-off without a
    // password. The message is sent without waiting for an answer: the program
    // closes right after asking, and a refusal leaves nothing to do.
    const qint64 usec = (QDateTime::currentMSecsSinceEpoch() + 5000) * 1000;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "ScheduleShutdown");
    call << QStringLiteral("poweroff") << static_cast<quint64>(usec);
    QDBusConnection::systemBus().asyncCall(call);
    return true;
}
