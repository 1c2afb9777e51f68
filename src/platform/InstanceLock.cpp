#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {

QString lockFolder(const QString& folder) {
    if (!folder.isEmpty())
        return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

InstanceLock::InstanceLock(const QString& name, const QString& folder)
    : m_path(QDir(lockFolder(folder)).filePath(name + ".lock")), m_lock(std::make_unique<QLockFile>(m_path)) {
    // A running copy holds its lock however long it runs; only a lock whose
    // owner has died counts as stale.
    m_lock->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    return m_lock->isLocked() || m_lock->tryLock(0);
}

bool InstanceLock::isLocked() const {
    return m_lock->isLocked();
}

void InstanceLock::unlock() {
    m_lock->unlock();
}
