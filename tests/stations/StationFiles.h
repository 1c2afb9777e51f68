#pragma once

#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// Small helpers of the station file tests.
namespace station_files {

inline QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The own entries in use, as "name=channel".
inline QStringList ownStations(StationBook& book) {
    QStringList out;
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i)
        if (isUsedStation(book.freq(i)))
            out << QStringLiteral("%1=%2").arg(book.name(i)).arg(book.freq(i));
    return out;
}

} // namespace station_files
