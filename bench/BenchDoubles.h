#pragma once

#include "app/Application.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QEventLoop>
#include <QTimer>

// Nothing a benchmark runs asks the desktop for anything; these only make sure
// nothing real could happen if it did.
class SilentDialogs : public Dialogs {
public:
    void showMessage(const QString&) override {}
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    bool askYesNo(const QString&, const QString&) override { return false; }
    int askChoice(const QString&, const QString&, const QStringList&) override { return -1; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    QString openFileName(const QString&, const QString&) override { return QString(); }
};

class InertShell : public Shell {
public:
    void startHidden(const QString&, const QStringList&) override {}
    void openUrl(const QUrl&) override {}
    void requestShutdown() override {}
};

// The seams of a benchmark's program: doubles, its files and lock in `folder`,
// no quit of the application.
inline AppContext benchContext(const QString& folder, const QString& lockName, HidDeviceWatcher& watcher,
                               Dialogs& dialogs, Shell& shell) {
    AppContext ctx;
    ctx.dataDir = folder;
    ctx.controller = &watcher;
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.instanceLockName = lockName;
    ctx.instanceLockDir = folder;
    ctx.programFile = "Velkor";
    ctx.quit = [] {};
    return ctx;
}

// Runs the event loop for `ms` milliseconds.
inline void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
