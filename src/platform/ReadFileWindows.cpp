/*
 * Judges the path by its file information, then reads it through QFile.
 */
#include "platform/ReadFile.h"

#include <QFile>
#include <QFileInfo>

RegularRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray* into) {
    const QFileInfo info(path);
    if (!info.exists())
        return RegularRead::Failed;
    if (!info.isFile())
        return RegularRead::NotAFile;
    if (info.size() > maxBytes)
        return RegularRead::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RegularRead::Failed;
    *into = file.read(maxBytes + 1);
    // One byte past the limit was asked for, so a file that grew since the size check shows here.
    if (into->size() > maxBytes)
        return RegularRead::TooLarge;
    return RegularRead::Read;
}
