#pragma once

#include "platform/Services.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

class QTimer;
class Radio;

// The thirty named stations and the receiver's six presets. Entries 0..5
// mirror the presets kept in the receiver's EEPROM; 6..29 are the user's own.
// It keeps which entry is tuned (and marks it), the name caption, the enabled
// state of the station buttons and the six preset texts as typed, and runs
// the station switch, add, rename, delete and the preset read and write.
class StationBook : public QObject {
    Q_OBJECT
public:
    static constexpr int Count = 30;
    static constexpr int FirstOwn = 6;
    static constexpr int PresetCount = 6;

    StationBook(Services& services, Radio& radio, QObject* parent = nullptr);

    // ---- the table ----
    // The name as the settings keep it.
    const QString& name(int entry) const { return m_names[entry]; }
    // The name as the interface shows it (a name the program gave, in the
    // interface's language).
    QString shownName(int entry) const;
    std::int32_t freq(int entry) const { return m_freqs[entry]; }
    // Loading the table from the settings; announces, runs nothing.
    void setEntry(int entry, const QString& name, std::int32_t freq);
    // The entry tuned now, -1 for none.
    int current() const { return m_current; }
    // Whether the entry is marked as tuned (several may share a channel).
    bool marked(int entry) const { return m_marks[entry]; }
    // Whether the entry is listed: the presets always, the user's own when used.
    bool listed(int entry) const;

    // ---- what the window shows ----
    QString caption() const { return m_caption; }
    bool addEnabled() const { return m_addEnabled; }
    bool editEnabled() const { return m_editEnabled; }
    bool deleteEnabled() const { return m_deleteEnabled; }
    // The station switch takes no clicks while a step runs.
    bool switchEnabled() const { return m_switchEnabled; }
    QString presetText(int k) const { return m_presetTexts[k]; }
    // Whether preset k is still to be read from the attached receiver: from
    // its attach until a read gets it. A read that fails leaves the rest so
    // and is tried again every kPresetRetryMs while the receiver is attached.
    bool presetPending(int k) const { return m_presetPending[k]; }
    static constexpr int kPresetRetryMs = 3000;
    // What the user typed into a preset.
    void setPresetText(int k, const QString& text);
    // A key typed into a preset (8 backspace, else the character); false when
    // it is swallowed.
    static bool presetKeyPress(int key);
    Tint presetsTint() const { return m_presetsTint; }

    // ---- handlers ----
    // Matches the table against the tuned channel: marks, caption, buttons.
    void refresh();
    // The station menu opens.
    void menuOpened();
    // An entry of the station menu was chosen.
    void chooseStation(int entry);
    void changeChannelDown();
    void changeChannelUp();
    void channelAdd();
    void channelEdit();
    void channelDelete();
    void presetsRead();
    void presetsSave();

signals:
    // Names, channels, marks or what is listed.
    void tableChanged();
    void captionChanged(const QString& caption);
    void buttonsChanged();
    void presetTextChanged(int k);
    // presetPending() changed for one preset or more.
    void presetsPendingChanged();
    void presetsTintChanged(Tint tint);

private:
    void setSwitchEnabled(bool on);
    void setPresetsTint(Tint tint);
    void flashPresets();
    // Reads the presets still pending, or all six; false when a read failed
    // (the retry is then on its way).
    bool readPresets(bool all);
    void retryPresets();
    void setPending(int from, bool pending);
    // The poll that follows an edit of the table.
    void pollAfterEdit();
    // Asks for the entry's name; true when the user confirmed.
    bool askName(int entry, const QString& caption, const QString& prompt);

    Services& m_services;
    Radio& m_radio;
    std::array<QString, Count> m_names;
    std::array<std::int32_t, Count> m_freqs{};
    std::array<bool, Count> m_marks{};
    int m_current = -1;
    QString m_caption;
    bool m_addEnabled = true;
    bool m_editEnabled = true;
    bool m_deleteEnabled = true;
    bool m_switchEnabled = true;
    std::array<QString, PresetCount> m_presetTexts;
    std::array<bool, PresetCount> m_presetPending{};
    QTimer* m_presetRetry;
    Tint m_presetsTint = Tint::Normal;
};
