#include "platform/Shell.h"

#include "platform/ShellCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <string>

#include <windows.h>

#include <shellapi.h>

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

// A folder the system names, asked of the system: a program of the same name
// in the program's folder, the working folder or the PATH is never the one run.
QString askedFolder(UINT (*ask)(LPWSTR, UINT)) {
    wchar_t buffer[MAX_PATH];
    const UINT length = ask(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, static_cast<int>(length)));
}

// `command` exactly as built: the program named in full (no search), no handle
// of ours passed on, started in the program's own folder.
bool start(const ProcessCommand& command, DWORD flags) {
    const std::wstring program = command.program.toStdWString();
    std::wstring line = command.commandLine.toStdWString();
    const std::wstring folder =
        QDir::toNativeSeparators(QFileInfo(command.program).absolutePath()).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (flags & CREATE_NO_WINDOW) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          folder.c_str(), &startup, &started))
        return false;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

} // namespace

void DesktopShell::startHidden(const QString& program, const QStringList& arguments) {
    startWithoutWindow(program, arguments);
}

void DesktopShell::openUrl(const QUrl& url) {
    // Only web pages: the shell would run a program or open any file it was
    // handed as well.
    const std::optional<QString> address = webAddress(url);
    if (!address)
        return;
    ::ShellExecuteW(nullptr, L"open", address->toStdWString().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void DesktopShell::openFolder(const QString& file) {
    const QString windows = askedFolder(::GetWindowsDirectoryW);
    if (!windows.isEmpty())
        start(revealCommand(windows, QFileInfo(file).absoluteFilePath()), 0);
}

bool DesktopShell::requestShutdown() {
    const QString system = askedFolder(::GetSystemDirectoryW);
    return !system.isEmpty() && start(shutdownCommand(system), CREATE_NO_WINDOW);
}
