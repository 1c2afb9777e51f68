#include "device/OpenRefusal.h"

// Windows gives every user a HID device's interface; hidapi opens it without
// asking for more than it may have, so a failed open is a device that is gone
// or held by another program, never a right the user could grant.
bool openRefusedForRights(const QByteArray&, int) {
    return false;
}
