#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file's bytes as the tests read and write them, without the program's own
// file code: empty when unreadable; false when not all could be written.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
