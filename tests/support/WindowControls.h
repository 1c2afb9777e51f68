#pragma once

#include "window/TMain.h"

#include <QAction>
#include <QLineEdit>
#include <QString>
#include <QtGlobal>
#include <memory>

// The window's controls, menu items and timers, found as anything outside the
// window finds them: by their object names, which are the controls' names.
// A name the window does not have stops the test at once.

inline TMain& windowOf(TMain& window) {
    return window;
}
inline TMain& windowOf(TMain* window) {
    return *window;
}
inline TMain& windowOf(const std::unique_ptr<TMain>& window) {
    return *window;
}
template <typename Holder> TMain& windowOf(Holder& holder) {
    return *holder.w;
}

template <typename T, typename Window> T* ctl(Window&& window, const char* name) {
    T* found = windowOf(window).template findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// The receiver's preset field k (0..5), "CHANNEL_USB1".."CHANNEL_USB6".
template <typename Window> QLineEdit* presetEdit(Window&& window, int k) {
    const QByteArray name = "CHANNEL_USB" + QByteArray::number(k + 1);
    return ctl<QLineEdit>(window, name.constData());
}

// The menu's item for station i (0..29), "MenuChannel_1".."MenuChannel_30".
template <typename Window> QAction* stationItem(Window&& window, int i) {
    const QByteArray name = "MenuChannel_" + QByteArray::number(i + 1);
    return ctl<QAction>(window, name.constData());
}
