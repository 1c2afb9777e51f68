#pragma once

#include "platform/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// A small INI file in the classic private-profile manner: case-insensitive
// section and key names, values compared exactly, a write replaces the value in
// place, a new key goes to the end of its section and a new section to the end
// of the file, a delete removes the line. Windows-1251 text, or UTF-16LE when
// the file starts with that byte-order mark (it is written back the same way);
// CR LF on write, CR LF, LF or a lone CR on read. A value in matching quotes
// reads without them. Every call looks at the file afresh and every write is on
// disk (atomically replaced where the folder allows) before it returns, but for
// the writes of a batch, which go to disk together.
class IniWriteError : public std::runtime_error {
public:
    enum class Why {
        Failed,   // the disk refused the write (full, a folder that is gone, no rights)
        NotAFile, // a device, a FIFO, a socket or a folder stands at the path
        ReadOnly, // the file's owner made it read-only
    };
    explicit IniWriteError(const QString& path, Why why = Why::Failed);
    QString path() const { return m_path; }
    Why why() const { return m_why; }
    // "Unable to write to " and the file's path.
    QString message() const;

private:
    QString m_path;
    Why m_why;
};

class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Whole-number text; a value that does not convert gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero integer is on.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Writes throw IniWriteError when the file cannot be written in full; the
    // file then keeps what it held.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);

    // Writes between these two reach the disk together, in one atomic save at
    // the commit (which throws IniWriteError as a write does): a kill or a full
    // disk leaves the file as it was before the batch or as it is after it,
    // never half of it. Reads within the batch see its writes.
    void beginBatch();
    void commitBatch();

    const QString& path() const { return m_path; }

    // Where a save that can only go in place (the folder takes no new file)
    // first keeps the old and the new content whole, until the file holds the
    // new one: a save killed half way is finished from there by the next
    // IniFile given the same folder, at its first read. Empty: such a save
    // goes in place unguarded.
    void setSpareFolder(const QString& folder);
    // The file the spare folder keeps for this file.
    QString spareFile() const;

    struct Line;

private:
    using SectionRangeT = std::pair<std::size_t, std::size_t>; // header, one past the last line

    const std::vector<Line>& lines() const;
    std::optional<SectionRangeT> findSection(const QString& section) const;
    std::optional<std::size_t> findKey(const SectionRangeT& range, const QString& key) const;
    bool sameName(QByteArrayView stored, const QString& wanted) const;
    QString decode(const QByteArray& bytes) const;
    QByteArray encode(const QString& text) const;
    Line keyLine(const QByteArray& key, const QString& value) const;
    void save(const std::vector<Line>& lines);
    bool saveInPlace(const QByteArray& bytes);
    bool finishInterruptedSave() const;
    // Applies `edit` to the lines: saved at once, or kept for the batch's commit.
    void change(const std::function<void(std::vector<Line>&)>& edit);
    void adopt(QByteArray bytes) const;

    // The file as the file system describes it, and whether it had stood
    // unchanged long enough before it was read that its times tell any change.
    struct Snapshot {
        std::optional<FileStamp> file; // none: no regular file there
        bool settled = false;
        bool operator==(const Snapshot& o) const { return file == o.file; }
    };
    Snapshot snapshot() const;
    // File system clocks advance in ticks of a few milliseconds; a file written
    // within this long of a read may change again without its times showing it.
    static constexpr qint64 kRacyNs = 100'000'000;

    QString m_path;
    QString m_spareFolder;
    // The file's bytes as last read or written, the bytes the lines are parsed
    // from (the same, or their UTF-8 form for a UTF-16 file), and their parse,
    // whose unchanged lines borrow from m_source.
    mutable QByteArray m_onDisk;
    mutable QByteArray m_source;
    mutable Snapshot m_seen;
    mutable std::vector<Line> m_lines;
    mutable bool m_parsed = false;
    mutable bool m_spareLooked = false;
    mutable bool m_utf16 = false;
    bool m_batch = false;
    bool m_batchChanged = false;
};
