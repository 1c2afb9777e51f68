/*
 * Fills a file's stamp from one stat call on Unix and from QFileInfo elsewhere, where device and
 * inode stay 0.
 */
#include "platform/FileStamp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

std::optional<FileStamp> fileStampOf(const QString& path) {
    FileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat st {};
    // Any failure of stat, not just a missing file, gives no stamp.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = static_cast<quint64>(st.st_dev);
    stamp.inode = static_cast<quint64>(st.st_ino);
    stamp.size = static_cast<qint64>(st.st_size);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs = qint64{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    stamp.regular = info.isFile();
    stamp.size = info.size();
    // Milliseconds scaled to nanoseconds, so finer differences are lost.
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}
