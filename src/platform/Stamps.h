#pragma once

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

// Local date and time stamps as the log and the schedule use them.
// dd.mm.yyyy / hh:mm:ss / both / date, weekday digit (1 = Sunday ... 7 = Saturday), time.
QString DateStamp(const QDateTime& t);
QString TimeStamp(const QDateTime& t);
QString DateTimeStamp(const QDateTime& t);
QString DateWeekdayTimeStamp(const QDateTime& t);

inline QString DateStamp(const Clock& c) {
    return DateStamp(c.now());
}
inline QString TimeStamp(const Clock& c) {
    return TimeStamp(c.now());
}
inline QString DateTimeStamp(const Clock& c) {
    return DateTimeStamp(c.now());
}
inline QString DateWeekdayTimeStamp(const Clock& c) {
    return DateWeekdayTimeStamp(c.now());
}

// The folder of the running program, without a trailing separator. Every data
// file of the program lies there.
QString GetExeDir();
