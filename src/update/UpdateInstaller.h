#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdint>

class Services;

// What the finishing step needs to know of the program it replaces.
struct InstallTarget {
    QString programDir;     // the folder of the program and of "version"
    QString programFile;    // the program's file name in it
    int programVersion = 0; // the running (old) version
    QByteArray publicKey;   // the publisher's key, as for the download
    QString lockName;       // the single-instance lock of the old program
    QString lockDir;        // empty: the user's runtime folder
    int minWaitMs = 5000;   // the old program is given at least this long
    int lockWaitMs = 30000; // and at most this long to let its lock go
};

// The finishing step of a self-update, run by the copy of the old program that
// the update started with "UPDATE". It waits until the old program has really
// ended (its single-instance lock is free), checks the download once more as
// the download itself was checked, and puts it in place of the program in one
// rename, so that at every moment a whole program stands under its name. Then
// it starts the program, new or, after any failure, the old one: the user is
// never left with nothing running.
class UpdateInstaller {
    Q_DECLARE_TR_FUNCTIONS(UpdateInstaller)
public:
    enum class Outcome {
        Installed,
        OldProgramRuns,  // the old program kept its lock for the whole wait
        NoDownload,      // "version" is missing or no regular file
        NotAccepted,     // no valid signature of a newer version
        LibrariesDiffer, // signed for other libraries than those beside the program
        ReplaceFailed,   // the folder did not take the new file
    };

    // The work file in the program's folder that a killed finishing step may leave.
    static constexpr QLatin1StringView kStagingName{".version.installing"};
    // Where the old program's file goes when it cannot be replaced while its
    // process is still ending (Windows); removed at once or at a later start.
    static constexpr QLatin1StringView kReplacedName{".program.replaced"};

    UpdateInstaller(Services& services, InstallTarget target);

    // Runs the whole step; the program has been started when it returns.
    Outcome run();

    // What the user is told when the update did not go in; empty for Installed.
    static QString failureText(Outcome outcome);
    // The action log's line for the same.
    static QString failureLogLine(Outcome outcome);

    // The folder's work file that the download is moved to before the check, so
    // that a file swapped in under "version" afterwards is never the one installed.
    QString stagingPath() const;
    QString replacedPath() const;
    QString programPath() const;
    QString versionPath() const;

private:
    bool waitForOldProgram(class InstanceLock& lock);
    Outcome stageAndCheck();
    Outcome replaceProgram();

    Services& m_services;
    InstallTarget m_target;
    std::uint32_t m_newVersion = 0;
};
