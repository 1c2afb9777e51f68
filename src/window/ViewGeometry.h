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

// Where a window of `size` (its frame included) goes beside `owner` on
// `screen` so that it covers none of it: to the right, else to the left, below
// or above, the first side with room, slid along that side to stay on the
// screen. Where no side has room it goes, on the screen, where it covers the
// least of `owner`.
inline QPoint besideWindow(const QRect& owner, const QSize& size, const QRect& screen, int gap = 8) {
    const auto slide = [](int at, int lowest, int highest) {
        return std::max(lowest, std::min(at, highest));
    };
    const int maxX = screen.right() + 1 - size.width();
    const int maxY = screen.bottom() + 1 - size.height();
    const int alongY = slide(owner.top(), screen.top(), maxY);
    const int alongX = slide(owner.left(), screen.left(), maxX);
    const QPoint sides[] = {
        {owner.right() + 1 + gap, alongY},
        {owner.left() - gap - size.width(), alongY},
        {alongX, owner.bottom() + 1 + gap},
        {alongX, owner.top() - gap - size.height()},
    };
    for (const QPoint& at : sides) {
        if (screen.contains(QRect(at, size)))
            return at;
    }
    QPoint best;
    qint64 bestCover = -1;
    for (const QPoint& side : sides) {
        const QPoint at(slide(side.x(), screen.left(), std::max(screen.left(), maxX)),
                        slide(side.y(), screen.top(), std::max(screen.top(), maxY)));
        const QRect cover = QRect(at, size).intersected(owner);
        const qint64 area = cover.isEmpty() ? 0 : qint64(cover.width()) * cover.height();
        if (bestCover < 0 || area < bestCover) {
            best = at;
            bestCover = area;
        }
    }
    return best;
}
