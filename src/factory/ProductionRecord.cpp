#include "factory/ProductionRecord.h"

#include "platform/HexText.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QStringList>

namespace {

// A field is quoted only where it must be; a text typed into the ID field may
// hold anything, the program's own fields never need it.
QString csvField(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                       text != text.trimmed();
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString hexId(std::uint32_t id) {
    return QStringLiteral("0x") + HexDword(id);
}

} // namespace

QString ProductionRecord::headerLine() {
    return QStringLiteral("date_time,id_written,firmware,device_id,result,failed_step,duration_ms");
}

QString ProductionRecord::line(const Entry& e) {
    const QStringList fields{
        e.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        e.idWritten ? hexId(*e.idWritten) : QString(),
        e.firmware ? QString::number(*e.firmware) : QString(),
        e.deviceId ? hexId(*e.deviceId) : QString(),
        e.passed ? QStringLiteral("pass") : QStringLiteral("fail"),
        csvField(e.step),
        QString::number(e.durationMs),
    };
    return fields.join(QLatin1Char(','));
}

bool ProductionRecord::append(const Entry& entry) const {
    QFile file(m_path);
    // Appended to a file only: a FIFO there would hold the line forever, a
    // device would take it somewhere it is not kept.
    if (openRegularForWrite(file, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray bytes;
    // A file that exists but is empty is new all the same.
    if (file.size() == 0)
        bytes += headerLine().toUtf8() + "\r\n";
    bytes += line(entry).toUtf8() + "\r\n";
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}
