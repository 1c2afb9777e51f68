#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <io.h>
#include <vector>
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

namespace {

// Puts `from` in place of `to` as POSIX does: a reader that shares deletion
// keeps the old file open while the name takes the new one. Windows 10 on
// NTFS can; elsewhere this fails and MoveFileEx is asked instead.
bool renameLikePosix(const QString& from, const QString& to) {
    const HANDLE source = ::CreateFileW(wide(from), DELETE | GENERIC_WRITE | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return false;
    constexpr DWORD kReplaceIfExists = 0x1; // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
    constexpr DWORD kPosixSemantics = 0x2;  // FILE_RENAME_FLAG_POSIX_SEMANTICS
    constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22); // FileRenameInfoEx
    // `to` is an absolute path (drive, folders, name), as the call takes it;
    // the zeroed buffer ends it with a NUL.
    const auto nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = kReplaceIfExists | kPosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, to.utf16(), nameBytes);
    // Not reported done before the rename is on the disk.
    const bool done =
        ::SetFileInformationByHandle(source, kRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0 &&
        ::FlushFileBuffers(source) != 0;
    ::CloseHandle(source);
    return done;
}

bool renameOver(const QString& from, const QString& to) {
    // One step either way, and not reported done before it is on the disk.
    return renameLikePosix(from, to) ||
           ::MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace

bool replaceFile(const QString& from, const QString& to) {
    // A program holding `to` open without sharing its deletion keeps it from
    // being replaced; a virus scanner does so for a moment after each write.
    constexpr int kTries = 10;
    constexpr int kPauseMs = 100;
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath());
    for (int attempt = 1;; ++attempt) {
        if (renameOver(source, target))
            return true;
        const DWORD error = ::GetLastError();
        const bool held =
            error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!held || attempt == kTries)
            return false;
        pauseBeforeSaveRetry(kPauseMs);
    }
}

bool replaceProgramFile(const QString& from, const QString& to, const QString& aside) {
    if (replaceFile(from, to))
        return true;
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath());
    const QString set = QDir::toNativeSeparators(QFileInfo(aside).absoluteFilePath());
    // A program still mapped by a process that is ending: its file may be
    // renamed, and the new one then takes its name.
    ::DeleteFileW(wide(set));
    if (::MoveFileExW(wide(target), wide(set), MOVEFILE_WRITE_THROUGH) == 0)
        return false;
    if (::MoveFileExW(wide(source), wide(target), MOVEFILE_WRITE_THROUGH) == 0) {
        ::MoveFileExW(wide(set), wide(target), MOVEFILE_WRITE_THROUGH);
        return false;
    }
    ::DeleteFileW(wide(set)); // fails while it still runs: then a later start clears it
    return true;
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
