#pragma once

#include <QString>

// The user's autostart entry for this program, which the desktop starts at
// login: on Linux the XDG autostart entry ($XDG_CONFIG_HOME/autostart/
// velkor.desktop, ~/.config when that is unset); on Windows the value
// "Velkor" of the user's Run key in the registry.
class Autostart {
public:
    // `program`: the absolute path the entry starts. `configHome`: the user's
    // configuration folder (on Windows the registry key that holds the
    // value); empty: XDG_CONFIG_HOME, read at each call (the user's Run key).
    explicit Autostart(QString program, QString configHome = {});

    QString entryPath() const;
    // Whether the entry is there now; the user or the desktop may have removed it.
    bool enabled() const;
    // Writes or removes the entry. False with `error` saying what failed; a
    // failed write leaves no entry, or the old one whole.
    bool setEnabled(bool on, QString* error);

    // The entry's text for `program` (on Windows the value's command line).
    static QString entryText(const QString& program);
    // `program` as the one argument of an Exec key: quoted and escaped so that
    // spaces, quotes, '$', '\\' and '%' reach the program as they are (on
    // Windows: the native path in double quotes).
    static QString execArgument(const QString& program);

private:
    QString configHome() const;

    QString m_program;
    QString m_configHome;
};
