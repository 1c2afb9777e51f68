/*
 * Remembers one pair of widgets, the greyed one and the one that took the focus, and hands the
 * focus back when the first is enabled again. Each further focus change starts by dropping the
 * pair.
 */
#include "ui/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

FocusReturn::FocusReturn(QWidget* window) : QObject(window), m_window(window) {
    connect(qApp, &QApplication::focusChanged, this, &FocusReturn::focusChanged);
}

void FocusReturn::forget() {
    if (m_greyed)
        m_greyed->removeEventFilter(this);
    m_greyed = nullptr;
    m_stand = nullptr;
}

void FocusReturn::focusChanged(QWidget* old, QWidget* now) {
    forget();
    const auto inWindow = [this](const QWidget* w) { return w && m_window && m_window->isAncestorOf(w); };
    if (!inWindow(old) || old->isEnabled() || !inWindow(now))
        return;
    m_greyed = old;
    m_stand = now;
    m_greyed->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_greyed && event->type() == QEvent::EnabledChange && m_greyed->isEnabled() &&
        m_greyed->isVisible() && QApplication::focusWidget() == m_stand) {
        QWidget* back = m_greyed;
        // forget() nulls m_greyed, hence the copy; setFocus() then re-enters focusChanged() with
        // no pair left.
        forget();
        back->setFocus(Qt::OtherFocusReason);
    }
    return QObject::eventFilter(watched, event);
}
