#include "device/StuckCall.h"

#include "receiver/HidFeatureDevice.h"

// hidapi's Windows backend waits for HidD_SetFeature, and for the overlapped
// IOCTL_HID_GET_FEATURE in GetOverlappedResult, without any bound: a receiver
// that stopped answering holds the call until it is pulled out. The program's
// end does not wait for that longer than for one call.
int stuckCallLetGoMs() {
    return kDeviceCallBoundMs;
}
