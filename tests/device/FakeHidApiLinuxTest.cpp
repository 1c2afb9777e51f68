// The device code against the fake hidapi where Linux alone has a say: the
// errno a refused open of a hidraw node leaves, and the watcher's udev
// monitor (faked as well) and its enumeration fallback.
#include "FakeHidFixture.h"
#include "device/UdevHidWatcher.h"
#include "support/FakeUdev.h"

#include <QFile>
#include <cerrno>

namespace {

// hidapi gives no reason for a failed open; open(2)'s errno tells a node the
// user has no rights on from one that is gone or busy.
struct OpenCase {
    const char* name;
    int error;
    bool denied;
};

class FakeHidOpenTest : public FakeHidTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FakeHidOpenTest, AFailedOpenSaysWhetherRightsWereMissing) {
    fakehid::change([&] { node->openErrno = GetParam().error; });
    HidApiDevice device(path, kVendor1);
    EXPECT_FALSE(device.OpenFile());
    EXPECT_EQ(device.AccessDenied(), GetParam().denied);
    // The next open that works clears it.
    fakehid::change([&] { node->openErrno = 0; });
    EXPECT_TRUE(device.OpenFile());
    EXPECT_FALSE(device.AccessDenied());
}

INSTANTIATE_TEST_SUITE_P(Errors, FakeHidOpenTest,
                         ::testing::Values(OpenCase{"NoRights", EACCES, true},
                                           OpenCase{"NotPermitted", EPERM, true},
                                           OpenCase{"Missing", ENOENT, false},
                                           OpenCase{"Busy", EBUSY, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program as the user sees it: a receiver without rights is named as
// such, a vanished node is a missing receiver.
TEST_F(FakeHidTest, TheReceiverStateTellsNoRightsFromAMissingNode) {
    struct Case {
        const char* name;
        bool rightsMissing;
        const char* state;
        QString logLine;
    };
    const Case cases[] = {
        {"NoRights", true, "Нет доступа к приёмнику (правило udev)",
         QStringLiteral("Ошибка подключения к USB-устройству: нет прав на чтение и запись %1 (правило udev).")
             .arg(path)},
        {"Missing", false, "Приёмник не подключён", QStringLiteral("Ошибка подключения к USB-устройству.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakehid::reset();
        node = fakehid::plug(path.toStdString(), wide(kVendor1));
        if (c.rightsMissing)
            fakehid::change([&] { node->openErrno = EACCES; });
        else
            fakehid::unplug(path.toStdString()); // announced, gone before the open
        TestApp ta;
        ta.enableLog();
        ta.watcher.plug(std::make_shared<HidApiDevice>(path, kVendor1));
        TestApp::pump();
        EXPECT_FALSE(ta.radio().connected());
        EXPECT_EQ(ta.app().receiverStateText(), QString::fromUtf8(c.state));
        EXPECT_TRUE(ta.logText().contains(c.logLine)) << ta.logText().toStdString();
    }
}

// Without a udev daemon the watcher compares hidapi's list, and the program
// attaches a receiver by its manufacturer string: either accepted one exactly,
// never another, nor one that differs in letter case.
struct VendorCase {
    const char* name;
    QString manufacturer;
    bool attaches;
};

class FakeHidVendorTest : public FakeHidTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(FakeHidVendorTest, TheEnumerationFallbackAttachesByManufacturer) {
    const VendorCase& c = GetParam();
    fakehid::reset();
    node = fakehid::plug(path.toStdString(), wide(c.manufacturer));
    QTemporaryDir runDir; // no control socket: no udev daemon here
    ASSERT_TRUE(runDir.isValid());
    UdevHidWatcher watcher(nullptr, UdevHidWatcher::Source::Monitor);
    watcher.setUdevRunDir(runDir.path());

    TestApp ta({}, false);
    ta.controller = &watcher;
    ta.create();
    ta.enableLog();
    EXPECT_TRUE(watcher.polling());
    EXPECT_EQ(TestApp::pumpUntil([&] { return ta.radio().connected(); }, 1000), c.attaches);
    int opens = 0;
    fakehid::change([&] { opens = node->opens; });
    EXPECT_EQ(opens, c.attaches ? 1 : 0); // a stranger is not even opened
    if (!c.attaches)
        return;

    // Gone from the list: the next comparison announces the removal.
    fakehid::unplug(path.toStdString());
    EXPECT_TRUE(TestApp::pumpUntil([&] { return !ta.radio().connected(); }, 6000));
    EXPECT_TRUE(ta.logText().contains(kRemoved)) << ta.logText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Vendors, FakeHidVendorTest,
                         ::testing::Values(VendorCase{"First", kVendor1, true},
                                           VendorCase{"Second", kVendor2, true},
                                           VendorCase{"OtherCase", kVendor1.toUpper(), false},
                                           VendorCase{"Stranger", QStringLiteral("other.example"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a udev daemon running, the monitor drives the watcher: hidraw nodes
// announced by add and remove events, each with its USB parent's manufacturer.
// The receiver attaches and leaves with its node; a stranger and a node on
// another bus are never opened.
class FakeUdevTest : public FakeHidTest {
protected:
    void SetUp() override {
        FakeHidTest::SetUp();
        fakeudev::reset();
        ASSERT_TRUE(runDir.isValid());
        QFile control(runDir.filePath("control")); // where udevd keeps its control socket
        ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    }
    void TearDown() override {
        FakeHidTest::TearDown();
        fakeudev::reset();
    }
    QTemporaryDir runDir;
};

TEST_F(FakeUdevTest, TheMonitorAttachesAndDetachesTheReceiver) {
    // Present before the start: found by the first enumeration.
    const QString stranger = m_dir.filePath("hidraw1");
    const auto strangerNode = fakehid::plug(stranger.toStdString(), L"other.example");
    fakeudev::add(stranger.toStdString(), "other.example");
    UdevHidWatcher watcher(nullptr, UdevHidWatcher::Source::Monitor);
    watcher.setUdevRunDir(runDir.path());
    TestApp ta({}, false);
    ta.controller = &watcher;
    ta.create();
    ta.enableLog();
    EXPECT_FALSE(watcher.polling());
    EXPECT_EQ(fakeudev::liveMonitors(), 1);

    // Plugged in later: the monitor's add event. The node on another bus has
    // no USB manufacturer, whatever hidapi would say of it.
    const QString bluetooth = m_dir.filePath("hidraw2");
    const auto bluetoothNode = fakehid::plug(bluetooth.toStdString(), wide(kVendor1));
    fakeudev::add(bluetooth.toStdString(), kVendor1.toStdString(), false);
    fakeudev::add(path.toStdString(), kVendor2.toStdString());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }, 3000));
    EXPECT_EQ(ta.radio().device()->NodePath(), path);

    fakehid::unplug(path.toStdString());
    fakeudev::remove(path.toStdString());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !ta.radio().connected(); }, 3000));
    EXPECT_TRUE(ta.logText().contains(kAttached)) << ta.logText().toStdString();
    EXPECT_TRUE(ta.logText().contains(kRemoved)) << ta.logText().toStdString();

    // Plugged in again, it attaches again.
    node = fakehid::plug(path.toStdString(), wide(kVendor2));
    fakeudev::add(path.toStdString(), kVendor2.toStdString());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }, 3000));

    int strangerOpens = -1;
    int bluetoothOpens = -1;
    fakehid::change([&] {
        strangerOpens = strangerNode->opens;
        bluetoothOpens = bluetoothNode->opens;
    });
    EXPECT_EQ(strangerOpens, 0);
    EXPECT_EQ(bluetoothOpens, 0);
    watcher.stop();
    EXPECT_EQ(fakeudev::liveMonitors(), 0);
}

} // namespace
