#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a full disk shows here, at the write that hit it
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

std::optional<SaveOutcome> saveTargetProblem(const QString& path) {
    struct stat st {};
    // stat follows the links: what counts is what stands at their end.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt; // nothing there yet (or a link into nothing): a new file
    if (!S_ISREG(st.st_mode))
        return SaveOutcome::NotAFile;
    // Root may write anything; a file without a write bit was made read-only
    // on purpose, and stays as its owner left it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return SaveOutcome::ReadOnly;
    return std::nullopt;
}

std::optional<SaveOutcome> openRegularForWrite(QFile& file, QIODevice::OpenMode mode) {
    if (const std::optional<SaveOutcome> problem = saveTargetProblem(file.fileName()))
        return problem;
    // Non-blocking, so that a FIFO put there since the look above cannot hold
    // the open; the file is checked again once it is open, before a byte goes.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags, 0666);
    if (fd < 0)
        return SaveOutcome::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return SaveOutcome::NotAFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (mode.testFlag(QIODevice::Truncate) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return SaveOutcome::Failed;
    }
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return SaveOutcome::Failed;
    }
    return std::nullopt;
}

void syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool replaceFile(const QString& from, const QString& to) {
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    syncToDisk(QFileInfo(to).absolutePath());
    return true;
}

bool replaceProgramFile(const QString& from, const QString& to, const QString& /*aside*/) {
    return replaceFile(from, to);
}

SaveOutcome saveWholeFileOutcome(const QString& path, const QByteArray& bytes) {
    const QString target = savedThroughLinks(path);
    if (const std::optional<SaveOutcome> problem = saveTargetProblem(target))
        return *problem;
    const QByteArray work = QFile::encodeName(workFileFor(target));
    const QByteArray dest = QFile::encodeName(target);
    // Only this program saves this file, one save at a time: a work file that is
    // there now is what a killed save left.
    ::unlink(work.constData());
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    struct stat st {};
    const bool existed = ::stat(dest.constData(), &st) == 0;
    const mode_t mode = existed ? (st.st_mode & 07777) : 0666;
    const int fd = ::open(work.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return SaveOutcome::NoRoomForACopy;
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && existed)
        ::chmod(work.constData(), mode); // the umask may have narrowed what open gave
    ok = ok && replaceFile(workFileFor(target), target);
    if (!ok) {
        ::unlink(work.constData());
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

bool flushToDisk(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}
