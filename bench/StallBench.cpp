// How the window holds up when the receiver stalls, with the real program and
// window offscreen and the simulated receiver driven through its I/O thread as
// in the program:
//
//  1. click to write: a synthesized click on the frequency step's upper half
//     until the matching tuner write reaches the receiver, beyond the pauses
//     the commands before it must make (nothing stalls);
//  2. UI delay: how late a 10 ms timer on the UI thread fires while every
//     receiver call stalls for 1 s and the poll and clicks keep asking;
//  3. the close while every call answers only after 900 ms and a fade waits
//     on one: the window goes at once, the settings are saved, and the
//     program is done with the receiver within 3 s.
//
// Targets: click to write within 10 ms beyond the mandated waits; no UI delay
// above 50 ms; the close's end within 3 s. The program exits with 1 when a target is missed.
#include "app/Application.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatedReceiver.h"
#include "sim/SimulatorWatcher.h"
#include "ui/SpinButton.h"
#include "window/TMain.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchDoubles.h"

namespace {

constexpr int kClicks = 40;
constexpr int kStallMs = 1000;
constexpr int kStallRunMs = 8000;
constexpr int kProbeMs = 10;
constexpr double kClickTargetMs = 10;
constexpr double kDelayTargetMs = 50;
constexpr int kCloseStallMs = 900;
constexpr double kCloseTargetMs = 3000;

// A short click: the release is already queued when the press's handler
// starts, so it arrives in the handler's first wait, as a person's would.
void click(QWidget* w, QPoint at) {
    const QPointF local(at);
    const QPointF global = w->mapToGlobal(local);
    QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                               Qt::NoButton, Qt::NoModifier));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * double(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

// The pause a command makes between its request and its answer.
int mandatedMs(const FeatureReport& r) {
    switch (r[1]) {
    case 0xA0: // register read
    case 0x0A: // register write
    case 0x0E: // EEPROM write
        return 5;
    case 0xD1: // device ID write
        return 20;
    default:
        return 0;
    }
}

struct Requests {
    std::deque<FeatureReport> reports;
    std::deque<quint32> times;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    QTemporaryDir dir;
    SilentDialogs dialogs;
    InertShell shell;
    SimulatorWatcher watcher;
    auto device = std::static_pointer_cast<ThreadedDevice>(watcher.device());
    std::shared_ptr<SimulatedReceiver> sim = watcher.receiver();
    const Clock& clock = SystemClock::instance();

    Application app(benchContext(dir.path(), "velkor-stall-bench", watcher, dialogs, shell));
    if (!app.shouldRun()) {
        std::fprintf(stderr, "the instance lock was refused\n");
        return 2;
    }
    TMain window(app);
    window.FormCreate();
    window.Menu_Mode(View::Advanced);
    pump(200);
    if (!app.radio().connected()) {
        std::fprintf(stderr, "the simulated receiver did not attach\n");
        return 2;
    }
    Radio& radio = app.radio();
    radio.setUpdateStateInterval(24 * 3600 * 1000);
    radio.setPolling(false);
    radio.setChannel(400);
    pump(50);

    // ---- 1. click to write, nothing stalls ----
    auto* step = window.findChild<SpinButton*>(QStringLiteral("ChangeFreq"));
    const QPoint upper(step->width() / 2, step->height() / 4);
    std::vector<double> beyond;
    for (int n = 0; n < kClicks; ++n) {
        device->onDeviceThread([sim] {
            sim->clearRequests();
            return true;
        });
        const quint32 clicked = clock.tickMs();
        click(step, upper);
        radio.setPolling(false);
        const Requests seen = device->onDeviceThread([sim] {
            return Requests{sim->requests, sim->requestTimes};
        });
        int waits = 0;
        for (std::size_t i = 0; i < seen.reports.size(); ++i) {
            const FeatureReport& r = seen.reports[i];
            if (r[1] == 0x0A && r[2] == REG_CHANNEL) {
                beyond.push_back(double(seen.times[i] - clicked) - waits);
                break;
            }
            waits += mandatedMs(r);
        }
        pump(20);
    }
    if (beyond.size() != std::size_t(kClicks)) {
        std::fprintf(stderr, "only %zu of %d clicks reached the tuner\n", beyond.size(), kClicks);
        return 2;
    }

    // ---- 2. UI delay while every call stalls ----
    std::vector<double> delays;
    QElapsedTimer since;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    qint64 armedAt = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = since.nsecsElapsed();
        delays.push_back(double(now - armedAt) / 1e6 - kProbeMs);
        armedAt = since.nsecsElapsed();
        probe.start(kProbeMs);
    });
    // The user keeps clicking and the poll keeps asking while the receiver hangs.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] { click(step, upper); });

    sim->stall(kStallMs);
    radio.setUpdateStateInterval(500);
    radio.setPolling(true);
    since.start();
    armedAt = since.nsecsElapsed();
    probe.start(kProbeMs);
    clicker.start(700);
    const int stalledBefore = sim->stalledCalls();
    int stalled = 0;
    bool ended = false;
    // The handlers waiting on the receiver run nested inside one another, so
    // the end of the run is a timer of its own, wherever the loop stands then.
    QTimer::singleShot(kStallRunMs, [&] {
        clicker.stop();
        probe.stop();
        radio.setUpdateStateInterval(24 * 3600 * 1000);
        radio.setPolling(false);
        stalled = sim->stalledCalls() - stalledBefore;
        sim->stall(0);
        ended = true;
    });
    while (!ended)
        pump(50);
    // Let the handlers still waiting end before the close is measured.
    pump(4 * kDeviceCallBoundMs);
    device->onDeviceThread([] { return true; });

    // ---- 3. a close while every call answers only after a while ----
    // A mute fade waits on the slow receiver; the close comes from a timer,
    // inside the fade's wait, as a signal's would.
    sim->stall(kCloseStallMs);
    QElapsedTimer closing;
    bool waiting = false;
    bool windowGone = false;
    QTimer::singleShot(0, &radio, [&radio] { radio.volumeMute(); });
    QTimer::singleShot(1200, &app, [&] {
        waiting = radio.busy();
        closing.start();
        app.requestClose(Application::CloseReason::Unattended);
        windowGone = !window.isVisible();
    });
    QElapsedTimer limit;
    limit.start();
    while (!app.closed() && limit.elapsed() < 60000)
        pump(5);
    const double closedMs = double(closing.nsecsElapsed()) / 1e6;
    // The device's thread ends with the program: its last call must be over.
    device->onDeviceThread([] { return true; });
    const double endMs = double(closing.nsecsElapsed()) / 1e6;
    QFile ini(dir.path() + "/Velkor.ini");
    const bool saved = ini.open(QIODevice::ReadOnly) && ini.readAll().contains("LEFT_A=");
    sim->stall(0);

    const double clickMax = *std::max_element(beyond.begin(), beyond.end());
    const double clickMedian = percentile(beyond, 50);
    const double delayMax = delays.empty() ? 0 : *std::max_element(delays.begin(), delays.end());
    const double delayP99 = percentile(delays, 99);
    std::printf("click to tuner write, beyond the mandated waits (%d clicks): median %.1f ms, max %.1f ms "
                "(target %.0f ms)\n",
                kClicks, clickMedian, clickMax, kClickTargetMs);
    std::printf("10 ms UI timer while every call stalls %d ms (%d stalled calls, %zu firings in %d ms): "
                "p99 late %.2f ms, max late %.2f ms (target %.0f ms)\n",
                kStallMs, stalled, delays.size(), kStallRunMs, delayP99, delayMax, kDelayTargetMs);
    std::printf(
        "close while every call stalls %d ms and a mute fade waits on one (%s): window gone at once %s, "
        "closed after %.0f ms, the device's last call over after %.0f ms (target %.0f ms), "
        "settings saved %s\n",
        kCloseStallMs, waiting ? "yes" : "NO", windowGone ? "yes" : "NO", closedMs, endMs, kCloseTargetMs,
        saved ? "yes" : "NO");
    const bool met = clickMax <= kClickTargetMs && delayMax <= kDelayTargetMs && stalled > 0 && waiting &&
                     windowGone && endMs <= kCloseTargetMs && saved;
    std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
