#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What decides the Qt platform the window runs on, read before the
// application object exists.
struct SessionEnvironment {
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString display;        // DISPLAY: an X server, XWayland in a Wayland session
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QStringList arguments;  // the command line, program name first

    static SessionEnvironment current(int argc, char** argv);
};

// The platform to ask Qt for: "xcb" in a Wayland session where X is reachable
// and the user has chosen no platform (QT_QPA_PLATFORM or -platform), so the
// window can place itself, stay on top and come back where it was. Empty:
// leave Qt's own choice.
QByteArray platformForSession(const SessionEnvironment& env);
