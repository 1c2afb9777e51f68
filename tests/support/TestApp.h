#pragma once

#include "app/Application.h"
#include "platform/Balloons.h"
#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"
#include "sim/SimulatedReceiver.h"
#include "support/RadioTimers.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Dialogs whose answers the test scripts; every box shown is recorded.
class ScriptedDialogs : public Dialogs {
public:
    void setOwner(QObject* w) override { owner = w; }
    QObject* currentOwner() const override { return owner; }
    void showMessage(const QString& text) override {
        if (whileShown)
            whileShown();
        messages << text;
    }
    // Recorded as showMessage's box; the action's label is kept in
    // `messageActions`, and `actionAnswers` says whether it was clicked.
    bool showMessageWithAction(const QString& text, const QString& action) override {
        showMessage(text);
        messageActions << action;
        if (actionAnswers.empty())
            return false;
        const bool clicked = actionAnswers.front();
        actionAnswers.pop_front();
        return clicked;
    }
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    // Answered from yesNoAnswers as well; the text is also kept in `aboutTexts`.
    bool askAboutText(const QString& text, const QString& caption) override {
        aboutTexts << text;
        return askYesNo(text, caption);
    }
    int askChoice(const QString& text, const QString& caption, const QStringList& buttons) override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) override;
    QString openFileName(const QString& caption, const QString& filter) override;

    QStringList messages;
    QStringList messageActions;
    std::deque<bool> actionAnswers;
    QStringList questions;                             // captions and prompts seen, "caption|prompt|prefill"
    QStringList aboutTexts;                            // texts from outside asked about
    std::deque<std::pair<bool, QString>> inputAnswers; // (confirmed, text)
    std::deque<bool> yesNoAnswers;
    std::deque<int> choiceAnswers; // index of the button, -1 closes the box
    std::deque<QString> fileNames; // names given to the file boxes, empty cancels
    QObject* owner = nullptr;
    std::function<void()> whileShown; // runs while each box is "open"
};

// A shell that only records what it was asked; it never starts or opens anything.
class RecordingShell : public Shell {
public:
    void startHidden(const QString& program, const QStringList& arguments) override {
        started << (program + (arguments.isEmpty() ? QString() : " " + arguments.join(' ')));
    }
    void openUrl(const QUrl& url) override { opened << url.toString(); }
    void openFolder(const QString& file) override { folders << file; }
    bool requestShutdown() override {
        ++shutdowns;
        return !shutdownFails;
    }

    QStringList started;
    QStringList opened;
    QStringList folders;
    int shutdowns = 0;
    bool shutdownFails = false; // the shutdown tool would not start
};

// Balloons that are only counted and remembered.
class RecordingBalloons : public Balloons {
public:
    void BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) override {
        ++count;
        last = {title, text, kind, ms, count};
    }
    Balloon last;
    int count = 0;
};

// Beeps that are only counted, each with the program's tick at which it sounded.
class CountingBeeper : public Beeper {
public:
    explicit CountingBeeper(const Clock& clock = SystemClock::instance()) : m_clock(&clock) {}
    void setClock(const Clock& clock) { m_clock = &clock; }
    void beep() override {
        ticks.push_back(m_clock->tickMs());
        if (onBeep)
            onBeep();
    }
    int count() const { return static_cast<int>(ticks.size()); }
    std::vector<quint32> ticks;
    std::function<void()> onBeep; // runs at each beep, after it is counted

private:
    const Clock* m_clock;
};

// The program without a window, on doubles in its own temporary folder, with a
// simulated receiver at hand (not plugged in until the test says so).
class TestApp {
public:
    explicit TestApp(QStringList arguments = {}, bool create = true);
    virtual ~TestApp();

    // The seams of a test program: doubles, data in `dataDir`, the lock in `lockDir`.
    static AppContext context(const QString& dataDir, const QString& lockDir, ScriptedDialogs& dialogs,
                              RecordingShell& shell, HidDeviceWatcher* watcher = nullptr);

    // Writes Velkor.ini before the program starts (use with create = false).
    static void writeIni(const QString& folder, const QByteArray& cp1251Text);

    // Builds the application and starts it, showing nothing.
    void create();
    // Plugs the simulated receiver in and lets the event loop deliver it.
    void plug();
    void unplug();
    // Runs the event loop for `ms` milliseconds.
    static void pump(int ms = 0);
    // Runs the event loop until `done` holds; false when it still does not after
    // `limitMs`, so a test fails instead of hanging.
    static bool pumpUntil(const std::function<bool()>& done, int limitMs = 15000);

    Application& app() { return *application; }
    Radio& radio() { return application->radio(); }
    StationBook& stations() { return application->stations(); }

    QString dir() const { return m_dir.path(); }
    QByteArray iniBytes() const;
    QByteArray logBytes() const;
    QString iniText() const; // decoded, CR LF as \n
    QString logText() const; // decoded, CR LF as \n
    void enableLog();

    QTemporaryDir m_dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingBalloons balloons;
    CountingBeeper beeper;
    // The program's clock; null: the system clock. Set before create().
    const Clock* clock = nullptr;
    ManualHidDeviceWatcher watcher;
    // The watcher the program listens to; null: `watcher`. Set before create().
    HidDeviceWatcher* controller = nullptr;
    std::shared_ptr<SimulatedReceiver> sim;
    QStringList arguments;
    int quitCalls = 0;
    std::function<void()> onQuit; // run at the quit, after the counter

    std::unique_ptr<Application> application;

protected:
    // The application on this fixture's doubles, not yet started.
    void build();
};
