#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the program asks of the desktop: start another program without a
// window, open a web page, show a file in its folder, request a system
// shutdown in 5 seconds.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void startHidden(const QString& program, const QStringList& arguments) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    // The folder that holds `file`, in the desktop's file manager; the file is
    // selected where the file manager can do that.
    virtual void openFolder(const QString& file) = 0;
    // False when the request could not even be made (the shutdown tool did not
    // start); a request sent on to the system is true, whatever it answers.
    virtual bool requestShutdown() = 0;
};

// The production shell. On Linux: QProcess::startDetached, QDesktopServices,
// and systemd-logind's ScheduleShutdown("poweroff", now + 5 s) over D-Bus. On
// Windows: CreateProcessW by full paths (the shutdown tool of the system
// folder, Explorer of the Windows folder), ShellExecuteW for web pages only.
class DesktopShell : public Shell {
public:
    void startHidden(const QString& program, const QStringList& arguments) override;
    void openUrl(const QUrl& url) override;
    void openFolder(const QString& file) override;
    bool requestShutdown() override;
};
