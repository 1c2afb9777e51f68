#include "update/UpdateConfig.h"

#include <sodium.h>

#include "VelkorConfig.h"

QByteArray UpdateConfig::keyFromHex(const QByteArray& hex) {
    QByteArray key = QByteArray::fromHex(hex.trimmed());
    // fromHex skips what is not a digit; a key that does not round-trip was mistyped.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || key.toHex() != hex.trimmed().toLower())
        return {};
    return key;
}

UpdateConfig UpdateConfig::fromBuild() {
    UpdateConfig config;
    config.base = QUrl(QStringLiteral(VELKOR_UPDATE_BASE));
    config.allowPlainHttp = VELKOR_UPDATE_ALLOW_HTTP;
    config.publicKey = keyFromHex(QByteArrayLiteral(VELKOR_UPDATE_PUBLIC_KEY));
    return config;
}
