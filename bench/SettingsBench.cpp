// What the settings file costs at start and at close: the window's load step
// (its part of FormCreate: every key read, two values written back, the view
// applied) and its save step (FormClose: position and all thirty stations
// written as one save). Files: none at all (the first start) and the
// first-start file behind 1, 5 or 20 MB of keys the program does not use, so
// every lookup has to pass them. The load includes the language read that
// main() makes before the window exists. Besides the times it prints the peak
// memory the two steps took beyond what the process held before, and that
// peak against the file's size.
#include "window/TMain.h"
#include "app/SettingsFile.h"
#include "platform/Dialogs.h"
#include "platform/Language.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchDoubles.h"
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// About `megabytes` MB of keys in a section of their own, ahead of the program's own.
QByteArray bulkyFile(qint64 megabytes) {
    QByteArray bytes = "[ARCHIVE]\r\n";
    for (int n = 0; bytes.size() < megabytes * 1024 * 1024; ++n)
        bytes += "ENTRY_" + QByteArray::number(n) + "=" + QByteArray(40, 'x') + "\r\n";
    bytes += "[VIEW]\r\nMODE=SIMPLE\r\nUpdateState=500\r\nTOP_S=100\r\nLEFT_S=100\r\n"
             "[SETTINGS]\r\nPOWER_OFF=-1\r\n[CHANNELS]\r\n";
    for (int n = 0; n < 12; ++n)
        bytes += "NAME_" + QByteArray::number(n) + "=Station " + QByteArray::number(n) + "\r\nFREQ_" +
                 QByteArray::number(n) + "=" + QByteArray::number(100 + n * 40) + "\r\n";
    return bytes;
}

// The process's resident set now and at its peak since the last reset, in bytes.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Linux lets a process start its peak resident set afresh.
void resetPeak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void BM_SettingsLoadAndSave(benchmark::State& state) {
    const qint64 megabytes = state.range(0);
    const bool bulky = megabytes != 0;
    const QByteArray content = bulky ? bulkyFile(megabytes) : QByteArray();
    SilentDialogs dialogs;
    InertShell shell;
    ManualHidDeviceWatcher watcher;
    double load = 0;
    double save = 0;
    qint64 peakKb = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        if (bulky) {
            QFile file(dir.filePath("Velkor.ini"));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                state.SkipWithError("cannot write the settings file");
                return;
            }
        }
        Application app(benchContext(dir.path(), "velkor-settings-bench", watcher, dialogs, shell));
        if (!app.shouldRun()) {
            state.SkipWithError("the instance lock was refused");
            return;
        }
        TMain window(app);
        resetPeak();
        const qint64 before = statusKb("VmRSS:");
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            language::choose(SettingsFile(app.settingsPath()).language(), QStringLiteral("ru_RU.UTF-8")));
        window.FormCreate();
        const auto t1 = std::chrono::steady_clock::now();
        app.FormClose();
        const auto t2 = std::chrono::steady_clock::now();
        peakKb = std::max(peakKb, statusKb("VmHWM:") - before);
        const std::chrono::duration<double> loaded = t1 - t0;
        const std::chrono::duration<double> saved = t2 - t1;
        load += loaded.count();
        save += saved.count();
        state.SetIterationTime(loaded.count() + saved.count());
    }
    state.counters["load_ms"] = benchmark::Counter(load * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["save_ms"] = benchmark::Counter(save * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["peak_mb"] = static_cast<double>(peakKb) / 1024.0;
    if (bulky)
        state.counters["peak_x_file"] =
            static_cast<double>(peakKb) * 1024.0 / static_cast<double>(content.size());
    state.SetLabel(bulky ? QStringLiteral("%1 MB file").arg(megabytes).toStdString() : "first start");
}
BENCHMARK(BM_SettingsLoadAndSave)
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
