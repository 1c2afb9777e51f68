#include "app/SettingsFile.h"

#include "platform/Dialogs.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "stations/StationNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <utility>

namespace {

using Type = SettingsFile::Type;

constexpr const char* kView = "VIEW";
constexpr const char* kSettings = "SETTINGS";
constexpr const char* kChannels = "CHANNELS";

// The file's format, one key a row, in the order of `Setting`. Where a key goes
// when the file lacks it follows from the order the program writes in, not
// from this table.
// clang-format off
constexpr std::array<SettingsFile::Key, SettingsFile::kKeyCount> kKeys{{
    // setting, section, name, type, default number, default text, one per station
    {Setting::Mode,         kView,     "MODE",        Type::Text,   0,     "SIMPLE", false},
    {Setting::UpdateState,  kView,     "UpdateState", Type::Number, 500,   nullptr,  false},
    {Setting::TopSimple,    kView,     "TOP_S",       Type::Number, 100,   nullptr,  false},
    {Setting::LeftSimple,   kView,     "LEFT_S",      Type::Number, 100,   nullptr,  false},
    {Setting::TopAdvanced,  kView,     "TOP_A",       Type::Number, 100,   nullptr,  false},
    {Setting::LeftAdvanced, kView,     "LEFT_A",      Type::Number, 100,   nullptr,  false},
    {Setting::AutoHide,     kView,     "AUTOHIDE",    Type::Switch, 0,     nullptr,  false},
    {Setting::Message,      kView,     "MESSAGE",     Type::Switch, 1,     nullptr,  false},
    {Setting::PowerOff,     kSettings, "POWER_OFF",   Type::Number, -1,    nullptr,  false},
    {Setting::Log,          kSettings, "LOG",         Type::Switch, 0,     nullptr,  false},
    {Setting::Language,     kSettings, "LANGUAGE",    Type::Text,   0,     "",       false},
    // Written only when a power-off left the receiver's kept volume at 0, and
    // taken away once the next start has said so.
    {Setting::VolumeLowered, kSettings, "VOLUME_LOWERED", Type::Switch, 0, nullptr,  false},
    {Setting::StationName,  kChannels, "NAME_",       Type::Text,   0,     nullptr,  true},
    {Setting::StationFreq,  kChannels, "FREQ_",       Type::Number, 1024,  nullptr,  true},
}};
// clang-format on

constexpr bool inOrder() {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (static_cast<std::size_t>(kKeys[i].setting) != i)
            return false;
    return true;
}
static_assert(inOrder(), "the table's rows follow Setting");

// Each view keeps its position under two keys of its own.
struct PositionKeys {
    Setting top;
    Setting left;
};

std::optional<PositionKeys> positionKeys(View view) {
    switch (view) {
    case View::Simple:
        return PositionKeys{Setting::TopSimple, Setting::LeftSimple};
    case View::Advanced:
        return PositionKeys{Setting::TopAdvanced, Setting::LeftAdvanced};
    case View::None:
    case View::Test:
        break;
    }
    return std::nullopt;
}

// The row of a key of the type the caller reads or writes; a station's keys
// need the station.
const SettingsFile::Key& row(Setting setting, Type type, int station) {
    const SettingsFile::Key& k = SettingsFile::key(setting);
    Q_ASSERT(k.type == type);
    Q_ASSERT(k.perStation == (station >= 0));
    Q_UNUSED(type);
    Q_UNUSED(station);
    return k;
}

QString sectionOf(const SettingsFile::Key& key) {
    return QString::fromLatin1(key.section);
}

// The key's name in the file: a station's ends in the station's number.
QString nameOf(const SettingsFile::Key& key, int station) {
    QString name = QString::fromLatin1(key.name);
    if (key.perStation)
        name += QString::number(station);
    return name;
}

} // namespace

const std::array<SettingsFile::Key, SettingsFile::kKeyCount>& SettingsFile::keys() {
    return kKeys;
}

const SettingsFile::Key& SettingsFile::key(Setting setting) {
    return kKeys[static_cast<std::size_t>(setting)];
}

SettingsFile::SettingsFile(QString path, Services* services, const QString& spareFolder)
    : m_file(std::move(path)), m_services(services) {
    m_file.setSpareFolder(spareFolder);
}

// Every write goes through here, so a refused one is reported in one place.
template <typename Write> bool SettingsFile::write(Write&& write) {
    try {
        std::forward<Write>(write)(m_file);
        return true;
    } catch (const IniWriteError& e) {
        report(e);
        return false;
    }
}

bool SettingsFile::isOn(Setting setting) const {
    const Key& k = row(setting, Type::Switch, -1);
    return m_file.ReadBool(sectionOf(k), nameOf(k, -1), k.number != 0);
}

int SettingsFile::number(Setting setting, int station) const {
    const Key& k = row(setting, Type::Number, station);
    return m_file.ReadInteger(sectionOf(k), nameOf(k, station), k.number);
}

QString SettingsFile::text(Setting setting, int station) const {
    const Key& k = row(setting, Type::Text, station);
    const QString fallback = k.text ? QString::fromUtf8(k.text) : defaultStationName(station);
    return m_file.ReadString(sectionOf(k), nameOf(k, station), fallback);
}

bool SettingsFile::setOn(Setting setting, bool on) {
    const Key& k = row(setting, Type::Switch, -1);
    return write([&](IniFile& file) { file.WriteBool(sectionOf(k), nameOf(k, -1), on); });
}

bool SettingsFile::setNumber(Setting setting, int value, int station) {
    const Key& k = row(setting, Type::Number, station);
    return write([&](IniFile& file) { file.WriteInteger(sectionOf(k), nameOf(k, station), value); });
}

bool SettingsFile::setText(Setting setting, const QString& value, int station) {
    const Key& k = row(setting, Type::Text, station);
    return write([&](IniFile& file) { file.WriteString(sectionOf(k), nameOf(k, station), value); });
}

bool SettingsFile::remove(Setting setting, int station) {
    const Key& k = key(setting);
    Q_ASSERT(k.perStation == (station >= 0));
    return write([&](IniFile& file) { file.DeleteKey(sectionOf(k), nameOf(k, station)); });
}

QPoint SettingsFile::position(View view) const {
    const std::optional<PositionKeys> keys = positionKeys(view);
    if (!keys)
        return {key(Setting::LeftSimple).number, key(Setting::TopSimple).number};
    return {number(keys->left), number(keys->top)};
}

// Top before left: a file that has neither gets them in that order.
bool SettingsFile::setPosition(View view, QPoint at) {
    const std::optional<PositionKeys> keys = positionKeys(view);
    if (!keys)
        return true;
    return setNumber(keys->top, at.y()) && setNumber(keys->left, at.x());
}

std::optional<UiLanguage> SettingsFile::language() const {
    return language::fromSetting(text(Setting::Language));
}

bool SettingsFile::setLanguage(UiLanguage language) {
    return setText(Setting::Language, language::settingValue(language));
}

void SettingsFile::beginBatch() {
    m_file.beginBatch();
}

bool SettingsFile::commitBatch() {
    return write([](IniFile& file) { file.commitBatch(); });
}

// The one place a refused write is told: the log always, a box once a run. A
// file the user made read-only is respected and said once a run, in the log
// and, once the user changes something, in a balloon: its owner wants it that
// way, there is nothing to answer.
void SettingsFile::report(const IniWriteError& error) {
    if (!m_services)
        return;
    const QString path = QDir::toNativeSeparators(error.path());
    if (error.why() == IniWriteError::Why::ReadOnly) {
        reportReadOnly(path);
        return;
    }
    const QString text = cannotWriteFileText(path);
    m_services->log(error.message());
    if (m_unattended) {
        // Nobody is there to answer a box; whoever ended us may read this.
        std::fprintf(stderr, "Velkor: %s\n", text.toLocal8Bit().constData());
        return;
    }
    if (!m_errorShown) {
        m_errorShown = true;
        m_services->dialogs().showMessage(text);
    }
}

void SettingsFile::reportReadOnly(const QString& path) {
    if (!m_readOnlyLogged) {
        m_readOnlyLogged = true;
        m_services->log(QStringLiteral("Файл настроек только для чтения, изменения этого сеанса не будут "
                                       "сохранены: ") +
                        path);
    }
    if (!m_userChanges || m_unattended || m_readOnlyShown)
        return;
    m_readOnlyShown = true;
    // After the change has said its own word (a balloon that it went well
    // would replace this one).
    QTimer::singleShot(0, &m_context, [this, path] {
        if (m_services->messagesWanted())
            m_services->balloon(infoBalloonTitle(),
                                QCoreApplication::translate("SettingsFile",
                                                            "Файл настроек %1 только для чтения: изменения "
                                                            "этого сеанса не будут сохранены.")
                                    .arg(path),
                                Balloons::btWarning, 8000);
    });
}
