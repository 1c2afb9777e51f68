#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

// Where a window of `size` goes to sit in the middle of the area all monitors
// span: half the spare room on each axis, rounded down, never before the area's
// own left or top edge.
inline QPoint centredOnDesktop(const QRect& desktop, const QSize& size) {
    const int left = std::max(0, (desktop.width() - size.width()) / 2);
    const int top = std::max(0, (desktop.height() - size.height()) / 2);
    return {desktop.left() + left, desktop.top() + top};
}

// Where a window of `size` stored at `left`, `top` may really go: there, when
// enough of it lies on one of `screens` to be seen and dragged back, otherwise
// `fallback`. The arithmetic is 64-bit, so any pair of stored integers is safe.
inline QPoint reachablePosition(qint64 left, qint64 top, const QSize& size, const QList<QRect>& screens,
                                const QPoint& fallback) {
    const qint64 gripWidth = std::min<qint64>(40, size.width());
    const qint64 gripHeight = std::min<qint64>(20, size.height());
    for (const QRect& screen : screens) {
        const qint64 visibleWidth =
            std::min<qint64>(left + size.width(), qint64(screen.left()) + screen.width()) -
            std::max<qint64>(left, screen.left());
        const qint64 visibleHeight =
            std::min<qint64>(top + size.height(), qint64(screen.top()) + screen.height()) -
            std::max<qint64>(top, screen.top());
        if (visibleWidth >= gripWidth && visibleHeight >= gripHeight)
            return {static_cast<int>(left), static_cast<int>(top)};
    }
    return fallback;
}
