// The settings file: read once at start, written piecemeal as things change,
// station table and window position at close, all through SettingsFile. And
// what the information box tells.
#include "app/Application.h"

#include "platform/HexText.h"
#include "platform/Dialogs.h"
#include "receiver/RegisterMap.h"

#include <QDir>

namespace {

// The file's switch for each option.
Setting settingOf(Application::Option option) {
    switch (option) {
    case Application::Option::AutoHide:
        return Setting::AutoHide;
    case Application::Option::ShowMessages:
        return Setting::Message;
    case Application::Option::Log:
        return Setting::Log;
    }
    return Setting::Log;
}

} // namespace

void Application::readLogOption() {
    m_logOn = m_settings.isOn(Setting::Log);
}

void Application::loadSettings(ViewHost* host) {
    m_radio.setUpdateStateInterval(500);

    if (m_settings.isOn(Setting::AutoHide))
        setOptionChecked(Option::AutoHide, true);
    if (m_settings.isOn(Setting::Message))
        setOptionChecked(Option::ShowMessages, true);
    setOptionChecked(Option::Log, m_settings.isOn(Setting::Log));
    m_languageSetting = m_settings.language();
    emit languageChoiceChanged();

    const QString mode = m_settings.text(Setting::Mode);
    if (host)
        host->applyStartView(mode, m_autoHide);

    for (int n = 0; n < StationBook::Count; ++n) {
        const QString name = m_settings.text(Setting::StationName, n);
        // The presets' channels come from the receiver, never from the file.
        const std::int32_t freq = n < StationBook::FirstOwn ? 0 : m_settings.number(Setting::StationFreq, n);
        m_stations.setEntry(n, name, freq);
    }

    // The values are written straight back so the file always shows them. A file
    // that cannot take them is reported and the start goes on with what was read.
    const int powerOff = m_settings.number(Setting::PowerOff);
    m_powerOff.setSetting(powerOff);
    m_settings.setNumber(Setting::PowerOff, powerOff);
    emit powerOffSettingChanged();
    const int interval = m_settings.number(Setting::UpdateState);
    m_radio.setUpdateStateInterval(interval);
    m_settings.setNumber(Setting::UpdateState, interval);

    // The last run ended in a power-off, which leaves the receiver silent:
    // said once, so that a start without sound is not a riddle.
    if (m_settings.isOn(Setting::VolumeLowered)) {
        m_settings.remove(Setting::VolumeLowered);
        m_volumeNote = true;
        m_services.balloon(infoBalloonTitle(), volumeNote(), Balloons::btInfo, 5000);
        emit volumeNoteChanged();
    }
}

QString Application::volumeNote() const {
    return m_volumeNote ? tr("Громкость была убавлена при выключении") : QString();
}

void Application::markVolumeLowered() {
    if (m_volumeLowered)
        return;
    m_volumeLowered = m_settings.setOn(Setting::VolumeLowered, true);
}

void Application::volumeMoved() {
    if (m_volumeLowered && m_radio.volume() > 0 && !m_radio.silenced()) {
        m_settings.remove(Setting::VolumeLowered);
        m_volumeLowered = false;
    }
    if (m_volumeNote) {
        m_volumeNote = false;
        emit volumeNoteChanged();
    }
}

void Application::setPowerOffSetting(int seconds) {
    m_powerOff.setSetting(seconds);
    m_settings.setNumber(Setting::PowerOff, seconds);
    emit powerOffSettingChanged();
}

Application::RemoteButton Application::remoteButton() const {
    const int seconds = m_powerOff.setting();
    return seconds < 0    ? RemoteButton::Ignored
           : seconds == 0 ? RemoteButton::ClosesProgram
                          : RemoteButton::ShutsDown;
}

void Application::chooseRemoteButton(RemoteButton button) {
    switch (button) {
    case RemoteButton::Ignored:
        setPowerOffSetting(-1);
        break;
    case RemoteButton::ClosesProgram:
        setPowerOffSetting(0);
        break;
    case RemoteButton::ShutsDown:
        // One number holds both: a delay the user set before stays.
        setPowerOffSetting(m_powerOff.setting() > 0 ? m_powerOff.setting() : kDefaultRemoteDelayS);
        break;
    }
}

void Application::chooseRemoteDelay(int minutes) {
    // The timer's delay is the shutdown's setting: choosing it makes the power
    // button shut down too.
    if (minutes > 0)
        setPowerOffSetting(minutes * 60);
}

// The close's writes are one save: a kill or a full disk during it leaves the
// file as it was or as it should be, never half of the station list.
bool Application::saveSettings() {
    m_settings.beginBatch();
    m_settings.setPosition(m_view, m_host ? m_host->viewPosition() : QPoint());
    writeStations();
    return m_settings.commitBatch();
}

void Application::saveStations() {
    m_settings.beginBatch();
    writeStations();
    m_settings.commitBatch();
}

void Application::writeStations() {
    for (int n = 0; n < StationBook::Count; ++n) {
        if (!isUsedStation(m_stations.freq(n))) {
            m_settings.remove(Setting::StationName, n);
            m_settings.remove(Setting::StationFreq, n);
        } else {
            m_settings.setText(Setting::StationName, m_stations.name(n), n);
            m_settings.setNumber(Setting::StationFreq, m_stations.freq(n), n);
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
    setOptionChecked(option, !this->option(option));
    m_settings.setOn(settingOf(option), this->option(option));
}

void Application::chooseLanguage(UiLanguage language) {
    // The key is written only when the user chooses, so a file that never had
    // it stays as it was.
    if (!m_settings.setLanguage(language))
        return;
    const bool changes = language != languageChoice();
    m_languageSetting = language;
    emit languageChoiceChanged();
    if (changes && language != m_ctx.language)
        m_services.dialogs().showMessage(tr("Язык интерфейса сменится при следующем запуске программы."));
}

// What the program knows of itself and of the receiver, asked afresh on every
// click. Lines whose command fails are left out.
QString Application::infoText() {
    Receiver& receiver = m_radio.receiver();
    QString text = tr("Версия программы: %1").arg(ProgramVersion) + QLatin1Char('\n');
    int version = 0;
    if (receiver.readFirmwareVersion(version))
        text += tr("Версия USB: %1").arg(DecText(static_cast<std::uint32_t>(version))) + QLatin1Char('\n');
    std::uint32_t id = 0;
    if (receiver.readDeviceId(id))
        text += QStringLiteral("ID USB: ") + HexDword(id) + QStringLiteral("h\n");
    std::uint32_t chip = 0;
    if (receiver.readManufacturerId(chip))
        text += QStringLiteral("MANF ID: ") + HexWord(chip) + QStringLiteral("h\n");
    if (receiver.readChipId(chip))
        text += QStringLiteral("CHIP ID: ") + HexWord(chip) + QStringLiteral("h\n");
    text += selfUpdate() ? QStringLiteral("UPDATE ON") : QStringLiteral("UPDATE OFF");
    return text;
}

QString Application::filesText() const {
    return tr("Настройки: %1").arg(QDir::toNativeSeparators(settingsPath())) + QLatin1Char('\n') +
           tr("Расписание: %1").arg(QDir::toNativeSeparators(m_ctx.dataDir + QStringLiteral("/Velkor.shd"))) +
           QLatin1Char('\n') + tr("Лог: %1").arg(QDir::toNativeSeparators(logPath()));
}
