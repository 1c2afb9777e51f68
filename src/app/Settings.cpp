// The settings file: read once at start, written piecemeal as things change,
// station table and window position at close. And what the information box
// tells.
#include "app/Application.h"

#include "platform/HexText.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "receiver/RegisterMap.h"
#include "stations/StationNames.h"

#include <QDir>

namespace {

const QString kView = QStringLiteral("VIEW");
const QString kSettings = QStringLiteral("SETTINGS");
const QString kChannels = QStringLiteral("CHANNELS");
const QString kLanguage = QStringLiteral("LANGUAGE");

} // namespace

void Application::readLogOption() {
    m_logOn = IniFile(settingsPath()).ReadBool(kSettings, QStringLiteral("LOG"), false);
}

void Application::loadSettings(ViewHost* host) {
    m_radio.setUpdateStateInterval(500);
    IniFile ini(settingsPath());

    if (ini.ReadBool(kView, QStringLiteral("AUTOHIDE"), false))
        setOptionChecked(Option::AutoHide, true);
    if (ini.ReadBool(kView, QStringLiteral("MESSAGE"), true))
        setOptionChecked(Option::ShowMessages, true);
    setOptionChecked(Option::Log, ini.ReadBool(kSettings, QStringLiteral("LOG"), false));
    m_languageSetting = language::fromSetting(ini.ReadString(kSettings, kLanguage, {}));
    emit languageChoiceChanged();

    const QString mode = ini.ReadString(kView, QStringLiteral("MODE"), QStringLiteral("SIMPLE"));
    if (host)
        host->applyStartView(mode, m_autoHide);

    for (int n = 0; n < StationBook::Count; ++n) {
        const QString name =
            ini.ReadString(kChannels, QStringLiteral("NAME_%1").arg(n), defaultStationName(n));
        // The presets' channels come from the receiver, never from the file.
        const std::int32_t freq = n < StationBook::FirstOwn
                                      ? 0
                                      : ini.ReadInteger(kChannels, QStringLiteral("FREQ_%1").arg(n), 1024);
        m_stations.setEntry(n, name, freq);
    }

    // The values are written straight back so the file always shows them. A file
    // that cannot take them is reported and the start goes on with what was read.
    auto writeBack = [this, &ini](const QString& section, const QString& key, int value) {
        try {
            ini.WriteInteger(section, key, value);
        } catch (const IniWriteError& e) {
            reportIniError(e.path());
        }
    };
    const int powerOff = ini.ReadInteger(kSettings, QStringLiteral("POWER_OFF"), -1);
    m_powerOff.setSetting(powerOff);
    writeBack(kSettings, QStringLiteral("POWER_OFF"), powerOff);
    const int interval = ini.ReadInteger(kView, QStringLiteral("UpdateState"), 500);
    m_radio.setUpdateStateInterval(interval);
    writeBack(kView, QStringLiteral("UpdateState"), interval);
}

// The close's writes are one save: a kill or a full disk during it leaves the
// file as it was or as it should be, never half of the station list.
void Application::saveSettings() {
    IniFile ini(settingsPath());
    ini.beginBatch();
    const QPoint at = m_host ? m_host->viewPosition() : QPoint();
    if (m_view == View::Simple) {
        ini.WriteInteger(kView, QStringLiteral("TOP_S"), at.y());
        ini.WriteInteger(kView, QStringLiteral("LEFT_S"), at.x());
    }
    if (m_view == View::Advanced) {
        ini.WriteInteger(kView, QStringLiteral("TOP_A"), at.y());
        ini.WriteInteger(kView, QStringLiteral("LEFT_A"), at.x());
    }
    writeStations(ini);
    ini.commitBatch();
}

void Application::saveStations() {
    IniFile ini(settingsPath());
    ini.beginBatch();
    writeStations(ini);
    ini.commitBatch();
}

void Application::writeStations(IniFile& ini) {
    for (int n = 0; n < StationBook::Count; ++n) {
        const QString name = QStringLiteral("NAME_%1").arg(n);
        const QString freq = QStringLiteral("FREQ_%1").arg(n);
        if (!isUsedStation(m_stations.freq(n))) {
            ini.DeleteKey(kChannels, name);
            ini.DeleteKey(kChannels, freq);
        } else {
            ini.WriteString(kChannels, name, m_stations.name(n));
            ini.WriteInteger(kChannels, freq, m_stations.freq(n));
        }
    }
}

bool Application::option(Option option) const {
    switch (option) {
    case Option::AutoHide:
        return m_autoHide;
    case Option::ShowMessages:
        return m_services.showMessages();
    case Option::Log:
        return m_logOn;
    }
    return false;
}

void Application::setOptionChecked(Option option, bool on) {
    switch (option) {
    case Option::AutoHide:
        m_autoHide = on;
        break;
    case Option::ShowMessages:
        m_services.setShowMessages(on);
        break;
    case Option::Log:
        m_logOn = on;
        break;
    }
    emit optionChanged(option);
}

void Application::toggleOption(Option option) {
    QString section = kView;
    QString key;
    switch (option) {
    case Option::AutoHide:
        key = QStringLiteral("AUTOHIDE");
        break;
    case Option::Log:
        section = kSettings;
        key = QStringLiteral("LOG");
        break;
    case Option::ShowMessages:
        key = QStringLiteral("MESSAGE");
        break;
    }
    setOptionChecked(option, !this->option(option));
    try {
        IniFile(settingsPath()).WriteBool(section, key, this->option(option));
    } catch (const IniWriteError& e) {
        reportIniError(e.path());
    }
}

void Application::chooseLanguage(UiLanguage language) {
    // The key is written only when the user chooses, so a file that never had
    // it stays as it was.
    try {
        IniFile(settingsPath()).WriteString(kSettings, kLanguage, language::settingValue(language));
    } catch (const IniWriteError& e) {
        reportIniError(e.path());
        return;
    }
    const bool changes = language != languageChoice();
    m_languageSetting = language;
    emit languageChoiceChanged();
    if (changes && language != m_ctx.language)
        m_services.dialogs().showMessage(tr("Язык интерфейса сменится при следующем запуске программы."));
}

// What the program knows of itself and of the receiver, asked afresh on every
// click. Lines whose command fails are left out.
QString Application::infoText() {
    ReceiverLink& link = m_radio.link();
    QString text = tr("Версия программы: %1").arg(ProgramVersion) + QLatin1Char('\n');
    int version = 0;
    if (link.READ_VERSION(version))
        text += tr("Версия USB: %1").arg(DecText(static_cast<std::uint32_t>(version))) + QLatin1Char('\n');
    std::uint32_t id = 0;
    if (link.READ_ID(id))
        text += QStringLiteral("ID USB: ") + HexDword(id) + QStringLiteral("h\n");
    std::uint32_t reg = 0;
    if (link.READ_I2C(REG_MANF_ID, reg))
        text += QStringLiteral("MANF ID: ") + HexWord(reg) + QStringLiteral("h\n");
    if (link.READ_I2C(REG_CHIP_ID, reg))
        text += QStringLiteral("CHIP ID: ") + HexWord(reg) + QStringLiteral("h\n");
    text += m_ctx.selfUpdate ? QStringLiteral("UPDATE ON") : QStringLiteral("UPDATE OFF");
    return text;
}

QString Application::filesText() const {
    return tr("Настройки: %1").arg(QDir::toNativeSeparators(settingsPath())) + QLatin1Char('\n') +
           tr("Расписание: %1").arg(QDir::toNativeSeparators(m_ctx.dataDir + QStringLiteral("/Velkor.shd"))) +
           QLatin1Char('\n') + tr("Лог: %1").arg(QDir::toNativeSeparators(logPath()));
}
