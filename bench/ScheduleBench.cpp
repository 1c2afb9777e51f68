// The schedule file at its largest, 1 MiB, checked as the program checks it
// every few seconds with the action log on: the first check reads and parses
// the file, the later ones only look whether it changed and compare its lines
// with the time.
//
//  1. a million lines, each only its line break;
//  2. half a million short lines, none of which can work (each would be named
//     in the log);
//  3. full lines with fixed dates that never match now, about 25,000 of them.
//
// Targets: every check after the first parse under 10 ms of UI time; the
// first parse under 500 ms; the file parsed once. The program exits with 1
// when a target is missed.
#include "app/Application.h"
#include "sim/SimulatorWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchDoubles.h"

namespace {

constexpr int kChecks = 50;
constexpr double kCheckTargetMs = 10;
constexpr double kParseTargetMs = 500;

struct Figures {
    double firstMs = 0;
    double medianMs = 0;
    double maxMs = 0;
    int parses = 0;
};

double elapsedMs(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

Figures run(Application& app, const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "the schedule file could not be written\n");
    file.close();
    Schedule& schedule = app.schedule();
    const int parsesBefore = schedule.parses();
    Figures f;
    QElapsedTimer t;
    t.start();
    schedule.check();
    f.firstMs = elapsedMs(t);
    std::vector<double> checks;
    for (int i = 0; i < kChecks; ++i) {
        t.start();
        schedule.check();
        checks.push_back(elapsedMs(t));
    }
    app.scheduleTimer()->stop();
    std::sort(checks.begin(), checks.end());
    f.medianMs = checks[checks.size() / 2];
    f.maxMs = checks.back();
    f.parses = schedule.parses() - parsesBefore;
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    QTemporaryDir dir;
    {
        QFile ini(dir.path() + "/Velkor.ini");
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[SETTINGS]\r\nLOG=1\r\n") <= 0) {
            std::fprintf(stderr, "the settings file could not be written\n");
            return 2;
        }
    }
    SilentDialogs dialogs;
    InertShell shell;
    SimulatorWatcher watcher;
    AppContext ctx = benchContext(dir.path(), "velkor-schedule-bench", watcher, dialogs, shell);
    ctx.controller = nullptr; // no receiver: nothing in these files applies
    Application app(ctx);
    if (!app.shouldRun()) {
        std::fprintf(stderr, "the instance lock was refused\n");
        return 2;
    }
    app.start(nullptr);
    app.scheduleTimer()->stop();
    const QString path = app.schedule().filePath();

    const QByteArray breaks(int(Schedule::kMaxFileBytes), '\n');
    QByteArray shortLines;
    while (shortLines.size() + 2 <= Schedule::kMaxFileBytes)
        shortLines += "x\n";
    QByteArray fullLines;
    const QByteArray line = "01.01.2001 2 00:00:00 STATION=754,8,300\r\n";
    while (fullLines.size() + line.size() <= Schedule::kMaxFileBytes)
        fullLines += line;

    struct Case {
        const char* what;
        const QByteArray& bytes;
        int lines;
    };
    bool met = true;
    for (const Case& c : {Case{"line breaks only", breaks, int(breaks.count('\n'))},
                          Case{"short broken lines", shortLines, int(shortLines.count('\n'))},
                          Case{"full lines that never match", fullLines, int(fullLines.count('\n'))}}) {
        const qint64 logBefore = QFileInfo(app.logPath()).size();
        const Figures f = run(app, path, c.bytes);
        const qint64 logGrew = QFileInfo(app.logPath()).size() - logBefore;
        std::printf("%s (%d lines, %lld bytes): first check with the parse %.1f ms (target %.0f ms); "
                    "%d later checks: median %.3f ms, max %.3f ms (target %.0f ms); parsed %d time(s); "
                    "log grew %lld bytes\n",
                    c.what, c.lines, static_cast<long long>(c.bytes.size()), f.firstMs, kParseTargetMs,
                    kChecks, f.medianMs, f.maxMs, kCheckTargetMs, f.parses, static_cast<long long>(logGrew));
        met = met && f.firstMs <= kParseTargetMs && f.maxMs <= kCheckTargetMs && f.parses == 1;
    }
    app.requestClose(Application::CloseReason::Unattended);
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
