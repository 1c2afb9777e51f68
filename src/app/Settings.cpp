// The settings file: read once at start, written piecemeal as things change,
// station table and window position at close.
#include "app/TMain.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "receiver/RegisterMap.h"

#include <QAction>
#include <QTimer>

namespace {

const QString kView = QStringLiteral("VIEW");
const QString kSettings = QStringLiteral("SETTINGS");
const QString kChannels = QStringLiteral("CHANNELS");

QString defaultStationName(int n) {
    return n < 6 ? QStringLiteral("Радиостанция USB %1").arg(n + 1)
                 : QStringLiteral("Радиостанция %1").arg(n + 1);
}

} // namespace

void TMain::loadSettings() {
    UpdateStateInterval = 500;
    IniFile ini(settingsPath());

    if (ini.ReadBool(kView, QStringLiteral("AUTOHIDE"), false)) {
        MenuSettingsAutoHide->setChecked(true);
        TimerAutoHide->start();
    }
    if (ini.ReadBool(kView, QStringLiteral("MESSAGE"), true))
        MenuSettingsShowMess->setChecked(true);
    MenuSettingsLog->setChecked(ini.ReadBool(kSettings, QStringLiteral("LOG"), false));

    const QString mode = ini.ReadString(kView, QStringLiteral("MODE"), QStringLiteral("SIMPLE"));
    if (mode == QLatin1String("SIMPLE"))
        Menu_Mode(MenuModeSimple);
    else if (mode == QLatin1String("ADVANCED"))
        Menu_Mode(MenuModeAdvanced);
    if (TestMode)
        Menu_Mode(MenuModeTest);

    for (int n = 0; n < 30; ++n)
        StationNames[n] = ini.ReadString(kChannels, QStringLiteral("NAME_%1").arg(n), defaultStationName(n));
    // The presets' channels come from the receiver, never from the file.
    for (int n = 0; n < 6; ++n)
        StationFreqs[n] = 0;
    for (int n = 6; n < 30; ++n)
        StationFreqs[n] = ini.ReadInteger(kChannels, QStringLiteral("FREQ_%1").arg(n), 1024);

    // The values are written straight back so the file always shows them. A file
    // that cannot take them is reported and the start goes on with what was read.
    auto writeBack = [this, &ini](const QString& section, const QString& key, int value) {
        try {
            ini.WriteInteger(section, key, value);
        } catch (const IniWriteError& e) {
            reportIniError(e.path());
        }
    };
    PowerOffSetting = ini.ReadInteger(kSettings, QStringLiteral("POWER_OFF"), -1);
    writeBack(kSettings, QStringLiteral("POWER_OFF"), PowerOffSetting);
    UpdateStateInterval = ini.ReadInteger(kView, QStringLiteral("UpdateState"), 500);
    writeBack(kView, QStringLiteral("UpdateState"), UpdateStateInterval);
}

void TMain::saveSettings() {
    IniFile ini(settingsPath());
    if (MenuModeSimple->isChecked()) {
        ini.WriteInteger(kView, QStringLiteral("TOP_S"), y());
        ini.WriteInteger(kView, QStringLiteral("LEFT_S"), x());
    }
    if (MenuModeAdvanced->isChecked()) {
        ini.WriteInteger(kView, QStringLiteral("TOP_A"), y());
        ini.WriteInteger(kView, QStringLiteral("LEFT_A"), x());
    }
    for (int n = 0; n < 30; ++n) {
        const QString name = QStringLiteral("NAME_%1").arg(n);
        const QString freq = QStringLiteral("FREQ_%1").arg(n);
        if (!isUsedStation(StationFreqs[n])) {
            ini.DeleteKey(kChannels, name);
            ini.DeleteKey(kChannels, freq);
        } else {
            ini.WriteString(kChannels, name, StationNames[n]);
            ini.WriteInteger(kChannels, freq, StationFreqs[n]);
        }
    }
}

void TMain::Menu_Settings(QObject* Sender) {
    if (Sender == MenuInfo) {
        // The receiver's lines as they always were; where the files are follows
        // after a blank line.
        dialogs().showMessage(infoText() + QStringLiteral("\n\n") + filesText());
        return;
    }
    auto* item = qobject_cast<QAction*>(Sender);
    QString section;
    QString key;
    if (item == MenuSettingsAutoHide) {
        section = kView;
        key = QStringLiteral("AUTOHIDE");
    } else if (item == MenuSettingsLog) {
        section = kSettings;
        key = QStringLiteral("LOG");
    } else if (item == MenuSettingsShowMess) {
        section = kView;
        key = QStringLiteral("MESSAGE");
    } else {
        return;
    }
    item->setChecked(!item->isChecked());
    try {
        IniFile(settingsPath()).WriteBool(section, key, item->isChecked());
    } catch (const IniWriteError& e) {
        reportIniError(e.path());
    }
}
