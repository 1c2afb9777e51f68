#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <io.h>
#include <windows.h>

namespace {

LPCWSTR wide(const QString& text) {
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

} // namespace

std::optional<SaveOutcome> saveTargetProblem(const QString& path) {
    const QString target = QDir::toNativeSeparators(savedThroughLinks(path));
    const DWORD attributes = ::GetFileAttributesW(wide(target));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt; // nothing there yet: a new file
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        return SaveOutcome::NotAFile;
    // A file made read-only (its attribute) stays as its owner left it.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return SaveOutcome::ReadOnly;
    return std::nullopt;
}

std::optional<SaveOutcome> openRegularForWrite(QFile& file, QIODevice::OpenMode mode) {
    if (const std::optional<SaveOutcome> problem = saveTargetProblem(file.fileName()))
        return problem;
    if (!file.open(mode))
        return SaveOutcome::Failed;
    // Checked again once open, before a byte goes: a disk file, not a device
    // or a pipe put there since the look above.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        file.close();
        return SaveOutcome::NotAFile;
    }
    return std::nullopt;
}

void syncToDisk(const QString& path) {
    // A folder cannot be flushed on Windows; MOVEFILE_WRITE_THROUGH has
    // flushed the rename already. A file is.
    if (QFileInfo(path).isDir())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        flushToDisk(file);
}

bool flushToDisk(QFile& file) {
    return file.flush() && ::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()))) != 0;
}

bool replaceFile(const QString& from, const QString& to) {
    // One step, and not reported done before the rename is on the disk.
    return ::MoveFileExW(wide(QDir::toNativeSeparators(from)), wide(QDir::toNativeSeparators(to)),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

SaveOutcome saveWholeFileOutcome(const QString& path, const QByteArray& bytes) {
    const QString target = savedThroughLinks(path);
    if (const std::optional<SaveOutcome> problem = saveTargetProblem(target))
        return *problem;
    const QString work = workFileFor(target);
    // Only this program saves this file, one save at a time: a work file that is
    // there now is what a killed save left.
    QFile::remove(work);
    QFile file(work);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return SaveOutcome::NoRoomForACopy;
    bool ok = file.write(bytes) == bytes.size() && flushToDisk(file);
    file.close();
    ok = ok && file.error() == QFileDevice::NoError && replaceFile(work, target);
    if (!ok) {
        QFile::remove(work);
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}
