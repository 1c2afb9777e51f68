#pragma once

#include "app/TMain.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"
#include "sim/SimulatedReceiver.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

// Dialogs whose answers the test scripts; every box shown is recorded.
class ScriptedDialogs : public Dialogs {
public:
    void setOwner(QWidget* w) override { owner = w; }
    void showMessage(const QString& text) override {
        if (whileShown)
            whileShown();
        messages << text;
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;

    QStringList messages;
    QStringList questions;                             // captions and prompts seen, "caption|prompt|prefill"
    std::deque<std::pair<bool, QString>> inputAnswers; // (confirmed, text)
    std::deque<bool> yesNoAnswers;
    QWidget* owner = nullptr;
    std::function<void()> whileShown; // runs while each box is "open"
};

// A shell that only records what it was asked; it never starts or opens anything.
class RecordingShell : public Shell {
public:
    void startHidden(const QString& program, const QStringList& arguments) override {
        started << (program + (arguments.isEmpty() ? QString() : " " + arguments.join(' ')));
    }
    void openUrl(const QUrl& url) override { opened << url.toString(); }
    void requestShutdown() override { ++shutdowns; }

    QStringList started;
    QStringList opened;
    int shutdowns = 0;
};

// A window on doubles in its own temporary folder, with a simulated receiver at
// hand (not plugged in until the test says so).
class TestWindow {
public:
    explicit TestWindow(QStringList arguments = {}, bool create = true);
    ~TestWindow();

    // The seams of a test window: doubles, data in `dataDir`, the lock in `lockDir`.
    static TMainContext context(const QString& dataDir, const QString& lockDir, ScriptedDialogs& dialogs,
                                RecordingShell& shell, HidDeviceWatcher* watcher = nullptr);

    // Writes Velkor.ini before the window is built (use with create = false).
    static void writeIni(const QString& folder, const QByteArray& cp1251Text);

    // Builds TMain and runs FormCreate (when not done by the constructor).
    void create();
    // Plugs the simulated receiver in and lets the event loop deliver it.
    void plug();
    void unplug();
    // Runs the event loop for `ms` milliseconds.
    static void pump(int ms = 0);

    QString dir() const { return m_dir.path(); }
    QByteArray iniBytes() const;
    QByteArray logBytes() const;
    QString iniText() const; // decoded, CR LF as \n
    QString logText() const; // decoded, CR LF as \n
    void enableLog();

    QTemporaryDir m_dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ManualHidDeviceWatcher watcher;
    std::shared_ptr<SimulatedReceiver> sim;
    QStringList arguments;
    int quitCalls = 0;
    std::function<void()> onQuit; // run at the quit, after the counter

    std::unique_ptr<TMain> w;
    TMain& operator*() { return *w; }
    TMain* operator->() { return w.get(); }
};
