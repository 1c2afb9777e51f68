/*
 * Takes the whole stamp from a single stat call, so its fields describe the same file even if the
 * path is replaced meanwhile.
 */
#include "platform/FileStamp.h"

#include <QFile>
#include <sys/stat.h>

std::optional<FileStamp> fileStampOf(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    stamp.regular = S_ISREG(st.st_mode);
    stamp.device = static_cast<quint64>(st.st_dev);
    stamp.inode = static_cast<quint64>(st.st_ino);
    stamp.size = static_cast<qint64>(st.st_size);
    stamp.modifiedNs = qint64{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    // The change time also moves when only permissions or links change.
    stamp.changedNs = qint64{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}
