#include "platform/EndOfSession.h"

#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>

void closeOnSessionEnd(QObject* owner, const std::function<void()>& onEnd) {
    // Windows asks a window program before a logoff or a shutdown
    // (WM_QUERYENDSESSION); Qt passes the question on as commitDataRequest.
    // The program closes then, while the session still waits for it.
    QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, owner, [onEnd](QSessionManager&) { onEnd(); },
        Qt::DirectConnection);
}
