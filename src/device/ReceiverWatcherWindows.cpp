/*
 * Makes the notice watcher, unstarted, with the default receiver IDs.
 */
#include "device/ReceiverWatcher.h"

#include "device/NotifiedHidWatcher.h"

std::unique_ptr<HidDeviceWatcher> makeReceiverWatcher() {
    return std::make_unique<NotifiedHidWatcher>();
}
