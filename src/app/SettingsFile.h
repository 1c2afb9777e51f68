#pragma once

#include "platform/IniFile.h"
#include "platform/Language.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

class Services;

// The views the program shows itself in; none before the settings chose one.
enum class View { None, Simple, Advanced, Test };

// Every key of the settings file. The station's two keys come once per
// station, their names ending in its number.
enum class Setting {
    Mode,
    UpdateState,
    TopSimple,
    LeftSimple,
    TopAdvanced,
    LeftAdvanced,
    AutoHide,
    Message,
    PowerOff,
    Log,
    Language,
    VolumeLowered,
    StationName,
    StationFreq,
};

// The settings file (Velkor.ini) through one table of its keys: where each
// stands, what it holds and what it is while the file has none. Every read and
// write of the program's settings goes through here, and so does every failed
// write: it is logged, and said once a run in a box (on stderr instead when
// nobody is there to answer one).
//
// A write reaches the disk before it returns; the writes between beginBatch()
// and commitBatch() reach it together, in one atomic save. One parse of the
// file is kept and looked at afresh only when the file changed (IniFile), so
// the many reads of the start cost one read of a long file.
class SettingsFile {
public:
    enum class Type { Text, Number, Switch };
    struct Key {
        Setting setting;
        const char* section;
        const char* name; // a station's key: the station's number follows
        Type type;
        int number;       // the default of a number or a switch
        const char* text; // the default of a text; none: the name the program gives the station
        bool perStation;
    };
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Setting::StationFreq) + 1;
    static const std::array<Key, kKeyCount>& keys();
    static const Key& key(Setting setting);

    // Without `services` a failed write is not reported: for a look at the
    // file before the program runs. `spareFolder`: where a save that can only
    // go in place keeps its content until it is done (IniFile::setSpareFolder).
    explicit SettingsFile(QString path, Services* services = nullptr, const QString& spareFolder = QString());

    const QString& path() const { return m_file.path(); }

    // The value in the file, or the key's default. `station` (0..29) only for
    // a station's keys.
    bool isOn(Setting setting) const;
    int number(Setting setting, int station = -1) const;
    QString text(Setting setting, int station = -1) const;

    // False when the file took no write; that has been reported then.
    bool setOn(Setting setting, bool on);
    bool setNumber(Setting setting, int value, int station = -1);
    bool setText(Setting setting, const QString& value, int station = -1);
    bool remove(Setting setting, int station = -1);

    // Where a view stood, kept per view; the test view and none keep nothing
    // and stand at the default.
    QPoint position(View view) const;
    bool setPosition(View view, QPoint at);

    // The language the user chose, if any (a value the program does not know
    // is no choice). The key is written only when the user chooses.
    std::optional<UiLanguage> language() const;
    bool setLanguage(UiLanguage language);

    void beginBatch();
    // False when the save failed; the file is then as it was before the batch.
    bool commitBatch();

    // Nobody is there to answer a box from here on (a close by a signal or the
    // remote): failures go to stderr.
    void setUnattended() { m_unattended = true; }
    // The next failure is said in a box again, even if one was this run.
    void reportAgain() { m_errorShown = false; }
    // From here on a write stands for something the user changed (the start's
    // write-back of what it read does not): a read-only file is then said in a
    // balloon too, once, after whatever the change itself says.
    void beginUserChanges() { m_userChanges = true; }

private:
    template <typename Write> bool write(Write&& write);
    void report(const IniWriteError& error);
    void reportReadOnly(const QString& path);

    IniFile m_file;
    Services* m_services;
    bool m_unattended = false;
    bool m_errorShown = false;
    // A file the user made read-only is said once a run, in the log and in a
    // balloon: every later write is refused the same way.
    bool m_readOnlyLogged = false;
    bool m_readOnlyShown = false;
    bool m_userChanges = false;
    // Keeps the balloon's deferred call from outliving this object.
    QObject m_context;
};
