#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The largest station list or receiver memory copy worth reading: thirty
// stations or sixty-four cells take a few kilobytes.
inline constexpr qint64 kMaxChosenFileBytes = qint64{1024} * 1024;

// Reads a small file a person chose (an import, a restore) whole. Only a
// regular file of at most `maxBytes` is read, so that a FIFO, a device or a huge
// file can neither stall the window nor exhaust memory; nothing when it is not
// read, with `why` saying so in the person's words.
std::optional<QByteArray> readChosenFile(const QString& path, qint64 maxBytes, QString* why);

// What reading a file whole found; the platform's own part of readChosenFile.
enum class RegularRead { Read, Failed, NotAFile, TooLarge };
// Reads `path` into `into` if it is a regular file of at most `maxBytes`,
// without ever waiting on a FIFO or touching a device.
RegularRead readRegularFile(const QString& path, qint64 maxBytes, QByteArray* into);
