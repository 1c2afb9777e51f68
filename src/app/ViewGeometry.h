#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `size` goes to sit in the middle of the area all monitors
// span: half the spare room on each axis, rounded down, never before the area's
// own left or top edge.
inline QPoint centredOnDesktop(const QRect& desktop, const QSize& size) {
    const int left = std::max(0, (desktop.width() - size.width()) / 2);
    const int top = std::max(0, (desktop.height() - size.height()) / 2);
    return {desktop.left() + left, desktop.top() + top};
}
