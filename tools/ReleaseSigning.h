#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// What the publisher does to a release: keeps a key pair, appends the signed
// block to the program file and writes the version document that names it.
namespace release {

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

KeyPair generateKeyPair();
// The same pair every time for the same 32-byte seed.
KeyPair keyPairFromSeed(const QByteArray& seed);

// Appends the block for `version`, after the record of the libraries the
// program runs on when `libraries` (their digest) is given. Refuses a file that
// already ends with a block.
bool signFile(const QString& path, const QByteArray& secretKey, std::uint32_t version,
              QString* error = nullptr, const QByteArray& libraries = {});

// "Velkor", the version, the checksum line and the notes, as Windows-1251
// lines ending with CR LF.
QByteArray versionDocument(std::uint32_t version, std::uint32_t crc, const QStringList& notes);

} // namespace release
