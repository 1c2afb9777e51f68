#include "platform/ActionLog.h"

#include "platform/SaveFile.h"
#include "platform/Stamps.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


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
    // Never waits on a FIFO's reader, never writes a device (openRegularForWrite).
    QFile file(path);
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    std::optional<SaveOutcome> problem = openRegularForWrite(file, mode);
    if (problem == SaveOutcome::Failed && QDir().mkpath(folder))
        problem = openRegularForWrite(file, mode);
    if (problem)
        return;
    file.write(line);
}
