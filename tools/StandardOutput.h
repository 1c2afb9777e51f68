#pragma once

#include <QByteArray>

// Writes `bytes` to standard output exactly as they are: a document whose
// lines already end in CR LF must not gain a second CR on the way, as text
// mode's translation would give it on Windows. False if not all were written.
bool writeExactlyToStdout(const QByteArray& bytes);
