/*
 * Answers libudev's C calls from an in-memory table of devices that tests edit through add and
 * remove. Each edit queues an event on the monitors that are receiving and writes a byte to their
 * pipe, which wakes code polling the descriptor. Receiving then takes one event and builds a fresh
 * udev_device from the table, while enumeration copies the table's syspaths into a linked list.
 * One mutex guards the table, the set of monitors and their event queues.
 */
#include "support/FakeUdev.h"

#include <deque>
#include <fcntl.h>
#include <libudev.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

struct udev {
    int refs = 1;
};

struct udev_device {
    std::string syspath;
    std::string devnode;
    std::string action;
    std::string subsystem;
    std::string devtype;
    std::map<std::string, std::string> sysattrs;
    std::unique_ptr<udev_device> parent; // owned by the child, as libudev's parents are
};

struct udev_list_entry {
    std::string name;
    // Borrowed: the udev_enumerate owns every entry, and holding them by unique_ptr keeps these
    // addresses valid while its vector grows.
    udev_list_entry* next = nullptr;
};

struct udev_enumerate {
    std::vector<std::unique_ptr<udev_list_entry>> entries;
};

struct udev_monitor {
    int fds[2] = {-1, -1}; // a pipe: one byte per pending event
    bool receiving = false;
    // Only the syspath is kept; the device is looked up when the event is received, not when it is
    // announced.
    std::deque<std::pair<std::string, std::string>> events; // (action, syspath)
};

namespace fakeudev {
namespace {

struct Device {
    std::string devnode;
    std::string manufacturer;
    // When false, describe gives the device no parent, so a lookup of its USB parent finds
    // nothing.
    bool usb = true;
};

struct State {
    std::mutex mutex;
    std::map<std::string, Device> devices; // by syspath
    std::map<std::string, Device> gone;    // removed ones, still described for their "remove" event
    // Not owned: a monitor is in this set from its creation until udev_monitor_unref, which takes
    // it out before deleting it.
    std::set<udev_monitor*> monitors;
};

State& state() {
    static State s;
    return s;
}

// Keeps only the last path component: "/dev/hidraw3" ends up as ".../hidraw/hidraw3". Without a
// slash, npos + 1 wraps to 0 and the whole name is used. Two devnodes with the same last component
// share one table entry.
std::string syspathOf(const std::string& devnode) {
    const std::string name = devnode.substr(devnode.find_last_of('/') + 1);
    return "/sys/devices/pci0000:00/usb1/1-1/1-1:1.0/hidraw/" + name;
}

// Builds a new object per call, so the caller's copy is unaffected by later changes to the table.
// The action stays empty; only a received event fills it in.
std::unique_ptr<udev_device> describe(const std::string& syspath, const Device& device) {
    auto hidraw = std::make_unique<udev_device>();
    hidraw->syspath = syspath;
    hidraw->devnode = device.devnode;
    hidraw->subsystem = "hidraw";
    if (device.usb) {
        auto usb = std::make_unique<udev_device>();
        usb->syspath = "/sys/devices/pci0000:00/usb1/1-1";
        usb->subsystem = "usb";
        usb->devtype = "usb_device";
        usb->sysattrs["manufacturer"] = device.manufacturer;
        hidraw->parent = std::move(usb);
    }
    return hidraw;
}

// The caller must hold the mutex, since this walks the monitors and changes their queues. A
// monitor that is not yet receiving misses the event for good.
void announce(const std::string& action, const std::string& syspath) {
    for (udev_monitor* monitor : state().monitors) {
        if (!monitor->receiving)
            continue;
        monitor->events.emplace_back(action, syspath);
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(monitor->fds[1], &byte, 1);
    }
}

} // namespace

// Monitors stay registered and keep their queued events; receiving one whose syspath is no longer
// known gives NULL.
void reset() {
    std::lock_guard lock(state().mutex);
    state().devices.clear();
    state().gone.clear();
}

void add(const std::string& devnode, const std::string& manufacturer, bool usb) {
    std::lock_guard lock(state().mutex);
    const std::string syspath = syspathOf(devnode);
    state().devices[syspath] = Device{devnode, manufacturer, usb};
    announce("add", syspath);
}

// A devnode that was never added, or is already removed, announces nothing.
void remove(const std::string& devnode) {
    std::lock_guard lock(state().mutex);
    const std::string syspath = syspathOf(devnode);
    const auto found = state().devices.find(syspath);
    if (found == state().devices.end())
        return;
    state().gone[syspath] = found->second;
    state().devices.erase(found);
    announce("remove", syspath);
}

// Counts monitors created and not yet unreferenced, so a test can tell whether the code under test
// released its own.
int liveMonitors() {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().monitors.size());
}

} // namespace fakeudev

using fakeudev::state;

extern "C" {

struct udev* udev_new(void) {
    return new udev;
}

struct udev* udev_unref(struct udev* context) {
    if (context && --context->refs == 0)
        delete context;
    return nullptr;
}

// Only the kernel-independent "udev" source exists here; events come after
// the daemon has seen them, as the watcher asks.
struct udev_monitor* udev_monitor_new_from_netlink(struct udev*, const char* name) {
    if (!name || std::string(name) != "udev")
        return nullptr;
    auto* monitor = new udev_monitor;
    if (::pipe2(monitor->fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        delete monitor;
        return nullptr;
    }
    std::lock_guard lock(state().mutex);
    state().monitors.insert(monitor);
    return monitor;
}

struct udev_monitor* udev_monitor_unref(struct udev_monitor* monitor) {
    if (!monitor)
        return nullptr;
    {
        // Leaving the set under the lock before the descriptors close keeps announce from writing
        // to a closed or reused descriptor.
        std::lock_guard lock(state().mutex);
        state().monitors.erase(monitor);
    }
    ::close(monitor->fds[0]);
    ::close(monitor->fds[1]);
    delete monitor;
    return nullptr;
}

int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor*, const char* subsystem,
                                                    const char*) {
    // Every fake device is a hidraw node; any other filter would hear nothing.
    return subsystem && std::string(subsystem) == "hidraw" ? 0 : -1;
}

int udev_monitor_enable_receiving(struct udev_monitor* monitor) {
    std::lock_guard lock(state().mutex);
    monitor->receiving = true;
    return 0;
}

int udev_monitor_get_fd(struct udev_monitor* monitor) {
    return monitor->fds[0];
}

// One pending event, or NULL when there is none (the descriptor is
// non-blocking, as the daemon's monitor socket is by default).
struct udev_device* udev_monitor_receive_device(struct udev_monitor* monitor) {
    std::lock_guard lock(state().mutex);
    if (monitor->events.empty())
        return nullptr;
    // Taking one byte per event leaves the descriptor readable while further events wait.
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(monitor->fds[0], &byte, 1);
    const auto [action, syspath] = monitor->events.front();
    monitor->events.pop_front();
    // The present table wins over the removed one. If a device is added and removed before
    // anything is received, its "add" event is still described, from the removed entry; if it is
    // plugged in again, a pending "remove" carries the new description.
    const fakeudev::Device* described = nullptr;
    if (const auto present = state().devices.find(syspath); present != state().devices.end())
        described = &present->second;
    else if (const auto gone = state().gone.find(syspath); gone != state().gone.end())
        described = &gone->second;
    if (!described)
        return nullptr;
    auto device = fakeudev::describe(syspath, *described);
    device->action = action;
    return device.release();
}

struct udev_enumerate* udev_enumerate_new(struct udev*) {
    return new udev_enumerate;
}

struct udev_enumerate* udev_enumerate_unref(struct udev_enumerate* enumerate) {
    delete enumerate;
    return nullptr;
}

int udev_enumerate_add_match_subsystem(struct udev_enumerate*, const char* subsystem) {
    return subsystem && std::string(subsystem) == "hidraw" ? 0 : -1;
}

// Takes a snapshot in syspath order; later adds and removes do not alter it. Scanning again frees
// the old entries, so pointers to them must not be kept.
int udev_enumerate_scan_devices(struct udev_enumerate* enumerate) {
    std::lock_guard lock(state().mutex);
    enumerate->entries.clear();
    for (const auto& entry : state().devices) {
        auto item = std::make_unique<udev_list_entry>();
        item->name = entry.first;
        if (!enumerate->entries.empty())
            enumerate->entries.back()->next = item.get();
        enumerate->entries.push_back(std::move(item));
    }
    return 0;
}

struct udev_list_entry* udev_enumerate_get_list_entry(struct udev_enumerate* enumerate) {
    return enumerate->entries.empty() ? nullptr : enumerate->entries.front().get();
}

struct udev_list_entry* udev_list_entry_get_next(struct udev_list_entry* entry) {
    return entry ? entry->next : nullptr;
}

const char* udev_list_entry_get_name(struct udev_list_entry* entry) {
    return entry ? entry->name.c_str() : nullptr;
}

// Looks only at present devices: a syspath taken from an earlier scan gives NULL once its device
// has been removed.
struct udev_device* udev_device_new_from_syspath(struct udev*, const char* syspath) {
    std::lock_guard lock(state().mutex);
    const auto found = state().devices.find(syspath);
    return found == state().devices.end() ? nullptr : fakeudev::describe(syspath, found->second).release();
}

// Frees the parent along with the device, so a parent pointer obtained from it must be neither
// used afterwards nor unreferenced separately.
struct udev_device* udev_device_unref(struct udev_device* device) {
    delete device;
    return nullptr;
}

const char* udev_device_get_devnode(struct udev_device* device) {
    return device->devnode.empty() ? nullptr : device->devnode.c_str();
}

// NULL for a device looked up by syspath; only one received from a monitor has an action.
const char* udev_device_get_action(struct udev_device* device) {
    return device->action.empty() ? nullptr : device->action.c_str();
}

// The search starts above the device itself, and a NULL devtype matches any. For a USB device,
// "usb" with "usb_device" finds the parent made in describe.
struct udev_device* udev_device_get_parent_with_subsystem_devtype(struct udev_device* device,
                                                                  const char* subsystem,
                                                                  const char* devtype) {
    for (udev_device* parent = device->parent.get(); parent; parent = parent->parent.get()) {
        if (parent->subsystem == subsystem && (!devtype || parent->devtype == devtype))
            return parent;
    }
    return nullptr;
}

// Only the USB parent has an attribute, "manufacturer"; asking the hidraw device itself gives
// NULL. An empty manufacturer comes back as an empty string, not NULL.
const char* udev_device_get_sysattr_value(struct udev_device* device, const char* sysattr) {
    const auto found = device->sysattrs.find(sysattr);
    return found == device->sysattrs.end() ? nullptr : found->second.c_str();
}

} // extern "C"
