#include "window/Look.h"

#include <QPalette>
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
        group->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, color);
    }
    group->setPalette(pal);
}

QColor groupColor(const QWidget* group) {
    const QVariant v = group->property("velkorColor");
    return v.isValid() ? v.value<QColor>() : QColor();
}

} // namespace look
