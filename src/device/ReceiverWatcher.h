#pragma once

#include "receiver/HidDeviceWatcher.h"

#include <memory>

// The watcher of real receivers on this platform: udev's events on Linux,
// hidapi's list compared every 2 s on Windows.
std::unique_ptr<HidDeviceWatcher> makeReceiverWatcher();
