#pragma once

#include <QByteArray>
#include <QString>

// How a whole-file save ended.
enum class SaveOutcome {
    Saved,
    NoRoomForACopy, // the folder took no new file; the old file is untouched
    Failed,         // a write, the sync or the rename failed; the old file is untouched
};

// Writes `bytes` to `path` whole or not at all: the bytes go to a work file
// beside it (every write checked, synced), which then takes the file's place in
// one rename. A write that fails leaves the file that was there as it was. A
// work file that a killed save left behind is cleared by the next save.
SaveOutcome saveWholeFileOutcome(const QString& path, const QByteArray& bytes);
inline bool saveWholeFile(const QString& path, const QByteArray& bytes) {
    return saveWholeFileOutcome(path, bytes) == SaveOutcome::Saved;
}

// Renames `from` over `to` in one step, replacing `to` if it exists (rename(2);
// MoveFileEx on Windows), and syncs the folder: a reader of `to` sees the old
// file or the new one, never none, also after a power cut.
bool replaceFile(const QString& from, const QString& to);

// The data of `path` (a file or a folder) on the disk before anything points at it.
void syncToDisk(const QString& path);

// The work file a save of `path` writes before it takes the file's place.
QString workFileFor(const QString& path);

// What a person is told when a file they chose could not be written.
QString cannotWriteFileText(const QString& path);
