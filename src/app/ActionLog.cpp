#include "app/ActionLog.h"

#include "platform/Stamps.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

ActionLog::ActionLog(QString folder, const Clock& clock) : m_folder(std::move(folder)), m_clock(clock) {}

QString ActionLog::filePath() const {
    return m_folder + QStringLiteral("/Velkor.log");
}

void ActionLog::WriteLog(const QString& message) const {
    if (!m_gate || !m_gate())
        return;
    // Opened and closed for each line, so the file can be read, moved or
    // deleted while the program runs; the next line creates it again.
    QFile file(filePath());
    // The user's data folder may not exist yet: it is made for the first line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) &&
        !(QDir().mkpath(m_folder) && file.open(QIODevice::WriteOnly | QIODevice::Append)))
        return;
    const QByteArray line = toCp1251(DateTimeStamp(m_clock) + u' ' + message) + QByteArrayLiteral("\r\n");
    file.write(line);
    file.close();
}
