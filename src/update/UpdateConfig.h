#pragma once

#include <QByteArray>
#include <QUrl>
#include <QtGlobal>

// Where updates come from and what the program trusts. The build settings give
// the production values; tests put a loopback server and short limits in.
struct UpdateConfig {
    QUrl base;                   // scheme and host of the update server
    bool allowPlainHttp = false; // plain http only when the build asks for it
    QByteArray publicKey;        // the publisher's Ed25519 key; empty: updates cannot be verified
    int checkDelayMs = 30000;    // from start to the version check
    int balloonMs = 60000;       // how long "a new version exists" stays
    int stallMs = 30000;         // a request that moves nothing for this long is given up
    qint64 maxVersionBytes = qint64{64} * 1024;
    qint64 maxProgramBytes = 256LL * 1024 * 1024;

    // The values this build was configured with.
    static UpdateConfig fromBuild();
    // A hex key of the right length, or empty.
    static QByteArray keyFromHex(const QByteArray& hex);
};
