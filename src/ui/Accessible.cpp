/*
 * Describes the program's own widgets to screen readers through Qt's accessibility layer. Qt hands
 * makeInterface a class name and an object, and gets back an adapter that reads the widget afresh
 * at each request instead of keeping a copy of its state. The two-way button is the odd one: its
 * adapter adds two children that have no widget behind them. In the other direction,
 * announceChange and announceValue tell readers that something has changed.
 * installAccessibleInterfaces has to run before a widget is first asked about, because Qt caches
 * the interface it finds then.
 */
#include "ui/Accessible.h"

#include "ui/GradientBar.h"
#include "ui/LabelButton.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <array>

namespace {

// The digits read as text that never takes typing: "Частота 101,7 МГц", the
// bare value on its own. Digits that carry on another group's number are left
// out of a reader's sight, so that the frequency is read once.
class DigitsAccessible : public QAccessibleWidget {
public:
    explicit DigitsAccessible(SevenSegmentDigits* digits)
        : QAccessibleWidget(digits, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const SevenSegmentDigits* d = digits();
        switch (t) {
        // A reader may speak just the name of a static text, so the value is made part of it:
        // "Частота" and "101,7 МГц" give "Частота 101,7 МГц". Without an accessible name the value
        // stands alone, with no leading space.
        case QAccessible::Name: {
            const QString name = d->accessibleName();
            return name.isEmpty() ? d->spokenValue() : name + QLatin1Char(' ') + d->spokenValue();
        }
        case QAccessible::Value:
            return d->spokenValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        // Digits that are spoken with another group are reported as invisible to the reader; the
        // widget on the screen is not affected.
        if (digits()->spokenWith())
            s.invisible = true;
        return s;
    }

private:
    SevenSegmentDigits* digits() const { return static_cast<SevenSegmentDigits*>(widget()); }
};

// A progress bar from 0 to its maximum, read as "12 из 255"; the user cannot set it.
class BarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BarAccessible(GradientBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    // The result is a void pointer, so the cast to the value interface must be spelled out: that
    // base lies at another address within the object than the first one, and a plain `this` would
    // be read as the wrong type. Other interface types are left to the base class.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return GradientBar::tr("%1 из %2").arg(bar()->position()).arg(bar()->maximum());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    QVariant currentValue() const override { return bar()->position(); }
    // Part of the interface and so it must exist, but a value sent by a reader is ignored, in line
    // with the readOnly state.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The cast relies on makeInterface, which creates this adapter only for an object matched by
    // that class name.
    GradientBar* bar() const { return static_cast<GradientBar*>(widget()); }
};

// One half of a two-way button: a push button of its own, with no widget of
// its own behind it.
class SpinHalfAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SpinHalfAccessible(SpinButton* button, SpinButton::Half half) : m_button(button), m_half(half) {}

    bool isValid() const override { return m_button; }
    // There is no QObject for a half, so Qt cannot find this interface through one. It is reached
    // as a child of SpinAccessible, which registers it by hand.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_button ? m_button->window()->windowHandle() : nullptr; }
    // Leads back to the button's own interface, the SpinAccessible that lists this half, so a
    // reader can walk the tree in both directions.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_button); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!m_button)
            return {};
        switch (t) {
        case QAccessible::Name:
            return m_button->halfName(m_half);
        case QAccessible::Description:
            return m_button->accessibleDescription().isEmpty() ? m_button->toolTip()
                                                               : m_button->accessibleDescription();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!m_button)
            return {};
        // The half's rectangle is in the button's coordinates while readers expect the screen's.
        // Moving the corner is enough, as the size stays the same.
        const QRect r = m_button->halfRect(m_half);
        return QRect(m_button->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!m_button) {
            s.invalid = true;
            return s;
        }
        s.focusable = (m_button->focusPolicy() & Qt::TabFocus) != 0;
        // The button has one keyboard focus for both halves; focusHalf() tells which of them holds
        // it, so at most one half reports itself as focused.
        s.focused = m_button->hasFocus() && m_button->focusHalf() == m_half;
        s.disabled = !m_button->isEnabled();
        s.invisible = !m_button->isVisible();
        s.pressed = m_button->halfPressed(m_half);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!m_button)
            return;
        if (name == pressAction()) {
            m_button->press(m_half);
        } else if (name == setFocusAction()) {
            // setFocus() has no parameter for a half, so the reason tells them apart: Tab for the
            // upper one, Backtab for the lower, as when the focus enters the button from before it
            // or from behind it.
            m_button->setFocus(m_half == SpinButton::Half::Up ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the button is destroyed. A reader may still hold this interface then,
    // hence the null checks in the methods above and an isValid() that turns false.
    QPointer<SpinButton> m_button;
    SpinButton::Half m_half;
};

// The two-way button as a group of its two halves.
class SpinAccessible : public QAccessibleWidget {
public:
    explicit SpinAccessible(SpinButton* button) : QAccessibleWidget(button, QAccessible::Grouping) {
        // This order fixes the child numbers, 0 for up and 1 for down. child(), indexOfChild(),
        // childAt() and focusChild() all rely on it, and so does a child number passed to
        // announceChange() for this button.
        const SpinButton::Half halves[] = {SpinButton::Half::Up, SpinButton::Half::Down};
        for (int i = 0; i < 2; ++i) {
            m_halves[i] = new SpinHalfAccessible(button, halves[i]);
            // The cache owns them from here and gives them their ids.
            m_ids[i] = QAccessible::registerAccessibleInterface(m_halves[i]);
        }
    }
    // Taking the ids out of the cache also deletes the halves, so there must be no delete of
    // `m_halves` here. With no QObject behind them, nothing else would remove them when the button
    // goes.
    ~SpinAccessible() override {
        for (const QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return 2; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 || index == 1 ? m_halves[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == m_halves[0] ? 0 : child == m_halves[1] ? 1 : -1;
    }
    // The base class looks for child widgets, and the halves are none, so the point is mapped from
    // the screen to the button and tested against their rectangles. A point in neither half gives
    // null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = button()->mapFromGlobal(QPoint(x, y));
        if (button()->halfRect(SpinButton::Half::Up).contains(at))
            return m_halves[0];
        if (button()->halfRect(SpinButton::Half::Down).contains(at))
            return m_halves[1];
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!button()->hasFocus())
            return nullptr;
        return m_halves[button()->focusHalf() == SpinButton::Half::Up ? 0 : 1];
    }

private:
    SpinButton* button() const { return static_cast<SpinButton*>(widget()); }

    std::array<SpinHalfAccessible*, 2> m_halves{};
    std::array<QAccessible::Id, 2> m_ids{};
};

// A caption that is a button: pressed by the reader's default action.
class LabelButtonAccessible : public QAccessibleWidget {
public:
    explicit LabelButtonAccessible(LabelButton* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        // The caption serves as the name only while no accessible name is set; one that is set
        // takes precedence.
        if (t == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        // Press comes first because readers take the first action as the default one; the base
        // class adds its own, such as setting the focus.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // A reader can ask for the action whatever the state of the label, so a disabled one is
        // passed over here.
        if (label()->isEnabled())
            label()->click();
    }

private:
    LabelButton* label() const { return static_cast<LabelButton*>(widget()); }
};

// Qt calls this with the name of the object's class and then, while it gets null, with those of
// its base classes, so a subclass of these widgets finds its adapter too. Null leaves the object
// to Qt's own interfaces. The names are compared as text: a renamed widget class must be renamed
// here as well, or it silently falls back to the plain one.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("SevenSegmentDigits"))
        return new DigitsAccessible(static_cast<SevenSegmentDigits*>(object));
    if (className == QLatin1String("GradientBar"))
        return new BarAccessible(static_cast<GradientBar*>(object));
    if (className == QLatin1String("SpinButton"))
        return new SpinAccessible(static_cast<SpinButton*>(object));
    if (className == QLatin1String("LabelButton"))
        return new LabelButtonAccessible(static_cast<LabelButton*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    // The initialiser of a static local runs once, on the first call, so further calls do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    (void)installed;
}

void announceChange(QObject* object, QAccessible::Event change, int child) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(object, change);
    // Counts as child() does: for a SpinButton 0 is the upper half and 1 the lower. With -1 the
    // event is about the object itself.
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void announceValue(QObject* object, int value) {
    if (!QAccessible::isActive())
        return;
    // A change of value needs this event class, which carries the new value; Qt does not accept
    // the plain QAccessibleEvent of announceChange() for it.
    QAccessibleValueChangeEvent event(object, value);
    QAccessible::updateAccessibility(&event);
}
