#pragma once

#include <QByteArray>

// Whether a failed hid_open_path of `path` was refused for lack of rights
// (which the user can mend), rather than for a device that is gone or busy.
// `openErrno` is errno as the failed open left it.
bool openRefusedForRights(const QByteArray& path, int openErrno);
