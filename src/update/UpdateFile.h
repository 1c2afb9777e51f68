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

// A program that runs on the libraries beside it (Velkor.exe and its DLLs) is
// signed with a record of exactly those libraries, inside the signed part,
// just before the block: the digest, then the magic. A release for other
// libraries is never put beside these: half an update would not start.
namespace libraries_record {
inline constexpr char kMagic[] = "VLKRLIBS";
inline constexpr int kMagicSize = 8;
inline constexpr int kDigestSize = 32;
inline constexpr int kSize = kDigestSize + kMagicSize;
} // namespace libraries_record

// What the publisher signed into a release.
struct SignedRelease {
    std::uint32_t version = 0;
    // The digest of the libraries it was built for; empty when it names none.
    QByteArray libraries;
};

// The CRC-32 of zlib and PNG over the whole file, read in 8192-byte blocks.
// FFFFFFFF when the file cannot be opened; nothing when a read fails midway.
std::optional<std::uint32_t> fileCrc32(const QString& path);

// The version the publisher signed into the file, when the file ends with a
// well-formed block whose signature verifies with `publicKey`.
std::optional<std::uint32_t> signedVersion(const QString& path, const QByteArray& publicKey);
// The same, with the libraries it names.
std::optional<SignedRelease> signedRelease(const QString& path, const QByteArray& publicKey);

// The libraries in a program's folder: every "*.dll" in it and below it.
struct FolderLibraries {
    int count = 0;
    QByteArray digest; // BLAKE2b-256 over their names (in lower case) and contents
};
// Nothing when one of them cannot be read.
std::optional<FolderLibraries> folderLibraries(const QString& folder);

// Whether `release` may replace the program in `programDir`: it names exactly
// the libraries there, or names none where there are none (a program that
// needs nothing beside itself).
bool librariesFit(const SignedRelease& release, const QString& programDir);

// The lines of a text, broken at CR LF, CR or LF; a break at the very end
// starts no further line.
QStringList splitLines(const QString& text);
