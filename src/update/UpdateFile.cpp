#include "update/UpdateFile.h"

#include <QFile>
#include <QtEndian>
#include <sodium.h>
#include <zlib.h>

std::optional<std::uint32_t> fileCrc32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0xFFFFFFFFu;
    uLong crc = crc32(0L, Z_NULL, 0);
    char block[8192];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block), static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::uint32_t> signedVersion(const QString& path, const QByteArray& publicKey) {
    using namespace signature_block;
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kSize)
        return std::nullopt;
    const qint64 signedBytes = file.size() - kSize;
    if (!file.seek(signedBytes))
        return std::nullopt;
    const QByteArray block = file.read(kSize);
    if (block.size() != kSize || !block.startsWith(QByteArray(kMagic, kMagicSize)))
        return std::nullopt;
    const QByteArray version = block.mid(kMagicSize, kVersionSize);
    const QByteArray signature = block.mid(kMagicSize + kVersionSize);

    // The prehashed form lets a file of any size be checked without holding it.
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!file.seek(0))
        return std::nullopt;
    char chunk[65536];
    for (qint64 left = signedBytes; left > 0;) {
        const qint64 n = file.read(chunk, std::min<qint64>(left, sizeof chunk));
        if (n <= 0)
            return std::nullopt;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk),
                           static_cast<unsigned long long>(n));
        left -= n;
    }
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(version.constData()), kVersionSize);
    if (crypto_sign_final_verify(&state, reinterpret_cast<const unsigned char*>(signature.constData()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return std::nullopt;
    return qFromLittleEndian<quint32>(version.constData());
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}
