#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>

// How a whole-file save ended.
enum class SaveOutcome {
    Saved,
    NoRoomForACopy, // the folder took no new file; the old file is untouched
    Failed,         // a write, the sync or the rename failed; the old file is untouched
    NotAFile,       // a device, a FIFO, a socket or a folder stands there (or behind a link); untouched
    ReadOnly,       // a file its owner made read-only (or this user may not write); untouched
};

// Whether a save may put a file at `path`: nothing is there (or a link that
// leads nowhere yet), or a regular file this user may write, directly or
// behind links: then nothing, else why not. A save does not replace a device
// node, a FIFO, a socket or a folder, nor a file whose owner took its write
// permission away (root included).
std::optional<SaveOutcome> saveTargetProblem(const QString& path);

// Writes `bytes` to `path` whole or not at all: the bytes go to a work file
// beside it (every write checked, synced), which then takes the file's place in
// one rename. A write that fails leaves the file that was there as it was. A
// work file that a killed save left behind is cleared by the next save. A link
// is saved through to the file it leads to; a target saveTargetProblem refuses
// is left alone.
SaveOutcome saveWholeFileOutcome(const QString& path, const QByteArray& bytes);
inline bool saveWholeFile(const QString& path, const QByteArray& bytes) {
    return saveWholeFileOutcome(path, bytes) == SaveOutcome::Saved;
}

// Renames `from` over `to` in one step, replacing `to` if it exists (rename(2);
// MoveFileEx on Windows), and syncs the folder: a reader of `to` sees the old
// file or the new one, never none, also after a power cut.
bool replaceFile(const QString& from, const QString& to);

// Puts the program file `from` in place of `to` as replaceFile does, also
// while a process that is ending still runs from `to`: Windows lets such a
// file be renamed but not replaced, so `to` first goes to `aside` (removed
// when nothing runs from it any more; else later, as a leftover), and comes
// back if `from` then cannot go in. On Linux a running program is replaced
// like any file. False with `to` as it was.
bool replaceProgramFile(const QString& from, const QString& to, const QString& aside);

// On Windows another program may hold the file open without letting it be
// replaced (a virus scanner looking at it, an editor): replaceFile then tries
// again for about a second, pausing between its tries. The pause is this
// (a real sleep when empty); a test puts in its own so nothing waits. Returns
// the pause it replaces.
using SaveRetryPause = std::function<void(int ms)>;
SaveRetryPause setSaveRetryPause(SaveRetryPause pause);
// Pauses `ms` before a save's next try, as set above.
void pauseBeforeSaveRetry(int ms);

// Opens `file` (named already) for writing a regular file only, as
// saveTargetProblem allows, without ever blocking on a FIFO or touching a
// device: for a file written as it goes (a record appended to, a download
// streamed). `mode` holds WriteOnly and Append or Truncate as wanted. Nothing
// when it is open, else why not (Failed: it could not be opened).
std::optional<SaveOutcome> openRegularForWrite(QFile& file, QIODevice::OpenMode mode);

// Removes what a file the program keeps by that name left (its update
// download, a work file): a regular file, a link of that name, or a folder in
// its place with nothing in it. A device node, a FIFO, a socket, or a folder
// holding something, is not the program's to remove and stays.
void removeOwnFile(const QString& path);

// The data of `path` (a file or a folder) on the disk before anything points at it.
void syncToDisk(const QString& path);
// Writes what `file` (open) holds through to the disk. False if that failed.
bool flushToDisk(QFile& file);
// The file a save of `path` writes: where its chain of links ends (a link
// is saved through, and the links stay), or `path` itself.
QString savedThroughLinks(const QString& path);

// The work file a save of `path` writes before it takes the file's place.
QString workFileFor(const QString& path);

// What a person is told when a file they chose could not be written.
QString cannotWriteFileText(const QString& path);
