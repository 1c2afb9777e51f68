/*
 * Makes Ed25519 key pairs with libsodium, signs a program file by appending to it, and builds the
 * text document that announces a version. A signed file is its original bytes, then an optional
 * libraries record, then a block of magic, version and signature. The signature covers the
 * original bytes, the record and the version bytes in that order, so a verifier must feed them in
 * the same order. Failures come back as an empty key pair, or as false with a reason in the
 * optional error string.
 */
#include "ReleaseSigning.h"

#include "platform/HexText.h"
#include "platform/TextCodec.h"
#include "update/UpdateFile.h"

#include <QFile>
#include <QtEndian>
#include <sodium.h>

namespace release {

namespace {
const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
} // namespace

KeyPair generateKeyPair() {
    QByteArray seed(crypto_sign_SEEDBYTES, '\0');
    // Must come before randombytes_buf. A repeated call returns 1, not an error, so
    // keyPairFromSeed can call it again.
    if (sodium_init() < 0)
        return {};
    randombytes_buf(seed.data(), static_cast<size_t>(seed.size()));
    KeyPair pair = keyPairFromSeed(seed);
    // The seed alone is enough to rebuild the secret key, so it is wiped once the pair exists.
    sodium_memzero(seed.data(), static_cast<size_t>(seed.size()));
    return pair;
}

KeyPair keyPairFromSeed(const QByteArray& seed) {
    KeyPair pair;
    if (sodium_init() < 0 || seed.size() != crypto_sign_SEEDBYTES)
        return pair;
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                             reinterpret_cast<unsigned char*>(pair.secretKey.data()), bytes(seed));
    return pair;
}

bool signFile(const QString& path, const QByteArray& secretKey, std::uint32_t version, QString* error,
              const QByteArray& libraries) {
    using namespace signature_block;
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return fail(QStringLiteral("not a secret key"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("cannot open ") + path);
    const qint64 size = file.size();
    // The block has a fixed size, so its magic can only start kSize bytes before the end; a
    // shorter file cannot hold one.
    if (size >= kSize && file.seek(size - kSize) && file.read(kMagicSize) == QByteArray(kMagic, kMagicSize))
        return fail(path + QStringLiteral(" is signed already"));
    if (!libraries.isEmpty() && libraries.size() != libraries_record::kDigestSize)
        return fail(QStringLiteral("not a digest of libraries"));
    QByteArray record;
    if (!libraries.isEmpty())
        record = libraries + QByteArray(libraries_record::kMagic, libraries_record::kMagicSize);

    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!file.seek(0))
        return fail(QStringLiteral("cannot read ") + path);
    char chunk[65536];
    // Reading stops at the size taken earlier: 150000 bytes go in as 65536, 65536 and 18928. A
    // read that yields nothing before then is a failure.
    for (qint64 left = size; left > 0;) {
        const qint64 n = file.read(chunk, std::min<qint64>(left, sizeof chunk));
        if (n <= 0)
            return fail(QStringLiteral("cannot read ") + path);
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk),
                           static_cast<unsigned long long>(n));
        left -= n;
    }
    crypto_sign_update(&state, bytes(record), static_cast<unsigned long long>(record.size()));
    char versionBytes[kVersionSize];
    qToLittleEndian<quint32>(version, versionBytes);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(versionBytes), kVersionSize);
    unsigned char signature[kSignatureSize];
    // The multi-part calls sign a SHA-512 prehash (Ed25519ph), so the single-message verify
    // functions do not accept this signature.
    crypto_sign_final_create(&state, signature, nullptr, bytes(secretKey));

    // The record and the block go on in one write: the file is either as it
    // was or signed.
    QByteArray block = record;
    block.append(kMagic, kMagicSize);
    block.append(versionBytes, kVersionSize);
    block.append(reinterpret_cast<const char*>(signature), kSignatureSize);
    if (!file.seek(size) || file.write(block) != block.size() || !file.flush())
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}

QByteArray versionDocument(std::uint32_t version, std::uint32_t crc, const QStringList& notes) {
    QStringList lines{QStringLiteral("Velkor"), QString::number(version), HexDword(crc)};
    lines += notes;
    // The join puts CR LF only between lines, so the last one gets its own; without notes the
    // document has three lines.
    return toCp1251(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace release
