#pragma once

#include "receiver/HidDeviceWatcher.h"

#include <memory>

// The watcher of real receivers on this platform: udev's events on Linux,
// the system's device notices on Windows.
std::unique_ptr<HidDeviceWatcher> makeReceiverWatcher();
