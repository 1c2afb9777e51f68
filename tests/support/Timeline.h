#pragma once

#include "platform/Clock.h"
#include "support/Spells.h"

#include <QColor>
#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <utility>
#include <vector>

// Notes, on the program's clock, each moment a widget's flash colour changes:
// tests read how long a colour stood from these ticks, not from timers of their own.
class ColorTimeline : public QObject {
public:
    ColorTimeline(QWidget* widget, const Clock& clock = SystemClock::instance())
        : m_widget(widget), m_clock(clock) {
        widget->installEventFilter(this);
    }
    ~ColorTimeline() override { m_widget->removeEventFilter(this); }

    // (tick, colour) of every change, in order.
    std::vector<std::pair<quint32, QColor>> changes;

    // How long `color` stood the first time it was set; -1 if it never was or never left.
    qint64 firstSpell(const QColor& color) const { return ::firstSpell(changes, color); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::DynamicPropertyChange)
            changes.emplace_back(m_clock.tickMs(), m_widget->property("velkorColor").value<QColor>());
        return false;
    }

private:
    QWidget* m_widget;
    const Clock& m_clock;
};

// Notes, on the program's clock, each moment a widget is enabled or disabled.
class EnabledTimeline : public QObject {
public:
    EnabledTimeline(QWidget* widget, const Clock& clock = SystemClock::instance())
        : m_widget(widget), m_clock(clock) {
        widget->installEventFilter(this);
    }
    ~EnabledTimeline() override { m_widget->removeEventFilter(this); }

    std::vector<std::pair<quint32, bool>> changes; // (tick, enabled)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::EnabledChange)
            changes.emplace_back(m_clock.tickMs(), m_widget->isEnabled());
        return false;
    }

private:
    QWidget* m_widget;
    const Clock& m_clock;
};
