#include "update/UpdateInstaller.h"

#include "platform/DataFolders.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "update/UpdateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// How often the lock is tried while the old program is still closing.
constexpr std::uint32_t kLockRetryMs = 100;

// The file is there as itself: a regular file, not a link to one elsewhere.
bool isPlainFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isSymLink() && info.isFile();
}

} // namespace

UpdateInstaller::UpdateInstaller(Services& services, InstallTarget target)
    : m_services(services), m_target(std::move(target)) {}

QString UpdateInstaller::programPath() const {
    return m_target.programDir + QLatin1Char('/') + m_target.programFile;
}

QString UpdateInstaller::replacedPath() const {
    return m_target.programDir + QLatin1Char('/') + kReplacedName;
}

QString UpdateInstaller::versionPath() const {
    return m_target.programDir + QStringLiteral("/version");
}

QString UpdateInstaller::stagingPath() const {
    return m_target.programDir + QLatin1Char('/') + kStagingName;
}

UpdateInstaller::Outcome UpdateInstaller::run() {
    InstanceLock lock(m_target.lockName, m_target.lockDir);
    Outcome outcome = Outcome::OldProgramRuns;
    if (waitForOldProgram(lock)) {
        outcome = stageAndCheck();
        if (outcome == Outcome::Installed)
            outcome = replaceProgram();
    }
    // Whatever did not go in is of no further use; the next check offers it again.
    removeOwnFile(stagingPath());
    removeOwnFile(versionPath());
    if (outcome != Outcome::Installed)
        m_services.log(failureLogLine(outcome));
    else
        noteUpdatedVersion(m_target.programDir, static_cast<int>(m_newVersion));
    // The program about to start takes the lock itself.
    lock.unlock();
    m_services.shell().startHidden(programPath(), {});
    if (outcome != Outcome::Installed)
        m_services.dialogs().showMessage(failureText(outcome));
    return outcome;
}

// The old program lets its lock go only at the very end of its close, after
// any box it still had open; on Linux nothing else says that it has ended.
bool UpdateInstaller::waitForOldProgram(InstanceLock& lock) {
    const Clock& clock = m_services.clock();
    const quint32 start = clock.tickMs();
    m_services.waitMs(static_cast<std::uint32_t>(m_target.minWaitMs));
    for (;;) {
        if (lock.tryLock())
            return true;
        if (clock.tickMs() - start >= static_cast<quint32>(m_target.lockWaitMs))
            return false;
        m_services.waitMs(kLockRetryMs);
    }
}

// The download is taken out of "version" first and checked where nobody else
// puts files: what is checked is exactly what is installed.
UpdateInstaller::Outcome UpdateInstaller::stageAndCheck() {
    QFile::remove(stagingPath());
    if (!isPlainFile(versionPath()))
        return Outcome::NoDownload;
    if (!QFile::rename(versionPath(), stagingPath()) || !isPlainFile(stagingPath()))
        return Outcome::NoDownload;
    const std::optional<SignedRelease> release = signedRelease(stagingPath(), m_target.publicKey);
    if (!release || static_cast<qint64>(release->version) <= m_target.programVersion)
        return Outcome::NotAccepted;
    if (!librariesFit(*release, m_target.programDir))
        return Outcome::LibrariesDiffer;
    m_newVersion = release->version;
    return Outcome::Installed;
}

UpdateInstaller::Outcome UpdateInstaller::replaceProgram() {
    const QString staged = stagingPath();
#ifndef Q_OS_WIN
    // The new program may be run by whoever could run the old one.
    QFile::Permissions permissions = QFile::permissions(programPath());
    if (permissions == QFile::Permissions())
        permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    permissions |= QFile::ReadOwner | QFile::ExeOwner;
    if (permissions & QFile::ReadGroup)
        permissions |= QFile::ExeGroup;
    if (permissions & QFile::ReadOther)
        permissions |= QFile::ExeOther;
    if (!QFile::setPermissions(staged, permissions))
        return Outcome::ReplaceFailed;
    syncToDisk(staged);
#endif
    return replaceProgramFile(staged, programPath(), replacedPath()) ? Outcome::Installed
                                                                     : Outcome::ReplaceFailed;
}

QString UpdateInstaller::failureText(Outcome outcome) {
    QString why;
    switch (outcome) {
    case Outcome::Installed:
        return {};
    case Outcome::OldProgramRuns:
        why = tr("прежняя копия программы не завершилась.");
        break;
    case Outcome::NoDownload:
        why = tr("загруженный файл не найден.");
        break;
    case Outcome::NotAccepted:
        why = tr("загруженный файл не подписан издателем программы.");
        break;
    case Outcome::ReplaceFailed:
        why = tr("папка программы не принимает запись.");
        break;
    case Outcome::LibrariesDiffer:
        why = tr("новая версия требует других библиотек; установите её заново.");
        break;
    }
    return tr("Обновление не установлено: %1\nПрограмма продолжит работу в прежней версии.").arg(why);
}

QString UpdateInstaller::failureLogLine(Outcome outcome) {
    switch (outcome) {
    case Outcome::Installed:
        break;
    case Outcome::OldProgramRuns:
        return QStringLiteral("Обновление не установлено: прежняя копия программы не завершилась.");
    case Outcome::NoDownload:
        return QStringLiteral("Обновление не установлено: файл обновления не найден.");
    case Outcome::NotAccepted:
        return QStringLiteral("Ошибка контрольной суммы файла обновления!");
    case Outcome::ReplaceFailed:
        return QStringLiteral("Обновление не установлено: ошибка записи файла программы.");
    case Outcome::LibrariesDiffer:
        return QStringLiteral("Обновление не установлено: новая версия требует других библиотек.");
    }
    return {};
}
