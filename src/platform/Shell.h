#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// What the program asks of the desktop: start another program without a
// window, open a web page, request a system shutdown in 5 seconds.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void startHidden(const QString& program, const QStringList& arguments) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void requestShutdown() = 0;
};

// The production shell: QProcess::startDetached, QDesktopServices, and on Linux
// systemd-logind's ScheduleShutdown("poweroff", now + 5 s) over D-Bus (on
// Windows the shutdown tool's command line).
class DesktopShell : public Shell {
public:
    void startHidden(const QString& program, const QStringList& arguments) override;
    void openUrl(const QUrl& url) override;
    void requestShutdown() override;
};
