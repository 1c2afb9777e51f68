// What one connected poll tick costs on top of the waits the receiver's
// protocol requires: every register read or write and every EEPROM write
// pauses 5 ms between request and answer. A tick reads five registers itself
// and the station marks read the channel once more, so about 30 ms of each
// tick is waiting by design. The tick runs against the simulated receiver, so
// the figure is the program's own share (commands, display updates, station
// marks, tray hint), not USB latency: once with the receiver behind the I/O
// thread, as the program and a real receiver run every call ("threaded"), and
// once plugged in on the UI thread for comparison ("direct"). The threaded run
// also prints the I/O thread's own CPU time per tick.
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "receiver/HidDeviceWatcher.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatedReceiver.h"
#include "window/TMain.h"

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
    std::shared_ptr<ThreadedDevice> threaded;
    std::unique_ptr<Application> app;
    std::unique_ptr<TMain> window;

    bool start(bool throughIoThread) {
        app = std::make_unique<Application>(
            benchContext(dir.path(), "velkor-poll-bench", watcher, dialogs, shell));
        if (!app->shouldRun())
            return false;
        window = std::make_unique<TMain>(*app);
        window->FormCreate();
        if (throughIoThread) {
            threaded = std::make_shared<ThreadedDevice>(sim);
            watcher.plug(threaded);
        } else {
            watcher.plug(sim);
        }
        QCoreApplication::processEvents();
        Radio& radio = app->radio();
        radio.setPolling(false);
        for (QTimer* t : {app->scheduleTimer(), app->versionTimer(), window->findChild<QTimer*>(QStringLiteral("TimerAutoHide"))})
            t->stop();
        app->schedule().ramp().stop();
        app->powerOff().stopCountdown();
        radio.setUpdateStateInterval(24 * 3600 * 1000); // no tick of its own between ours
        return radio.connected();
    }

    ~Rig() {
        if (app && !app->closed())
            app->FormClose();
        window.reset();
    }
};

// CPU time the calling thread has used, in seconds.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ConnectedPollTick(benchmark::State& state) {
    const bool throughIoThread = state.range(0) != 0;
    Rig rig;
    if (!rig.start(throughIoThread)) {
        state.SkipWithError("the simulated receiver did not attach");
        return;
    }
    Radio& radio = rig.app->radio();
    double beyondWaits = 0;
    double mandated = 0;
    double cpu = 0;
    double ioCpu = 0;
    for (auto _ : state) {
        const double ioStart = rig.threaded ? rig.threaded->onDeviceThread(threadCpuSeconds) : 0.0;
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        radio.pollTick();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        cpu += processCpuSeconds() - cpuStart;
        if (rig.threaded)
            ioCpu += rig.threaded->onDeviceThread(threadCpuSeconds) - ioStart;
        radio.setPolling(false);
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
    if (throughIoThread)
        state.counters["io_thread_cpu_ms"] =
            benchmark::Counter(ioCpu * 1e3, benchmark::Counter::kAvgIterations);
    state.SetLabel(throughIoThread ? "threaded" : "direct");
}
BENCHMARK(BM_ConnectedPollTick)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QApplication>(argc, argv);
}
