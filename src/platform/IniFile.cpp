#include "platform/IniFile.h"

#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QStringView>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

IniWriteError::IniWriteError(const QString& path)
    : std::runtime_error(("Unable to write to " + path).toStdString()), m_path(path) {}

QString IniWriteError::message() const {
    return "Unable to write to " + m_path;
}

namespace {

// One line of the file as it stands on disk. Lines we do not change are written
// back byte for byte, so bytes that Windows-1251 cannot name survive a write.
struct Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QByteArray name;                 // section or key name, trimmed
    std::optional<QByteArray> value; // key lines only; none for a key line without '='
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimmedBlanks(const QByteArray& bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.mid(begin, end - begin);
}

Line parseLine(QByteArray raw) {
    Line line;
    const QByteArray text = trimmedBlanks(raw);
    line.raw = std::move(raw);
    if (text.isEmpty() || text.startsWith(';'))
        return line;
    if (text.startsWith('[')) {
        // As the private-profile reader does: the name runs to the last ']'; a
        // line without one is no section header and is read as a key line.
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            line.kind = Line::Section;
            line.name = trimmedBlanks(text.mid(1, close - 1));
            return line;
        }
    }
    line.kind = Line::Key;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        line.name = text;
    } else {
        line.name = trimmedBlanks(text.left(eq));
        line.value = trimmedBlanks(text.mid(eq + 1));
    }
    return line;
}

// CR LF, LF and a lone CR all end a line.
std::vector<Line> parse(const QByteArray& bytes) {
    std::vector<Line> lines;
    const char* const data = bytes.constData();
    const char* const end = data + bytes.size();
    const char* start = data;
    while (start < end) {
        const char* stop = std::find_if(start, end, [](char c) { return c == '\r' || c == '\n'; });
        lines.push_back(parseLine(QByteArray(start, stop - start)));
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n')
            ++stop;
        start = stop + 1;
    }
    return lines;
}

std::vector<Line> load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

// Windows-1251 has one byte per character, so names of another length cannot
// match and are not decoded at all (a damaged file may hold megabyte lines).
bool sameName(const QByteArray& stored, const QString& wanted) {
    return stored.size() == wanted.size() && fromCp1251(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// Where a section's lines lie: its header and the index one past its last line.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> findSection(const std::vector<Line>& lines, const QString& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section || !sameName(lines[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].kind != Line::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> findKey(const std::vector<Line>& lines, const SectionRange& range,
                                   const QString& key) {
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

void save(const QString& path, const std::vector<Line>& lines) {
    QByteArray bytes;
    for (const Line& line : lines) {
        bytes += line.raw;
        bytes += "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniWriteError(path);
}

Line keyLine(const QByteArray& key, const QString& value) {
    // A line break inside a value would split it into lines of its own and could
    // plant keys the program never wrote; it is stored as a blank instead.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return parseLine(key + '=' + toCp1251(flat));
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const std::vector<Line> lines = load(m_path);
    const auto range = findSection(lines, section);
    if (!range)
        return def;
    const auto index = findKey(lines, *range, key);
    if (!index || !lines[*index].value)
        return def;
    return fromCp1251(*lines[*index].value);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return def;
    return strToInt(text).value_or(def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    std::vector<Line> lines = load(m_path);
    const auto range = findSection(lines, section);
    if (!range) {
        lines.push_back(parseLine('[' + toCp1251(section) + ']'));
        lines.push_back(keyLine(toCp1251(key), value));
    } else if (const auto index = findKey(lines, *range, key)) {
        // The key keeps the spelling it has in the file.
        lines[*index] = keyLine(lines[*index].name, value);
    } else {
        // After the section's last non-blank line, so blank lines that set the
        // sections apart stay between them.
        std::size_t at = range->end;
        while (at > range->header + 1 && trimmedBlanks(lines[at - 1].raw).isEmpty())
            --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), keyLine(toCp1251(key), value));
    }
    save(m_path, lines);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    std::vector<Line> lines = load(m_path);
    const auto range = findSection(lines, section);
    if (!range)
        return;
    const auto index = findKey(lines, *range, key);
    if (!index)
        return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*index));
    save(m_path, lines);
}
