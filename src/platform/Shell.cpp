#include "platform/Shell.h"

#include <QDesktopServices>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDateTime>
#endif

namespace {

// Console tools (the shutdown tool among them) would otherwise open a console
// window of their own on Windows.
void startWithoutWindow(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
#endif
    process.startDetached();
}

} // namespace

void DesktopShell::startHidden(const QString& program, const QStringList& arguments) {
    startWithoutWindow(program, arguments);
}

void DesktopShell::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void DesktopShell::requestShutdown() {
#ifdef Q_OS_WIN
    startWithoutWindow("shutdown", {"-s", "-t", "5", "-f", "-c", "Velkor - Завершение работы"});
#else
    // systemd-logind lets the active local user schedule a power-off without a
    // password. The message is sent without waiting for an answer: the program
    // closes right after asking, and a refusal leaves nothing to do.
    const qint64 usec = (QDateTime::currentMSecsSinceEpoch() + 5000) * 1000;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager", "ScheduleShutdown");
    call << QStringLiteral("poweroff") << static_cast<quint64>(usec);
    QDBusConnection::systemBus().asyncCall(call);
#endif
}
