// The band scan's pace and the event loop's responsiveness during it, with the
// program's core and the simulated receiver driven through its I/O thread, as
// the program drives it:
//
//  ratio: the time a full sweep at 100 kHz (441 channels) takes, over the
//         floor 441 x (settle time + the pause of the tune request + the
//         pauses of the two signal reads) = 441 x 65 ms;
//  delay: how late a 10 ms timer on the UI thread fires during the sweep,
//         once with the core alone and once with the real windows: the main
//         window and the scan window, whose plot is repainted at every point,
//         started by a click on its Start button as a person starts it.
//
// Targets: ratio at most 1.1; no delay above 50 ms. The program exits with 1
// when a target is missed. The windows are drawn on the platform Qt is given
// (offscreen unless QT_QPA_PLATFORM says otherwise, e.g. xcb under Xvfb).
#include "app/Application.h"
#include "window/ScanWindow.h"
#include "window/TMain.h"
#include "radio/Radio.h"
#include "receiver/ReceiverLink.h"
#include "scan/BandScan.h"
#include "sim/SimulatedReceiver.h"
#include "sim/SimulatorWatcher.h"

#include <QApplication>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QAction>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchDoubles.h"

namespace {

constexpr double kRatioTarget = 1.1;
constexpr int kProbeMs = 10;
constexpr double kDelayTargetMs = 50;

struct Lateness {
    double max = 0;
    double p99 = 0;
    std::size_t firings = 0;
};

// Runs `sweep` while a 10 ms timer on the UI thread notes how late it fires.
template <typename Sweep>
Lateness measureLateness(Sweep&& sweep) {
    std::vector<double> delays;
    QElapsedTimer since;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        delays.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - kProbeMs));
        since.restart();
    });
    since.start();
    probe.start(kProbeMs);
    sweep();
    probe.stop();
    Lateness out;
    out.firings = delays.size();
    if (delays.empty())
        return out;
    std::sort(delays.begin(), delays.end());
    out.max = delays.back();
    out.p99 = delays[std::min(delays.size() - 1, static_cast<std::size_t>(double(delays.size()) * 0.99))];
    return out;
}

void printLateness(const char* what, const Lateness& l) {
    std::printf("10 ms UI timer during the sweep, %s (%zu firings): max late %.2f ms, 99th percentile %.2f ms "
                "(target %.0f ms)\n",
                what, l.firings, l.max, l.p99, kDelayTargetMs);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    SilentDialogs dialogs;
    InertShell shell;
    SimulatorWatcher watcher;

    Application app(benchContext(dir.path(), "velkor-scan-bench", watcher, dialogs, shell));
    if (!app.shouldRun()) {
        std::fprintf(stderr, "the instance lock was refused\n");
        return 2;
    }
    TMain window(app);
    window.FormCreate();
    // The start's own work (the first paint, the receiver's arrival) is over
    // before a person could open the scan window.
    pump(1500);
    Radio& radio = app.radio();
    if (!radio.connected()) {
        std::fprintf(stderr, "the simulated receiver did not attach\n");
        return 2;
    }
    radio.setUpdateStateInterval(24 * 3600 * 1000);
    radio.setPolling(false);
    radio.setThresholdText(Radio::Threshold::Snr, QStringLiteral("8"));
    radio.setThresholdText(Radio::Threshold::Rssi, QStringLiteral("15"));
    BandScan& scan = app.bandScan();

    // ---- 1. the core alone ----
    bool ran = false;
    double ms = 0;
    const Lateness core = measureLateness([&] {
        QElapsedTimer took;
        took.start();
        ran = scan.run(0, kMaxChannel, BandScan::kStep100kHz);
        ms = double(took.nsecsElapsed()) / 1e6;
    });
    if (!ran || scan.end() != BandScan::End::Done) {
        std::fprintf(stderr, "the sweep did not run to its end: %s\n", qPrintable(scan.status()));
        return 2;
    }
    const int channels = static_cast<int>(scan.sweep().size());
    const std::size_t stations = scan.peaks().size();

    // ---- 2. the same sweep from the scan window ----
    window.findChild<QAction*>(QStringLiteral("MenuScan"))->trigger();
    ScanWindow* scanWindow = window.scanWindow();
    if (!scanWindow || !scanWindow->isVisible()) {
        std::fprintf(stderr, "the scan window did not open\n");
        return 2;
    }
    pump(200);
    const Lateness windows = measureLateness([&] { scanWindow->Start->click(); });
    const bool windowRan = scan.end() == BandScan::End::Done && scan.sweep().size() == std::size_t(channels);

    app.requestClose(Application::CloseReason::Unattended);
    pump(50);
    if (!windowRan) {
        std::fprintf(stderr, "the scan window's sweep did not run to its end: %s\n", qPrintable(scan.status()));
        return 2;
    }

    const double floorMs = double(channels) * BandScan::minimumChannelMs();
    const double ratio = ms / floorMs;
    std::printf("full sweep at 100 kHz: %d channels in %.0f ms; floor %d x (%u ms settle + %u ms tune "
                "write + 2 x %u ms reads) = %.0f ms; ratio %.3f (target %.1f); %zu stations found\n",
                channels, ms, channels, Radio::kSettleMs, ReceiverLink::kRegisterPauseMs,
                ReceiverLink::kRegisterPauseMs, floorMs, ratio, kRatioTarget, stations);
    printLateness("core alone", core);
    printLateness(qPrintable(QStringLiteral("main and scan windows on %1").arg(QGuiApplication::platformName())),
                  windows);
    const bool met = channels == 441 && ratio <= kRatioTarget && core.max <= kDelayTargetMs &&
                     windows.max <= kDelayTargetMs;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
