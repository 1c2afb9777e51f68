// What a screen reader and a keyboard user find in the window: the controls'
// accessible names and descriptions, and the order Tab takes through them.
#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/RadioPanel.h"
#include "window/StationsPanel.h"

#include "ui/LabelButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The window is a window to a reader, as a main window or a dialog is, so that
// its title is read when it comes to the front.
QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void TMain::nameControls() {
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
    setAccessibleDescription(tr("Управление USB FM-радиоприёмником"));

    // The panels name their own controls.
    MODE->setAccessibleName(tr("Сменить вид"));
    MINMIZE->setAccessibleName(tr("Свернуть"));
    CLOSE->setAccessibleName(tr("Закрыть"));

    // Everything else says what its hint says. The hints that change later
    // (a greyed control's reason, the signal's figures) stay hints.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->accessibleDescription().isEmpty() && !w->toolTip().isEmpty())
            w->setAccessibleDescription(w->toolTip());
}

void TMain::setReadingOrder() {
    using RadioPart = RadioPanel::Part;
    using StationsPart = StationsPanel::Part;
    QList<QWidget*> order;
    order << m_radioPanel->readingOrder(RadioPart::Top) << m_stationsPanel->readingOrder(StationsPart::Switch)
          << m_radioPanel->readingOrder(RadioPart::Audio) << m_radioPanel->readingOrder(RadioPart::Tuning)
          << m_stationsPanel->readingOrder(StationsPart::Edit) << m_radioPanel->readingOrder(RadioPart::Bass)
          << m_stationsPanel->readingOrder(StationsPart::Presets) << MODE << MINMIZE << CLOSE
          << TESTING->readingOrder();
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
