/*
 * Sounds the alert through QApplication's static call, keeping no state.
 */
#include "platform/QtBeeper.h"

#include <QApplication>

void QtBeeper::beep() {
    QApplication::beep();
}
