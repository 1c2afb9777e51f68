#include "platform/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

#include <windows.h>

namespace {

// Console tools (the shutdown tool among them) would otherwise open a console
// window of their own.
void startWithoutWindow(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_NO_WINDOW;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_HIDE;
    });
    process.startDetached();
}

// The system's own folder, asked of the system: a shutdown.exe in the
// program's folder, the working folder or the PATH is never the one run.
QString systemFolder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(length)));
}

} // namespace

void DesktopShell::startHidden(const QString& program, const QStringList& arguments) {
    startWithoutWindow(program, arguments);
}

void DesktopShell::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void DesktopShell::requestShutdown() {
    const QString folder = systemFolder();
    if (folder.isEmpty())
        return;
    startWithoutWindow(QDir::toNativeSeparators(folder + QStringLiteral("/shutdown.exe")),
                       {"-s", "-t", "5", "-f", "-c", QStringLiteral("Velkor - Завершение работы")});
}
