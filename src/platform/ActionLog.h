#pragma once

#include "platform/Clock.h"

#include <QString>
#include <functional>

// The action log: one stamped Windows-1251 line ending in CR LF per entry,
// appended to Velkor.log in the data folder. The file is opened and closed for
// every line. A line that cannot be written, or a log name that is no regular
// file, loses the line; nothing else happens.
class ActionLog {
public:
    ActionLog(QString folder, const Clock& clock);

    // Whether a line may be written; asked for every line. The window wires it
    // to the log menu item's check mark and to the factory test mode.
    void setGate(std::function<bool()> gate) { m_gate = std::move(gate); }

    void WriteLog(const QString& message) const;

    QString filePath() const;

private:
    static void appendLine(const QString& folder, const QString& path, const QByteArray& line);

    QString m_folder;
    const Clock& m_clock;
    std::function<bool()> m_gate;
};
