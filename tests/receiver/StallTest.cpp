// A receiver whose calls stall: the caller keeps its event loop running, a call
// past its bound counts as failed, and the receiver is usable once it answers
// again.
#include "receiver/ReceiverLink.h"
#include "receiver/Commands.h"
#include "receiver/RegisterMap.h"
#include "receiver/ThreadedDevice.h"
#include "sim/SimulatedReceiver.h"
#include "sim/SimulatorWatcher.h"
#include "support/TestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kSend = QString::fromUtf8(kSendFailed);
const QString kReceive = QString::fromUtf8(kReceiveFailed);

FeatureReport readRequest(std::uint8_t reg) {
    FeatureReport r{};
    r[1] = 0xA0;
    r[2] = reg;
    return r;
}

struct Rig {
    std::shared_ptr<SimulatedReceiver> sim = std::make_shared<SimulatedReceiver>();
    std::shared_ptr<ThreadedDevice> device;
    explicit Rig(int boundMs) : device(std::make_shared<ThreadedDevice>(sim, boundMs)) {
        EXPECT_TRUE(device->OpenFile());
    }
    // The simulator's request count, read on its own thread after every queued call.
    std::uint64_t requests() {
        return device->onDeviceThread([sim = sim] { return sim->requestCount(); });
    }
};

TEST(StallTest, CallsRunOnTheDeviceThreadAndTheCallerKeepsItsEventLoop) {
    Rig rig(2000);
    rig.sim->stall(150, 1);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    rig.device->onDeviceThread([&] {
        ranOn = std::this_thread::get_id();
        return true;
    });
    EXPECT_NE(ranOn, caller);

    // A stall within the bound is only slow: the call succeeds, and the
    // caller's timers fired meanwhile.
    EXPECT_TRUE(rig.device->SetFeature(readRequest(REG_CHANNEL)));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(rig.sim->stalledCalls(), 1);
    EXPECT_EQ(rig.requests(), 1u);
}

TEST(StallTest, ACallPastItsBoundFailsAndTheReceiverIsUsableAfterwards) {
    Rig rig(40);
    rig.sim->stall(400, 1);
    // The stalled call is abandoned at its bound.
    EXPECT_FALSE(rig.device->SetFeature(readRequest(REG_CHANNEL)));
    // Queued behind it, the next call is abandoned as well and never made.
    EXPECT_FALSE(rig.device->SetFeature(readRequest(REG_AUDIO)));
    // Once the receiver answers again, calls work as before.
    ASSERT_TRUE(TestApp::pumpUntil([&] { return rig.requests() >= 1; }));
    EXPECT_TRUE(rig.device->SetFeature(readRequest(REG_MONO)));
    TestApp::pump(SimulatedReceiver::kRegisterBusyMs * 2); // the firmware's own work
    FeatureReport answer{};
    EXPECT_TRUE(rig.device->GetFeature(answer));
    EXPECT_EQ(answer[1], 0xA0);

    const std::deque<FeatureReport> seen =
        rig.device->onDeviceThread([sim = rig.sim] { return sim->requests; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0][2], REG_CHANNEL); // it was in the call when the caller gave up
    EXPECT_EQ(seen[1][2], REG_MONO);    // the abandoned REG_AUDIO request never went out
}

// Every call is slow but within its bound. A handler's call made while
// another call waits queues behind it; it waits its turn and then has its
// whole bound from its own start, so both succeed.
TEST(StallTest, ACallQueuedBehindASlowOneHasItsWholeBound) {
    Rig rig(400);
    rig.sim->stall(300);
    bool innerSent = false;
    bool innerDone = false;
    QTimer::singleShot(20, [&] {
        innerSent = rig.device->SetFeature(readRequest(REG_AUDIO));
        innerDone = true;
    });
    EXPECT_TRUE(rig.device->SetFeature(readRequest(REG_CHANNEL)));
    ASSERT_TRUE(innerDone); // the handler ran inside the outer wait
    EXPECT_TRUE(innerSent);
    rig.sim->stall(0);
    EXPECT_EQ(rig.requests(), 2u);
}

// A step of the frequency made during a slow poll tick switches the poll back
// on when it is done; the tick that timer brings while the first one still
// waits must not send anything of its own, or both would fight over the shared
// reports.
//
// The step comes while the tick's first read waits for its answer: the answer
// is then already being fetched, and the step's own commands queue behind it.
// (A step that came before the fetch would refill the shared reports under the
// read, as the receiver's protocol has it, and the read would fail.) That fetch
// is held long enough for the step to come in it on a loaded machine too.
TEST(StallTest, NoPollTickRunsInsideAnotherOne) {
    TestApp ta;
    ta.enableLog();
    auto device = std::make_shared<ThreadedDevice>(ta.sim);
    ta.watcher.plug(device);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }));
    pollTimerOf(ta.radio()).stop();
    TestApp::pump(50);
    device->onDeviceThread([sim = ta.sim] {
        sim->clearRequests();
        return true;
    });
    const int before = ta.sim->channel();

    ta.radio().setUpdateStateInterval(10);
    bool stepped = false;
    QObject context;
    auto step = [&] {
        ta.radio().changeFreqUp();
        stepped = true;
    };
    // Every call takes 20 ms, so a tick takes some 400 ms; the first read's
    // fetch takes 600 ms, and the step comes 150 ms after its request.
    device->onDeviceThread([sim = ta.sim, &context, step] {
        sim->onRequest = [sim, &context, step, first = true](const FeatureReport&) mutable {
            sim->stall(first ? 600 : 20, first ? 1 : -1);
            if (first)
                QMetaObject::invokeMethod(
                    &context, [&context, step] { QTimer::singleShot(150, &context, step); }, Qt::QueuedConnection);
            first = false;
        };
        return true;
    });
    ta.sim->stall(20);
    ta.radio().pollTick();
    pollTimerOf(ta.radio()).stop();
    device->onDeviceThread([sim = ta.sim] {
        sim->onRequest = nullptr;
        return true;
    });
    ta.sim->stall(0);
    ASSERT_TRUE(stepped);

    const auto snrReads = device->onDeviceThread([sim = ta.sim] {
        int reads = 0;
        for (const FeatureReport& r : sim->requestsWithCode(command::ReadI2c))
            reads += r[2] == REG_SNR;
        return reads;
    });
    EXPECT_EQ(snrReads, 1);
    EXPECT_EQ(ta.sim->channel(), before + 1);
    EXPECT_FALSE(ta.logText().contains(QStringLiteral("Ошибка"))) << ta.logText().toStdString();
}

// The device's own failures come back through the thread as they are, the
// close's included: the removal tells a failed close by it.
TEST(StallTest, AFailureOnTheDeviceThreadReachesTheCaller) {
    Rig rig(2000);
    rig.sim->closeFails = true;
    EXPECT_FALSE(rig.device->CloseFile());
    rig.sim->closeFails = false;
    EXPECT_TRUE(rig.device->OpenFile());
    EXPECT_TRUE(rig.device->CloseFile());

    rig.sim->callsFail = true;
    FeatureReport answer{};
    EXPECT_FALSE(rig.device->OpenFile());
    EXPECT_FALSE(rig.device->SetFeature(readRequest(REG_CHANNEL)));
    EXPECT_FALSE(rig.device->GetFeature(answer));
    EXPECT_FALSE(rig.device->CloseFile());
}

// A command whose calls outlive their bound fails with the failure lines of any
// failed call, and the next command succeeds.
TEST(StallTest, AStalledCommandFailsWithTheFailureLinesAndTheNextOneSucceeds) {
    Rig rig(40);
    QStringList log;
    ReceiverLink link([&log](const QString& m) { log << m; });
    link.HidDevice = rig.device.get();
    rig.sim->stall(120); // every call, until lifted
    std::uint32_t value = 0;
    EXPECT_FALSE(link.READ_I2C(REG_CHANNEL, value));
    // Every attempt's send outlived its bound; then the command says it failed.
    EXPECT_EQ(log, (QStringList{kSend, kSend, kSend, QStringLiteral("Ошибка чтения I2C")}))
        << log.join('|').toStdString();

    rig.sim->stall(0);
    ASSERT_TRUE(TestApp::pumpUntil(
        [&] { return rig.requests() >= 1 && rig.device->onDeviceThread([] { return true; }); }));
    log.clear();
    EXPECT_TRUE(link.READ_I2C(REG_CHANNEL, value));
    EXPECT_EQ(int(channelOf(value)), rig.sim->channel());
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
}

// The program's simulator stalls every call when asked by the environment.
TEST(StallTest, TheEnvironmentTurnsTheStallOnForTheProgramsSimulator) {
    qputenv("VELKOR_SIMULATOR_STALL_MS", "30");
    SimulatorWatcher watcher;
    qunsetenv("VELKOR_SIMULATOR_STALL_MS");
    ASSERT_TRUE(watcher.device()->OpenFile());
    EXPECT_TRUE(watcher.device()->SetFeature(readRequest(REG_CHANNEL)));
    EXPECT_EQ(watcher.receiver()->stalledCalls(), 2);

    SimulatorWatcher plain;
    ASSERT_TRUE(plain.device()->OpenFile());
    EXPECT_EQ(plain.receiver()->stalledCalls(), 0);
}

// The receiver leaves while a call of the poll is stalled: the removal is
// handled as any removal, the poll's commands fail quietly, and the receiver
// attaches again when it comes back.
TEST(StallTest, ARemovalDuringAStalledCallIsAnOrdinaryRemoval) {
    TestApp ta;
    ta.enableLog();
    auto device = std::make_shared<ThreadedDevice>(ta.sim, 100);
    ta.watcher.plug(device);
    TestApp::pump();
    ASSERT_TRUE(ta.radio().connected());
    pollTimerOf(ta.radio()).stop();
    ta.radio().setUpdateStateInterval(600000);

    ta.sim->stall(300, 1);
    QTimer::singleShot(30, [&] {
        ta.sim->unplugged = true;
        ta.watcher.unplug(device);
    });
    ta.radio().pollTick();
    pollTimerOf(ta.radio()).stop();
    EXPECT_FALSE(ta.radio().connected());
    EXPECT_TRUE(ta.logText().contains(QStringLiteral("USB-устройство Velkor извлечено.")));

    ASSERT_TRUE(TestApp::pumpUntil([&] { return device->onDeviceThread([] { return true; }); }));
    ta.sim->unplugged = false;
    ta.watcher.plug(device);
    TestApp::pump();
    EXPECT_TRUE(ta.radio().connected());
}

} // namespace
