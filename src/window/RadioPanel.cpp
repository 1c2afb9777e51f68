#include "window/RadioPanel.h"

#include "window/Look.h"

#include "schedule/PowerOffTimer.h"

#include "ui/GradientBar.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>

namespace {

using namespace look;

// The frequency as the digits show it: "101,7", "101,75" (the 10 kHz digit
// only when it is not 0), with the locale's decimal separator.
QString digitsText(const ChannelDigits& digits) {
    QString text = QString::number(digits.mhz) + QLocale().decimalPoint() + QString::number(digits.hundreds);
    if (digits.tens != 0)
        text += QString::number(digits.tens);
    return text;
}

} // namespace

RadioPanel::RadioPanel(Radio& radio, QWidget* parent)
    : QFrame(parent), m_radio(radio), m_busyDelay(new QTimer(this)) {
    setObjectName(QStringLiteral("RadioPanel"));
    build();
    nameControls();
    maskToChildren(this);
    bind();
    connectInput();
}

RadioPanel::~RadioPanel() {
    disconnect(&m_radio, nullptr, this, nullptr);
}

bool RadioPanel::busyShown() const {
    return m_busyShown;
}

void RadioPanel::build() {
    auto digits = [this](int left, int top, int w, int h, int dw, int dh, int pen, int spacing) {
        auto* d = place(new SevenSegmentDigits(this), left, top, w, h);
        d->setDigitSize(dw, dh);
        d->setPenWidth(pen);
        d->setSpacing(spacing);
        // Transparent: the digit groups overlap by a few pixels, and an opaque
        // box would cut the neighbouring group's digit.
        d->setColors(kAqua, Qt::transparent);
        d->setToolTip(tr("Частота"));
        makeDragSurface(d);
        // The wheel over the digits steps the frequency.
        d->installEventFilter(this);
        return d;
    };
    FREQ_M = digits(10, 8, 84, 57, 20, 40, 3, 12);
    FREQ_M->setValue(64);
    FREQ_100K = digits(88, 23, 25, 38, 15, 30, 2, 5);
    FREQ_10K = digits(112, 23, 25, 38, 15, 30, 2, 5);
    // One stop for the keys and one reading for the three groups: the
    // megahertz say the whole frequency.
    FREQ_M->setFocusPolicy(Qt::TabFocus);
    FREQ_100K->setSpokenWith(FREQ_M);
    FREQ_10K->setSpokenWith(FREQ_M);

    VOLUME = place(new QSlider(Qt::Horizontal, this), 8, 67, 153, 22);
    VOLUME->setRange(0, kMaxVolume);
    VOLUME->setSingleStep(1);
    VOLUME->setPageStep(1);
    VOLUME->setToolTip(tr("Изменение громкости"));
    // A notch of the wheel is one step of the volume, not the desktop's
    // three lines of a list.
    VOLUME->installEventFilter(this);

    VOLUME_MUTE =
        place(flatButton(this, QStringLiteral("X"), kRed, tr("Выключение / включение звука (MUTE)")), 166, 71,
              20, 20);
    // Pressed in while the sound is off; a click still only asks the radio.
    VOLUME_MUTE->setCheckable(true);

    // Where the digits stand, the one place both views show; the station
    // switch beside it stays in sight, greyed.
    RECEIVER_STATE = place(new QLabel(this), 8, 6, 137, 60);
    RECEIVER_STATE->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    RECEIVER_STATE->setWordWrap(true);
    RECEIVER_STATE->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(RECEIVER_STATE, kOrange);
    RECEIVER_STATE->hide();
    // The keys' first stop while it stands in the digits' place.
    RECEIVER_STATE->setFocusPolicy(Qt::TabFocus);
    makeDragSurface(RECEIVER_STATE);

    // The time left of a countdown: a small line above the kilohertz, and
    // for the last minute in the digits' place (where it is made, so that the
    // panel's mask holds both places).
    COUNTDOWN = place(new QLabel(this), 8, 6, 137, 60);
    COUNTDOWN->setObjectName(QStringLiteral("COUNTDOWN"));
    COUNTDOWN->setAutoFillBackground(true);
    setGroupColor(COUNTDOWN, kNavy);
    setTextColor(COUNTDOWN, kOrange);
    COUNTDOWN->setGeometry(94, 6, 50, 17);
    COUNTDOWN->hide();
    makeDragSurface(COUNTDOWN);

    BASSBOOST = place(new QGroupBox(QStringLiteral(" Bass  Boost "), this), 232, 19, 143, 90);
    setTextColor(BASSBOOST, kAqua);
    setGroupColor(BASSBOOST, kNavy);
    BASSBOOST->setToolTip(tr("Выбор уровня баса"));
    BassBoostItems = new QButtonGroup(BASSBOOST);
    const QStringList bassItems{tr("отключен"), tr("низкий"), tr("средний"), tr("высокий")};
    for (int i = 0; i < bassItems.size(); ++i) {
        auto* r = place(new QRadioButton(bassItems[i], BASSBOOST), 10, 16 + 17 * i, 125, 17);
        setTextColor(r, kAqua);
        BassBoostItems->addButton(r, i);
        r->setObjectName(QStringLiteral("BassBoostItem%1").arg(i));
    }

    GroupFreq = place(new QGroupBox(tr(" Настройка "), this), 8, 114, 217, 117);
    setTextColor(GroupFreq, kAqua);
    setGroupColor(GroupFreq, kNavy);
    GroupFreq->setToolTip(tr("Настройки радиостанций, поиска"));
    makeDragSurface(GroupFreq);

    ChangeFreq = place(new SpinButton(GroupFreq), 14, 24, 30, 42);
    ChangeFreq->setRepeat(1000, 200);
    ChangeFreq->setToolTip(tr("Перестройка частоты (шаг 50кГц)"));
    SEEK = place(new SpinButton(GroupFreq), 54, 24, 30, 42);
    SEEK->setRepeat(1000, 500);
    SEEK->setToolTip(tr("Автоматический поиск станции по критерию SNR/RSSI"));
    SEEK_STOP =
        place(flatButton(GroupFreq, QStringLiteral("■"), kRed, tr("Остановка автопоиска")), 54, 24, 30, 42);
    SEEK_STOP->hide();

    auto thresholdEdit = [this](int top, const QString& label, const QString& hint) {
        auto* e = place(new QLineEdit(QStringLiteral("0"), GroupFreq), 119, top, 34, 21);
        setGroupColor(e, Qt::white);
        e->setToolTip(hint);
        // Only what a threshold may hold is typed into it.
        e->installEventFilter(this);
        auto* l = place(new QLabel(label, GroupFreq), 88, top + 3, 30, 15);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColor(l, kAqua);
        return e;
    };
    SNR = thresholdEdit(25, QStringLiteral("SNR"),
                        tr("Критерий поиска радиостанции по отношению сигнал/шум, SNR=1...255 (Enter - "
                           "запись в приёмник)"));
    RSSI = thresholdEdit(45, QStringLiteral("RSSI"),
                         tr("Критерий поиска радиостанции по мощности сигнала, RSSI=1...31 (Enter - "
                            "запись в приёмник)"));

    SNR_CUR = place(new GradientBar(GroupFreq), 155, 28, 47, 15);
    SNR_CUR->setMaximum(255);
    SNR_CUR->setToolTip(tr("Текущее значение SNR"));
    makeDragSurface(SNR_CUR);
    RSSI_CUR = place(new GradientBar(GroupFreq), 155, 49, 47, 15);
    RSSI_CUR->setMaximum(31);
    RSSI_CUR->setToolTip(tr("Текущее значение RSSI"));
    makeDragSurface(RSSI_CUR);

    FREQENCY = place(new QSlider(Qt::Horizontal, GroupFreq), 8, 67, 200, 22);
    FREQENCY->setRange(0, kMaxChannel);
    FREQENCY->setSingleStep(1);
    FREQENCY->setPageStep(1);
    FREQENCY->setToolTip(tr("Изменение текущей частоты приемника"));

    STEREO = place(new QCheckBox(tr("Стерео"), GroupFreq), 13, 93, 68, 17);
    STEREO->setTristate(true);
    STEREO->setCheckState(Qt::PartiallyChecked);
    setTextColor(STEREO, kAqua);
    STEREO->setToolTip(tr("Выбор режима моно/стерео"));
    makeDragSurface(STEREO);

#define VELKOR_NAMED(member)                                                                                 \
    { member, QStringLiteral(#member) }
    const std::pair<QObject*, QString> named[] = {
        VELKOR_NAMED(FREQ_M),     VELKOR_NAMED(FREQ_100K),      VELKOR_NAMED(FREQ_10K),
        VELKOR_NAMED(VOLUME),     VELKOR_NAMED(VOLUME_MUTE),    VELKOR_NAMED(RECEIVER_STATE),
        VELKOR_NAMED(BASSBOOST),  VELKOR_NAMED(BassBoostItems), VELKOR_NAMED(GroupFreq),
        VELKOR_NAMED(ChangeFreq), VELKOR_NAMED(SEEK),           VELKOR_NAMED(SEEK_STOP),
        VELKOR_NAMED(SNR),        VELKOR_NAMED(RSSI),           VELKOR_NAMED(SNR_CUR),
        VELKOR_NAMED(RSSI_CUR),   VELKOR_NAMED(FREQENCY),       VELKOR_NAMED(STEREO)};
#undef VELKOR_NAMED
    for (const auto& [object, name] : named)
        object->setObjectName(name);
}

void RadioPanel::nameControls() {
    // The digits read "Частота 101,7 МГц" and the station after it (see
    // showChannel and showStation); the kilohertz groups are read with them.
    FREQ_M->setAccessibleName(tr("Частота"));
    RECEIVER_STATE->setAccessibleDescription(tr("Состояние приёмника"));
    COUNTDOWN->setAccessibleName(tr("Время до выключения"));
    VOLUME->setAccessibleName(tr("Громкость"));
    // Pressed in while the sound is off.
    VOLUME_MUTE->setAccessibleName(tr("Выключить звук"));
    BASSBOOST->setAccessibleName(tr("Усиление баса"));
    for (QAbstractButton* item : BassBoostItems->buttons())
        item->setAccessibleDescription(BASSBOOST->toolTip());
    GroupFreq->setAccessibleName(GroupFreq->title().trimmed());
    ChangeFreq->setAccessibleName(tr("Перестройка частоты"));
    ChangeFreq->setHalfNames(tr("Частота выше"), tr("Частота ниже"));
    SEEK->setAccessibleName(tr("Автопоиск"));
    SEEK->setHalfNames(tr("Поиск вверх"), tr("Поиск вниз"));
    SEEK_STOP->setAccessibleName(tr("Остановить поиск"));
    SNR->setAccessibleName(tr("Порог SNR"));
    RSSI->setAccessibleName(tr("Порог RSSI"));
    SNR_CUR->setAccessibleName(QStringLiteral("SNR"));
    RSSI_CUR->setAccessibleName(QStringLiteral("RSSI"));
    FREQENCY->setAccessibleName(tr("Настройка частоты"));
}

QList<QWidget*> RadioPanel::readingOrder(Part part) const {
    switch (part) {
    case Part::Top:
        return {RECEIVER_STATE, FREQ_M};
    case Part::Audio:
        return {VOLUME, VOLUME_MUTE};
    case Part::Tuning:
        return {ChangeFreq, SEEK, SEEK_STOP, SNR, RSSI, FREQENCY, STEREO};
    case Part::Bass: {
        QList<QWidget*> items;
        for (QAbstractButton* item : BassBoostItems->buttons())
            items << item;
        return items;
    }
    }
    return {};
}

void RadioPanel::setView(View view) {
    for (QWidget* w : {static_cast<QWidget*>(BASSBOOST), static_cast<QWidget*>(GroupFreq)})
        w->setVisible(view != View::Simple);
}

// ---- the radio's state, mirrored ----

void RadioPanel::bind() {
    Radio& r = m_radio;
    connect(&r, &Radio::channelChanged, this, &RadioPanel::showChannel);
    connect(&r, &Radio::volumeChanged, this, [this](int volume) {
        const QSignalBlocker quiet(VOLUME);
        VOLUME->setValue(volume);
        showMute();
    });
    connect(&r, &Radio::audioControlsEnabledChanged, this, [this](bool on) {
        m_receiver.enable(VOLUME_MUTE, on);
        m_receiver.enable(VOLUME, on);
    });
    connect(&r, &Radio::bassBoostChanged, this, [this](int level) {
        const QSignalBlocker quiet(BassBoostItems);
        if (QAbstractButton* b = BassBoostItems->button(level))
            b->setChecked(true);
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
        const QString text = m_radio.thresholdText(which);
        // The user's own typing is already there; setting it again would move
        // the cursor.
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(&r, &Radio::signalChanged, this, &RadioPanel::showSignal);
    connect(&r, &Radio::seekingChanged, this, [this](bool seeking) {
        // The stop button stands where the seek's button was, and so does the
        // keyboard's focus.
        QWidget* shown = seeking ? static_cast<QWidget*>(SEEK_STOP) : SEEK;
        QWidget* hidden = seeking ? static_cast<QWidget*>(SEEK) : SEEK_STOP;
        const bool focused = window()->focusWidget() == hidden;
        shown->setVisible(true);
        hidden->setVisible(false);
        if (focused)
            shown->setFocus(Qt::OtherFocusReason);
    });
    connect(&r, &Radio::tintChanged, this, &RadioPanel::showTint);
    // A change of channel that keeps the receiver busy past a moment shows
    // that it was taken: the digits dim and the pointer turns busy over the
    // window until it is done.
    m_busyDelay->setObjectName(QStringLiteral("busyDelay"));
    m_busyDelay->setSingleShot(true);
    m_busyDelay->setInterval(kBusySignMs);
    connect(m_busyDelay, &QTimer::timeout, this, [this] { showBusy(true); });
    connect(&r, &Radio::tuningChanged, this, [this](bool tuning) {
        if (tuning) {
            m_busyDelay->start();
            return;
        }
        m_busyDelay->stop();
        showBusy(false);
    });
    showChannel();
}

void RadioPanel::showBusy(bool busy) {
    if (busy == m_busyShown)
        return;
    m_busyShown = busy;
    QColor lit = kAqua;
    if (busy)
        lit.setAlphaF(0.55);
    for (SevenSegmentDigits* digits : {FREQ_M, FREQ_100K, FREQ_10K})
        digits->setColors(lit, Qt::transparent);
    if (busy)
        window()->setCursor(Qt::BusyCursor);
    else
        window()->unsetCursor();
}

void RadioPanel::connectInput() {
    Radio* r = &m_radio;
    connect(FREQENCY, &QSlider::valueChanged, r, &Radio::setChannel);
    connect(VOLUME, &QSlider::valueChanged, r, &Radio::setVolume);
    connect(STEREO, &QCheckBox::clicked, this, [this] {
        STEREO->setTristate(false);
        m_radio.setStereo(STEREO->checkState() == Qt::Checked);
    });
    connect(BassBoostItems, &QButtonGroup::idClicked, r, &Radio::chooseBassBoost);
    connect(ChangeFreq, &SpinButton::upClicked, r, &Radio::changeFreqUp);
    connect(ChangeFreq, &SpinButton::downClicked, r, &Radio::changeFreqDown);
    connect(SEEK, &SpinButton::upClicked, r, &Radio::seekUp);
    connect(SEEK, &SpinButton::downClicked, r, &Radio::seekDown);
    connect(SEEK_STOP, &QToolButton::clicked, r, &Radio::seekStop);
    connect(VOLUME_MUTE, &QToolButton::clicked, r, &Radio::volumeMute);
    // Qt flips the pressed look on the click; the sound decides it.
    connect(VOLUME_MUTE, &QToolButton::clicked, this, &RadioPanel::showMute);
    connect(SNR, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_radio.setThresholdText(Radio::Threshold::Snr, text); });
    connect(RSSI, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_radio.setThresholdText(Radio::Threshold::Rssi, text); });
}

void RadioPanel::showChannel() {
    const ChannelDigits digits = m_radio.digits();
    if (!m_radio.channelKnown()) {
        // A channel the receiver was never read at would be a guess.
        FREQ_M->showDashes(2);
        FREQ_100K->showDashes(1);
        FREQ_10K->showDashes(1);
        FREQ_M->setSpokenValue(tr("частота ещё не прочитана"));
    } else {
        FREQ_M->setValue(digits.mhz);
        FREQ_100K->setValue(digits.hundreds);
        FREQ_10K->setValue(digits.tens);
        FREQ_M->setSpokenValue(tr("%1 МГц").arg(digitsText(digits)));
    }
    const QSignalBlocker quiet(FREQENCY);
    FREQENCY->setValue(m_radio.channel());
}

void RadioPanel::showSignal() {
    SNR_CUR->setPosition(m_radio.snr());
    SNR_CUR->setToolTip(m_radio.snrHint());
    RSSI_CUR->setPosition(m_radio.rssi());
    RSSI_CUR->setToolTip(m_radio.rssiHint());
}

void RadioPanel::showTint(Radio::Group group) {
    const bool red = m_radio.tint(group) == Tint::Red;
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

void RadioPanel::showMute() {
    // The sound is off at level 0, whichever way it got there; the button
    // then stands pressed in, in yellow, as a lit warning would.
    const bool muted = m_radio.volume() == 0;
    VOLUME_MUTE->setChecked(muted);
    QPalette pal = VOLUME_MUTE->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, muted ? QColor(255, 255, 0) : QColor(255, 0, 0));
    VOLUME_MUTE->setPalette(pal);
    VOLUME_MUTE->setProperty("velkorHint", tr("Выключение / включение звука (MUTE)") + QLatin1Char('\n') +
                                               (muted ? tr("Звук выключен") : tr("Звук включён")));
    m_receiver.enable(VOLUME_MUTE, m_radio.audioControlsEnabled());
}

void RadioPanel::showReceiverState(bool ready, const QString& why, const QString& hint) {
    m_receiver = {ready, why};
    RECEIVER_STATE->setText(why);
    RECEIVER_STATE->setToolTip(hint.isEmpty() ? why : hint);
    // The digits would show a channel nobody can hear. The two stand in each
    // other's place, also as the keyboard's first stop.
    QWidget* before = ready ? static_cast<QWidget*>(RECEIVER_STATE) : FREQ_M;
    QWidget* now = ready ? static_cast<QWidget*>(FREQ_M) : RECEIVER_STATE;
    const bool focused = window()->focusWidget() == before;
    for (QWidget* digits : {FREQ_M, FREQ_100K, FREQ_10K})
        digits->setVisible(ready);
    RECEIVER_STATE->setVisible(!ready);
    if (focused)
        now->setFocus(Qt::OtherFocusReason);
    m_receiver.enable(VOLUME, m_radio.audioControlsEnabled());
    showMute();
    for (QWidget* w :
         std::initializer_list<QWidget*>{BASSBOOST, ChangeFreq, SEEK, SNR, RSSI, FREQENCY, STEREO})
        m_receiver.enable(w, true);
}

void RadioPanel::showStation(const QString& name, const QString& spoken) {
    for (QWidget* digits : {FREQ_M, FREQ_100K, FREQ_10K})
        digits->setToolTip(name);
    if (FREQ_M->accessibleDescription() != spoken)
        FREQ_M->setAccessibleDescription(spoken);
}

void RadioPanel::showCountdown(int seconds, const QString& what) {
    if (seconds < 0) {
        COUNTDOWN->hide();
        return;
    }
    const QString time = PowerOffTimer::minutesSecondsText(seconds);
    // The last minute is what the user must not miss: it covers the digits.
    const bool last = seconds <= 60;
    if (last) {
        COUNTDOWN->setGeometry(8, 6, 137, 60);
        COUNTDOWN->setFont(pixelFont(QStringLiteral("Arial"), 36, true));
        COUNTDOWN->setAlignment(Qt::AlignCenter);
    } else {
        COUNTDOWN->setGeometry(94, 6, 50, 17);
        COUNTDOWN->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
        COUNTDOWN->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    COUNTDOWN->setText(time);
    const QString hint = what + QLatin1Char(' ') + time;
    COUNTDOWN->setToolTip(hint);
    if (COUNTDOWN->accessibleDescription() != hint)
        COUNTDOWN->setAccessibleDescription(hint);
    COUNTDOWN->raise();
    COUNTDOWN->show();
}

void RadioPanel::showVolumeNote(const QString& note) {
    // The hint a greyed slider adds its reason to.
    VOLUME->setProperty("velkorHint", note.isEmpty() ? tr("Изменение громкости")
                                                     : tr("Изменение громкости") + QLatin1Char('\n') + note);
    m_receiver.enable(VOLUME, m_radio.audioControlsEnabled());
    VOLUME->setAccessibleDescription(VOLUME->toolTip());
}

namespace {

// The whole notches of a wheel's turn, signed; what a fine-grained wheel turns
// short of a notch waits in `pending` for its next turn.
int wholeNotches(int& pending, int delta) {
    pending += delta;
    const int notches = pending / QWheelEvent::DefaultDeltasPerStep;
    pending -= notches * QWheelEvent::DefaultDeltasPerStep;
    return notches;
}

} // namespace

bool RadioPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == FREQ_M || watched == FREQ_100K || watched == FREQ_10K)) {
        if (!m_receiver.ready)
            return true;
        // One notch steps one channel.
        const int notches = wholeNotches(m_wheelDelta, static_cast<QWheelEvent*>(event)->angleDelta().y());
        for (int n = 0; n < notches; ++n)
            m_radio.changeFreqUp();
        for (int n = 0; n > notches; --n)
            m_radio.changeFreqDown();
        return true;
    }
    if (event->type() == QEvent::Wheel && watched == VOLUME) {
        if (!VOLUME->isEnabled())
            return true;
        // A sideways wheel turns as the slider is laid out, right for louder.
        const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
        const int notches = wholeNotches(m_volumeWheelDelta,
                                         std::abs(angle.y()) >= std::abs(angle.x()) ? angle.y() : -angle.x());
        for (int n = 0; n < notches; ++n)
            VOLUME->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        for (int n = 0; n > notches; --n)
            VOLUME->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return true;
    }
    if (event->type() == QEvent::KeyPress && (watched == SNR || watched == RSSI)) {
        const int key = keyCode(static_cast<QKeyEvent*>(event));
        const Radio::Threshold which = watched == SNR ? Radio::Threshold::Snr : Radio::Threshold::Rssi;
        // The radio says whether the key goes on to the edit.
        if (key != 0 && !m_radio.thresholdKeyPress(which, key))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}
