#include "ScreenReaderOn.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>

void prepareForScreenReader() {
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

bool screenReaderOn() {
    // The bridge to the accessibility bus comes up in the event loop.
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return QAccessible::isActive();
}

const char* whyNoScreenReader() {
    return "no accessibility bus?";
}
