#pragma once

#include <QByteArray>
#include <QString>

// Our files (settings, log, schedule, version document) hold Windows-1251 text.
// Conversion happens only at the file boundary.
QByteArray toCp1251(const QString& text);
QString fromCp1251(const QByteArray& bytes);
