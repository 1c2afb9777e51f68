#include "device/ReceiverWatcher.h"

#include "device/PolledHidWatcher.h"

std::unique_ptr<HidDeviceWatcher> makeReceiverWatcher() {
    return std::make_unique<PolledHidWatcher>();
}
