#include "radio/RadioFixture.h"

#include "platform/TrayIcon.h"

#include "VelkorConfig.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

class AttachTest : public RadioTest {
protected:
    void SetUp() override {
        RadioTest::SetUp();
        tw.enableLog();
        w().MenuSettingsShowMess->setChecked(true);
    }
    int balloons() { return w().TrayIconWrapper->lastBalloon().count; }
    // Messages of the log lines written since `before`, without their date and time.
    QStringList logSince(const QString& before) {
        QStringList messages;
        for (const QString& line : tw.logText().mid(before.size()).split('\n', Qt::SkipEmptyParts))
            messages << line.section(' ', 2);
        return messages;
    }
};

// A receiver whose removal is announced while one of its answers is being
// fetched, as a real device's removal can be handled during the wait of a
// transfer.
class VanishingReceiver : public SimulatedReceiver {
public:
    std::uint8_t vanishOn = 0; // command code whose answer triggers the removal
    bool vanishInOpen = false; // or the open itself
    std::function<void()> onVanish;

    bool OpenFile() override {
        if (vanishInOpen && onVanish) {
            auto announce = std::move(onVanish);
            onVanish = nullptr;
            announce();
        }
        return SimulatedReceiver::OpenFile();
    }

    bool GetFeature(FeatureReport& report) override {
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
    tw.sim = std::make_shared<SimulatedReceiver>(QString::fromUtf8(GetParam()));
    sim().injectIrCode(IR_POWER); // left pending before we came
    w().PowerOffSetting = 30;
    const QString before = tw.logText();

    tw.plug();

    EXPECT_TRUE(w().Connected);
    EXPECT_TRUE(sim().opened);
    EXPECT_EQ(w().HidDevice, tw.sim);
    EXPECT_EQ(w().Link.HidDevice, tw.sim.get());
    EXPECT_TRUE(w().TEST_RUN->isEnabled());
    // The first poll is brought forward.
    EXPECT_TRUE(w().TimerUpdateState->isActive());
    EXPECT_EQ(w().TimerUpdateState->interval(), 100);
    EXPECT_TRUE(logSince(before).contains("USB-устройство Velkor подключено."));
    const TrayIcon::Balloon& b = w().TrayIconWrapper->lastBalloon();
    EXPECT_EQ(b.title, "Velkor - Информация");
    EXPECT_EQ(b.text, "USB-устройство подключено");
    EXPECT_EQ(b.kind, TrayIcon::btInfo);
    EXPECT_EQ(b.ms, 3000);
    // The pending request is dropped unanswered.
    EXPECT_EQ(recordWrites(), (std::vector<std::tuple<int, int, int>>{{0xFF, 754, 8}}));
    EXPECT_EQ(sim().irCode, IR_NONE);
    EXPECT_EQ(tw.shell.shutdowns, 0);
    EXPECT_FALSE(w().closed());
    // The presets were read.
    EXPECT_EQ(w().StationFreqs[0], 844);
}

INSTANTIATE_TEST_SUITE_P(Vendors, VendorTest, ::testing::Values(VELKOR_VENDOR_1, VELKOR_VENDOR_2));

TEST_F(AttachTest, NoBalloonWhenMessagesAreOffOrInTestMode) {
    w().MenuSettingsShowMess->setChecked(false);
    const int before = balloons();
    const QString log = tw.logText();
    tw.plug();
    ASSERT_TRUE(w().Connected);
    EXPECT_EQ(balloons(), before);
    EXPECT_TRUE(logSince(log).contains("USB-устройство Velkor подключено."));

    tw.unplug();
    EXPECT_EQ(balloons(), before);
    EXPECT_TRUE(logSince(log).contains("USB-устройство Velkor извлечено."));

    w().MenuSettingsShowMess->setChecked(true);
    w().TestMode = true;
    sim().unplugged = false;
    tw.plug();
    ASSERT_TRUE(w().Connected);
    EXPECT_EQ(balloons(), before);
}

TEST_F(AttachTest, AVendorStringDifferingOnlyInCaseIsIgnored) {
    tw.sim = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1).toUpper());
    ASSERT_NE(sim().VendorName(), QString::fromUtf8(VELKOR_VENDOR_1));
    const QString log = tw.logText();
    tw.plug();
    EXPECT_FALSE(w().Connected);
    EXPECT_FALSE(sim().opened);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(logSince(log), QStringList());
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
}

TEST_F(AttachTest, AWrongFamilyIsClosedWithoutALogLine) {
    sim().family = 0x2E;
    const QString log = tw.logText();
    tw.plug();
    EXPECT_FALSE(w().Connected);
    EXPECT_FALSE(sim().opened);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_EQ(w().Link.HidDevice, nullptr);
    EXPECT_EQ(sim().requests.size(), 1u); // the family request, nothing after it
    EXPECT_EQ(logSince(log), QStringList());
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
}

TEST_F(AttachTest, AFailingOpenIsLogged) {
    sim().openFails = true;
    const QString log = tw.logText();
    tw.plug();
    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_TRUE(sim().requests.empty());
    EXPECT_EQ(logSince(log), QStringList{"Ошибка подключения к USB-устройству."});
}

TEST_F(AttachTest, ASecondReceiverIsIgnoredAndNotTakenUpLater) {
    tw.plug();
    ASSERT_TRUE(w().Connected);
    auto second = std::make_shared<SimulatedReceiver>(QString::fromUtf8(VELKOR_VENDOR_1));
    tw.watcher.plug(second);
    EXPECT_FALSE(second->opened);
    EXPECT_TRUE(second->requests.empty());
    EXPECT_EQ(w().HidDevice, tw.sim);

    tw.unplug();
    EXPECT_FALSE(w().Connected);
    EXPECT_FALSE(second->opened);

    // Only a new arrival of it attaches it.
    tw.watcher.unplug(second);
    tw.watcher.plug(second);
    EXPECT_TRUE(w().Connected);
    EXPECT_EQ(w().HidDevice, second);
}

TEST_F(AttachTest, RemovingAnotherDeviceKeepsTheReceiver) {
    tw.plug();
    auto other = std::make_shared<SimulatedReceiver>(QStringLiteral("Other Maker"));
    tw.watcher.plug(other);
    const QString log = tw.logText();
    const int before = balloons();
    tw.watcher.unplug(other);
    EXPECT_TRUE(w().Connected);
    EXPECT_EQ(w().HidDevice, tw.sim);
    EXPECT_TRUE(w().TEST_RUN->isEnabled());
    EXPECT_EQ(logSince(log), QStringList());
    EXPECT_EQ(balloons(), before);
}

TEST_F(AttachTest, RemovalDetachesAndKeepsTheWindowsValues) {
    tw.plug();
    w().TimerUpdateStateTimer(w().TimerUpdateState);
    const int shown = w().FREQENCY->value();
    const QString log = tw.logText();

    tw.unplug();

    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_EQ(w().Link.HidDevice, nullptr);
    EXPECT_FALSE(sim().opened);
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
    EXPECT_EQ(w().FREQENCY->value(), shown);
    EXPECT_EQ(logSince(log), QStringList{"USB-устройство Velkor извлечено."});
    const TrayIcon::Balloon& b = w().TrayIconWrapper->lastBalloon();
    EXPECT_EQ(b.title, "Velkor - Информация");
    EXPECT_EQ(b.text, "USB-устройство Velkor извлечено");
    EXPECT_EQ(b.kind, TrayIcon::btWarning);
    EXPECT_EQ(b.ms, 3000);
}

TEST_F(AttachTest, ACloseThatThrowsOnRemovalIsLoggedAndLeavesTheButton) {
    tw.plug();
    sim().throwOnClose = true;
    const QString log = tw.logText();
    const int before = balloons();
    tw.unplug();
    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_TRUE(w().TEST_RUN->isEnabled());
    EXPECT_EQ(logSince(log), QStringList{"Ошибка извлечения USB-устройства"});
    EXPECT_EQ(balloons(), before);

    sim().throwOnClose = false;
    sim().unplugged = false;
    tw.plug();
    EXPECT_TRUE(w().Connected);
}

TEST_F(AttachTest, ARemovalDuringTheFamilyAnswerIsNotAttached) {
    auto device = std::make_shared<VanishingReceiver>();
    device->vanishOn = 0x1D;
    device->onVanish = [this, device] { tw.watcher.unplug(device); };
    const QString log = tw.logText();

    tw.watcher.plug(device);

    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_EQ(w().Link.HidDevice, nullptr);
    EXPECT_FALSE(device->opened);
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
    EXPECT_FALSE(logSince(log).contains("USB-устройство Velkor подключено."));

    tw.watcher.plug(device);
    EXPECT_TRUE(w().Connected);
    device->onVanish = nullptr;
}

TEST_F(AttachTest, ARemovalDuringThePresetReadEndsTheAttach) {
    auto device = std::make_shared<VanishingReceiver>();
    device->vanishOn = 0xE0;
    device->onVanish = [this, device] {
        device->unplugged = true;
        tw.watcher.unplug(device);
    };
    const QString log = tw.logText();
    const int before = balloons();

    tw.watcher.plug(device);

    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
    const QStringList lines = logSince(log);
    EXPECT_TRUE(lines.contains("USB-устройство Velkor извлечено."));
    EXPECT_FALSE(lines.contains("USB-устройство Velkor подключено."));
    EXPECT_EQ(w().TrayIconWrapper->lastBalloon().kind, TrayIcon::btWarning);
    EXPECT_EQ(balloons(), before + 1);
    // Nothing was written to the receiver after it left.
    EXPECT_TRUE(device->requestsWithCode(0x0C).empty());

    device->unplugged = false;
    tw.watcher.plug(device);
    EXPECT_TRUE(w().Connected);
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
        tw.watcher.unplug(old);
        tw.watcher.plug(tw.sim);
    };

    tw.watcher.plug(old);

    EXPECT_TRUE(w().Connected);
    EXPECT_EQ(w().HidDevice, tw.sim);
    EXPECT_EQ(w().Link.HidDevice, tw.sim.get());
    EXPECT_TRUE(w().TEST_RUN->isEnabled());
    EXPECT_TRUE(sim().opened);
    EXPECT_FALSE(old->opened);
    EXPECT_EQ(w().StationFreqs[0], 844);

    // The new receiver is the one the program talks to from here on.
    sim().clearRequests();
    w().TimerUpdateStateTimer(w().TimerUpdateState);
    EXPECT_FALSE(sim().requests.empty());
    tw.unplug();
    EXPECT_FALSE(w().Connected);
}

INSTANTIATE_TEST_SUITE_P(Moments, ReplugTest,
                         ::testing::Values(ReplugCase{"DuringTheOpen", true, 0, false},
                                           ReplugCase{"DuringAFailingOpen", true, 0, true},
                                           ReplugCase{"DuringTheFamilyRead", false, 0x1D, false},
                                           ReplugCase{"DuringThePresetRead", false, 0xE0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- device calls that throw ----

class ThrowingVendorReceiver : public SimulatedReceiver {
public:
    QString VendorName() const override { throw std::runtime_error("vendor string"); }
};

TEST_F(AttachTest, AnOpenThatThrowsIsAFailedAttach) {
    sim().throwOnCall = true;
    const QString log = tw.logText();

    tw.plug();

    EXPECT_FALSE(w().Connected);
    EXPECT_EQ(w().HidDevice, nullptr);
    EXPECT_EQ(w().Link.HidDevice, nullptr);
    EXPECT_FALSE(w().TEST_RUN->isEnabled());
    EXPECT_EQ(logSince(log), QStringList{"Ошибка подключения к USB-устройству."});

    sim().throwOnCall = false;
    tw.watcher.unplug(tw.sim);
    tw.plug();
    EXPECT_TRUE(w().Connected);
}

TEST_F(AttachTest, AVendorStringThatThrowsIsNotTheReceiver) {
    auto device = std::make_shared<ThrowingVendorReceiver>();
    const QString log = tw.logText();
    tw.watcher.plug(device);
    EXPECT_FALSE(w().Connected);
    EXPECT_FALSE(device->opened);
    EXPECT_TRUE(device->requests.empty());
    EXPECT_EQ(logSince(log), QStringList());

    tw.plug();
    EXPECT_TRUE(w().Connected);
}

} // namespace
