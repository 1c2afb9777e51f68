#include "platform/IniFile.h"

#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

IniWriteError::IniWriteError(const QString& path)
    : std::runtime_error(("Unable to write to " + path).toStdString()), m_path(path) {}

QString IniWriteError::message() const {
    return "Unable to write to " + m_path;
}

// One line of the file as it stands on disk. Lines we do not change are written
// back byte for byte, so bytes that Windows-1251 cannot name survive a write.
struct IniFile::Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QByteArray name;                 // section or key name, trimmed
    std::optional<QByteArray> value; // key lines only; none for a key line without '='
};

namespace {

using Line = IniFile::Line;

// What a Windows editor writes when a file is saved as "Unicode".
const QByteArray kUtf16LeMark("\xFF\xFE", 2);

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

// A value in matching double or single quotes is read without them, as the
// profile functions read it; it is still written exactly as given.
QByteArray unquoted(const QByteArray& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Writes `bytes` over the file in place, for a folder that refuses the
// temporary file of an atomic write. The old bytes are overwritten rather than
// truncated first, so a write that runs out of room puts them back.
bool writeInPlace(const QString& path, const QByteArray& bytes, const QByteArray& old) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    auto put = [&file](const QByteArray& content) {
        bool ok = file.seek(0) && file.write(content) == content.size() && file.resize(content.size());
#ifdef Q_OS_UNIX
        ok = ok && ::fsync(file.handle()) == 0;
#endif
        return ok;
    };
    if (put(bytes))
        return true;
    put(old);
    return false;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile::~IniFile() = default;

QString IniFile::decode(const QByteArray& bytes) const {
    return m_utf16 ? QString::fromUtf8(bytes) : fromCp1251(bytes);
}

QByteArray IniFile::encode(const QString& text) const {
    return m_utf16 ? text.toUtf8() : toCp1251(text);
}

// Windows-1251 has one byte per character, so names of another length cannot
// match and are not decoded at all (a damaged file may hold megabyte lines).
bool IniFile::sameName(const QByteArray& stored, const QString& wanted) const {
    if (!m_utf16)
        return stored.size() == wanted.size() && fromCp1251(stored).compare(wanted, Qt::CaseInsensitive) == 0;
    // UTF-8 takes one to four bytes a character.
    if (stored.size() < wanted.size() || stored.size() > 4 * wanted.size())
        return false;
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

// The file is read on every call, but parsed only when its bytes differ from
// what was parsed last: a load or save step parses once, and a write made by
// anyone else in between is still seen at once.
const std::vector<IniFile::Line>& IniFile::lines() const {
    // A batch works on what it read at its start and has changed since.
    if (m_batch && m_parsed)
        return m_lines;
    QByteArray bytes;
    QFile file(m_path);
    if (QFileInfo(m_path).isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (m_parsed && bytes == m_onDisk)
        return m_lines;

    m_onDisk = bytes;
    m_parsed = true;
    m_utf16 = bytes.startsWith(kUtf16LeMark);
    if (m_utf16) {
        // Held as UTF-8 inside, so the line model stays one of bytes.
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString text = utf16(QByteArrayView(bytes).sliced(kUtf16LeMark.size()));
        m_lines = parse(text.toUtf8());
    } else {
        m_lines = parse(bytes);
    }
    return m_lines;
}

std::optional<IniFile::SectionRangeT> IniFile::findSection(const QString& section) const {
    const std::vector<Line>& all = m_lines;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != Line::Section || !sameName(all[i].name, section))
            continue;
        std::size_t end = i + 1;
        while (end < all.size() && all[end].kind != Line::Section)
            ++end;
        return SectionRangeT{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(const SectionRangeT& range, const QString& key) const {
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name, key))
            return i;
    }
    return std::nullopt;
}

IniFile::Line IniFile::keyLine(const QByteArray& key, const QString& value) const {
    // A line break inside a value would split it into lines of its own and could
    // plant keys the program never wrote; it is stored as a blank instead.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return parseLine(key + '=' + encode(flat));
}

// The whole file is written anew and is on disk before this returns. A write
// that did not reach the disk in full leaves the old file as it was.
void IniFile::save(std::vector<Line> lines) {
    QByteArray text;
    for (const Line& line : lines) {
        text += line.raw;
        text += "\r\n";
    }
    QByteArray bytes;
    if (m_utf16) {
        QStringEncoder utf16(QStringEncoder::Utf16LE);
        bytes = kUtf16LeMark + QByteArray(utf16(QString::fromUtf8(text)));
    } else {
        bytes = std::move(text);
    }

    bool written = false;
    switch (saveWholeFileOutcome(m_path, bytes)) {
    case SaveOutcome::Saved:
        written = true;
        break;
    case SaveOutcome::NoRoomForACopy:
        // A writable file in a folder that takes no new files.
        if (const QFileInfo info(m_path); info.isFile() && info.isWritable())
            written = writeInPlace(m_path, bytes, m_onDisk);
        break;
    case SaveOutcome::Failed:
        break;
    }
    // A refused write left the file as it was, and so the parse still holds.
    if (!written)
        throw IniWriteError(m_path);
    m_onDisk = bytes;
    m_lines = std::move(lines);
    m_parsed = true;
}

void IniFile::store(std::vector<Line> lines) {
    if (!m_batch) {
        save(std::move(lines));
        return;
    }
    m_lines = std::move(lines);
    m_batchChanged = true;
}

void IniFile::beginBatch() {
    lines();
    m_batch = true;
    m_batchChanged = false;
}

void IniFile::commitBatch() {
    if (!m_batch)
        return;
    m_batch = false;
    if (!m_batchChanged)
        return;
    m_batchChanged = false;
    try {
        save(m_lines);
    } catch (const IniWriteError&) {
        // What the batch changed never reached the disk: the next read parses
        // the file as it is.
        m_parsed = false;
        throw;
    }
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    lines();
    const auto range = findSection(section);
    if (!range)
        return def;
    const auto index = findKey(*range, key);
    if (!index || !m_lines[*index].value)
        return def;
    return decode(unquoted(*m_lines[*index].value));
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
    std::vector<Line> next = lines();
    const auto range = findSection(section);
    if (!range) {
        next.push_back(parseLine('[' + encode(section) + ']'));
        next.push_back(keyLine(encode(key), value));
    } else if (const auto index = findKey(*range, key)) {
        // The key keeps the spelling it has in the file.
        next[*index] = keyLine(next[*index].name, value);
    } else {
        // After the section's last non-blank line, so blank lines that set the
        // sections apart stay between them.
        std::size_t at = range->second;
        while (at > range->first + 1 && trimmedBlanks(next[at - 1].raw).isEmpty())
            --at;
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), keyLine(encode(key), value));
    }
    store(std::move(next));
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    lines();
    const auto range = findSection(section);
    if (!range)
        return;
    const auto index = findKey(*range, key);
    if (!index)
        return;
    std::vector<Line> next = m_lines;
    next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index));
    store(std::move(next));
}
