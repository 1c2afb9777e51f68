#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

// One line per tested receiver in a CSV file the production line keeps: which
// receiver got which ID, and why a unit failed. UTF-8, comma-separated, with a
// header line at the top of a new file.
class ProductionRecord {
public:
    struct Entry {
        QDateTime when;                         // local date and time of the run's start
        std::optional<std::uint32_t> idWritten; // only when the receiver took it
        std::optional<int> firmware;            // as read before the run
        std::optional<std::uint32_t> deviceId;  // as read before the run
        bool passed = false;
        QString step; // the first step that failed; empty for a pass
        qint64 durationMs = 0;
    };

    explicit ProductionRecord(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    // Appends the entry; false when the file took no write.
    bool append(const Entry& entry) const;

    static QString headerLine();
    static QString line(const Entry& entry);

private:
    QString m_path;
};
