#pragma once

#include <QString>

// How a copy of the program gets a newer version.
enum class UpdateRoute {
    Self,           // it downloads and replaces itself (a portable or per-user installed copy)
    Installer,      // the user runs a new installer (a copy installed for all users)
    PackageManager, // the system's packages bring it (an installed copy on Linux)
};

// Where the program keeps its settings, schedule and log. A copy that may write
// its own folder (a portable copy, the build tree) keeps everything beside
// itself; an installed copy uses the user's folders, as the desktop expects.
struct DataFolders {
    QString settings; // Velkor.ini and Velkor.shd
    QString log;      // Velkor.log
    // Where a save that must overwrite its file in place (its folder takes no
    // new file) keeps the content until it is done: the user's data folder,
    // whatever the copy.
    QString spare;
    bool besideProgram = false;
    UpdateRoute update = UpdateRoute::Self;
};

// The file an installer leaves beside the program it installed, naming for
// whom (`[Install] Scope=CurrentUser` or `AllUsers`). A copy beside it is an
// installed one wherever it lies; only one installed for its user alone, in a
// folder that user may write, replaces itself.
inline constexpr char kInstallMarker[] = "install.ini";

// `programDir`: the folder of the running program. Needs the application's
// name set, since the user's folders are named after it. Creates nothing.
DataFolders dataFoldersFor(const QString& programDir);

// How an installed copy without the installer's file gets a newer version:
// the package manager on Linux, a new installer on Windows.
UpdateRoute installedUpdateRoute();

// Whether `dir` is one of the system's own program folders (/usr/bin and
// the like; Program Files on Windows), where only an installed program lies.
bool isSystemProgramFolder(const QString& dir);

// Where an installed copy keeps its settings and schedule: the user's
// configuration folder (~/.config/Velkor; %APPDATA%\Velkor on Windows).
QString installedSettingsFolder();

// Where the program keeps its log, the simulated receiver's memory and a save's
// spare copy when it is installed: the user's data folder (~/.local/share/Velkor;
// on Windows %APPDATA%\Velkor, with the settings).
QString installedDataFolder();

// Whether this user may create files in `dir`; asked by trying, so read-only
// mounts, access lists and missing folders all count.
bool folderIsWritable(const QString& dir);

// The installer's entry of the copy in `programDir` ("Apps and features" on
// Windows, for a copy installed for its user alone) shows `version` once the
// copy has updated itself. `entry` is the registry key of that entry (tests
// put in their own). Nothing on Linux, and nothing for an entry of another
// folder.
void noteUpdatedVersion(const QString& programDir, int version, const QString& entry = {});
