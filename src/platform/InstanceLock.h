#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

// Lets one copy of the program run per user. The lock is a QLockFile in the
// user's runtime (or temp) folder; the OS lock dies with the process, so a
// killed copy leaves nothing that refuses later starts.
//
// Beside the lock the holder listens on a local socket, so that a later start
// can ask it to come forward instead of being refused.
class InstanceLock {
public:
    // `folder` empty: the user's runtime folder, or the temp folder.
    explicit InstanceLock(const QString& name, const QString& folder = QString());
    ~InstanceLock();

    // True when this process now holds the lock.
    bool tryLock();
    bool isLocked() const;
    // Stops answering later starts, then lets the lock go.
    void unlock();
    // Stops answering later starts and keeps the lock: a closing copy can no
    // longer come forward, so a later start waits for the lock instead.
    void stopListening();
    QString filePath() const { return m_path; }
    QString socketPath() const { return m_socketPath; }

    // For the holder: answers later starts, handing each one's arguments to
    // `onRequest`. False when the socket cannot be set up; the lock still holds.
    bool listen(std::function<void(const QStringList&)> onRequest);
    bool isListening() const;

    // For a start that did not get the lock: asks the holder to come forward,
    // passing `arguments` along. True when the holder answered within
    // `timeoutMs`. Events keep being processed meanwhile.
    bool askHolder(const QStringList& arguments, int timeoutMs) const;

    // For a start that did not get the lock: asks the holder as askHolder does,
    // and asks again while the holder keeps the lock without an answer (it may
    // be busy before its event loop runs, not listening yet, or closing), until
    // it answers, its lock comes free (which this start then holds), or
    // `timeoutMs` have passed.
    enum class Reply { Answered, LockTaken, NoAnswer };
    Reply reachHolder(const QStringList& arguments, int timeoutMs);

    // For a start whose `arguments` ask the holder to end: hands them over as
    // reachHolder does, then waits, events running, until the holder has let
    // its lock go, all within `timeoutMs`. The lock is left free either way.
    // NoneRunning: nobody held it; NoAnswer: the holder kept it without ever
    // answering; StillRunning: it answered but still held it when time was up.
    enum class Ending { NoneRunning, Ended, NoAnswer, StillRunning };
    Ending endHolder(const QStringList& arguments, int timeoutMs);

private:
    QString m_path;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server; // declared last: closed before the lock goes
};
