#include "app/TMain.h"

void TMain::ShowChannel(QObject*, std::uint32_t) {}
void TMain::TuneToChannel(std::uint32_t) {}
void TMain::TuneToPreset(std::uint8_t) {}
void TMain::ChangeFreqUp(QObject*) {}
void TMain::ChangeFreqDown(QObject*) {}
void TMain::FREQENCY_SET(QObject*) {}
