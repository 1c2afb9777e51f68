#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` whole or not at all: a write that fails leaves the
// file that was there as it was.
bool saveWholeFile(const QString& path, const QByteArray& bytes);

// What a person is told when a file they chose could not be written.
QString cannotWriteFileText(const QString& path);
