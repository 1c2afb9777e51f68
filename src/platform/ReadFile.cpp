#include "platform/ReadFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::optional<QByteArray> readChosenFile(const QString& path, qint64 maxBytes, QString* why) {
    auto refuse = [&](const QString& reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString cannotRead = QCoreApplication::translate("Files", "Не удалось прочитать файл %1").arg(path);
    const QString tooLarge =
        QCoreApplication::translate("Files", "Файл %1 слишком велик (больше %2 КБ): это не файл программы.")
            .arg(path)
            .arg(maxBytes / 1024);
    const QString notAFile = QCoreApplication::translate("Files", "%1 - не обычный файл.").arg(path);
#ifdef Q_OS_UNIX
    // Opened without waiting (a FIFO would wait for a writer), then judged by
    // what was opened, not by the name, which may change in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(cannotRead);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return refuse(cannotRead);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(notAFile);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return refuse(tooLarge);
    }
    QByteArray bytes;
    bytes.resize(maxBytes + 1);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return refuse(cannotRead);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // A file that grew while it was read is judged by what was read.
    if (got > maxBytes)
        return refuse(tooLarge);
    bytes.truncate(got);
    return bytes;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(cannotRead);
    if (!info.isFile())
        return refuse(notAFile);
    if (info.size() > maxBytes)
        return refuse(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(cannotRead);
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refuse(tooLarge);
    return bytes;
#endif
}
