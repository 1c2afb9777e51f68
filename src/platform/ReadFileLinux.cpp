#include "platform/ReadFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray* into) {
    // Opened without waiting (a FIFO would wait for a writer), then judged by
    // what was opened, not by the name, which may change in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return RegularRead::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return RegularRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return RegularRead::NotAFile;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return RegularRead::TooLarge;
    }
    QByteArray& bytes = *into;
    bytes.resize(maxBytes + 1);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return RegularRead::Failed;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // A file that grew while it was read is judged by what was read.
    if (got > maxBytes)
        return RegularRead::TooLarge;
    bytes.truncate(got);
    return RegularRead::Read;
}
