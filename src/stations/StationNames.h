#pragma once

#include <QString>
#include <cstdint>

// The names the program gives stations by itself. They are kept in the settings
// in one form, Russian, whatever the interface speaks, so a file moves between
// languages unchanged; the interface shows them in its own language.

// The name entry 0..29 has until the user gives it one.
QString defaultStationName(int entry);
// The name of a station found by a band scan, after its frequency.
QString foundStationName(std::uint32_t channel);
// A kept name as the interface shows it: a name the program gave (above, also
// one kept by an earlier version in English) in the interface's language and
// decimal separator; any other name as the user wrote it.
QString shownStationName(const QString& stored);
