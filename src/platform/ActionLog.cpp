#include "platform/ActionLog.h"

#include "platform/Stamps.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

ActionLog::ActionLog(QString folder, const Clock& clock) : m_folder(std::move(folder)), m_clock(clock) {}

QString ActionLog::filePath() const {
    return m_folder + QStringLiteral("/Velkor.log");
}

void ActionLog::WriteLog(const QString& message) const {
    if (!m_gate || !m_gate())
        return;
    const QByteArray line = toCp1251(DateTimeStamp(m_clock) + u' ' + message) + QByteArrayLiteral("\r\n");
    appendLine(m_folder, filePath(), line);
}

// Opened and closed for each line, so the file can be read, moved or deleted
// while the program runs; the next line creates it again. Only a regular file
// takes the line: opening a FIFO or a device of that name could block the
// program or send the line somewhere it does not belong. The user's data folder
// may not exist yet: it is made for the first line.
void ActionLog::appendLine(const QString& folder, const QString& path, const QByteArray& line) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so the open itself never waits for a FIFO's reader.
    auto open = [&name] {
        return ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0666);
    };
    int fd = open();
    if (fd < 0 && errno == ENOENT && QDir().mkpath(folder))
        fd = open();
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        qsizetype done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.constData() + done, static_cast<size_t>(line.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    }
    ::close(fd);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) &&
        !(QDir().mkpath(folder) && file.open(QIODevice::WriteOnly | QIODevice::Append)))
        return;
    file.write(line);
#endif
}
