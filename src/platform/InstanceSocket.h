#pragma once

#include <QString>

class QLocalServer;

// Where the holder of the instance lock listens for later starts; the part of
// InstanceLock that differs by platform.

// The local socket's name for the lock `name` in `folder`: a file in that
// folder on Linux; on Windows a pipe, which has no folder, named after the
// user's SID and the folder, so that two users or two folders never share one.
QString instanceSocketName(const QString& folder, const QString& name);

// Clears what a dead holder left at `socketName`. Only the lock holder calls
// it, so no live copy can be listening there. Anything that is not a socket
// (a file, a folder, a link) is not ours to delete: false then.
bool clearStaleInstanceSocket(const QString& socketName);

// Lets only this user connect: on Linux the socket's folder (the user's
// runtime folder, or a test's) does that already; on Windows the pipe's access
// list does.
void keepToThisUser(QLocalServer& server);
