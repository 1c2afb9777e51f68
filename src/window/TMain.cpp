#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/Look.h"

#include "platform/Dialogs.h"
#include "platform/TrayIcon.h"
#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

using look::kNavy;

// The frequency as the digits show it: "101,7", "101,75" (the 10 kHz digit
// only when it is not 0), with the locale's decimal separator.
QString digitsText(const ChannelDigits& digits) {
    QString text = QString::number(digits.mhz) + QLocale().decimalPoint() + QString::number(digits.hundreds);
    if (digits.tens != 0)
        text += QString::number(digits.tens);
    return text;
}

} // namespace

TMain::TMain(Application& app) : QWidget(nullptr), m_app(app) {
    startSystemMove = [this] { return windowHandle() && windowHandle()->startSystemMove(); };
    buildWindow();
    setWindowTitle(tr("ТАЛВИР - Velkor"));
    m_app.services().setBalloons(TrayIconWrapper);
    m_app.services().setBeeper(&m_beeper);
    bindRadio();
    bindStations();
    connectHandlers();
}

TMain::~TMain() {
    m_app.services().setBalloons(nullptr);
    m_app.services().setBeeper(nullptr);
    disconnect(&m_app.factory(), nullptr, this, nullptr);
    disconnect(&m_app, nullptr, this, nullptr);
    disconnect(&radio(), nullptr, this, nullptr);
    disconnect(&stations(), nullptr, this, nullptr);
}

void TMain::FormCreate() {
    // From here on every box belongs to the window and opens above it.
    m_app.services().dialogs().setOwner(this);
    m_app.start(this);
    PANEL->setGeometry(rect());
    TESTING->setGeometry(rect());
}

void TMain::applyStartView(const QString& mode, bool autoHide) {
    if (autoHide)
        TimerAutoHide->start();
    if (mode == QLatin1String("SIMPLE"))
        Menu_Mode(View::Simple);
    else if (mode == QLatin1String("ADVANCED"))
        Menu_Mode(View::Advanced);
    if (m_app.testMode())
        Menu_Mode(View::Test);
}

void TMain::closeEvent(QCloseEvent* event) {
    m_app.requestClose(Application::CloseReason::User);
    if (m_app.closed())
        event->accept();
    else
        event->ignore();
}

// No argument of a later start has a meaning yet; whatever it passes is ignored.
void TMain::showOnSecondStart() {
    if (m_app.closed())
        return;
    if (TrayIconWrapper)
        TrayIconWrapper->ShowApplication();
    else
        showNormal();
}

void TMain::Menu_Exit() {
    close();
}

void TMain::setGroupColor(QWidget* group, const QColor& color) {
    look::setGroupColor(group, color);
}

QColor TMain::groupColor(const QWidget* group) const {
    return look::groupColor(group);
}

// ---- the radio's state, mirrored ----

void TMain::bindRadio() {
    Radio& r = radio();
    connect(&r, &Radio::channelChanged, this, &TMain::showChannel);
    connect(&r, &Radio::volumeChanged, this, [this](int volume) {
        const QSignalBlocker quiet(VOLUME);
        VOLUME->setValue(volume);
        showMute();
    });
    connect(&r, &Radio::audioControlsEnabledChanged, this, [this](bool on) {
        enableForReceiver(VOLUME_MUTE, on);
        enableForReceiver(VOLUME, on);
    });
    connect(&r, &Radio::bassBoostChanged, this, [this](int level) {
        const QSignalBlocker quiet(BassBoostItems);
        setBassItemIndex(level);
    });
    connect(&r, &Radio::stereoChanged, this, [this](Radio::Stereo stereo) {
        const QSignalBlocker quiet(STEREO);
        if (stereo == Radio::Stereo::Unknown) {
            STEREO->setTristate(true);
            STEREO->setCheckState(Qt::PartiallyChecked);
            return;
        }
        STEREO->setTristate(false);
        STEREO->setCheckState(stereo == Radio::Stereo::Stereo ? Qt::Checked : Qt::Unchecked);
    });
    connect(&r, &Radio::thresholdChanged, this, [this](Radio::Threshold which) {
        QLineEdit* edit = which == Radio::Threshold::Snr ? SNR : RSSI;
        const QString text = radio().thresholdText(which);
        // The user's own typing is already there; setting it again would move
        // the cursor.
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(&r, &Radio::signalChanged, this, &TMain::showSignal);
    connect(&r, &Radio::seekingChanged, this, [this](bool seeking) {
        // The stop button stands where the seek's button was, and so does the
        // keyboard's focus.
        QWidget* shown = seeking ? static_cast<QWidget*>(SEEK_STOP) : SEEK;
        QWidget* hidden = seeking ? static_cast<QWidget*>(SEEK) : SEEK_STOP;
        const bool focused = focusWidget() == hidden;
        shown->setVisible(true);
        hidden->setVisible(false);
        if (focused)
            shown->setFocus(Qt::OtherFocusReason);
    });
    connect(&r, &Radio::tintChanged, this, &TMain::showTint);
    connect(&m_app, &Application::trayHintChanged, this,
            [this](const QString& hint) { TrayIconWrapper->setHint(hint); });
    connect(&m_app, &Application::optionChanged, this,
            [this](Application::Option option) { m_menu->setOption(option, m_app.option(option)); });
    auto showLanguage = [this] { m_menu->setLanguage(m_app.languageChoice()); };
    showLanguage();
    connect(&m_app, &Application::languageChoiceChanged, this, showLanguage);
    connect(&m_app, &Application::showRequested, this, [this] { showOnSecondStart(); });
    connect(&m_app, &Application::closingStarted, this, [this] { TimerAutoHide->stop(); });
    connect(&m_app, &Application::closeResumed, this, [this] { hide(); });
    showChannel();
}

void TMain::showChannel() {
    const ChannelDigits digits = radio().digits();
    FREQ_M->setValue(digits.mhz);
    FREQ_100K->setValue(digits.hundreds);
    FREQ_10K->setValue(digits.tens);
    FREQ_M->setSpokenValue(tr("%1 МГц").arg(digitsText(digits)));
    const QSignalBlocker quiet(FREQENCY);
    FREQENCY->setValue(radio().channel());
}

void TMain::showSignal() {
    SNR_CUR->setPosition(radio().snr());
    SNR_CUR->setToolTip(radio().snrHint());
    RSSI_CUR->setPosition(radio().rssi());
    RSSI_CUR->setToolTip(radio().rssiHint());
}

void TMain::showTint(Radio::Group group) {
    const bool red = radio().tint(group) == Tint::Red;
    switch (group) {
    case Radio::Group::BassBoost:
        setGroupColor(BASSBOOST, red ? QColor(Qt::red) : kNavy);
        break;
    case Radio::Group::SnrThreshold:
        setGroupColor(SNR, red ? QColor(Qt::red) : QColor(Qt::white));
        break;
    case Radio::Group::RssiThreshold:
        setGroupColor(RSSI, red ? QColor(Qt::red) : QColor(Qt::white));
        break;
    }
}

int TMain::bassItemIndex() const {
    return BassBoostItems->checkedId();
}

void TMain::setBassItemIndex(int index) {
    if (QAbstractButton* b = BassBoostItems->button(index))
        b->setChecked(true);
}

// ---- the station book, mirrored ----

void TMain::bindStations() {
    StationBook& s = stations();
    connect(&s, &StationBook::tableChanged, this, &TMain::showStationTable);
    connect(&s, &StationBook::captionChanged, this, &TMain::showStationName);
    connect(&m_app, &Application::receiverStateChanged, this, &TMain::showReceiverState);
    connect(&s, &StationBook::buttonsChanged, this, &TMain::showStationButtons);
    connect(&s, &StationBook::presetTextChanged, this, [this](int k) {
        const QString text = stations().presetText(k);
        if (CHANNEL_USBn[k]->text() != text)
            CHANNEL_USBn[k]->setText(text);
    });
    connect(&s, &StationBook::presetsTintChanged, this,
            [this](Tint tint) { setGroupColor(CHANNEL_USB, tint == Tint::Red ? QColor(Qt::red) : kNavy); });
}

void TMain::showStationName() {
    // A name from before the receiver went quiet or left is no longer what plays.
    const QString name = m_app.receiverReady() ? stations().caption() : QString();
    // A name longer than its place ends in an ellipsis rather than being cut
    // off inside a letter, and the hint shows it whole.
    const QString fitted =
        CH_NAME->fontMetrics().elidedText(name, Qt::ElideRight, CH_NAME->contentsRect().width());
    CH_NAME->setText(fitted);
    CH_NAME->setToolTip(fitted == name ? tr("Имя текущей радиостанции") : name);
    FREQ_M->setToolTip(name);
    FREQ_100K->setToolTip(name);
    FREQ_10K->setToolTip(name);
    // A reader hears the station after the frequency, and on the station line
    // also when the line is empty.
    const QString station = !name.isEmpty()         ? name
                            : m_app.receiverReady() ? tr("Станция без имени")
                                                    : tr("Нет станции");
    if (CH_NAME->accessibleName() != station)
        CH_NAME->setAccessibleName(station);
    if (FREQ_M->accessibleDescription() != station)
        FREQ_M->setAccessibleDescription(station);
}

void TMain::showMute() {
    // The sound is off at level 0, whichever way it got there; the button
    // then stands pressed in, in yellow, as a lit warning would.
    const bool muted = radio().volume() == 0;
    VOLUME_MUTE->setChecked(muted);
    QPalette pal = VOLUME_MUTE->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, muted ? QColor(255, 255, 0) : QColor(255, 0, 0));
    VOLUME_MUTE->setPalette(pal);
    VOLUME_MUTE->setProperty("velkorHint", tr("Выключение / включение звука (MUTE)") + QLatin1Char('\n') +
                                               (muted ? tr("Звук выключен") : tr("Звук включён")));
    enableForReceiver(VOLUME_MUTE, radio().audioControlsEnabled());
}

void TMain::enableForReceiver(QWidget* control, bool own) {
    // The control's own hint is kept aside the first time; while there is no
    // receiver to play, the reason follows it.
    QVariant hint = control->property("velkorHint");
    if (!hint.isValid()) {
        hint = control->toolTip();
        control->setProperty("velkorHint", hint);
    }
    const bool ready = m_app.receiverReady();
    control->setEnabled(own && ready);
    control->setToolTip(ready ? hint.toString()
                              : hint.toString() + QLatin1Char('\n') + m_app.receiverStateText());
}

void TMain::showReceiverState() {
    const bool ready = m_app.receiverReady();
    const QString why = m_app.receiverStateText();
    RECEIVER_STATE->setText(why);
    RECEIVER_STATE->setToolTip(why);
    // The digits would show a channel nobody can hear. The two stand in each
    // other's place, also as the keyboard's first stop.
    QWidget* before = ready ? static_cast<QWidget*>(RECEIVER_STATE) : FREQ_M;
    QWidget* now = ready ? static_cast<QWidget*>(FREQ_M) : RECEIVER_STATE;
    const bool focused = focusWidget() == before;
    for (QWidget* digits : {FREQ_M, FREQ_100K, FREQ_10K})
        digits->setVisible(ready);
    RECEIVER_STATE->setVisible(!ready);
    if (focused)
        now->setFocus(Qt::OtherFocusReason);
    showStationName();
    showStationButtons();
    enableForReceiver(VOLUME, radio().audioControlsEnabled());
    showMute();
    for (QWidget* w : std::initializer_list<QWidget*>{BASSBOOST, CHANNEL_USB_READ, CHANNEL_USB_SAVE,
                                                      ChangeFreq, SEEK, SNR, RSSI, FREQENCY, STEREO})
        enableForReceiver(w, true);
    // The memory copy and the band scan say themselves that they need a receiver.
    m_menu->setStationsEnabled(ready);
}

void TMain::showStationTable() {
    for (int i = 0; i < StationBook::Count; ++i)
        m_menu->setStation(i, stations().listed(i), stations().marked(i));
}

void TMain::showStationButtons() {
    enableForReceiver(CHANNEL_EDIT, stations().editEnabled());
    enableForReceiver(CHANNEL_ADD, stations().addEnabled());
    enableForReceiver(CHANNEL_DEL, stations().deleteEnabled());
    enableForReceiver(ChangeChannel, stations().switchEnabled());
}

void TMain::showStationNames() {
    for (int i = 0; i < StationBook::Count; ++i)
        m_menu->setStationText(i, stations().shownName(i));
}

void TMain::Menu_Channel(int index) {
    showStationNames();
    stations().chooseStation(index);
}

bool TMain::FindKeyPress(QObject* Sender, int key) {
    if (Sender == SNR)
        return radio().thresholdKeyPress(Radio::Threshold::Snr, key);
    if (Sender == RSSI)
        return radio().thresholdKeyPress(Radio::Threshold::Rssi, key);
    return true;
}

bool TMain::CHANNEL_USB_KeyPress(QObject*, int key) {
    return StationBook::presetKeyPress(key);
}

void TMain::toggleAutostart() {
    Autostart& entry = m_app.autostart();
    QString error;
    if (!entry.setEnabled(!entry.enabled(), &error))
        m_app.services().dialogs().showMessage(error);
    // The file decides the mark.
    m_menu->setAutostart(entry.enabled());
}

void TMain::Menu_Info() {
    // The receiver's lines as they always were; where the files are follows
    // after a blank line.
    m_app.services().dialogs().showMessage(m_app.infoText() + QStringLiteral("\n\n") + m_app.filesText());
}
