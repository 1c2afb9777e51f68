#pragma once

#include <QString>
#include <stdexcept>

// A small INI file in the classic private-profile manner: case-insensitive
// section and key names, values compared exactly, a write replaces the value in
// place, a new key goes to the end of its section and a new section to the end
// of the file, a delete removes the line. Windows-1251 text; CR LF on write,
// CR LF or LF on read. Every call reads the file afresh and every write is on
// disk (atomically replaced) before it returns: no cached copy.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString& path);
    QString path() const { return m_path; }
    // "Unable to write to " and the file's path.
    QString message() const;

private:
    QString m_path;
};

class IniFile {
public:
    explicit IniFile(QString path);

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Whole-number text; a value that does not convert gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Any non-zero integer is on.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Writes throw IniWriteError when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
