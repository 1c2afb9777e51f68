#include "platform/Stamps.h"

#include <QCoreApplication>

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DateStamp(const QDateTime& t) {
    const QDate d = t.date();
    return twoDigits(d.day()) + u'.' + twoDigits(d.month()) + u'.' + QString::number(d.year());
}

QString TimeStamp(const QDateTime& t) {
    const QTime c = t.time();
    return twoDigits(c.hour()) + u':' + twoDigits(c.minute()) + u':' + twoDigits(c.second());
}

QString DateTimeStamp(const QDateTime& t) {
    return DateStamp(t) + u' ' + TimeStamp(t);
}

QString DateWeekdayTimeStamp(const QDateTime& t) {
    // Qt counts Monday = 1 ... Sunday = 7; the schedule file counts Sunday = 1 ... Saturday = 7.
    const int weekday = t.date().dayOfWeek() % 7 + 1;
    return DateStamp(t) + u' ' + QString::number(weekday) + u' ' + TimeStamp(t);
}

QString GetExeDir() {
    QString dir = QCoreApplication::applicationDirPath();
    // Callers append "/" and a file name; a program in the root folder gives ""
    // so that the result still reads "/Velkor.log".
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    return dir;
}
