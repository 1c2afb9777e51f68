#include "platform/IniFile.h"

#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <chrono>

IniWriteError::IniWriteError(const QString& path, Why why)
    : std::runtime_error(("Unable to write to " + path).toStdString()), m_path(path), m_why(why) {}

QString IniWriteError::message() const {
    return "Unable to write to " + m_path;
}

// One line of the file as it stands on disk. Lines we do not change are written
// back byte for byte, so bytes that Windows-1251 cannot name survive a write.
struct IniFile::Line {
    enum Kind : std::uint8_t { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    // The section or key name, trimmed, and a key line's value, as places in
    // `raw`: a large file's lines cost no allocations of their own.
    std::int32_t nameFrom = 0;
    std::int32_t nameSize = 0;
    std::int32_t valueFrom = -1; // none: a key line without '='
    std::int32_t valueSize = 0;

    QByteArrayView name() const { return QByteArrayView(raw).sliced(nameFrom, nameSize); }
    std::optional<QByteArrayView> value() const {
        if (valueFrom < 0)
            return std::nullopt;
        return QByteArrayView(raw).sliced(valueFrom, valueSize);
    }
};

namespace {

using Line = IniFile::Line;

// What a Windows editor writes when a file is saved as "Unicode".
const QByteArray kUtf16LeMark("\xFF\xFE", 2);

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedView(QByteArrayView bytes) {
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
    return bytes.sliced(begin, end - begin);
}

// `raw` must outlive the line when `borrowed`: the parse of a file borrows from
// the file's bytes, which the IniFile keeps as long as its lines.
Line parseLine(QByteArrayView raw, bool borrowed) {
    Line line;
    line.raw = borrowed ? QByteArray::fromRawData(raw.data(), raw.size()) : raw.toByteArray();
    const QByteArrayView all(line.raw);
    const QByteArrayView text = trimmedView(all);
    auto place = [&all](QByteArrayView part, std::int32_t& from, std::int32_t& size) {
        from = static_cast<std::int32_t>(part.data() - all.data());
        size = static_cast<std::int32_t>(part.size());
    };
    if (text.isEmpty() || text.startsWith(';'))
        return line;
    if (text.startsWith('[')) {
        // As the private-profile reader does: the name runs to the last ']'; a
        // line without one is no section header and is read as a key line.
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            line.kind = Line::Section;
            place(trimmedView(text.sliced(1, close - 1)), line.nameFrom, line.nameSize);
            return line;
        }
    }
    line.kind = Line::Key;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        place(text, line.nameFrom, line.nameSize);
    } else {
        place(trimmedView(text.first(eq)), line.nameFrom, line.nameSize);
        place(trimmedView(text.sliced(eq + 1)), line.valueFrom, line.valueSize);
    }
    return line;
}

Line parseLine(const QByteArray& raw) {
    return parseLine(QByteArrayView(raw), false);
}

// CR LF, LF and a lone CR all end a line. The lines borrow from `bytes`.
std::vector<Line> parse(const QByteArray& bytes) {
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    const char* const data = bytes.constData();
    const char* const end = data + bytes.size();
    const char* start = data;
    while (start < end) {
        const char* stop = std::find_if(start, end, [](char c) { return c == '\r' || c == '\n'; });
        lines.push_back(parseLine(QByteArrayView(start, stop - start), true));
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n')
            ++stop;
        start = stop + 1;
    }
    return lines;
}

// A value in matching double or single quotes is read without them, as the
// profile functions read it; it is still written exactly as given.
QByteArray unquoted(QByteArrayView value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2).toByteArray();
    return value.toByteArray();
}

// Writes `bytes` over the file in place, for a folder that refuses the
// temporary file of an atomic write. The old bytes are overwritten rather than
// truncated first, so a write that runs out of room puts them back.
bool writeInPlace(const QString& path, const QByteArray& bytes, const QByteArray& old) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    auto put = [&file](const QByteArray& content) {
        return file.seek(0) && file.write(content) == content.size() && file.resize(content.size()) &&
               flushToDisk(file);
    };
    if (put(bytes))
        return true;
    put(old);
    return false;
}

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// What the spare folder keeps while a file is written in place: a line that
// names the record and the two sizes, the old bytes, the new bytes.
const QByteArray kSpareMark("VELKOR-INI-IN-PLACE\n");

QByteArray spareRecord(const QByteArray& old, const QByteArray& next) {
    return kSpareMark + QByteArray::number(old.size()) + ' ' + QByteArray::number(next.size()) + '\n' + old +
           next;
}

std::optional<std::pair<QByteArray, QByteArray>> readSpareRecord(const QByteArray& record) {
    if (!record.startsWith(kSpareMark))
        return std::nullopt;
    const qsizetype end = record.indexOf('\n', kSpareMark.size());
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> sizes = record.mid(kSpareMark.size(), end - kSpareMark.size()).split(' ');
    bool oldOk = false;
    bool nextOk = false;
    const qsizetype oldSize = sizes.size() == 2 ? sizes[0].toLongLong(&oldOk) : -1;
    const qsizetype nextSize = sizes.size() == 2 ? sizes[1].toLongLong(&nextOk) : -1;
    if (!oldOk || !nextOk || oldSize < 0 || nextSize < 0 || record.size() - end - 1 != oldSize + nextSize)
        return std::nullopt;
    return std::make_pair(record.mid(end + 1, oldSize), record.mid(end + 1 + oldSize, nextSize));
}

// Whether `now` is what a write of `next` over `old` in place can leave when
// it stops part way: every byte the old or the new one at its place, and a
// length between the two. A file someone changed since is not.
bool isBetween(const QByteArray& now, const QByteArray& old, const QByteArray& next) {
    if (now.size() < std::min(old.size(), next.size()) || now.size() > std::max(old.size(), next.size()))
        return false;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const bool fromNext = i < next.size() && now[i] == next[i];
        const bool fromOld = i < old.size() && now[i] == old[i];
        if (!fromNext && !fromOld)
            return false;
    }
    return true;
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
bool IniFile::sameName(QByteArrayView stored, const QString& wanted) const {
    if (!m_utf16)
        return stored.size() == wanted.size() &&
               fromCp1251(QByteArray::fromRawData(stored.data(), stored.size()))
                       .compare(wanted, Qt::CaseInsensitive) == 0;
    // UTF-8 takes one to four bytes a character.
    if (stored.size() < wanted.size() || stored.size() > 4 * wanted.size())
        return false;
    return QString::fromUtf8(stored.data(), stored.size()).compare(wanted, Qt::CaseInsensitive) == 0;
}

// What the file system says of the file; equal snapshots of a file not
// touched lately mean equal bytes.
IniFile::Snapshot IniFile::snapshot() const {
    Snapshot now;
    if (std::optional<FileStamp> stamp = fileStampOf(m_path); stamp && stamp->regular)
        now.file = stamp;
    return now;
}

// The parse of the file is kept, and the file is read again only when it may
// have changed: its size, its identity or its times differ from when it was
// read, or it was written so shortly before that read that a change within
// the same tick of the file system's clock would not show in its times. So a
// long file is parsed once, and a write by anyone else is still seen at once.
const std::vector<IniFile::Line>& IniFile::lines() const {
    if (!m_spareLooked) {
        m_spareLooked = true;
        finishInterruptedSave();
    }
    // A batch works on what it read at its start and has changed since.
    if (m_batch && m_parsed)
        return m_lines;
    const Snapshot now = snapshot();
    if (m_parsed && now == m_seen && m_seen.settled)
        return m_lines;
    // The file system's clock: the wall clock the file times are taken from.
    const qint64 readAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    QByteArray bytes;
    QFile file(m_path);
    if (QFileInfo(m_path).isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    m_seen = now;
    m_seen.settled = now.file ? std::max(now.file->modifiedNs, now.file->changedNs) < readAtNs - kRacyNs : true;
    if (m_parsed && bytes == m_onDisk)
        return m_lines;
    adopt(std::move(bytes));
    return m_lines;
}

// The file's bytes become what the lines are parsed from.
void IniFile::adopt(QByteArray bytes) const {
    // The old lines borrow from the old bytes: they go first.
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_onDisk = std::move(bytes);
    m_parsed = true;
    m_utf16 = m_onDisk.startsWith(kUtf16LeMark);
    if (m_utf16) {
        // Held as UTF-8 inside, so the line model stays one of bytes.
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString text = utf16(QByteArrayView(m_onDisk).sliced(kUtf16LeMark.size()));
        m_source = text.toUtf8();
    } else {
        m_source = m_onDisk;
    }
    m_lines = parse(m_source);
}

std::optional<IniFile::SectionRangeT> IniFile::findSection(const QString& section) const {
    const std::vector<Line>& all = m_lines;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != Line::Section || !sameName(all[i].name(), section))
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
        if (m_lines[i].kind == Line::Key && sameName(m_lines[i].name(), key))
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
void IniFile::save(const std::vector<Line>& lines) {
    QByteArray text;
    qsizetype size = 0;
    for (const Line& line : lines)
        size += line.raw.size() + 2;
    text.reserve(size);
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

    // Nothing to change on the disk: a file nobody may write is not even asked.
    if (m_parsed && bytes == m_onDisk && snapshot() == m_seen)
        return;

    bool written = false;
    switch (saveWholeFileOutcome(m_path, bytes)) {
    case SaveOutcome::Saved:
        written = true;
        break;
    case SaveOutcome::NoRoomForACopy:
        // A writable file in a folder that takes no new files.
        if (const QFileInfo info(m_path); info.isFile() && info.isWritable())
            written = saveInPlace(bytes);
        break;
    case SaveOutcome::Failed:
        break;
    case SaveOutcome::NotAFile:
        throw IniWriteError(m_path, IniWriteError::Why::NotAFile);
    case SaveOutcome::ReadOnly:
        throw IniWriteError(m_path, IniWriteError::Why::ReadOnly);
    }
    // A refused write left the file as it was, and so the parse still holds.
    if (!written)
        throw IniWriteError(m_path);
    // The lines are parsed again from what is now on the disk, so that they
    // borrow from bytes this object keeps.
    adopt(std::move(bytes));
    m_seen = snapshot();
    m_seen.settled = false; // written just now: the next read looks at the bytes
}

// The one write that can tear the file if the program is killed during it:
// the old and the new bytes wait whole in the spare folder until it is done.
bool IniFile::saveInPlace(const QByteArray& bytes) {
    const QByteArray old = readWhole(m_path);
    const QString spare = spareFile();
    const bool guarded =
        !spare.isEmpty() && QDir().mkpath(m_spareFolder) && saveWholeFile(spare, spareRecord(old, bytes));
    const bool written = writeInPlace(m_path, bytes, old);
    // A refused write put the old bytes back; if even that failed, the record
    // stays for the next start to finish the save.
    if (guarded && (written || readWhole(m_path) == old))
        QFile::remove(spare);
    return written;
}

QString IniFile::spareFile() const {
    if (m_spareFolder.isEmpty())
        return {};
    const QFileInfo info(m_path);
    const QByteArray key =
        QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QDir(m_spareFolder)
        .filePath(info.fileName() + QLatin1Char('.') + QString::fromLatin1(key) + QStringLiteral(".unsaved"));
}

void IniFile::setSpareFolder(const QString& folder) {
    m_spareFolder = folder;
    m_spareLooked = false;
}

// A record left in the spare folder means a save in place did not finish. The
// file then holds the old bytes, the new ones or a mix of the two, and gets
// the new ones whole; a file changed by someone since is left as it is.
bool IniFile::finishInterruptedSave() const {
    const QString spare = spareFile();
    if (spare.isEmpty() || !QFileInfo(spare).isFile())
        return false;
    const std::optional<std::pair<QByteArray, QByteArray>> record = readSpareRecord(readWhole(spare));
    const QByteArray now = readWhole(m_path);
    bool finished = false;
    if (record && now != record->second && QFileInfo(m_path).isFile() &&
        isBetween(now, record->first, record->second)) {
        switch (saveWholeFileOutcome(m_path, record->second)) {
        case SaveOutcome::Saved:
            finished = true;
            break;
        case SaveOutcome::NoRoomForACopy:
            finished = writeInPlace(m_path, record->second, now);
            break;
        default:
            break;
        }
        if (!finished)
            return false; // the record stays for another try
    }
    QFile::remove(spare);
    return finished;
}

void IniFile::change(const std::function<void(std::vector<Line>&)>& edit) {
    lines();
    if (m_batch) {
        // Nothing reaches the disk before the commit: the lines change in place.
        edit(m_lines);
        m_batchChanged = true;
        return;
    }
    // A write the disk refuses leaves the parse of the file as it was.
    std::vector<Line> next = m_lines;
    edit(next);
    save(next);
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
    if (!index || !m_lines[*index].value())
        return def;
    return decode(unquoted(*m_lines[*index].value()));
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
    lines();
    const auto range = findSection(section);
    const auto index = range ? findKey(*range, key) : std::nullopt;
    change([&](std::vector<Line>& next) {
        if (!range) {
            next.push_back(parseLine('[' + encode(section) + ']'));
            next.push_back(keyLine(encode(key), value));
        } else if (index) {
            // The key keeps the spelling it has in the file.
            next[*index] = keyLine(next[*index].name().toByteArray(), value);
        } else {
            // After the section's last non-blank line, so blank lines that set the
            // sections apart stay between them.
            std::size_t at = range->second;
            while (at > range->first + 1 && trimmedView(next[at - 1].raw).isEmpty())
                --at;
            next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), keyLine(encode(key), value));
        }
    });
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
    change([&](std::vector<Line>& next) { next.erase(next.begin() + static_cast<std::ptrdiff_t>(*index)); });
}
