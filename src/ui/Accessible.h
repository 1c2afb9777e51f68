#pragma once

#include <QAccessible>

class QObject;

// What a screen reader learns of the custom widgets (the seven-segment digits,
// the two-way button, the gradient bar, the caption buttons): each has an
// interface of its own, made by a factory that the widgets install as the
// first of them is built.
void installAccessibleInterfaces();

// Tells an assistive technology that `object` (or its child number `child`)
// changed; nothing while none listens.
void announceChange(QObject* object, QAccessible::Event change, int child = -1);
// The same for a new value of a widget that has one.
void announceValue(QObject* object, int value);
