#include "support/FakeHidApi.h"

#include "support/FakeHidBackend.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <hidapi.h>
#include <map>
#include <mutex>

// The handle hid_open_path gives out.
struct hid_device_ {
    std::shared_ptr<fakehid::Node> node;
    std::wstring error; // empty: hidapi's "Success"
};

namespace fakehid {
namespace {

// The receiver's feature report: eight data bytes, no report ID of its own.
constexpr std::size_t kReportData = 8;

struct State {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Node>> nodes;
    std::wstring globalError;
    std::function<void()> onEnumerate;
    std::condition_variable stallEnds; // told of every change and unplug
    int initDepth = 0;
    std::atomic<int> inFlight{0};
};

State& state() {
    static State s;
    return s;
}

std::wstring wide(const std::string& text) {
    return QString::fromStdString(text).toStdWString();
}

// hidraw's texts: the backend puts strerror(errno) after its own words.
std::wstring errorText(const char* what, int error) {
    return wide(std::string(what) + ": " + std::strerror(error));
}

wchar_t* wideCopy(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

// Blocks the calling (I/O) thread before a report call when the node is told
// to stall; the lock is free meanwhile, so the test can look on. The stall
// ends early when the node is unplugged (as a request pending on a device
// does when it is pulled out) or its stallMs is set to 0.
void stallIfAsked(hid_device* dev) {
    std::unique_lock lock(state().mutex);
    Node& node = *dev->node;
    if (node.stallMs <= 0 || node.stallCalls == 0)
        return;
    const int ms = node.stallMs;
    if (node.stallCalls > 0)
        --node.stallCalls;
    state().stallEnds.wait_for(lock, std::chrono::milliseconds(ms),
                               [&node] { return !node.present || node.stallMs == 0; });
}

// -1 with hidapi's text for the errno the kernel would have answered.
int fail(hid_device* dev, const char* what, int error) {
    dev->error = errorText(what, error);
    errno = error;
    return -1;
}

struct InFlight {
    InFlight() { ++state().inFlight; }
    ~InFlight() { --state().inFlight; }
};

} // namespace

void reset() {
    std::lock_guard lock(state().mutex);
    state().nodes.clear();
    state().globalError.clear();
    state().onEnumerate = nullptr;
}

void onEnumerate(std::function<void()> hook) {
    std::lock_guard lock(state().mutex);
    state().onEnumerate = std::move(hook);
}

std::shared_ptr<Node> plug(const std::string& path, const std::wstring& manufacturer) {
    auto node = std::make_shared<Node>();
    node->path = path;
    node->manufacturer = manufacturer;
    node->receiver = std::make_shared<SimulatedReceiver>(QString::fromStdWString(manufacturer));
    std::lock_guard lock(state().mutex);
    state().nodes[path] = node;
    return node;
}

void unplug(const std::string& path) {
    std::lock_guard lock(state().mutex);
    const auto found = state().nodes.find(path);
    if (found == state().nodes.end())
        return;
    found->second->present = false;
    state().nodes.erase(found);
    state().stallEnds.notify_all();
}

void change(const std::function<void()>& change) {
    std::lock_guard lock(state().mutex);
    change();
    state().stallEnds.notify_all();
}

std::vector<Seen> seen(const std::string& path) {
    std::lock_guard lock(state().mutex);
    const auto found = state().nodes.find(path);
    return found == state().nodes.end() ? std::vector<Seen>{} : found->second->seen;
}

int initDepth() {
    std::lock_guard lock(state().mutex);
    return state().initDepth;
}

int callsInFlight() {
    return state().inFlight.load();
}

} // namespace fakehid

using fakehid::Node;
using fakehid::state;

extern "C" {

int hid_init(void) {
    std::lock_guard lock(state().mutex);
    ++state().initDepth;
    return 0;
}

int hid_exit(void) {
    std::lock_guard lock(state().mutex);
    --state().initDepth;
    state().globalError.clear();
    return 0;
}

// Every present node once, as hidraw lists a device with one top-level usage.
// Only the fields the backend fills for a USB device are set.
struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    std::unique_lock lock(state().mutex);
    hid_device_info* first = nullptr;
    hid_device_info** next = &first;
    for (const auto& [path, node] : state().nodes) {
        if ((vendor_id && vendor_id != node->vendorId) || (product_id && product_id != node->productId))
            continue;
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(path.c_str());
        info->vendor_id = node->vendorId;
        info->product_id = node->productId;
        info->serial_number = fakehid::wideCopy(L"");
        info->manufacturer_string = fakehid::wideCopy(node->manufacturer);
        info->product_string = fakehid::wideCopy(node->product);
        info->usage_page = 0xff00;
        info->usage = 1;
        info->interface_number = 0;
        info->bus_type = HID_API_BUS_USB;
        *next = info;
        next = &info->next;
    }
    const auto hook = state().onEnumerate;
    lock.unlock();
    if (hook)
        hook();
    return first;
}

void hid_free_enumeration(struct hid_device_info* devs) {
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open_path(const char* path) {
    std::lock_guard lock(state().mutex);
    state().globalError.clear();
    const auto found = state().nodes.find(path);
    int error = found == state().nodes.end() ? ENOENT : found->second->openErrno;
    if (error != 0) {
        // The backend's own words around open(2)'s error; errno is open's.
        state().globalError = fakehid::wide(std::string("Failed to open a device with path '") + path +
                                            "': " + std::strerror(error));
        errno = error;
        return nullptr;
    }
    ++found->second->opens;
    ++found->second->openHandles;
    return new hid_device_{found->second, {}};
}

void hid_close(hid_device* dev) {
    if (!dev)
        return;
    {
        std::lock_guard lock(state().mutex);
        --dev->node->openHandles;
    }
    delete dev;
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
    fakehid::InFlight inFlight;
    fakehid::stallIfAsked(dev);
    std::unique_lock lock(state().mutex);
    dev->error.clear();
    Node& node = *dev->node;
    if (!node.present)
        return fakehid::fail(dev, "ioctl (SFEATURE)", ENODEV);
    if (length < 1)
        return fakehid::fail(dev, "ioctl (SFEATURE)", EINVAL);
    // What goes over the wire, as the platform's backend makes it: the ID in
    // the request, the rest as data.
    const std::vector<std::uint8_t> wire = fakehid::backend::sentBytes(data, length, node.featureLength);
    fakehid::Seen seen{wire[0], std::vector<std::uint8_t>(wire.begin() + 1, wire.end())};
    node.seen.push_back(seen);
    // A receiver without numbered reports stalls a request for any other
    // report, or for one of another length than its own.
    if (seen.reportId != 0 || seen.data.size() != fakehid::kReportData)
        return fakehid::fail(dev, "ioctl (SFEATURE)", EPIPE);
    FeatureReport report{};
    std::copy(seen.data.begin(), seen.data.end(), report.begin() + 1);
    if (!node.receiver->SetFeature(report))
        return fakehid::fail(dev, "ioctl (SFEATURE)", EPIPE);
    const auto onRequest = node.onRequest;
    lock.unlock();
    if (onRequest)
        onRequest(report);
    return static_cast<int>(length);
}

int hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
    fakehid::InFlight inFlight;
    fakehid::stallIfAsked(dev);
    std::lock_guard lock(state().mutex);
    dev->error.clear();
    Node& node = *dev->node;
    if (!node.present)
        return fakehid::fail(dev, "ioctl (GFEATURE)", ENODEV);
    if (!fakehid::backend::takesReadBuffer(length, node.featureLength))
        return fakehid::fail(dev, "ioctl (GFEATURE)", EINVAL);
    if (data[0] != 0)
        return fakehid::fail(dev, "ioctl (GFEATURE)", EPIPE);
    FeatureReport answer{};
    if (!node.receiver->GetFeature(answer))
        return fakehid::fail(dev, "ioctl (GFEATURE)", EPIPE);
    std::size_t count = std::min(fakehid::kReportData, length - 1);
    if (node.shortReads > 0) {
        --node.shortReads;
        count = std::min<std::size_t>(count, node.shortLength);
    }
    // The report ID stays in byte 0, the data follows.
    data[0] = 0;
    std::copy_n(answer.begin() + 1, count, data + 1);
    return static_cast<int>(count + 1);
}

const wchar_t* hid_error(hid_device* dev) {
    std::lock_guard lock(state().mutex);
    const std::wstring& text = dev ? dev->error : state().globalError;
    return text.empty() ? L"Success" : text.c_str();
}

} // extern "C"
