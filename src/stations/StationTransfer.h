#pragma once

#include "platform/Services.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class StationBook;

// One station line of a station file.
struct StationLine {
    int line = 0; // 1-based line number in the file
    QString name;
    long long channel = 0; // may lie outside the band
    bool inBand = false;
    QString mhz; // the frequency as the file writes it
};

// What a station file holds, or the first line that could not be read.
struct StationFileContent {
    std::vector<StationLine> stations;
    int badLine = 0; // 0: the file was read
    QString error;
};

// The station list as CSV: UTF-8, a header line, name and MHz with a dot.
QByteArray writeStationCsv(const StationBook& book);
// Reads such a file; also takes ';' as the separator and a comma as the decimal
// mark, as spreadsheets in comma locales write it (the header tells which), and
// the empty fields and rows a spreadsheet leaves after the table.
StationFileContent readStationCsv(const QByteArray& bytes);

// What an import does with each station of the file.
struct ImportPlan {
    enum class Verdict { Add, OutOfBand, Duplicate, NoRoom };
    struct Item {
        StationLine station;
        Verdict verdict = Verdict::Add;
    };
    std::vector<Item> items;
    int added() const;
};
// `replace`: the user's own entries are emptied first; otherwise the file's
// stations go after them. A station whose channel a preset or (when kept) an
// own entry already holds is a duplicate, as is a second one at a channel.
ImportPlan planImport(const StationBook& book, const std::vector<StationLine>& stations, bool replace);
// The user's own entries that `replace` (a plan made with replace) takes out of
// the table: all of them but those the file brings back as they are.
std::vector<int> entriesReplaced(const StationBook& book, const ImportPlan& replace);

// Export and import of the user's own stations (the six receiver presets stay
// with the receiver). Neither needs a receiver.
class StationTransfer : public QObject {
    Q_OBJECT
public:
    StationTransfer(Services& services, StationBook& book, QObject* parent = nullptr);

    void exportStations();
    void importStations();

signals:
    // The table was changed by an import the user confirmed: time to save it.
    void imported();

private:
    void apply(const ImportPlan& plan, bool replace);

    Services& m_services;
    StationBook& m_book;
};
