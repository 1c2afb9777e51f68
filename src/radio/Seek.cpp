#include "app/TMain.h"

void TMain::SEEK_DOWN(QObject*) {}
void TMain::SEEK_UP(QObject*) {}
void TMain::SEEK__STOP(QObject*) {}
