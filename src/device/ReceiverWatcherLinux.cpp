/*
 * Makes the udev watcher, unstarted and owned by the caller.
 */
#include "device/ReceiverWatcher.h"

#include "device/UdevHidWatcher.h"

std::unique_ptr<HidDeviceWatcher> makeReceiverWatcher() {
    return std::make_unique<UdevHidWatcher>();
}
