// Costs of the command layer that the state poller pays on every tick: the
// round trip of a command on top of its mandated pause, and the CPU a pause
// burns while it keeps the event loop running. The commands go through the
// I/O thread as the program sends them ("threaded", with that thread's own CPU
// time per command) and, for comparison, straight to the receiver ("direct").
#include "platform/WaitMs.h"
#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatedReceiver.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "ProcessCpu.h"
#include <chrono>
#include <ctime>
#include <memory>

namespace {

struct Rig {
    std::shared_ptr<SimulatedReceiver> sim = std::make_shared<SimulatedReceiver>();
    std::unique_ptr<ThreadedDevice> threaded;
    ReceiverLink link{[](const QString&) {}};
    explicit Rig(bool throughIoThread) {
        if (throughIoThread) {
            threaded = std::make_unique<ThreadedDevice>(sim);
            link.HidDevice = threaded.get();
        } else {
            link.HidDevice = sim.get();
        }
    }
    // The I/O thread's CPU time so far, in seconds; 0 when there is none.
    double ioCpuSeconds() {
        if (!threaded)
            return 0;
        return threaded->onDeviceThread([] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        });
    }
    // Between iterations: the I/O thread is idle then, so the list is ours.
    void clearRequests() {
        if (threaded)
            threaded->onDeviceThread([this] {
                sim->clearRequests();
                return true; // the thread hands back a value
            });
        else
            sim->clearRequests();
    }
};

void finish(benchmark::State& state, Rig& rig, double ioStart) {
    if (rig.threaded)
        state.counters["io_thread_cpu_us"] =
            benchmark::Counter((rig.ioCpuSeconds() - ioStart) * 1e6, benchmark::Counter::kAvgIterations);
    state.SetLabel(rig.threaded ? "threaded" : "direct");
}

// Commands without a pause: everything measured is overhead.
void BM_ReadEeprom(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    std::uint8_t value = 0;
    const double ioStart = rig.ioCpuSeconds();
    for (auto _ : state) {
        if (!rig.link.READ_EEPROM(EE_SNR_THRESHOLD, value))
            state.SkipWithError("READ_EEPROM failed");
        benchmark::DoNotOptimize(value);
        rig.clearRequests();
    }
    finish(state, rig, ioStart);
}
BENCHMARK(BM_ReadEeprom)->Arg(1)->Arg(0);

void BM_ReadIrChVl(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    std::uint8_t ir = 0, volume = 0;
    int channel = 0;
    const double ioStart = rig.ioCpuSeconds();
    for (auto _ : state) {
        if (!rig.link.READ_IR_CH_VL(ir, channel, volume))
            state.SkipWithError("READ_IR_CH_VL failed");
        benchmark::DoNotOptimize(channel);
        rig.clearRequests();
    }
    finish(state, rig, ioStart);
}
BENCHMARK(BM_ReadIrChVl)->Arg(1)->Arg(0);

// A register read carries a 5 ms pause; the counter is the time spent beyond it.
void BM_ReadI2cBeyondWait(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    std::uint32_t value = 0;
    double beyond = 0;
    const double ioStart = rig.ioCpuSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!rig.link.READ_I2C(REG_SNR, value))
            state.SkipWithError("READ_I2C failed");
        const auto t1 = std::chrono::steady_clock::now();
        beyond += std::chrono::duration<double, std::micro>(t1 - t0).count() - 5000.0;
        benchmark::DoNotOptimize(value);
        rig.clearRequests();
    }
    state.counters["beyond_wait_us"] = benchmark::Counter(beyond, benchmark::Counter::kAvgIterations);
    finish(state, rig, ioStart);
}
BENCHMARK(BM_ReadI2cBeyondWait)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(400);

// Reads the system tick and counts the reads: a wait that sleeps until its
// deadline looks at the clock three times (start, before and after the sleep).
class CountingClock : public Clock {
public:
    quint32 tickMs() const override {
        ++reads;
        return SystemClock::instance().tickMs();
    }
    QDateTime now() const override { return SystemClock::instance().now(); }
    mutable long reads = 0;
};

// Process CPU time burnt by one WaitMs(5): a spinning wait would cost about 5 ms.
void BM_WaitMs5Cpu(benchmark::State& state) {
    CountingClock clock;
    double cpu = 0;
    double beyond = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        WaitMs(5, clock);
        const auto t1 = std::chrono::steady_clock::now();
        cpu += processCpuSeconds() - c0;
        beyond += std::chrono::duration<double, std::micro>(t1 - t0).count() - 5000.0;
    }
    state.counters["cpu_us_per_wait"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["beyond_wait_us"] = benchmark::Counter(beyond, benchmark::Counter::kAvgIterations);
    state.counters["clock_reads"] =
        benchmark::Counter(static_cast<double>(clock.reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaitMs5Cpu)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char** argv) {
    return runBenchmarks<QCoreApplication>(argc, argv);
}
