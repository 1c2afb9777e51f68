#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the file system says of a file: its identity, size and times. Two equal
// stamps of a file nobody touched lately mean the same bytes, so a file read
// often is read again only when its stamp changed.
struct FileStamp {
    bool regular = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // nanoseconds since 1970, as the system clock counts
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of whatever stands at `path` (links followed); none when nothing does.
std::optional<FileStamp> fileStampOf(const QString& path);
