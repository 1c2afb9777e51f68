#include "app/TMain.h"

void TMain::USB_CONNECT(const HidDevicePtr&) {}
void TMain::USB_DISCONNECT(const HidDevicePtr&) {}
void TMain::TEST__RUN(QObject*) {}
