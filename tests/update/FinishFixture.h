#pragma once

// The finishing step's fixture, shared by its tests on every platform and by
// those of what only Linux has (execute bits, symbolic links).
#include "UpdateFixture.h"
#include "update/UpdateInstaller.h"

#include <gtest/gtest.h>

namespace update_test {

inline const QByteArray kOldProgram = "#!/bin/sh\necho old\n";

inline QByteArray signedRelease(quint32 version = 10, const release::KeyPair& key = publisher()) {
    return signedProgram("#!/bin/sh\necho new\n", version, key);
}

struct Finish {
    Finish() {
        writeFile(program(), kOldProgram);
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther);
        // The user keeps an action log: a failure must end up there.
        TestApp::writeIni(dir.path(), "[SETTINGS]\r\nLOG=1\r\n");
    }
    AppContext context() {
        AppContext ctx = TestApp::context(dir.path(), dir.path(), dialogs, shell);
        ctx.arguments = QStringList{QStringLiteral("UPDATE")};
        ctx.update.publicKey = publisher().publicKey;
        ctx.updateWaitMs = 20;
        ctx.updateLockWaitMs = lockWaitMs;
        return ctx;
    }
    void run() { app = std::make_unique<Application>(context()); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QString program() const { return path("Velkor"); }
    QString log() const { return fromCp1251(readFile(path("Velkor.log"))); }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    int lockWaitMs = 3000;
    std::unique_ptr<Application> app;
};

// What "version" holds when the finishing step looks at it.
enum class Download { Missing, Folder, LinkToRelease, Unsigned, StrangersSignature, SameVersion, Truncated };

struct RefusedCase {
    const char* name;
    Download download;
    UpdateInstaller::Outcome outcome;
};

class RefusedDownload : public ::testing::TestWithParam<RefusedCase> {};

} // namespace update_test
