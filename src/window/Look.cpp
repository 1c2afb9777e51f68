/*
 * Styles widgets through their palettes and fonts, and keeps what must be remembered about a
 * widget in dynamic properties on the widget itself. The functions hold no state of their own, so
 * a stored colour or hint lives exactly as long as its widget.
 */
#include "window/Look.h"

#include <QKeyEvent>
#include <QPalette>
#include <QRegion>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

namespace look {

void setTextColor(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, c);
        pal.setColor(QPalette::Inactive, role, c);
        pal.setColor(QPalette::Disabled, role, kDisabledText);
    }
    w->setPalette(pal);
}

QFont pixelFont(const QString& family, int px, bool bold) {
    QFont f;
    f.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    f.setStyleHint(QFont::SansSerif);
    // Unhinted advances keep a caption as wide as it was designed; rounding each
    // letter to whole pixels adds up over a long name.
    f.setHintingPreference(QFont::PreferVerticalHinting);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

void setGroupColor(QWidget* group, const QColor& color) {
    group->setProperty("velkorColor", color);
    QPalette pal = group->palette();
    if (group->inherits("QLineEdit")) {
        pal.setColor(QPalette::Base, color);
    } else {
        // Without auto-fill a child widget lets its parent's background show through, and the
        // Window colour would not appear.
        group->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, color);
    }
    group->setPalette(pal);
}

// Gives an invalid QColor for a widget that never went through setGroupColor().
QColor groupColor(const QWidget* group) {
    const QVariant v = group->property("velkorColor");
    return v.isValid() ? v.value<QColor>() : QColor();
}

QToolButton* flatButton(QWidget* parent, const QString& text, const QColor& color, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    setTextColor(b, color);
    b->setToolTip(hint);
    return b;
}

void makeDragSurface(QWidget* w) {
    // Without tracking, Qt sends move events only while a button is held.
    w->setMouseTracking(true);
    w->setProperty("velkorDrag", true);
}

void ReceiverGate::enable(QWidget* control, bool own) const {
    // The hint is read from the tooltip once only. Later the tooltip may already end with the
    // reason, and reading it again would append the reason twice.
    QVariant hint = control->property("velkorHint");
    if (!hint.isValid()) {
        hint = control->toolTip();
        control->setProperty("velkorHint", hint);
    }
    control->setEnabled(own && ready);
    control->setToolTip(ready ? hint.toString() : hint.toString() + QLatin1Char('\n') + why);
}

// The mask is a snapshot of the children's geometry, so it must be rebuilt after they move or
// resize. Hidden children count too.
void maskToChildren(QWidget* panel) {
    QRegion region;
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        region += child->geometry();
    panel->setMask(region);
}

// Backspace and Enter are tested before the modifiers, so Ctrl+Backspace still gives 8, while
// Ctrl+A gives 0 and a plain "A" 65.
int keyCode(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Backspace)
        return 8;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return 13;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const QString text = e->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return 0;
    return text.at(0).unicode();
}

} // namespace look
