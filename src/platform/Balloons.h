#pragma once

#include <QString>

// Short notices beside the tray icon. The window's tray shows them; tests
// record them.
class Balloons {
public:
    enum BalloonKind { btNone = 0, btError = 1, btInfo = 2, btWarning = 3 };
    // One balloon as it was asked for.
    struct Balloon {
        QString title;
        QString text;
        BalloonKind kind = btNone;
        int ms = 0;
        int count = 0; // balloons shown so far, this one included
    };

    virtual ~Balloons() = default;
    // Shows a balloon, replacing one still shown.
    virtual void BalloonHint(const QString& title, const QString& text, BalloonKind kind, int ms) = 0;
};
