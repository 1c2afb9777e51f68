// What one connected poll tick costs on top of the waits the receiver's
// protocol requires: every register read or write and every EEPROM write
// pauses 5 ms between request and answer. A tick reads five registers itself
// and the station marks read the channel once more, so about 30 ms of each
// tick is waiting by design. The tick runs against the simulated receiver, so
// the figure is the program's own share (commands, display updates, station
// marks, tray hint), not USB latency.
#include "app/TMain.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"
#include "sim/SimulatedReceiver.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "BenchDoubles.h"
#include "BenchSupport.h"

#include "ProcessCpu.h"
#include <chrono>
#include <ctime>
#include <memory>

namespace {

// The pause each command makes between its request and its answer.
double mandatedWaitSeconds(const SimulatedReceiver& sim) {
    double ms = 0;
    for (const FeatureReport& r : sim.requests) {
        switch (r[1]) {
        case 0xA0: // register read
        case 0x0A: // register write
        case 0x0E: // EEPROM write
            ms += 5;
            break;
        case 0xD1: // device ID write
            ms += 20;
            break;
        default:
            break;
        }
    }
    return ms / 1000.0;
}

// The program and its window with the simulated receiver attached and every timer stopped, so
// the only work measured is the tick the benchmark runs.
struct Rig {
    QTemporaryDir dir;
    SilentDialogs dialogs;
    InertShell shell;
    ManualHidDeviceWatcher watcher;
    std::shared_ptr<SimulatedReceiver> sim = std::make_shared<SimulatedReceiver>();
    std::unique_ptr<Application> app;
    std::unique_ptr<TMain> window;

    bool start() {
        app = std::make_unique<Application>(
            benchContext(dir.path(), "velkor-poll-bench", watcher, dialogs, shell));
        if (!app->shouldRun())
            return false;
        window = std::make_unique<TMain>(*app);
        window->FormCreate();
        watcher.plug(sim);
        QCoreApplication::processEvents();
        Radio& radio = app->radio();
        for (QTimer* t : {radio.pollTimer(), app->scheduleTimer(), app->versionTimer(), window->TimerAutoHide,
                          radio.volUpTimer(), radio.powerOffTimer()})
            t->stop();
        radio.setUpdateStateInterval(24 * 3600 * 1000); // no tick of its own between ours
        return radio.connected();
    }

    ~Rig() {
        if (app && !app->closed())
            app->FormClose();
        window.reset();
    }
};

void BM_ConnectedPollTick(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("the simulated receiver did not attach");
        return;
    }
    Radio& radio = rig.app->radio();
    double beyondWaits = 0;
    double mandated = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        radio.pollTick();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpu += processCpuSeconds() - cpuStart;
        radio.pollTimer()->stop();
        const double waits = mandatedWaitSeconds(*rig.sim);
        rig.sim->clearRequests();
        state.SetIterationTime(elapsed.count());
        mandated += waits;
        beyondWaits += elapsed.count() - waits;
    }
    if (!radio.connected())
        state.SkipWithError("the receiver went away during the run");
    state.counters["beyond_waits_ms"] =
        benchmark::Counter(beyondWaits * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["mandated_wait_ms"] =
        benchmark::Counter(mandated * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConnectedPollTick)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
