#include "radio/RadioFixture.h"
#include "receiver/ThreadedDevice.h"
#include "support/RadioTestAccess.h"

#include "VelkorConfig.h"

#include <functional>
#include <ostream>

namespace {

class AttachTest : public RadioAppTest {
protected:
    void SetUp() override {
        RadioAppTest::SetUp();
        ta.enableLog();
        app().services().setShowMessages(true);
        // What a view shows of the receiver follows each handled arrival and
        // removal: the production-line test can run while one is attached.
        QObject::connect(&app(), &Application::deviceHandled, &app(), [this] {
            ++handled;
            testRunnable = radio().connected();
        });
    }
    int balloons() { return ta.balloons.count; }
    // The last handled arrival or removal left the receiver so.
    void expectTestRunnable(bool on) {
        EXPECT_GT(handled, 0);
        EXPECT_EQ(testRunnable, on);
        EXPECT_EQ(radio().connected(), on);
    }
    // Messages of the log lines written since `before`, without their date and time.
    QStringList logSince(const QString& before) {
        QStringList messages;
        for (const QString& line : ta.logText().mid(before.size()).split('\n', Qt::SkipEmptyParts))
            messages << line.section(' ', 2);
        return messages;
    }

    int handled = 0;           // arrivals and removals handled
    bool testRunnable = false; // the receiver as the last of them left it
};

// A receiver whose removal is announced while one of its answers is being
// fetched, as a real device's removal can be handled during the wait of a
// transfer.
class VanishingReceiver : public SimulatedReceiver {
public:
    std::uint8_t vanishOn = 0; // command code whose answer triggers the removal
    bool vanishInOpen = false; // or the open itself
    std::function<void()> onVanish;

    bool OpenFile() noexcept override {
        if (vanishInOpen && onVanish) {
            auto announce = std::move(onVanish);
            onVanish = nullptr;
            announce();
        }
        return SimulatedReceiver::OpenFile();
    }

    bool GetFeature(FeatureReport& report) noexcept override {
        const bool ok = SimulatedReceiver::GetFeature(report);
        if (ok && report[1] == vanishOn && onVanish) {
            auto announce = std::move(onVanish);
            onVanish = nullptr;
            announce();
        }
        return ok;
    }
};

class VendorTest : public AttachTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(VendorTest, EitherAcceptedStringAttaches) {
    ta.sim = std::make_shared<SimulatedReceiver>(QString::fromUtf8(GetParam()));
    sim().injectIrCode(IR_POWER); // left pending before we came
    powerOff().setSetting(30);
    const QString before = ta.logText();

    ta.plug();

    EXPECT_TRUE(radio().connected());
    EXPECT_TRUE(sim().opened);
    EXPECT_EQ(radio().device(), ta.sim);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, ta.sim.get());
    expectTestRunnable(true);
    // The first poll is brought forward.
    EXPECT_TRUE(pollTimerOf(radio()).isActive());
    EXPECT_EQ(pollTimerOf(radio()).interval(), 100);
    EXPECT_TRUE(logSince(before).contains("USB-устройство Velkor подключено."));
    const RecordingBalloons::Balloon& b = ta.balloons.last;
    EXPECT_EQ(b.title, "Velkor - Информация");
    EXPECT_EQ(b.text, "USB-устройство подключено");
    EXPECT_EQ(b.kind, Balloons::btInfo);
    EXPECT_EQ(b.ms, 3000);
    // The pending request is dropped unanswered.
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 8}}));
    EXPECT_EQ(sim().irCode, IR_NONE);
    EXPECT_EQ(ta.shell.shutdowns, 0);
    EXPECT_FALSE(app().closed());
    // The presets were read.
    EXPECT_EQ(stations().freq(0), 844);
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorTest, ::testing::Values(VELKOR_VENDOR_1, VELKOR_VENDOR_2));

TEST_F(AttachTest, NoBalloonWhenMessagesAreOffOrInTestMode) {
    app().services().setShowMessages(false);
    const int before = balloons();
    const QString log = ta.logText();
    ta.plug();
    ASSERT_TRUE(radio().connected());
    EXPECT_EQ(balloons(), before);
    EXPECT_TRUE(logSince(log).contains("USB-устройство Velkor подключено."));

    ta.unplug();
    EXPECT_EQ(balloons(), before);
    EXPECT_TRUE(logSince(log).contains("USB-устройство Velkor извлечено."));

    app().services().setShowMessages(true);
    app().services().setTestMode(true);
    sim().unplugged = false;
    ta.plug();
    ASSERT_TRUE(radio().connected());
    EXPECT_EQ(balloons(), before);
}

TEST_F(AttachTest, AVendorStringDifferingOnlyInCaseIsIgnored) {
    ta.sim = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1).toUpper());
    ASSERT_NE(sim().VendorName(), QString::fromUtf8(VELKOR_VENDOR_1));
    const QString log = ta.logText();
    ta.plug();
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(sim().opened);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(logSince(log), QStringList());
    expectTestRunnable(false);
}

TEST_F(AttachTest, AWrongFamilyIsClosedWithoutALogLine) {
    sim().family = 0x2E;
    const QString log = ta.logText();
    ta.plug();
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(sim().opened);
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, nullptr);
    EXPECT_EQ(sim().requests.size(), 1u); // the family request, nothing after it
    EXPECT_EQ(logSince(log), QStringList());
    expectTestRunnable(false);
}

TEST_F(AttachTest, AFailingOpenIsLogged) {
    sim().openFails = true;
    const QString log = ta.logText();
    ta.plug();
    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(logSince(log), QStringList{"Ошибка подключения к USB-устройству."});
}

TEST_F(AttachTest, ASecondReceiverIsIgnoredAndNotTakenUpLater) {
    ta.plug();
    ASSERT_TRUE(radio().connected());
    auto second = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1));
    ta.watcher.plug(second);
    EXPECT_FALSE(second->opened);
    EXPECT_TRUE(second->requests.empty());
    EXPECT_EQ(radio().device(), ta.sim);

    ta.unplug();
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(second->opened);

    // Only a new arrival of it attaches it.
    ta.watcher.unplug(second);
    ta.watcher.plug(second);
    EXPECT_TRUE(radio().connected());
    EXPECT_EQ(radio().device(), second);
}

TEST_F(AttachTest, RemovingAnotherDeviceKeepsTheReceiver) {
    ta.plug();
    auto other = std::make_shared<SimulatedReceiver>(QStringLiteral("Other Maker"));
    ta.watcher.plug(other);
    const QString log = ta.logText();
    const int before = balloons();
    ta.watcher.unplug(other);
    EXPECT_TRUE(radio().connected());
    EXPECT_EQ(radio().device(), ta.sim);
    expectTestRunnable(true);
    EXPECT_EQ(logSince(log), QStringList());
    EXPECT_EQ(balloons(), before);
}

TEST_F(AttachTest, RemovalDetachesAndKeepsTheShownValues) {
    ta.plug();
    radio().pollTick();
    const int shown = radio().channel();
    const QString log = ta.logText();

    ta.unplug();

    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, nullptr);
    EXPECT_FALSE(sim().opened);
    expectTestRunnable(false);
    EXPECT_EQ(radio().channel(), shown);
    EXPECT_EQ(logSince(log), QStringList{"USB-устройство Velkor извлечено."});
    const RecordingBalloons::Balloon& b = ta.balloons.last;
    EXPECT_EQ(b.title, "Velkor - Информация");
    EXPECT_EQ(b.text, "USB-устройство Velkor извлечено");
    EXPECT_EQ(b.kind, Balloons::btWarning);
    EXPECT_EQ(b.ms, 3000);
}

// The removal is not announced as handled, so what the view shows of the
// receiver stays as it was.
TEST_F(AttachTest, ACloseThatFailsOnRemovalIsLoggedAndLeavesTheButton) {
    ta.plug();
    sim().closeFails = true;
    const QString log = ta.logText();
    const int before = balloons();
    const int handledBefore = handled;
    ta.unplug();
    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_EQ(handled, handledBefore);
    EXPECT_TRUE(testRunnable);
    EXPECT_EQ(logSince(log), QStringList{"Ошибка извлечения USB-устройства"});
    EXPECT_EQ(balloons(), before);

    sim().closeFails = false;
    sim().unplugged = false;
    ta.plug();
    EXPECT_TRUE(radio().connected());
}

// Until the next arrival of a device, nothing said of the receiver changes
// after such a removal: neither another device leaving nor a null arrival is
// announced as handled.
TEST_F(AttachTest, AfterAFailedCloseOnlyAnArrivalIsAnnounced) {
    auto other = std::make_shared<SimulatedReceiver>(QStringLiteral("Other Maker"));
    ta.plug();
    ta.watcher.plug(other);
    sim().closeFails = true;
    ta.unplug();
    ASSERT_FALSE(radio().connected());
    ASSERT_TRUE(testRunnable);
    const int handledBefore = handled;

    ta.watcher.unplug(other);
    ta.watcher.unplug(ta.sim);
    app().USB_CONNECT(nullptr);
    EXPECT_EQ(handled, handledBefore);
    EXPECT_TRUE(testRunnable);

    // Any arrival tells the receiver's state again.
    ta.watcher.plug(other);
    expectTestRunnable(false);
    EXPECT_EQ(handled, handledBefore + 1);
}

TEST_F(AttachTest, ARemovalDuringTheFamilyAnswerIsNotAttached) {
    auto device = std::make_shared<VanishingReceiver>();
    device->vanishOn = 0x1D;
    device->onVanish = [this, device] { ta.watcher.unplug(device); };
    const QString log = ta.logText();

    ta.watcher.plug(device);

    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, nullptr);
    EXPECT_FALSE(device->opened);
    expectTestRunnable(false);
    EXPECT_FALSE(logSince(log).contains("USB-устройство Velkor подключено."));

    ta.watcher.plug(device);
    EXPECT_TRUE(radio().connected());
    device->onVanish = nullptr;
}

TEST_F(AttachTest, ARemovalDuringThePresetReadEndsTheAttach) {
    auto device = std::make_shared<VanishingReceiver>();
    device->vanishOn = 0xE0;
    device->onVanish = [this, device] {
        device->unplugged = true;
        ta.watcher.unplug(device);
    };
    const QString log = ta.logText();
    const int before = balloons();

    ta.watcher.plug(device);

    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    expectTestRunnable(false);
    const QStringList lines = logSince(log);
    EXPECT_TRUE(lines.contains("USB-устройство Velkor извлечено."));
    EXPECT_FALSE(lines.contains("USB-устройство Velkor подключено."));
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btWarning);
    EXPECT_EQ(balloons(), before + 1);
    // Nothing was written to the receiver after it left.
    EXPECT_TRUE(device->requestsWithCode(0x0C).empty());

    device->unplugged = false;
    ta.watcher.plug(device);
    EXPECT_TRUE(radio().connected());
}

// ---- a receiver re-plugged while it is being attached ----

struct ReplugCase {
    const char* name;
    bool inOpen;
    std::uint8_t code; // answer during which the re-plug is handled
    bool openFails;    // the old receiver's open reports the removal
};

void PrintTo(const ReplugCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplugTest : public AttachTest, public ::testing::WithParamInterface<ReplugCase> {};

// The removal and the new arrival are handled inside the old receiver's call;
// the new one stays attached whatever the old attach makes of its own failure.
TEST_P(ReplugTest, TheNewReceiverStaysAttached) {
    const ReplugCase& c = GetParam();
    auto old = std::make_shared<VanishingReceiver>();
    old->vanishInOpen = c.inOpen;
    old->vanishOn = c.code;
    old->onVanish = [this, old, c] {
        old->unplugged = c.openFails || !c.inOpen;
        ta.watcher.unplug(old);
        ta.watcher.plug(ta.sim);
    };

    ta.watcher.plug(old);

    EXPECT_TRUE(radio().connected());
    EXPECT_EQ(radio().device(), ta.sim);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, ta.sim.get());
    expectTestRunnable(true);
    EXPECT_TRUE(sim().opened);
    EXPECT_FALSE(old->opened);
    EXPECT_EQ(stations().freq(0), 844);

    // The new receiver is the one the program talks to from here on.
    sim().clearRequests();
    radio().pollTick();
    EXPECT_FALSE(sim().requests.empty());
    ta.unplug();
    EXPECT_FALSE(radio().connected());
}

INSTANTIATE_TEST_SUITE_P(Moments, ReplugTest,
                         ::testing::Values(ReplugCase{"DuringTheOpen", true, 0, false},
                                           ReplugCase{"DuringAFailingOpen", true, 0, true},
                                           ReplugCase{"DuringTheFamilyRead", false, 0x1D, false},
                                           ReplugCase{"DuringThePresetRead", false, 0xE0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- device calls that fail ----

// A device whose manufacturer string could not be read.
class UnknownVendorReceiver : public SimulatedReceiver {
public:
    QString VendorName() const noexcept override { return {}; }
};

TEST_F(AttachTest, ABrokenDeviceIsAFailedAttach) {
    sim().callsFail = true;
    const QString log = ta.logText();

    ta.plug();

    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(radio().device(), nullptr);
    EXPECT_EQ(RadioTestAccess::link(radio()).HidDevice, nullptr);
    expectTestRunnable(false);
    EXPECT_EQ(logSince(log), QStringList{"Ошибка подключения к USB-устройству."});

    sim().callsFail = false;
    ta.watcher.unplug(ta.sim);
    ta.plug();
    EXPECT_TRUE(radio().connected());
}

TEST_F(AttachTest, AnUnknownVendorStringIsNotTheReceiver) {
    auto device = std::make_shared<UnknownVendorReceiver>();
    const QString log = ta.logText();
    ta.watcher.plug(device);
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(device->opened);
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ(logSince(log), QStringList());

    ta.plug();
    EXPECT_TRUE(radio().connected());
}

// ---- what the window and the tray say while no receiver is attached ----

const char* const kMissing = "Приёмник не подключён";
const char* const kNoAccess = "Нет доступа к приёмнику (правило udev)";

struct ArrivalCase {
    const char* name;
    bool receiverVendor; // the manufacturer string is one of the receiver's
    bool denied;         // the node refuses this user
    bool openFails;      // the open fails for another reason
    Application::ReceiverState state;
    const char* text; // nullptr: the receiver is attached and nothing stands in
    bool logsNode;    // the log line names the device node
};

class ReceiverStateTest : public AttachTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ReceiverStateTest, AnArrivalLeavesTheStateTheHintAndTheLogSo) {
    const ArrivalCase& c = GetParam();
    // Before any arrival the program has no receiver and says so.
    ASSERT_EQ(app().receiverState(), Application::ReceiverState::Missing);
    ASSERT_TRUE(app().trayHint().endsWith(QString("\n") + kMissing)) << app().trayHint().toStdString();
    ta.sim = std::make_shared<SimulatedReceiver>(c.receiverVendor ? QString::fromUtf8(VELKOR_VENDOR_1)
                                                                  : QStringLiteral("Other Maker"));
    sim().accessDenied = c.denied;
    sim().openFails = c.openFails;
    sim().nodePath = "/dev/hidraw5";
    int changes = 0;
    QObject::connect(&app(), &Application::receiverStateChanged, &app(), [&] { ++changes; });
    const QString log = ta.logText();

    ta.plug();

    EXPECT_EQ(app().receiverState(), c.state);
    EXPECT_EQ(changes, c.state == Application::ReceiverState::Missing ? 0 : 1);
    if (c.text) {
        EXPECT_EQ(app().receiverStateText(), QString::fromUtf8(c.text));
        EXPECT_TRUE(app().trayHint().endsWith(QString("\n") + c.text)) << app().trayHint().toStdString();
        EXPECT_FALSE(app().trayHint().contains("Частота"));
    } else {
        EXPECT_EQ(app().receiverStateText(), QString());
        radio().pollTick();
        EXPECT_TRUE(app().trayHint().contains("\nЧастота - ")) << app().trayHint().toStdString();
    }
    const QStringList lines = logSince(log);
    EXPECT_EQ(lines.filter("/dev/hidraw5").size(), c.logsNode ? 1 : 0) << lines.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, ReceiverStateTest,
    ::testing::Values(
        ArrivalCase{"Attaches", true, false, false, Application::ReceiverState::Attached, nullptr, false},
        ArrivalCase{"NoRights", true, true, false, Application::ReceiverState::NoAccess, kNoAccess, true},
        // Some other failure is no question of rights: nothing to tell the user to fix.
        ArrivalCase{"OpenFails", true, false, true, Application::ReceiverState::Missing, kMissing, false},
        // Another maker's device is never opened, whatever its rights.
        ArrivalCase{"OtherMakerWithoutRights", false, true, false, Application::ReceiverState::Missing,
                    kMissing, false}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

TEST_F(AttachTest, TheUnreachableReceiverIsNamedUntilItLeaves) {
    sim().accessDenied = true;
    ta.plug();
    auto second = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1));
    second->accessDenied = true;
    second->nodePath = "/dev/hidraw6";
    ta.watcher.plug(second);
    ASSERT_EQ(app().receiverState(), Application::ReceiverState::NoAccess);

    // One of two left: the other is still out of reach.
    ta.watcher.unplug(second);
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::NoAccess);
    ta.unplug();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Missing);
    EXPECT_TRUE(app().trayHint().endsWith(QString("\n") + kMissing));

    // Plugged again once the rule is in place, it attaches.
    sim().unplugged = false;
    sim().accessDenied = false;
    ta.plug();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    EXPECT_EQ(app().receiverStateText(), QString());
}

// The open waits in the event loop; a removal handled meanwhile has already
// gone by, and the refused receiver must not be named as still there.
TEST_F(AttachTest, AReceiverRefusedAsItLeavesIsNotNamedAfterwards) {
    auto leaving = std::make_shared<VanishingReceiver>();
    leaving->accessDenied = true;
    leaving->vanishInOpen = true;
    leaving->onVanish = [this, leaving] { ta.watcher.unplug(leaving); };
    ta.watcher.plug(leaving);
    TestApp::pump();
    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Missing);
    EXPECT_TRUE(app().trayHint().endsWith(QString("\n") + kMissing)) << app().trayHint().toStdString();
}

// ---- a receiver that stops answering, and answers again ----

TEST_F(AttachTest, AReceiverThatStopsAnsweringIsNamedAnnouncedAndBackOnItsFirstAnswer) {
    ta.plug();
    ASSERT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    const int before = balloons();
    const QString log = ta.logText();

    // Every call fails while the receiver stays plugged in: a poll's commands go unanswered.
    sim().unplugged = true;
    radio().pollTick();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::NotAnswering);
    EXPECT_EQ(app().receiverStateText(), QStringLiteral("Приёмник не отвечает"));
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral("\nПриёмник не отвечает")))
        << app().trayHint().toStdString();
    EXPECT_EQ(balloons(), before + 1);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Приёмник не отвечает"));
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btWarning);
    // A second silent poll is no news.
    radio().pollTick();
    EXPECT_EQ(balloons(), before + 1);

    sim().unplugged = false;
    radio().pollTick();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    EXPECT_EQ(balloons(), before + 2);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("Приёмник снова отвечает"));
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btInfo);
    EXPECT_TRUE(app().trayHint().contains(QStringLiteral("\nЧастота - "))) << app().trayHint().toStdString();
    const QStringList lines = logSince(log);
    EXPECT_EQ(lines.filter(QStringLiteral("не отвечает")).size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("снова отвечает")).size(), 1) << lines.join('|').toStdString();
}

// Two commands crossing each other fail their echo test; the receiver answered
// both, and one silent command alone is no silence either.
TEST_F(AttachTest, AFewFailuresOrWrongEchoesDoNotMakeTheReceiverSilent) {
    ta.plug();
    sim().wrongEcho = true;
    radio().pollTick();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    sim().wrongEcho = false;
    std::uint32_t value = 0;
    sim().unplugged = true;
    for (int i = 0; i + 1 < ReceiverLink::kSilentCommands; ++i)
        RadioTestAccess::link(radio()).READ_I2C(REG_CHANNEL, value);
    sim().unplugged = false;
    RadioTestAccess::link(radio()).READ_I2C(REG_CHANNEL, value);
    sim().unplugged = true;
    RadioTestAccess::link(radio()).READ_I2C(REG_CHANNEL, value);
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
}

// Unplugged while silent and plugged in again, it starts out answering.
TEST_F(AttachTest, ASilentReceiverThatLeavesIsMissingAndAttachesAfresh) {
    ta.plug();
    sim().unplugged = true;
    radio().pollTick();
    ASSERT_EQ(app().receiverState(), Application::ReceiverState::NotAnswering);
    ta.unplug();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Missing);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("USB-устройство Velkor извлечено"));
    sim().unplugged = false;
    ta.plug();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    EXPECT_EQ(ta.balloons.last.text, QStringLiteral("USB-устройство подключено"));
}

TEST_F(AttachTest, AReceiverOutOfReachIsAnnouncedOnce) {
    sim().accessDenied = true;
    ta.plug();
    EXPECT_EQ(balloons(), 1);
    EXPECT_EQ(ta.balloons.last.text, QString::fromUtf8(kNoAccess));
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btWarning);
    auto second = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1));
    second->accessDenied = true;
    ta.watcher.plug(second);
    TestApp::pump();
    EXPECT_EQ(balloons(), 1);
}

// With no answer to wait for, a close does not wait: a call that failed after
// the close began is the last one the receiver sees.
TEST_F(AttachTest, ACloseDuringASilentReceiversCommandsMakesNoFurtherCall) {
    ta.plug();
    sim().answerless = true;
    int sendsAfterClose = 0;
    bool asked = false;
    sim().onRequest = [&](const FeatureReport&) {
        if (asked) {
            ++sendsAfterClose;
            return;
        }
        asked = true;
        app().requestClose(Application::CloseReason::Unattended);
    };
    radio().pollTick();
    ASSERT_TRUE(asked);
    EXPECT_EQ(sendsAfterClose, 0);
    EXPECT_TRUE(TestApp::pumpUntil([this] { return app().closed(); }));
}

// ---- a receiver that is there but does not answer its attach ----

struct SilentArrivalCase {
    const char* name;
    // Makes the receiver silent (its calls past a short bound, or its answers
    // missing) and returns the device the watcher announces.
    std::function<HidDevicePtr(SimulatedReceiver&, const std::shared_ptr<SimulatedReceiver>&)> silence;
    std::function<void(SimulatedReceiver&)> wake;
};

class SilentArrivalTest : public AttachTest, public ::testing::WithParamInterface<SilentArrivalCase> {
protected:
    // The next try of the attach comes now instead of after its interval.
    void retryNow() {
        auto* retry = app().findChild<QTimer*>(QStringLiteral("attachRetry"));
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->isActive());
        retry->start(1);
    }
};

// Not "missing", which sends the user to the cable: the receiver is there and
// is said to be silent, and it attaches on its own once it answers.
TEST_P(SilentArrivalTest, ASilentReceiverIsNotAnsweringAndAttachesOnceItAnswers) {
    const SilentArrivalCase& c = GetParam();
    const HidDevicePtr device = c.silence(sim(), ta.sim);
    ta.watcher.plug(device);
    TestApp::pump();

    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::NotAnswering);
    EXPECT_EQ(app().receiverStateText(), QStringLiteral("Приёмник не отвечает"));
    EXPECT_TRUE(app().receiverStateHint().contains(QStringLiteral("вставить снова")))
        << app().receiverStateHint().toStdString();
    EXPECT_TRUE(app().trayHint().endsWith(QStringLiteral("\nПриёмник не отвечает")))
        << app().trayHint().toStdString();
    EXPECT_EQ(balloons(), 1);
    EXPECT_EQ(ta.balloons.last.kind, Balloons::btWarning);

    // Still silent at the next try: nothing new is said.
    retryNow();
    TestApp::pump(300);
    EXPECT_FALSE(radio().connected());
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::NotAnswering);
    EXPECT_EQ(balloons(), 1);

    c.wake(sim());
    retryNow();
    ASSERT_TRUE(TestApp::pumpUntil([this] { return radio().connected(); }));
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Attached);
    EXPECT_FALSE(app().findChild<QTimer*>(QStringLiteral("attachRetry"))->isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Silences, SilentArrivalTest,
    ::testing::Values(
        SilentArrivalCase{"OpenOutlivesItsBound",
                          [](SimulatedReceiver& sim, const std::shared_ptr<SimulatedReceiver>& shared) {
                              sim.stall(200);
                              return std::make_shared<ThreadedDevice>(shared, 50);
                          },
                          [](SimulatedReceiver& sim) { sim.stall(0); }},
        SilentArrivalCase{"IdentityUnanswered",
                          [](SimulatedReceiver& sim, const std::shared_ptr<SimulatedReceiver>& shared) {
                              sim.answerless = true;
                              return HidDevicePtr(shared);
                          },
                          [](SimulatedReceiver& sim) { sim.answerless = false; }}),
    [](const ::testing::TestParamInfo<SilentArrivalCase>& info) { return std::string(info.param.name); });

// A silent receiver that leaves is missing, and no attach is tried any more.
TEST_F(AttachTest, ASilentReceiverThatLeavesIsMissing) {
    sim().answerless = true;
    ta.plug();
    ASSERT_EQ(app().receiverState(), Application::ReceiverState::NotAnswering);
    ta.unplug();
    EXPECT_EQ(app().receiverState(), Application::ReceiverState::Missing);
    auto* retry = app().findChild<QTimer*>(QStringLiteral("attachRetry"));
    ASSERT_NE(retry, nullptr);
    if (retry->isActive()) {
        sim().answerless = false;
        sim().unplugged = false;
        retry->start(1);
        TestApp::pump(50);
    }
    EXPECT_FALSE(radio().connected());
    EXPECT_FALSE(retry->isActive());
}

} // namespace
