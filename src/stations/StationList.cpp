#include "app/TMain.h"

void TMain::RefreshStations() {}
void TMain::Menu_Channel(QObject*) {}
void TMain::ChangeChannelUp(QObject*) {}
void TMain::ChangeChannelDown(QObject*) {}
void TMain::CHANNEL__ADD(QObject*) {}
void TMain::CHANNEL__EDIT(QObject*) {}
void TMain::CHANNEL__DEL(QObject*) {}
