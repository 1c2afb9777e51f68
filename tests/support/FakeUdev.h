#pragma once

#include <string>

// libudev's C functions as the watcher calls them, over hidraw devices that
// exist only here. A test binary linked against this library instead of
// libudev drives UdevHidWatcher's monitor: the monitor's descriptor becomes
// readable when a device is added or removed, and udev_monitor_receive_device
// hands over one event at a time, as a netlink monitor does.
//
// Each hidraw device has a node (/dev/…), a syspath, and, when it sits on USB,
// a parent of subsystem "usb" and devtype "usb_device" whose "manufacturer"
// attribute is the USB manufacturer string. Parents are owned by their child,
// as libudev's are.
namespace fakeudev {

// Forgets every device and pending event.
void reset();
// A hidraw device appears (and is announced to a receiving monitor as "add").
// `usb` false: a device on another bus, with no USB parent.
void add(const std::string& devnode, const std::string& manufacturer, bool usb = true);
// It goes (announced as "remove").
void remove(const std::string& devnode);
// Monitors created and not yet unreferenced.
int liveMonitors();

} // namespace fakeudev
