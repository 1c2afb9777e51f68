#include "device/StuckCall.h"

// hidraw's feature report ioctls end within the kernel's timeout for a USB
// control transfer (5 s): the end waits for the call.
int stuckCallLetGoMs() {
    return -1;
}
