// The publisher's tool for Velkor releases:
//   velkor-sign keygen SECRET-KEY-FILE
//       makes a key pair, keeps the secret half in the file (hex, owner-only)
//       and prints the public half for the build setting VELKOR_UPDATE_PUBLIC_KEY
//   velkor-sign sign SECRET-KEY-FILE PROGRAM VERSION NOTES-FILE > version
//       appends the signed block to PROGRAM and prints the version document
//       (the notes file is UTF-8 text, one line of notes per line)
//   velkor-sign verify PUBLIC-KEY PROGRAM [VERSION-DOCUMENT]
//       checks the block, and that the document names this file
#include "ReleaseSigning.h"
#include "StandardOutput.h"

#include "platform/HexText.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"
#include "update/UpdateConfig.h"
#include "update/UpdateFile.h"

#include <QFile>
#include <QStringList>
#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: velkor-sign keygen SECRET-KEY-FILE\n"
               "       velkor-sign sign SECRET-KEY-FILE PROGRAM VERSION NOTES-FILE > version\n"
               "       velkor-sign verify PUBLIC-KEY PROGRAM [VERSION-DOCUMENT]\n",
               stderr);
    return 2;
}

int fail(const QString& why) {
    std::fprintf(stderr, "velkor-sign: %s\n", why.toLocal8Bit().constData());
    return 1;
}

QByteArray readAll(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

int keygen(const QString& keyFile) {
    if (QFile::exists(keyFile))
        return fail(keyFile + " exists; a key is never overwritten");
    const release::KeyPair pair = release::generateKeyPair();
    if (pair.secretKey.isEmpty())
        return fail("no random source");
    // Owner-only from the first byte on, and never over a key already there.
    QFile f(keyFile);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Unbuffered,
                QFile::ReadOwner | QFile::WriteOwner))
        return fail("cannot create " + keyFile + ": " + f.errorString());
    const QByteArray text = pair.secretKey.toHex() + '\n';
    const bool written = f.write(text) == text.size() && f.flush();
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
        // Half a secret key is no key; the public half is not printed either.
        f.remove();
        return fail("cannot write " + keyFile + ": " + f.errorString());
    }
    std::printf("%s\n", pair.publicKey.toHex().constData());
    return 0;
}

int sign(const QString& keyFile, const QString& program, const QString& versionText,
         const QString& notesFile) {
    bool ok = false;
    const QByteArray secret = QByteArray::fromHex(readAll(keyFile, &ok).trimmed());
    if (!ok)
        return fail("cannot read " + keyFile);
    const std::optional<qint32> version = strToInt(versionText);
    if (!version || *version <= 0)
        return fail("the version must be a positive whole number");
    const QByteArray notesBytes = readAll(notesFile, &ok);
    if (!ok)
        return fail("cannot read " + notesFile);
    const QStringList notes = splitLines(QString::fromUtf8(notesBytes));
    if (notes.isEmpty())
        return fail("the notes need at least one line");
    QString error;
    if (!release::signFile(program, secret, static_cast<std::uint32_t>(*version), &error))
        return fail(error);
    const std::optional<std::uint32_t> crc = fileCrc32(program);
    if (!crc)
        return fail("cannot read " + program);
    const QByteArray document = release::versionDocument(static_cast<std::uint32_t>(*version), *crc, notes);
    if (!writeExactlyToStdout(document))
        return fail("cannot write the version document to standard output");
    return 0;
}

int verify(const QString& publicKeyHex, const QString& program, const QString& documentFile) {
    const QByteArray key = UpdateConfig::keyFromHex(publicKeyHex.toLatin1());
    if (key.isEmpty())
        return fail("the public key must be 64 hexadecimal digits");
    const std::optional<std::uint32_t> version = signedVersion(program, key);
    if (!version)
        return fail(program + ": no valid signature for this key");
    const std::optional<std::uint32_t> crc = fileCrc32(program);
    if (!crc)
        return fail("cannot read " + program);
    std::printf("%s: signed version %u, checksum %s\n", program.toLocal8Bit().constData(), *version,
                HexDword(*crc).toLatin1().constData());
    if (documentFile.isEmpty())
        return 0;
    bool ok = false;
    const QStringList lines = splitLines(fromCp1251(readAll(documentFile, &ok)));
    if (!ok)
        return fail("cannot read " + documentFile);
    if (lines.size() < 4 || lines.at(0) != QLatin1String("Velkor"))
        return fail(documentFile + ": not a version document");
    if (strToInt(lines.at(1)) != std::optional<qint32>(static_cast<qint32>(*version)))
        return fail(documentFile + ": names version " + lines.at(1));
    if (lines.at(2) != HexDword(*crc))
        return fail(documentFile + ": names checksum " + lines.at(2));
    std::printf("%s: matches\n", documentFile.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args[1]);
    if (command == QLatin1String("sign") && args.size() == 5)
        return sign(args[1], args[2], args[3], args[4]);
    if (command == QLatin1String("verify") && (args.size() == 3 || args.size() == 4))
        return verify(args[1], args[2], args.value(3));
    return usage();
}
