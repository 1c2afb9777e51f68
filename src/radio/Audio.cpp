#include "app/TMain.h"

void TMain::VOLUMEChange(QObject*) {}
void TMain::VOLUME__MUTE(QObject*) {}
void TMain::Timer_VolUp(QObject*) {}
void TMain::MONO_STEREO(QObject*) {}
void TMain::BASS_BOOST(QObject*) {}
bool TMain::FindKeyPress(QObject*, int) { return true; }
