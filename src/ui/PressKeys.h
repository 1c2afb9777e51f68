#pragma once

#include <QKeyEvent>

// Space, Return or Enter: the keys that press the focused one of the window's
// own buttons (once per press of the key, never on its repeats).
inline bool isPressKey(const QKeyEvent* event) {
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}
