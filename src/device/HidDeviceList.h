#pragma once

#include "receiver/HidFeatureDevice.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

class HidIoThread;

// One HID device as a watcher finds it: its path for hid_open_path and the USB
// manufacturer string.
struct HidNode {
    QString path;
    QString vendor;
};

// hidapi's list of the HID devices present, fetched on `io`'s thread (where
// every hidapi call runs); only those of the given USB vendor and product IDs
// when they are not 0. A device is listed once per top-level usage by hidapi;
// each path is kept once here.
std::vector<HidNode> listHidNodes(HidIoThread& io, unsigned short vendorId = 0, unsigned short productId = 0);

// What a new list says against the devices a watcher has announced: the keys
// gone since, and the nodes that are new (each key once). A device's key is its
// path as `keyOf` makes it (the path itself when not given; Windows compares
// paths without letter case).
struct HidListChange {
    std::vector<QString> gone;
    std::vector<HidNode> come;
};
HidListChange compareHidNodes(const std::map<QString, HidDevicePtr>& announced,
                              const std::vector<HidNode>& now,
                              const std::function<QString(const QString&)>& keyOf = {});
