/*
 * Checks a program file and a folder's DLLs against what the publisher signed, and holds two small
 * helpers, a CRC-32 of a file and a line splitter. A signed file ends in a block of magic, version
 * and signature, and may carry a libraries record just before it. signedRelease() verifies the
 * signature and only then hands out the version and the record's digest; librariesFit() compares
 * that digest with the one folderLibraries() works out from the program's folder.
 */
#include "update/UpdateFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <sodium.h>
#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

std::optional<std::uint32_t> fileCrc32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0xFFFFFFFFu;
    // zlib's starting value, which is also the result for an empty file: 0.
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

// Runs the full signature check on each call, so no version comes out of a file that fails it.
std::optional<std::uint32_t> signedVersion(const QString& path, const QByteArray& publicKey) {
    const std::optional<SignedRelease> release = signedRelease(path, publicKey);
    if (!release)
        return std::nullopt;
    return release->version;
}

std::optional<SignedRelease> signedRelease(const QString& path, const QByteArray& publicKey) {
    using namespace signature_block;
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < kSize)
        return std::nullopt;
    // Everything ahead of the block, a libraries record included, counts as signed content.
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
    // Stops short of the block; a file that ends or fails early gives no release.
    for (qint64 left = signedBytes; left > 0;) {
        const qint64 n = file.read(chunk, std::min<qint64>(left, sizeof chunk));
        if (n <= 0)
            return std::nullopt;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk),
                           static_cast<unsigned long long>(n));
        left -= n;
    }
    // The version follows the content into the hash, so altering it breaks the signature as well;
    // the order must match the one used in signing.
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(version.constData()), kVersionSize);
    if (crypto_sign_final_verify(&state, reinterpret_cast<const unsigned char*>(signature.constData()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return std::nullopt;
    SignedRelease release;
    // Bytes 05 00 00 00 read as version 5, whatever the machine's byte order.
    release.version = qFromLittleEndian<quint32>(version.constData());
    // The record, when there is one, was signed with the rest.
    if (signedBytes >= libraries_record::kSize && file.seek(signedBytes - libraries_record::kSize)) {
        const QByteArray record = file.read(libraries_record::kSize);
        // The record closes with its magic, the digest standing ahead of it; without that magic
        // the tail is ordinary content and libraries stays empty.
        if (record.size() == libraries_record::kSize &&
            record.endsWith(QByteArray(libraries_record::kMagic, libraries_record::kMagicSize)))
            release.libraries = record.left(libraries_record::kDigestSize);
    }
    return release;
}

// Reduces the DLLs under the folder to a count and one digest, which depends on their relative
// names and contents, not on where the folder lies. One unreadable DLL yields no result at all
// rather than a digest of the rest.
std::optional<FolderLibraries> folderLibraries(const QString& folder) {
    if (sodium_init() < 0)
        return std::nullopt;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // Windows does not tell "Qt6Core.dll" from "qt6core.dll": neither do we.
    std::vector<std::pair<QString, QString>> found; // the name in lower case, the path
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            found.emplace_back(root.relativeFilePath(path).toLower(), path);
    }
    // A directory walk has no fixed order, while the digest depends on order.
    std::sort(found.begin(), found.end());
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, libraries_record::kDigestSize);
    auto add = [&state](const QByteArray& bytes) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                  static_cast<unsigned long long>(bytes.size()));
    };
    for (const auto& [name, path] : found) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        char size[8];
        qToLittleEndian<quint64>(static_cast<quint64>(file.size()), size);
        // The zero byte ends the name and the size fixes the content's length, so bytes cannot
        // shift from one file to the next and give the same input.
        add(name.toUtf8() + '\0' + QByteArray(size, sizeof size));
        qint64 left = file.size();
        while (left > 0) {
            const QByteArray chunk = file.read(std::min<qint64>(left, 65536));
            if (chunk.isEmpty())
                return std::nullopt;
            add(chunk);
            left -= chunk.size();
        }
    }
    QByteArray digest(libraries_record::kDigestSize, '\0');
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(digest.data()),
                             static_cast<size_t>(digest.size()));
    return FolderLibraries{static_cast<int>(found.size()), digest};
}

bool librariesFit(const SignedRelease& release, const QString& programDir) {
    const std::optional<FolderLibraries> here = folderLibraries(programDir);
    if (!here)
        return false;
    // A release without a record fits only a folder that holds no DLLs.
    if (release.libraries.isEmpty())
        return here->count == 0;
    return release.libraries == here->digest;
}

// Takes CR, LF and CR LF each as one line end and keeps empty lines between: "a\r\n\nb\r" gives
// "a", "" and "b". A line end at the close of the text adds no empty line.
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
