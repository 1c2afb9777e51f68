/*
 * Answers dialog boxes from queues the test fills, and runs the program on doubles in a temporary
 * folder. A question is recorded first, then its answer is taken from the front of its queue; an
 * empty queue acts as a cancelled box. The fixture builds the application in build(), starts it in
 * create(), and moves it along by pumping the event loop, as plugging and unplugging the receiver
 * do. Settings such as the clock, the watcher or an ini file must be in place before create().
 */
#include "support/TestApp.h"

#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "VelkorConfig.h"

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    if (whileShown)
        whileShown();
    // Recorded before `value` can change, so the third part is the prefill the user would have
    // seen.
    questions << caption + "|" + prompt + "|" + value;
    if (inputAnswers.empty())
        return false;
    auto [ok, text] = inputAnswers.front();
    inputAnswers.pop_front();
    // A box that was not confirmed leaves the caller's `value` as it was, even if the script gave
    // a text.
    if (ok)
        value = text;
    return ok;
}

bool ScriptedDialogs::askYesNo(const QString& text, const QString& caption) {
    if (whileShown)
        whileShown();
    questions << caption + "|" + text;
    if (yesNoAnswers.empty())
        return false;
    bool yes = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return yes;
}

int ScriptedDialogs::askChoice(const QString& text, const QString& caption, const QStringList& buttons) {
    if (whileShown)
        whileShown();
    questions << caption + "|" + text + "|" + buttons.join('/');
    if (choiceAnswers.empty())
        return -1;
    const int choice = choiceAnswers.front();
    choiceAnswers.pop_front();
    return choice;
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString& suggested,
                                      const QString& filter) {
    questions << caption + "|" + suggested + "|" + filter;
    if (fileNames.empty())
        return {};
    const QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}

// Shares the queue and the record of the save box: with no suggested name the entry reads
// "caption||filter".
QString ScriptedDialogs::openFileName(const QString& caption, const QString& filter) {
    return saveFileName(caption, QString(), filter);
}

TestApp::TestApp(QStringList args, bool doCreate)
    : sim(std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1))),
      arguments(std::move(args)) {
    watcher.start();
    if (doCreate)
        create();
}

TestApp::~TestApp() {
    // Skipped when the program has been closed already, by the test or by a derived fixture's
    // destructor.
    if (application && !application->closed())
        application->FormClose();
    application.reset();
}

void TestApp::writeIni(const QString& folder, const QByteArray& cp1251Text) {
    QFile f(folder + "/Velkor.ini");
    if (f.open(QIODevice::WriteOnly))
        f.write(cp1251Text);
}

AppContext TestApp::context(const QString& dataDir, const QString& lockDir, ScriptedDialogs& dialogs,
                            RecordingShell& shell, HidDeviceWatcher* watcher) {
    AppContext ctx;
    ctx.dataDir = dataDir;
    ctx.controller = watcher;
    ctx.dialogs = &dialogs;
    ctx.shell = &shell;
    ctx.instanceLockName = "velkor-test-lock";
    ctx.instanceLockDir = lockDir;
    ctx.programFile = "Velkor";
    ctx.quit = [] {};
    ctx.instanceWaitMs = 50;
    ctx.updateWaitMs = 10;
    return ctx;
}

void TestApp::build() {
    AppContext ctx = context(m_dir.path(), m_dir.path(), dialogs, shell, controller ? controller : &watcher);
    ctx.arguments = arguments;
    ctx.clock = clock;
    // The beeper and the receiver get the program's own clock before the application exists, so
    // that all their ticks can be compared.
    if (clock) {
        beeper.setClock(*clock);
        sim->setClock(*clock);
    }
    // Replaces the quit that does nothing from context(), so a test can count quits.
    ctx.quit = [this] {
        ++quitCalls;
        if (onQuit)
            onQuit();
    };
    application = std::make_unique<Application>(ctx);
}

void TestApp::create() {
    build();
    // The doubles go in before start(), so what sounds or shows during the start is recorded too.
    application->services().setBalloons(&balloons);
    application->services().setBeeper(&beeper);
    if (application->shouldRun())
        application->start(nullptr);
}

void TestApp::plug() {
    watcher.plug(sim);
    pump();
}

void TestApp::unplug() {
    sim->unplugged = true;
    watcher.unplug(sim);
    pump();
}

void TestApp::pump(int ms) {
    QElapsedTimer t;
    t.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (t.elapsed() < ms) {
        QEventLoop loop;
        // Waits only for what is left: pump(50) with 20 ms gone arms a 30 ms timer. The lower
        // bound of 1 covers time running out after the loop's check. With `ms` 0 the loop is
        // skipped and only the two passes over pending events run.
        QTimer::singleShot(std::max<qint64>(1, ms - t.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TestApp::pumpUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that holds already returns true without
    // running any events.
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        // A timer that repeats: on Windows the loop's end can go by unseen when
        // it comes inside a handler whose own pauses only handle what is
        // pending (a jumping clock's), and the loop would then sleep until some
        // later event; the next tick ends it.
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(5);
        loop.exec();
    }
    return true;
}

QByteArray TestApp::iniBytes() const {
    QFile f(m_dir.path() + "/Velkor.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray TestApp::logBytes() const {
    QFile f(m_dir.path() + "/Velkor.log");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestApp::iniText() const {
    return fromCp1251(iniBytes()).replace("\r\n", "\n");
}
QString TestApp::logText() const {
    return fromCp1251(logBytes()).replace("\r\n", "\n");
}

void TestApp::enableLog() {
    // The option can only be toggled, so without this check a second call would switch the log
    // off.
    if (!application->option(Application::Option::Log))
        application->toggleOption(Application::Option::Log);
}
