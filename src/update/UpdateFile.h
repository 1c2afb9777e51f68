#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The publisher appends this block to the program file: the magic, the version
// as 4 bytes little-endian, and an Ed25519ph signature over everything before
// the block followed by those 4 version bytes.
namespace signature_block {
inline constexpr char kMagic[] = "VLKRSIG1";
inline constexpr int kMagicSize = 8;
inline constexpr int kVersionSize = 4;
inline constexpr int kSignatureSize = 64;
inline constexpr int kSize = kMagicSize + kVersionSize + kSignatureSize;
} // namespace signature_block

// The CRC-32 of zlib and PNG over the whole file, read in 8192-byte blocks.
// FFFFFFFF when the file cannot be opened; nothing when a read fails midway.
std::optional<std::uint32_t> fileCrc32(const QString& path);

// The version the publisher signed into the file, when the file ends with a
// well-formed block whose signature verifies with `publicKey`.
std::optional<std::uint32_t> signedVersion(const QString& path, const QByteArray& publicKey);

// The lines of a text, broken at CR LF, CR or LF; a break at the very end
// starts no further line.
QStringList splitLines(const QString& text);
