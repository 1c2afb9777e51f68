#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Lets one copy of the program run per user. The lock is a QLockFile in the
// user's runtime (or temp) folder; the OS lock dies with the process, so a
// killed copy leaves nothing that refuses later starts.
class InstanceLock {
public:
    // `folder` empty: the user's runtime folder, or the temp folder.
    explicit InstanceLock(const QString& name, const QString& folder = QString());
    ~InstanceLock();

    // True when this process now holds the lock.
    bool tryLock();
    bool isLocked() const;
    void unlock();
    QString filePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
