/*
 * Gathers the session's environment and arguments into one value and decides from that value alone
 * which Qt platform to ask for, so the decision can be run on any made-up session.
 */
#include "desktop/SessionPlatform.h"

SessionEnvironment SessionEnvironment::current(int argc, char** argv) {
    SessionEnvironment env;
    env.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    env.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    env.display = qEnvironmentVariable("DISPLAY");
    env.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 0; i < argc; ++i)
        env.arguments << QString::fromLocal8Bit(argv[i]);
    return env;
}

QByteArray platformForSession(const SessionEnvironment& env) {
    if (!env.qpaPlatform.trimmed().isEmpty())
        return {};
    // Qt reads its own options with one dash or two, anywhere after the name.
    for (const QString& argument : env.arguments.mid(1)) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return {};
    }
    const bool wayland = env.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
                         !env.waylandDisplay.isEmpty();
    // Either sign of Wayland is enough: session type "tty" with WAYLAND_DISPLAY "wayland-0" and
    // DISPLAY ":0" gives "xcb". With DISPLAY empty there is no X server to reach.
    if (!wayland || env.display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}
