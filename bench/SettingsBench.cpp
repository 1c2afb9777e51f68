// What the settings file costs at start and at close: the window's load step
// (its part of FormCreate: every key read, two values written back, the view
// applied) and its save step (FormClose: position and all thirty stations
// written through, each write on disk before the next). Two files: none at all
// (the first start) and the first-start file behind 1 MB of keys the program
// does not use, so every lookup has to pass them.
#include "app/TMain.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchDoubles.h"
#include "BenchSupport.h"

#include <chrono>
#include <memory>

namespace {

// About 1 MB of keys in a section of their own, ahead of the program's own.
QByteArray bulkyFile() {
    QByteArray bytes = "[ARCHIVE]\r\n";
    for (int n = 0; bytes.size() < 1024 * 1024; ++n)
        bytes += "ENTRY_" + QByteArray::number(n) + "=" + QByteArray(40, 'x') + "\r\n";
    bytes += "[VIEW]\r\nMODE=SIMPLE\r\nUpdateState=500\r\nTOP_S=100\r\nLEFT_S=100\r\n"
             "[SETTINGS]\r\nPOWER_OFF=-1\r\n[CHANNELS]\r\n";
    for (int n = 0; n < 12; ++n)
        bytes += "NAME_" + QByteArray::number(n) + "=Station " + QByteArray::number(n) + "\r\nFREQ_" +
                 QByteArray::number(n) + "=" + QByteArray::number(100 + n * 40) + "\r\n";
    return bytes;
}

void BM_SettingsLoadAndSave(benchmark::State& state) {
    const bool bulky = state.range(0) != 0;
    const QByteArray content = bulky ? bulkyFile() : QByteArray();
    SilentDialogs dialogs;
    InertShell shell;
    ManualHidDeviceWatcher watcher;
    double load = 0;
    double save = 0;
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
        const auto t0 = std::chrono::steady_clock::now();
        window.FormCreate();
        const auto t1 = std::chrono::steady_clock::now();
        app.FormClose();
        const auto t2 = std::chrono::steady_clock::now();
        const std::chrono::duration<double> loaded = t1 - t0;
        const std::chrono::duration<double> saved = t2 - t1;
        load += loaded.count();
        save += saved.count();
        state.SetIterationTime(loaded.count() + saved.count());
    }
    state.counters["load_ms"] = benchmark::Counter(load * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["save_ms"] = benchmark::Counter(save * 1e3, benchmark::Counter::kAvgIterations);
    state.SetLabel(bulky ? "1 MB file" : "first start");
}
BENCHMARK(BM_SettingsLoadAndSave)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
