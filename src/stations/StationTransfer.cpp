// The user's own stations to and from a CSV file.
#include "stations/StationTransfer.h"

#include "platform/Dialogs.h"
#include "platform/ReadFile.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "receiver/RegisterMap.h"
#include "stations/StationBook.h"
#include "stations/StationNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

namespace {

// The header the export writes in either language, and the one a broken file
// is told to start with; a file's own header may be in either language.
const QString kHeader = QStringLiteral("Name,MHz");

// Qt's file dialogs divide the filters at ";;", so a translation has to keep that mark and both
// patterns in brackets.
QString fileFilter() {
    return QCoreApplication::translate("StationTransfer", "CSV (*.csv);;Все файлы (*)");
}

// Makes a name one CSV field that splitCsvLine reads back unchanged. A quote anywhere in the name
// forces quoting, because the reader takes a bare quote as the start of a quoted part even in
// mid-field. Inner quotes are doubled: Радио "А", FM becomes "Радио ""А"", FM". Names with none of
// the three characters go out as they are.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char(';')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Splits one line at `sep` outside double quotes, without the empty fields at
// its end; nullopt for an unclosed quote.
std::optional<QStringList> splitCsvLine(const QString& line, QChar sep) {
    // One pass with a single flag, `quoted`. A separator ends a field only while the flag is off,
    // so "А;Б";101,7 split at ';' gives А;Б and 101,7. The quotes themselves are dropped. The line
    // is taken alone, so a quoted field cannot run on into the next line: its quote counts as
    // unclosed here.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, two quotes in a row stand for one literal quote. This test has to
            // come before the closing one, and the extra step of `i` keeps the second quote from
            // closing the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    if (quoted)
        return std::nullopt;
    // The last field has no separator after it, so it is added here. An empty line therefore gives
    // one empty field, which the loop below takes off again: the caller gets an empty list, not
    // nullopt.
    fields << field;
    // A spreadsheet writes every row as wide as its widest one: the empty
    // fields after the last filled one are no fields of ours.
    while (!fields.isEmpty() && fields.last().trimmed().isEmpty())
        fields.removeLast();
    return fields;
}

// Whether `c` stands in `line` outside double quotes.
bool hasUnquoted(const QString& line, QChar c) {
    // Flipping at each quote needs no special case for doubled ones: "" flips twice and leaves the
    // state as it was.
    bool quoted = false;
    for (const QChar x : line) {
        if (x == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && x == c)
            return true;
    }
    return false;
}

// The C locale writes a decimal point. With the decimal comma of a Russian locale, 101,7 would
// split into two fields in a comma-separated file and readStationCsv would refuse the row.
QString mhzText(long long channel) {
    return channelToText(static_cast<std::uint32_t>(channel), QLocale::c());
}

// The switch has no default, so a compiler can warn when a new verdict is left without a text; the
// empty string after it is for a value outside the enum.
QString verdictText(ImportPlan::Verdict verdict) {
    switch (verdict) {
    case ImportPlan::Verdict::Add:
        return QCoreApplication::translate("StationTransfer", "добавить");
    case ImportPlan::Verdict::OutOfBand:
        return QCoreApplication::translate("StationTransfer", "вне диапазона 64–108");
    case ImportPlan::Verdict::Duplicate:
        return QCoreApplication::translate("StationTransfer", "уже в списке");
    case ImportPlan::Verdict::NoRoom:
        return QCoreApplication::translate("StationTransfer", "нет места");
    }
    return {};
}

// The name as the settings file will keep it: Windows-1251 has no place for
// most of the world's letters, which become "?".
QString storedName(const QString& name) {
    return fromCp1251(toCp1251(name));
}

// Builds the plan's part of the question box, one line per station, such as "Радио (101,7):
// добавить". The channel is narrowed to 32 bits only when the station is in the band, since a
// channel outside it need not fit. A name that the settings encoding would alter is shown as
// "before → after".
QString planText(const ImportPlan& plan) {
    QString text;
    for (const ImportPlan::Item& item : plan.items) {
        // A frequency outside the band is shown as the file writes it: that is
        // what the user looks for in it.
        QString mhz = item.station.inBand ? channelToText(static_cast<std::uint32_t>(item.station.channel))
                                          : item.station.mhz;
        if (mhz.isEmpty())
            mhz = QStringLiteral("—");
        const QString stored = storedName(item.station.name);
        const QString name =
            stored == item.station.name ? stored : QStringLiteral("%1 → %2").arg(item.station.name, stored);
        // The three texts go into one arg() call, which fills the places in a single pass. A name
        // that itself contains "%2" is therefore printed as it stands and does not swallow the
        // frequency.
        text += QStringLiteral("%1 (%2): %3\n").arg(name, mhz, verdictText(item.verdict));
    }
    return text;
}

bool anyNameChanges(const std::vector<StationLine>& stations) {
    return std::any_of(stations.begin(), stations.end(),
                       [](const StationLine& s) { return storedName(s.name) != s.name; });
}

} // namespace

// Writes the used own entries in table order, leaving out presets and empty entries. The names are
// the stored ones, not those of shownName(), so the file does not change with the interface
// language.
QByteArray writeStationCsv(const StationBook& book) {
    QString text = kHeader + QStringLiteral("\r\n");
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i) {
        if (isUsedStation(book.freq(i)))
            text +=
                csvField(book.name(i)) + QLatin1Char(',') + mhzText(book.freq(i)) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

StationFileContent readStationCsv(const QByteArray& bytes) {
    StationFileContent content;
    // An error drops the stations read so far, so a caller sees either the whole file or an error,
    // not a part of it. Line numbers here start at 1, because a `badLine` of 0 means success;
    // callers pass the index plus one.
    auto fail = [&content](int line, const QString& error) {
        content.stations.clear();
        content.badLine = line;
        content.error = error;
        return content;
    };

    // Line by line, so a stray byte of another encoding is reported where it is.
    QStringList lines;
    // One decoder serves the whole file: it drops a byte order mark at the start, which
    // spreadsheets often write, so the mark does not end up in the header.
    QStringDecoder utf8(QStringDecoder::Utf8);
    for (const QByteArray& raw : bytes.split('\n')) {
        lines << utf8.decode(raw);
        if (utf8.hasError())
            return fail(static_cast<int>(lines.size()),
                        QCoreApplication::translate("StationTransfer", "текст не в кодировке UTF-8"));
    }

    // A row of nothing but separators is a spreadsheet's empty row.
    const auto blank = [](const QString& line) {
        return std::all_of(line.begin(), line.end(), [](QChar c) {
            return c.isSpace() || c == QLatin1Char(';') || c == QLatin1Char(',');
        });
    };
    int header = -1;
    for (int i = 0; i < lines.size() && header < 0; ++i)
        if (!blank(lines[i]))
            header = i;
    if (header < 0)
        return fail(1, QCoreApplication::translate("StationTransfer", "файл пуст"));

    // The header tells the separator: a spreadsheet that writes decimal commas separates by ';'.
    const QString headerLine = lines[header].trimmed();
    // Only the header is asked, since data rows can mislead: in Радио;101,7 both characters appear
    // and the comma is the decimal mark. A ';' inside quotes is part of a title and does not
    // count.
    const QChar sep = hasUnquoted(headerLine, QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    const std::optional<QStringList> headerFields = splitCsvLine(headerLine, sep);
    // The titles may be any text, but the second must not read as a frequency. A file that begins
    // straight with Радио,101.7 is refused here; otherwise its first station would be taken for
    // the header and lost without a word.
    if (!headerFields || headerFields->size() != 2 || textToChannel(headerFields->at(1), QLocale::c()))
        return fail(header + 1,
                    QCoreApplication::translate("StationTransfer", "нет заголовка «%1»").arg(kHeader));

    for (int i = header + 1; i < lines.size(); ++i) {
        // The split was at '\n' alone, so trimming also removes the '\r' of Windows line ends.
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const std::optional<QStringList> fields = splitCsvLine(line, sep);
        if (fields && fields->isEmpty())
            continue; // an empty row of a spreadsheet
        // Three cases end here: an unclosed quote, a name without a frequency, and a name followed
        // by separators alone, as in Радио;; where the empty fields have been cut off.
        if (!fields || fields->size() < 2)
            return fail(i + 1,
                        QCoreApplication::translate("StationTransfer", "ожидались два поля: имя и частота"));
        // The usual way to get here is a decimal comma in a comma-separated file: Радио,101,7 has
        // three fields. The count in the message helps the user see that.
        if (fields->size() > 2)
            return fail(i + 1, QCoreApplication::translate("StationTransfer",
                                                           "ожидались два поля: имя и частота, а их %1")
                                   .arg(fields->size()));
        const QString name = fields->at(0).trimmed();
        const QString mhz = fields->at(1).trimmed();
        if (name.isEmpty())
            return fail(i + 1, QCoreApplication::translate("StationTransfer", "нет имени станции"));
        const std::optional<long long> channel = textToChannel(mhz, QLocale::c());
        if (!channel)
            return fail(i + 1,
                        QCoreApplication::translate("StationTransfer", "«%1» не частота в МГц").arg(mhz));
        // A frequency outside the band is no reading error: the line is kept with its flag, and
        // planImport gives it a verdict of its own. A file with a header and no rows reads as an
        // empty list without an error.
        content.stations.push_back({i + 1, name, *channel, mhzTextInBand(mhz, QLocale::c()), mhz});
    }
    return content;
}

int ImportPlan::added() const {
    int n = 0;
    for (const Item& item : items)
        n += item.verdict == Verdict::Add ? 1 : 0;
    return n;
}

// Decides the fate of the file's stations in file order without touching the book, so both ways of
// importing can be shown before the user picks one. `taken` holds the channels already spoken for,
// `room` the own entries still free.
ImportPlan planImport(const StationBook& book, const std::vector<StationLine>& stations, bool replace) {
    QSet<long long> taken;
    // The presets stay whatever the import does, and a channel they hold is
    // listed already: a second entry beside it would share its menu tick and
    // make the station switch stop twice there.
    for (int i = 0; i < StationBook::FirstOwn; ++i) {
        if (isUsedStation(book.freq(i)))
            taken.insert(book.freq(i));
    }
    int room = StationBook::Count - StationBook::FirstOwn;
    if (!replace) {
        for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i) {
            if (isUsedStation(book.freq(i))) {
                taken.insert(book.freq(i));
                --room;
            }
        }
    }
    ImportPlan plan;
    for (const StationLine& station : stations) {
        ImportPlan::Verdict verdict = ImportPlan::Verdict::Add;
        // The order of the tests decides which reason the user reads. A station that is already
        // listed is called a duplicate even when the list is full, because freeing an entry would
        // not help it.
        if (!station.inBand)
            verdict = ImportPlan::Verdict::OutOfBand;
        else if (taken.contains(station.channel))
            verdict = ImportPlan::Verdict::Duplicate;
        else if (room == 0)
            verdict = ImportPlan::Verdict::NoRoom;
        if (verdict == ImportPlan::Verdict::Add) {
            // An accepted station takes its channel and its place at once, so later lines are
            // judged against it. With one place left, lines at 101.7, 101.7 and 102.5 get Add,
            // Duplicate and NoRoom.
            taken.insert(station.channel);
            --room;
        }
        plan.items.push_back({station, verdict});
    }
    return plan;
}

std::vector<int> entriesReplaced(const StationBook& book, const ImportPlan& replace) {
    // Pairs the used own entries with the plan's accepted stations by channel and stored name; an
    // entry without a partner is listed as removed. The file's name goes through storedName()
    // first, as the book's name is compared in its stored form. A renamed station on the same
    // channel therefore counts as removed, and so does the second of two entries sharing a
    // channel, because the plan marks its line as a duplicate.
    std::vector<int> entries;
    // Each station of the file brings back one entry at most.
    std::vector<bool> matched(replace.items.size(), false);
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i) {
        if (!isUsedStation(book.freq(i)))
            continue;
        bool back = false;
        for (std::size_t k = 0; k < replace.items.size() && !back; ++k) {
            const ImportPlan::Item& item = replace.items[k];
            back = !matched[k] && item.verdict == ImportPlan::Verdict::Add &&
                   item.station.channel == book.freq(i) && storedName(item.station.name) == book.name(i);
            matched[k] = matched[k] || back;
        }
        if (!back)
            entries.push_back(i);
    }
    return entries;
}

// Both services and book are kept by reference, so they must outlive this object.
StationTransfer::StationTransfer(Services& services, StationBook& book, QObject* parent)
    : QObject(parent), m_services(services), m_book(book) {}

void StationTransfer::exportStations() {
    Dialogs& dialogs = m_services.dialogs();
    const QString path =
        dialogs.saveFileName(QCoreApplication::translate("StationTransfer", "Экспорт станций"),
                             QStringLiteral("stations.csv"), fileFilter());
    if (path.isEmpty())
        return;
    // The confirmation below is reached only after a successful write; a failure is reported with
    // the path and leaves the book as it was.
    if (!saveWholeFile(path, writeStationCsv(m_book))) {
        dialogs.showMessage(cannotWriteFileText(path));
        return;
    }
    int count = 0;
    for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i)
        count += isUsedStation(m_book.freq(i)) ? 1 : 0;
    m_services.confirm(QCoreApplication::translate("StationTransfer", "Станций сохранено: %1, файл %2.")
                           .arg(count)
                           .arg(QFileInfo(path).fileName()));
}

void StationTransfer::importStations() {
    Dialogs& dialogs = m_services.dialogs();
    const QString path =
        dialogs.openFileName(QCoreApplication::translate("StationTransfer", "Импорт станций"), fileFilter());
    if (path.isEmpty())
        return;
    QString why;
    const std::optional<QByteArray> bytes = readChosenFile(path, kMaxChosenFileBytes, &why);
    if (!bytes) {
        dialogs.showMessage(why);
        return;
    }
    const StationFileContent content = readStationCsv(*bytes);
    if (content.badLine > 0) {
        dialogs.showMessage(QCoreApplication::translate("StationTransfer",
                                                        "Файл %1, строка %2: %3.\nСписок станций не изменён.")
                                .arg(path)
                                .arg(content.badLine)
                                .arg(content.error));
        return;
    }

    // Both plans are made from the same unchanged book, and the one the user picks is handed to
    // apply() as shown.
    const ImportPlan add = planImport(m_book, content.stations, false);
    const ImportPlan replace = planImport(m_book, content.stations, true);
    QString text =
        QCoreApplication::translate("StationTransfer",
                                    "Добавить к списку (%1 из %2):\n%3\nЗаменить список (%4 из %2):\n%5")
            .arg(add.added())
            .arg(content.stations.size())
            .arg(planText(add))
            .arg(replace.added())
            .arg(planText(replace));
    // Replace empties the user's own list: each station it takes away is named
    // before the choice, not only what the file brings.
    const std::vector<int> removed = entriesReplaced(m_book, replace);
    if (!removed.empty()) {
        QString lines;
        for (int i : removed)
            lines += QStringLiteral("%1 (%2)\n")
                         .arg(m_book.shownName(i), channelToText(static_cast<std::uint32_t>(m_book.freq(i))));
        text += QLatin1Char('\n') +
                QCoreApplication::translate("StationTransfer", "Заменить удалит из списка (%1):\n%2")
                    .arg(removed.size())
                    .arg(lines);
    }
    if (anyNameChanges(content.stations))
        text += QLatin1Char('\n') +
                QCoreApplication::translate("StationTransfer",
                                            "Знаков, которых нет в кодировке Windows-1251, список станций не "
                                            "хранит: они будут заменены на «?», как показано после «→».");
    const int choice =
        dialogs.askChoice(text, QCoreApplication::translate("StationTransfer", "Импорт станций"),
                          {QCoreApplication::translate("StationTransfer", "Добавить"),
                           QCoreApplication::translate("StationTransfer", "Заменить")});
    // Any other answer, such as closing the box, matches neither branch and leaves the table
    // alone.
    if (choice == 0)
        apply(add, false);
    else if (choice == 1)
        apply(replace, true);
}

void StationTransfer::apply(const ImportPlan& plan, bool replace) {
    int entry = StationBook::FirstOwn;
    if (replace) {
        // The own entries have to be emptied before the loop below, which fills free entries only.
        // They get their default names back too, so an entry the file does not fill keeps no name
        // of a removed station.
        for (int i = StationBook::FirstOwn; i < StationBook::Count; ++i)
            m_book.setEntry(i, defaultStationName(i), static_cast<std::int32_t>(kEmptyStation));
    }
    for (const ImportPlan::Item& item : plan.items) {
        if (item.verdict != ImportPlan::Verdict::Add)
            continue;
        // The search goes on from the last entry filled, which is now in use and is passed over.
        // When adding, this also fills gaps: with the first and third own entries used, new
        // stations go to the second, then the fourth.
        while (entry < StationBook::Count && isUsedStation(m_book.freq(entry)))
            ++entry;
        // The plan counted the room before the question box was shown, so the end of the table is
        // checked again here against the book as it is now.
        if (entry == StationBook::Count)
            break;
        m_book.setEntry(entry, item.station.name, static_cast<std::int32_t>(item.station.channel));
    }
    // The signal comes last, so its receivers find the table filled and refreshed.
    m_book.refresh();
    emit imported();
}
