#pragma once

#include "radio/Radio.h"

#include <QTimer>
#include <gtest/gtest.h>

// The radio keeps its poll timer to itself; tests look at the poll's rhythm
// (and hold it back) through the timer it names.
inline QTimer& pollTimerOf(const Radio& radio) {
    auto* timer = radio.findChild<QTimer*>(QStringLiteral("pollTimer"), Qt::FindDirectChildrenOnly);
    EXPECT_NE(timer, nullptr);
    return *timer;
}
