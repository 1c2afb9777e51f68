#pragma once

#include "platform/Dialogs.h"
#include "platform/Shell.h"

// Nothing a benchmark runs asks the desktop for anything; these only make sure
// nothing real could happen if it did.
class SilentDialogs : public Dialogs {
public:
    void showMessage(const QString&) override {}
    bool inputQuery(const QString&, const QString&, QString&) override { return false; }
    bool askYesNo(const QString&, const QString&) override { return false; }
};

class InertShell : public Shell {
public:
    void startHidden(const QString&, const QStringList&) override {}
    void openUrl(const QUrl&) override {}
    void requestShutdown() override {}
};
