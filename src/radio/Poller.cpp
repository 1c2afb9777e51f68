#include "app/TMain.h"

void TMain::TimerUpdateStateTimer(QObject*) {}
QString TMain::composeTrayHint() const { return {}; }
void TMain::PowerOffRequest(std::uint8_t, int) {}
