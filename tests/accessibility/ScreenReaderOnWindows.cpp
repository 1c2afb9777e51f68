#include "ScreenReaderOn.h"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

bool g_bridge = false;

} // namespace

void prepareForScreenReader() {
    // The windows platform, not the minimal one of the other tests: only it
    // carries the UI Automation bridge.
    qputenv("QT_QPA_PLATFORM", "windows");
}

bool screenReaderOn() {
    // Windows switches the bridge on at a screen reader's first question for
    // a window's tree (WM_GETOBJECT). Wine's UI Automation cannot be relied
    // on to hold what such a question hands it, so the bridge is switched on
    // as that question would, without asking through Wine.
    QPlatformAccessibility* bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
    g_bridge = bridge != nullptr;
    if (bridge)
        bridge->setActive(true);
    return QAccessible::isActive();
}

const char* whyNoScreenReader() {
    return g_bridge ? "the UI Automation bridge stayed off" : "the platform has no UI Automation bridge";
}
