// The receiver's watcher on Windows: the system's device notices as the
// window gets them, decoded, and the watcher driven by them over the fake
// hidapi.
#include "FakeHidFixture.h"
#include "device/HidNotice.h"
#include "device/NotifiedHidWatcher.h"

// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr GUID kHidClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
constexpr GUID kUsbDeviceClass = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
constexpr std::size_t kNameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);

constexpr unsigned short kStrangerVendorId = kReceiverVendorId ^ 0x5A5A;

// An interface path as hidapi lists it: in small letters.
std::wstring interfacePath(unsigned short vendorId, unsigned short productId, const char* suffix = "") {
    return QString::asprintf(
               "\\\\?\\hid#vid_%04x&pid_%04x%s#7&2f3a1b0&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
               unsigned{vendorId}, unsigned{productId}, suffix)
        .toStdWString();
}

const std::wstring kListedPath = interfacePath(kReceiverVendorId, kReceiverProductId);
// The system's notice names the same interface in capitals.
const std::wstring kNoticePath = QString::fromStdWString(kListedPath).toUpper().toStdWString();
const std::wstring kStrangerPath = interfacePath(kStrangerVendorId, 0xC52B, "&mi_02");

// A DEV_BROADCAST_DEVICEINTERFACE_W as the system sends it: the header, the
// class, and the path with its null; `size` overrides the size it claims.
class Broadcast {
public:
    explicit Broadcast(const std::wstring& name, GUID classGuid = kHidClass,
                       DWORD deviceType = DBT_DEVTYP_DEVICEINTERFACE,
                       std::optional<DWORD> size = std::nullopt) {
        const std::size_t bytes = kNameAt + (name.size() + 1) * sizeof(wchar_t);
        m_storage.assign(bytes / sizeof(std::uint64_t) + 1, 0);
        auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(m_storage.data());
        broadcast->dbcc_size = size.value_or(static_cast<DWORD>(bytes));
        broadcast->dbcc_devicetype = deviceType;
        broadcast->dbcc_classguid = classGuid;
        std::memcpy(static_cast<wchar_t*>(broadcast->dbcc_name), name.c_str(), name.size() * sizeof(wchar_t));
    }
    LPARAM lParam() const { return reinterpret_cast<LPARAM>(m_storage.data()); }

private:
    std::vector<std::uint64_t> m_storage; // aligned as the structure needs
};

struct DecodeCase {
    const char* name;
    WPARAM event;
    Broadcast broadcast;
    std::optional<HidNotice::Kind> kind; // nullopt: no notice of ours
    std::wstring path;                   // the path the notice carries
};

TEST(HidNoticeTest, OnlyTheReceiversHidInterfacesAreNoticed) {
    const std::wstring otherProduct = interfacePath(kReceiverVendorId, kReceiverProductId ^ 1);
    const std::wstring cut = kNoticePath.substr(0, 12); // the vendor ID's first digit is the last
    const DecodeCase cases[] = {
        {"Arrival", DBT_DEVICEARRIVAL, Broadcast(kNoticePath), HidNotice::Kind::Arrival, kNoticePath},
        {"RemovalInSmallLetters", DBT_DEVICEREMOVECOMPLETE, Broadcast(kListedPath), HidNotice::Kind::Removal,
         kListedPath},
        {"QueryRemove", DBT_DEVICEQUERYREMOVE, Broadcast(kNoticePath), std::nullopt, {}},
        {"VolumeDevice",
         DBT_DEVICEARRIVAL,
         Broadcast(kNoticePath, kHidClass, DBT_DEVTYP_VOLUME),
         std::nullopt,
         {}},
        {"UsbDeviceClass", DBT_DEVICEARRIVAL, Broadcast(kNoticePath, kUsbDeviceClass), std::nullopt, {}},
        {"SizeOfTheHeaderOnly",
         DBT_DEVICEARRIVAL,
         Broadcast(kNoticePath, kHidClass, DBT_DEVTYP_DEVICEINTERFACE, sizeof(DEV_BROADCAST_HDR)),
         std::nullopt,
         {}},
        {"SizeEndsInsideTheIds",
         DBT_DEVICEARRIVAL,
         Broadcast(kNoticePath, kHidClass, DBT_DEVTYP_DEVICEINTERFACE,
                   static_cast<DWORD>(kNameAt + cut.size() * sizeof(wchar_t))),
         std::nullopt,
         {}},
        {"NameWithoutItsNull", DBT_DEVICEREMOVECOMPLETE,
         Broadcast(kNoticePath, kHidClass, DBT_DEVTYP_DEVICEINTERFACE,
                   static_cast<DWORD>(kNameAt + kNoticePath.size() * sizeof(wchar_t))),
         HidNotice::Kind::Removal, kNoticePath},
        {"OtherVendor", DBT_DEVICEARRIVAL, Broadcast(kStrangerPath), std::nullopt, {}},
        {"OtherProduct", DBT_DEVICEARRIVAL, Broadcast(otherProduct), std::nullopt, {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HidNotice> notice =
            decodeHidNotice(c.event, c.broadcast.lParam(), kReceiverVendorId, kReceiverProductId);
        ASSERT_EQ(notice.has_value(), c.kind.has_value());
        if (!notice)
            continue;
        EXPECT_EQ(notice->kind, *c.kind);
        EXPECT_EQ(notice->path, QString::fromStdWString(c.path));
    }
    EXPECT_FALSE(decodeHidNotice(DBT_DEVICEARRIVAL, 0, kReceiverVendorId, kReceiverProductId));
}

// The receiver's interface, listed by the fake hidapi as hidapi lists it, and a
// stranger's beside it.
class NotifiedHidWatcherTest : public FakeHidTest {
protected:
    void SetUp() override {
        fakehid::reset();
        path = QString::fromStdWString(kListedPath);
        node = fakehid::plug(path.toStdString(), wide(kVendor1));
        stranger = fakehid::plug(QString::fromStdWString(kStrangerPath).toStdString(), wide(kVendor1));
        fakehid::change([&] {
            stranger->vendorId = kStrangerVendorId;
            stranger->productId = 0xC52B;
        });
    }
    static void send(const NotifiedHidWatcher& watcher, WPARAM event, const std::wstring& name) {
        const Broadcast broadcast(name);
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the watcher's window
        SendMessageW(reinterpret_cast<HWND>(watcher.window()), WM_DEVICECHANGE, event, broadcast.lParam());
    }
    void replug() { node = fakehid::plug(path.toStdString(), wide(kVendor1)); }

    std::shared_ptr<fakehid::Node> stranger;
};

// What a watcher announced, in order.
struct Heard {
    explicit Heard(HidDeviceWatcher& watcher) {
        QObject::connect(&watcher, &HidDeviceWatcher::arrival,
                         [this](const HidDevicePtr& d) { arrivals.push_back(d); });
        QObject::connect(&watcher, &HidDeviceWatcher::removal,
                         [this](const HidDevicePtr& d) { removals.push_back(d); });
    }
    std::vector<HidDevicePtr> arrivals;
    std::vector<HidDevicePtr> removals;
};

// Found by the list at start; gone and back by the notices sent to its window,
// each handled from the event loop once the message is answered. The stranger
// is never announced, whatever its notices say.
TEST_F(NotifiedHidWatcherTest, NoticesToItsWindowAnnounceTheReceiver) {
    NotifiedHidWatcher watcher;
    Heard heard(watcher);
    const auto& arrivals = heard.arrivals;
    const auto& removals = heard.removals;
    watcher.start();
    ASSERT_FALSE(watcher.polling());
    ASSERT_NE(watcher.window(), 0u);
    EXPECT_TRUE(arrivals.empty());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return arrivals.size() == 1u; }));
    const auto first = arrivals.at(0);
    EXPECT_EQ(first->NodePath(), path);
    EXPECT_EQ(first->VendorName(), kVendor1);

    fakehid::unplug(path.toStdString());
    send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
    EXPECT_TRUE(removals.empty());
    ASSERT_TRUE(TestApp::pumpUntil([&] { return removals.size() == 1u; }));
    EXPECT_EQ(removals.at(0), first);

    send(watcher, DBT_DEVICEARRIVAL, kStrangerPath);
    replug();
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    EXPECT_EQ(arrivals.size(), 1u);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return arrivals.size() == 2u; }));
    EXPECT_EQ(arrivals.at(1)->NodePath(), path);

    // Each interface once while it stays: a second arrival notice, or a
    // removal of one never announced, changes nothing.
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    send(watcher, DBT_DEVICEREMOVECOMPLETE, kStrangerPath);
    TestApp::pump(100);
    EXPECT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(removals.size(), 1u);

    watcher.stop();
    EXPECT_EQ(watcher.window(), 0u);
}

// Notices that come while hidapi's list is being taken (the list is taken on
// the I/O thread, and the window answers meanwhile): an interface that went
// is not announced from the older list, and one that came has the list taken
// again.
TEST_F(NotifiedHidWatcherTest, NoticesWhileTheListIsTakenAreNotLost) {
    const std::wstring secondPath = interfacePath(kReceiverVendorId, kReceiverProductId, "&mi_01");
    NotifiedHidWatcher watcher;
    Heard heard(watcher);
    watcher.start();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return heard.arrivals.size() == 1u; }));
    fakehid::unplug(path.toStdString());
    send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return heard.removals.size() == 1u; }));

    // Plugged and gone again before the list its arrival asked for was handed back.
    replug();
    fakehid::onEnumerate([&] {
        fakehid::onEnumerate(nullptr);
        fakehid::unplug(path.toStdString());
        send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
    });
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    TestApp::pump(200);
    EXPECT_EQ(heard.arrivals.size(), 1u);

    // A second interface comes while the list for the first is being taken.
    replug();
    fakehid::onEnumerate([&] {
        fakehid::onEnumerate(nullptr);
        fakehid::plug(QString::fromStdWString(secondPath).toStdString(), wide(kVendor1));
        send(watcher, DBT_DEVICEARRIVAL, secondPath);
    });
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return heard.arrivals.size() == 3u; }));
    QStringList paths;
    for (const HidDevicePtr& device : heard.arrivals)
        paths << device->NodePath();
    EXPECT_EQ(paths, (QStringList{path, path, QString::fromStdWString(secondPath)}));
}

// Stopped and started again while the first list is being taken: the new
// start takes a list of its own and announces the receiver once.
TEST_F(NotifiedHidWatcherTest, ARestartWhileTheListIsTakenStillFindsTheReceiver) {
    NotifiedHidWatcher watcher;
    Heard heard(watcher);
    fakehid::onEnumerate([&] {
        fakehid::onEnumerate(nullptr);
        QMetaObject::invokeMethod(
            &watcher,
            [&] {
                watcher.stop();
                watcher.start();
            },
            Qt::BlockingQueuedConnection);
    });
    watcher.start();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return heard.arrivals.size() == 1u; }));
    TestApp::pump(100);
    EXPECT_EQ(heard.arrivals.size(), 1u);
    EXPECT_NE(watcher.window(), 0u);
}

// The program on the watcher: the receiver plugged before the start attaches,
// its removal notice detaches it, and its arrival notice attaches it again.
TEST_F(NotifiedHidWatcherTest, TheProgramFollowsTheReceiverByItsNotices) {
    NotifiedHidWatcher watcher;
    TestApp ta({}, false);
    ta.controller = &watcher;
    ta.create();
    ta.enableLog();
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }));
    EXPECT_EQ(ta.radio().device()->NodePath(), path);

    fakehid::unplug(path.toStdString());
    send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !ta.radio().connected(); }));
    EXPECT_TRUE(ta.logText().contains(kRemoved)) << ta.logText().toStdString();

    replug();
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return ta.radio().connected(); }));
    int strangerOpens = -1;
    fakehid::change([&] { strangerOpens = stranger->opens; });
    EXPECT_EQ(strangerOpens, 0);
}

// Pulled out and plugged in again while its attach waits for the family
// read: the notices come in the middle of the attach, the old receiver's
// calls fail, and the receiver plugged in anew is the one attached.
TEST_F(NotifiedHidWatcherTest, AReplugDuringTheAttachLeavesTheNewReceiverAttached) {
    NotifiedHidWatcher watcher;
    fakehid::unplug(path.toStdString());
    TestApp ta({}, false);
    ta.controller = &watcher;
    ta.create();
    ta.enableLog();
    TestApp::pump(100);

    replug();
    const std::shared_ptr<fakehid::Node> old = node;
    std::shared_ptr<fakehid::Node> renewed; // set and read under the fake's lock
    std::atomic<bool> replugged{false};
    fakehid::change([&] {
        old->onRequest = [&](const FeatureReport& request) {
            if (request[1] != 0x1D || replugged.exchange(true))
                return;
            fakehid::unplug(path.toStdString());
            send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
            const auto fresh = fakehid::plug(path.toStdString(), wide(kVendor2));
            fakehid::change([&] { renewed = fresh; });
            send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
        };
    });
    send(watcher, DBT_DEVICEARRIVAL, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return replugged && ta.radio().connected(); }));
    EXPECT_EQ(ta.radio().device()->VendorName(), kVendor2);
    ASSERT_TRUE(TestApp::pumpUntil([] { return fakehid::callsInFlight() == 0; }));
    int renewedHandles = -1;
    int oldHandles = -1;
    fakehid::change([&] {
        old->onRequest = nullptr;
        renewedHandles = renewed->openHandles;
        oldHandles = old->openHandles;
    });
    EXPECT_EQ(renewedHandles, 1);
    EXPECT_EQ(oldHandles, 0);

    // It is the one the program talks to from here on.
    fakehid::unplug(path.toStdString());
    send(watcher, DBT_DEVICEREMOVECOMPLETE, kNoticePath);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return !ta.radio().connected(); }));
}

// Without the notices, hidapi's whole list compared every 2 s stands in, as
// the watcher of old did: every HID device is announced, the attach picks.
TEST_F(NotifiedHidWatcherTest, WithoutNoticesTheListIsPolled) {
    NotifiedHidWatcher watcher(nullptr, NotifiedHidWatcher::Source::Polling);
    Heard heard(watcher);
    const auto& arrivals = heard.arrivals;
    watcher.start();
    EXPECT_TRUE(watcher.polling());
    EXPECT_EQ(watcher.window(), 0u);
    ASSERT_TRUE(TestApp::pumpUntil([&] { return arrivals.size() == 2u; }));
    watcher.stop();
    EXPECT_FALSE(watcher.polling());
}

} // namespace
