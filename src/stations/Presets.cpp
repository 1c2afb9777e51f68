#include "app/TMain.h"

void TMain::CHANNEL__USB__READ(QObject*) {}
void TMain::CHANNEL__USB__SAVE(QObject*) {}
bool TMain::CHANNEL_USB_KeyPress(QObject*, int) { return true; }
