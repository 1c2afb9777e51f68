// Costs of the command layer that the state poller pays on every tick: the
// round trip of a command on top of its mandated pause, and the CPU a pause
// burns while it keeps the event loop running.
#include "platform/WaitMs.h"
#include "receiver/ReceiverLink.h"
#include "receiver/RegisterMap.h"
#include "sim/SimulatedReceiver.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "ProcessCpu.h"
#include <chrono>
#include <ctime>

namespace {

struct Rig {
    SimulatedReceiver sim;
    ReceiverLink link{[](const QString&) {}};
    Rig() { link.HidDevice = &sim; }
};

// Commands without a pause: everything measured is overhead.
void BM_ReadEeprom(benchmark::State& state) {
    Rig rig;
    std::uint8_t value = 0;
    for (auto _ : state) {
        if (!rig.link.READ_EEPROM(EE_SNR_THRESHOLD, value))
            state.SkipWithError("READ_EEPROM failed");
        benchmark::DoNotOptimize(value);
        rig.sim.clearRequests();
    }
}
BENCHMARK(BM_ReadEeprom);

void BM_ReadIrChVl(benchmark::State& state) {
    Rig rig;
    std::uint8_t ir = 0, volume = 0;
    int channel = 0;
    for (auto _ : state) {
        if (!rig.link.READ_IR_CH_VL(ir, channel, volume))
            state.SkipWithError("READ_IR_CH_VL failed");
        benchmark::DoNotOptimize(channel);
        rig.sim.clearRequests();
    }
}
BENCHMARK(BM_ReadIrChVl);

// A register read carries a 5 ms pause; the counter is the time spent beyond it.
void BM_ReadI2cBeyondWait(benchmark::State& state) {
    Rig rig;
    std::uint32_t value = 0;
    double beyond = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!rig.link.READ_I2C(REG_SNR, value))
            state.SkipWithError("READ_I2C failed");
        const auto t1 = std::chrono::steady_clock::now();
        beyond += std::chrono::duration<double, std::micro>(t1 - t0).count() - 5000.0;
        benchmark::DoNotOptimize(value);
        rig.sim.clearRequests();
    }
    state.counters["beyond_wait_us"] = benchmark::Counter(beyond, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadI2cBeyondWait)->Unit(benchmark::kMillisecond)->Iterations(400);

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
