#pragma once

#include "LoopbackHttpServer.h"
#include "ReleaseSigning.h"
#include "platform/HexText.h"
#include "platform/TextCodec.h"
#include "support/FileBytes.h"
#include "support/TestApp.h"
#include "update/UpdateFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>
#include <zlib.h>

namespace update_test {

inline const QByteArray kVersionPath = "/products/Velkor/version";
inline const QByteArray kProgramPath = "/products/Velkor/Velkor.exe";

inline const release::KeyPair& publisher() {
    static const release::KeyPair pair = release::keyPairFromSeed(QByteArray(32, '\x11'));
    return pair;
}
inline const release::KeyPair& stranger() {
    static const release::KeyPair pair = release::keyPairFromSeed(QByteArray(32, '\x22'));
    return pair;
}

// `content` with the publisher's block for `version` appended (and the record
// of the libraries whose digest is `libraries`, when given).
inline QByteArray signedProgram(const QByteArray& content, quint32 version,
                                const release::KeyPair& key = publisher(), const QByteArray& libraries = {}) {
    QTemporaryFile f;
    if (!f.open())
        return {};
    f.write(content);
    f.close();
    if (!release::signFile(f.fileName(), key.secretKey, version, nullptr, libraries))
        return {};
    QFile back(f.fileName());
    return back.open(QIODevice::ReadOnly) ? back.readAll() : QByteArray();
}

// The digest of the DLLs in `folder`, as a release for them records it.
inline QByteArray librariesDigestOf(const QString& folder) {
    return folderLibraries(folder).value_or(FolderLibraries{}).digest;
}

inline quint32 crcOf(const QByteArray& bytes) {
    return static_cast<quint32>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                      static_cast<uInt>(bytes.size())));
}

inline QByteArray document(const QByteArray& version, const QString& checksum, const QStringList& notes) {
    QStringList lines{QStringLiteral("Velkor"), QString::fromLatin1(version), checksum};
    lines += notes;
    return toCp1251(lines.join("\r\n") + "\r\n");
}

// The program without a window, pointed at a loopback update server that the
// test fills, with the publisher's test key and short waits.
struct UpdateFixture {
    UpdateFixture() {
        config.base = QUrl(server.base());
        config.allowPlainHttp = true;
        config.publicKey = publisher().publicKey;
        config.checkDelayMs = 0;
        config.stallMs = 3000;
    }
    virtual ~UpdateFixture() {
        if (app && !app->closed())
            app->FormClose();
    }

    AppContext context() {
        AppContext ctx = TestApp::context(dir.path(), dir.path(), dialogs, shell);
        ctx.arguments = arguments;
        ctx.update = config;
        ctx.updateRoute = route;
        ctx.updateWaitMs = updateWaitMs;
        ctx.quit = [this] { ++quitCalls; };
        return ctx;
    }

    // Builds and starts the program; its log is on.
    void create() {
        app = std::make_unique<Application>(context());
        QObject::connect(&app->updater(), &Updater::requestEnded, [this] { ++requestsEnded; });
        app->services().setBalloons(&balloons);
        app->services().setBeeper(&beeper);
        app->start(nullptr);
        if (!app->option(Application::Option::Log))
            app->toggleOption(Application::Option::Log);
    }
    // Starts and waits for the version check to end.
    bool createAndCheck() {
        create();
        return waitForRequests(1);
    }
    bool waitForRequests(int n) {
        return TestApp::pumpUntil([&] { return requestsEnded >= n; });
    }
    // The user picks "Обновление", says Yes, and the download ends.
    bool update() {
        const int before = requestsEnded;
        dialogs.yesNoAnswers.push_back(true);
        app->updater().Menu_Update();
        return waitForRequests(before + 1);
    }
    // A release of `content` as version `version`, announced as `docVersion`.
    void publish(const QByteArray& program, const QByteArray& docVersion, const QString& checksum,
                 const QStringList& notes = {QStringLiteral("Новая версия")}) {
        server.serve(kVersionPath, document(docVersion, checksum, notes));
        server.serve(kProgramPath, program);
    }
    QString log() const { return fromCp1251(readFile(dir.path() + "/Velkor.log")).replace("\r\n", "\n"); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    bool menuEnabled() const { return app->updater().menuUpdateEnabled(); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    RecordingBalloons balloons;
    CountingBeeper beeper;
    LoopbackHttpServer server;
    UpdateConfig config;
    UpdateRoute route = UpdateRoute::Self;
    int updateWaitMs = 10; // the restart's wait
    QStringList arguments;
    int quitCalls = 0;
    int requestsEnded = 0;
    std::unique_ptr<Application> app;
};

} // namespace update_test
