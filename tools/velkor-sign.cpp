// The publisher's tool for Velkor releases:
//   velkor-sign keygen SECRET-KEY-FILE
//       makes a key pair, keeps the secret half in the file (hex, owner-only)
//       and prints the public half for the build setting VELKOR_UPDATE_PUBLIC_KEY
//   velkor-sign sign SECRET-KEY-FILE PROGRAM VERSION NOTES-FILE [--libraries FOLDER] > version
//       appends the signed block to PROGRAM and prints the version document
//       (the notes file is UTF-8 text, one line of notes per line); with
//       --libraries, the block records the DLLs in FOLDER (the program's own
//       folder as it is shipped), and only a copy beside exactly those takes it
//   velkor-sign verify PUBLIC-KEY PROGRAM [VERSION-DOCUMENT] [--libraries FOLDER]
//       checks the block, that the document names this file, and that the
//       libraries it records are those in FOLDER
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
    std::fputs(
        "usage: velkor-sign keygen SECRET-KEY-FILE\n"
        "       velkor-sign sign SECRET-KEY-FILE PROGRAM VERSION NOTES-FILE [--libraries FOLDER] > version\n"
        "       velkor-sign verify PUBLIC-KEY PROGRAM [VERSION-DOCUMENT] [--libraries FOLDER]\n",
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

// The digest of the DLLs in `folder`; empty, with the reason said, when there
// are none or one cannot be read.
QByteArray librariesIn(const QString& folder) {
    const std::optional<FolderLibraries> libraries = folderLibraries(folder);
    if (!libraries) {
        fail("cannot read the libraries in " + folder);
        return {};
    }
    if (libraries->count == 0) {
        fail(folder + " holds no *.dll");
        return {};
    }
    return libraries->digest;
}

int sign(const QString& keyFile, const QString& program, const QString& versionText, const QString& notesFile,
         const QString& librariesFolder) {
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
    QByteArray libraries;
    if (!librariesFolder.isEmpty()) {
        libraries = librariesIn(librariesFolder);
        if (libraries.isEmpty())
            return 1;
    }
    QString error;
    if (!release::signFile(program, secret, static_cast<std::uint32_t>(*version), &error, libraries))
        return fail(error);
    const std::optional<std::uint32_t> crc = fileCrc32(program);
    if (!crc)
        return fail("cannot read " + program);
    const QByteArray document = release::versionDocument(static_cast<std::uint32_t>(*version), *crc, notes);
    if (!writeExactlyToStdout(document))
        return fail("cannot write the version document to standard output");
    return 0;
}

int verify(const QString& publicKeyHex, const QString& program, const QString& documentFile,
           const QString& librariesFolder) {
    const QByteArray key = UpdateConfig::keyFromHex(publicKeyHex.toLatin1());
    if (key.isEmpty())
        return fail("the public key must be 64 hexadecimal digits");
    const std::optional<SignedRelease> release = signedRelease(program, key);
    if (!release)
        return fail(program + ": no valid signature for this key");
    const std::optional<std::uint32_t> version = release->version;
    const std::optional<std::uint32_t> crc = fileCrc32(program);
    if (!crc)
        return fail("cannot read " + program);
    std::printf("%s: signed version %u, checksum %s, %s\n", program.toLocal8Bit().constData(), *version,
                HexDword(*crc).toLatin1().constData(),
                release->libraries.isEmpty() ? "no libraries recorded"
                                             : ("libraries " + release->libraries.toHex()).constData());
    if (!librariesFolder.isEmpty()) {
        if (!librariesFit(*release, librariesFolder))
            return fail(program + ": recorded for other libraries than those in " + librariesFolder);
        std::printf("%s: libraries match\n", librariesFolder.toLocal8Bit().constData());
    }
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
    QString librariesFolder;
    if (const qsizetype at = args.indexOf(QStringLiteral("--libraries")); at > 0) {
        if (at + 1 >= args.size())
            return usage();
        librariesFolder = args.at(at + 1);
        args.remove(at, 2);
    }
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2 && librariesFolder.isEmpty())
        return keygen(args[1]);
    if (command == QLatin1String("sign") && args.size() == 5)
        return sign(args[1], args[2], args[3], args[4], librariesFolder);
    if (command == QLatin1String("verify") && (args.size() == 3 || args.size() == 4))
        return verify(args[1], args[2], args.value(3), librariesFolder);
    return usage();
}
