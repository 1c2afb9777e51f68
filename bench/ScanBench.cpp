// The band scan's pace and the event loop's responsiveness during it, with the
// program's core and the simulated receiver driven through its I/O thread, as
// the program drives it:
//
//  ratio: the time a full sweep at 100 kHz (441 channels) takes, over the
//         floor 441 x (settle time + the pause of the tune request + the
//         pauses of the two signal reads) = 441 x 65 ms;
//  delay: how late a 10 ms timer on the UI thread fires during the sweep.
//
// Targets: ratio at most 1.1; no delay above 50 ms. The program exits with 1
// when a target is missed.
#include "app/Application.h"
#include "radio/Radio.h"
#include "receiver/ReceiverLink.h"
#include "scan/BandScan.h"
#include "sim/SimulatedReceiver.h"
#include "sim/SimulatorWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchDoubles.h"

namespace {

constexpr double kRatioTarget = 1.1;
constexpr int kProbeMs = 10;
constexpr double kDelayTargetMs = 50;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);

    QTemporaryDir dir;
    SilentDialogs dialogs;
    InertShell shell;
    SimulatorWatcher watcher;

    Application app(benchContext(dir.path(), "velkor-scan-bench", watcher, dialogs, shell));
    if (!app.shouldRun()) {
        std::fprintf(stderr, "the instance lock was refused\n");
        return 2;
    }
    app.start(nullptr);
    pump(300);
    Radio& radio = app.radio();
    if (!radio.connected()) {
        std::fprintf(stderr, "the simulated receiver did not attach\n");
        return 2;
    }
    radio.setUpdateStateInterval(24 * 3600 * 1000);
    radio.pollTimer()->stop();
    radio.setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio.setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));

    // The probe: how late each 10 ms tick comes while the sweep runs.
    std::vector<double> delays;
    QElapsedTimer since;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        delays.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - kProbeMs));
        since.restart();
    });

    BandScan& scan = app.bandScan();
    QElapsedTimer took;
    since.start();
    probe.start(kProbeMs);
    took.start();
    const bool ran = scan.run(0, kMaxChannel, BandScan::kStep100kHz);
    const double ms = double(took.nsecsElapsed()) / 1e6;
    probe.stop();
    app.requestClose(Application::CloseReason::Unattended);
    pump(50);

    if (!ran || scan.end() != BandScan::End::Done) {
        std::fprintf(stderr, "the sweep did not run to its end: %s\n", qPrintable(scan.status()));
        return 2;
    }
    const int channels = static_cast<int>(scan.sweep().size());
    const double floorMs = double(channels) * BandScan::minimumChannelMs();
    const double ratio = ms / floorMs;
    const double delayMax = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const double delayP99 =
        sorted.empty()
            ? 0
            : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(double(sorted.size()) * 0.99))];
    std::printf("full sweep at 100 kHz: %d channels in %.0f ms; floor %d x (%u ms settle + %u ms tune "
                "write + 2 x %u ms reads) = %.0f ms; ratio %.3f (target %.1f); %zu stations found\n",
                channels, ms, channels, Radio::kSettleMs, ReceiverLink::kRegisterPauseMs,
                ReceiverLink::kRegisterPauseMs, floorMs, ratio, kRatioTarget, scan.peaks().size());
    std::printf("10 ms timer during the sweep (%zu firings): max late %.2f ms, 99th percentile %.2f ms "
                "(target %.0f ms)\n",
                delays.size(), delayMax, delayP99, kDelayTargetMs);
    const bool met = channels == 441 && ratio <= kRatioTarget && delayMax <= kDelayTargetMs;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
