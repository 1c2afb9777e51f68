// Builds the window: two panels with the radio and the factory test controls at
// their pixel positions, the pop-up menu (also the tray icon's) and the timers.
#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/Look.h"

#include "window/ScanWindow.h"
#include "window/StationMenu.h"
#include "window/ViewGeometry.h"
#include "platform/TrayIcon.h"
#include "receiver/RegisterMap.h"
#include "ui/FocusMark.h"
#include "ui/FocusReturn.h"
#include "ui/GradientBar.h"
#include "ui/LabelButton.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

using namespace look;

// The program's icon, in the small sizes it is drawn at here: every size is
// decoded as it is added, so no larger one is kept in memory for nothing. The
// files are read as the PNGs they are, by name: a reader left to find the
// format (as QIcon::addFile leaves it) loads every image plugin there is to ask
// each one.
QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/%1x%1/velkor.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

LabelButton* smallLabel(QWidget* parent, const QString& text, const QColor& color, int width, int height,
                        const QString& hint) {
    auto* l = new LabelButton(text, parent);
    l->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    setTextColor(l, color);
    l->resize(width, height);
    l->setToolTip(hint);
    return l;
}

QToolButton* flatButton(QWidget* parent, const QString& text, const QColor& color, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    setTextColor(b, color);
    b->setToolTip(hint);
    return b;
}

} // namespace

void TMain::buildWindow() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kNavy);
    pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    pal.setColor(QPalette::ToolTipText, Qt::black);
    // Disabled sliders and spin buttons grey out rather than look as usual.
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, kDisabledText);
    setPalette(pal);
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    resize(200, 97);
    setMouseTracking(true);
    installEventFilter(this);

    buildPanel();
    // The test view's panel, shown instead of the radio's in the factory's mode.
    TESTING = new FactoryPanel(m_app.factory(), this);
    makeDragSurface(TESTING);
    buildMenu();
    nameControls();
    setReadingOrder();

    TimerAutoHide = new QTimer(this);
    TimerAutoHide->setInterval(1000);

    // Every control goes through the window's event filter: presses (a drag
    // starts only on a drag surface), moves over the drag surfaces, clicks on
    // the corner labels, and key presses in the edits that filter their keys.
    // The menus are windows of their own and stay out of it.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->window() == this)
            child->installEventFilter(this);

    m_focusMark = new FocusMark(this);
    new FocusReturn(this);

    const QIcon icon = programIcon();
    TrayIconWrapper = new TrayIcon(this, icon, this);
    TrayIconWrapper->setContextMenu(m_menu);
    setWindowIcon(icon);
    nameObjects();
}

void TMain::buildPanel() {
    PANEL = new QFrame(this);
    PANEL->setGeometry(0, 0, 385, 240);
    PANEL->hide();
    setGroupColor(PANEL, kNavy);

    auto digits = [this](int left, int top, int w, int h, int dw, int dh, int pen, int spacing) {
        auto* d = place(new SevenSegmentDigits(PANEL), left, top, w, h);
        d->setDigitSize(dw, dh);
        d->setPenWidth(pen);
        d->setSpacing(spacing);
        // Transparent: the digit groups overlap by a few pixels, and an opaque
        // box would cut the neighbouring group's digit.
        d->setColors(kAqua, Qt::transparent);
        d->setToolTip(tr("Частота"));
        makeDragSurface(d);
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

    ChangeChannel = place(new SpinButton(PANEL), 147, 27, 40, 40);
    ChangeChannel->setRepeat(1000, 1000);
    ChangeChannel->setToolTip(tr("Переключение сохраненных радиостанций"));

    MODE = smallLabel(PANEL, tr("м"), kLime, 11, 16, tr("Смена вида Простой / Расширенный"));
    MINMIZE = smallLabel(PANEL, QStringLiteral("-"), kAqua, 7, 20, tr("Свернуть - Esc"));
    CLOSE = smallLabel(PANEL, QStringLiteral("x"), kRed, 8, 16, tr("Закрыть - Alt+F4"));
    placeLabels();

    VOLUME = place(new QSlider(Qt::Horizontal, PANEL), 8, 67, 153, 22);
    VOLUME->setRange(0, kMaxVolume);
    VOLUME->setSingleStep(1);
    VOLUME->setPageStep(1);
    VOLUME->setToolTip(tr("Изменение громкости"));

    VOLUME_MUTE =
        place(flatButton(PANEL, QStringLiteral("X"), kRed, tr("Выключение / включение звука (MUTE)")), 166,
              71, 20, 20);
    // Pressed in while the sound is off; a click still only asks the radio.
    VOLUME_MUTE->setCheckable(true);

    // As wide as the group below it: its own caption needs 168 pixels in Liberation
    // Sans, and a station's name may be longer still.
    // Empty until a poll has read the channel: the designed caption is no station's name.
    CH_NAME = place(new QLabel(PANEL), 8, 97, 217, 16);
    CH_NAME->setFont(pixelFont(QStringLiteral("Arial"), 13));
    // A station's name is the user's text, never markup.
    CH_NAME->setTextFormat(Qt::PlainText);
    setTextColor(CH_NAME, kLime);
    CH_NAME->setToolTip(tr("Имя текущей радиостанции"));
    makeDragSurface(CH_NAME);

    // Where the digits stand, the one place both views show; the station
    // switch beside it stays in sight, greyed.
    RECEIVER_STATE = place(new QLabel(PANEL), 8, 6, 137, 60);
    RECEIVER_STATE->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    RECEIVER_STATE->setWordWrap(true);
    RECEIVER_STATE->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(RECEIVER_STATE, kOrange);
    RECEIVER_STATE->hide();
    // The keys' first stop while it stands in the digits' place.
    RECEIVER_STATE->setFocusPolicy(Qt::TabFocus);
    makeDragSurface(RECEIVER_STATE);

    BASSBOOST = place(new QGroupBox(QStringLiteral(" Bass  Boost "), PANEL), 232, 19, 143, 90);
    setTextColor(BASSBOOST, kAqua);
    setGroupColor(BASSBOOST, kNavy);
    BASSBOOST->setToolTip(tr("Выбор уровня баса"));
    BassBoostItems = new QButtonGroup(BASSBOOST);
    const QStringList bassItems{tr("отключен"), tr("низкий"), tr("средний"), tr("высокий")};
    for (int i = 0; i < bassItems.size(); ++i) {
        auto* r = place(new QRadioButton(bassItems[i], BASSBOOST), 10, 16 + 17 * i, 125, 17);
        setTextColor(r, kAqua);
        BassBoostItems->addButton(r, i);
    }

    CHANNEL_USB = place(new QGroupBox(tr(" Радиостанции 1-6 "), PANEL), 232, 114, 144, 117);
    setTextColor(CHANNEL_USB, kAqua);
    setGroupColor(CHANNEL_USB, kNavy);
    CHANNEL_USB->setToolTip(tr("Сохраненные в приёмнике радиостанцииэ"));
    makeDragSurface(CHANNEL_USB);
    for (int k = 0; k < 6; ++k) {
        auto* e = place(new QLineEdit(CHANNEL_USB), k % 2 == 0 ? 11 : 78, 20 + 20 * (k / 2), 49, 21);
        setGroupColor(e, kSkyBlue);
        setTextColor(e, QColor(0, 0, 255));
        e->setToolTip(tr("Станция %1").arg(k + 1));
        CHANNEL_USBn[k] = e;
    }
    CHANNEL_USB_READ = place(new QPushButton(tr("прочитать"), CHANNEL_USB), 8, 88, 60, 20);
    CHANNEL_USB_READ->setToolTip(tr("Чтение частот радиостанций, сохраненных в приёмнике"));
    CHANNEL_USB_SAVE = place(new QPushButton(tr("записать"), CHANNEL_USB), 73, 88, 62, 20);
    CHANNEL_USB_SAVE->setToolTip(tr("Запись частот радиостанций в приёмник"));
    // The captions must fit the small buttons the way the window was drawn.
    for (QPushButton* b : {CHANNEL_USB_READ, CHANNEL_USB_SAVE})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

    GroupFreq = place(new QGroupBox(tr(" Настройка "), PANEL), 8, 114, 217, 117);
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

    CHANNEL_ADD = place(
        flatButton(GroupFreq, QStringLiteral("A"), kGreen, tr("Добавление радиостанции с текущей частотой")),
        103, 92, 20, 20);
    CHANNEL_EDIT =
        place(flatButton(GroupFreq, QStringLiteral("M"), kFuchsia, tr("Переименование текущей радиостанции")),
              141, 92, 20, 20);
    CHANNEL_DEL = place(flatButton(GroupFreq, QStringLiteral("D"), kRed, tr("Удаление текущей радиостанции")),
                        181, 92, 20, 20);

    makeDragSurface(PANEL);
}

void TMain::buildMenu() {
    m_menu = new PopupMenu(m_app.selfUpdate(), this);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { m_menu->setWindowShown(isVisible() && !isMinimized()); });
    addActions(m_menu->windowShortcuts());
}

// Every control carries its control's name as its object name (the menu's
// items have theirs from the menu): that is how the tests, and anything else
// from outside, find it.
void TMain::nameObjects() {
#define VELKOR_NAMED(member) {member, QStringLiteral(#member)}
    const std::pair<QObject*, QString> named[] = {
        VELKOR_NAMED(PANEL), VELKOR_NAMED(FREQ_M), VELKOR_NAMED(FREQ_100K), VELKOR_NAMED(FREQ_10K),
        VELKOR_NAMED(ChangeChannel), VELKOR_NAMED(MODE), VELKOR_NAMED(MINMIZE), VELKOR_NAMED(CLOSE),
        VELKOR_NAMED(VOLUME), VELKOR_NAMED(VOLUME_MUTE), VELKOR_NAMED(CH_NAME), VELKOR_NAMED(RECEIVER_STATE),
        VELKOR_NAMED(BASSBOOST), VELKOR_NAMED(BassBoostItems), VELKOR_NAMED(CHANNEL_USB),
        VELKOR_NAMED(CHANNEL_USB_READ), VELKOR_NAMED(CHANNEL_USB_SAVE), VELKOR_NAMED(GroupFreq),
        VELKOR_NAMED(ChangeFreq), VELKOR_NAMED(SEEK), VELKOR_NAMED(SEEK_STOP), VELKOR_NAMED(SNR),
        VELKOR_NAMED(RSSI), VELKOR_NAMED(SNR_CUR), VELKOR_NAMED(RSSI_CUR), VELKOR_NAMED(FREQENCY),
        VELKOR_NAMED(STEREO), VELKOR_NAMED(CHANNEL_ADD), VELKOR_NAMED(CHANNEL_EDIT), VELKOR_NAMED(CHANNEL_DEL),
        VELKOR_NAMED(TimerAutoHide),
        VELKOR_NAMED(TrayIconWrapper)};
#undef VELKOR_NAMED
    for (const auto& [object, name] : named)
        object->setObjectName(name);
    // The preset fields are numbered from 1, as the receiver's presets are.
    for (std::size_t k = 0; k < CHANNEL_USBn.size(); ++k)
        CHANNEL_USBn[k]->setObjectName(QStringLiteral("CHANNEL_USB%1").arg(k + 1));
    const auto bass = BassBoostItems->buttons();
    for (QAbstractButton* b : bass)
        b->setObjectName(QStringLiteral("BassBoostItem%1").arg(BassBoostItems->id(b)));
}

void TMain::connectHandlers() {
    Radio* r = &radio();
    StationBook* s = &stations();
    connect(TimerAutoHide, &QTimer::timeout, this, &TMain::TimerAutoHideTimer);

    connect(FREQENCY, &QSlider::valueChanged, r, &Radio::setChannel);
    connect(VOLUME, &QSlider::valueChanged, r, &Radio::setVolume);
    connect(STEREO, &QCheckBox::clicked, this, [this] {
        STEREO->setTristate(false);
        radio().setStereo(STEREO->checkState() == Qt::Checked);
    });
    connect(BassBoostItems, &QButtonGroup::idClicked, r, &Radio::chooseBassBoost);
    connect(ChangeFreq, &SpinButton::upClicked, r, &Radio::changeFreqUp);
    connect(ChangeFreq, &SpinButton::downClicked, r, &Radio::changeFreqDown);
    connect(SEEK, &SpinButton::upClicked, r, &Radio::seekUp);
    connect(SEEK, &SpinButton::downClicked, r, &Radio::seekDown);
    connect(SEEK_STOP, &QToolButton::clicked, r, &Radio::seekStop);
    connect(VOLUME_MUTE, &QToolButton::clicked, r, &Radio::volumeMute);
    // Qt flips the pressed look on the click; the sound decides it.
    connect(VOLUME_MUTE, &QToolButton::clicked, this, &TMain::showMute);
    connect(SNR, &QLineEdit::textChanged, this,
            [this](const QString& text) { radio().setThresholdText(Radio::Threshold::Snr, text); });
    connect(RSSI, &QLineEdit::textChanged, this,
            [this](const QString& text) { radio().setThresholdText(Radio::Threshold::Rssi, text); });

    connect(MODE, &LabelButton::clicked, this, &TMain::toggleView);
    connect(MINMIZE, &LabelButton::clicked, this, &TMain::Menu_Minimize);
    connect(CLOSE, &LabelButton::clicked, this, &TMain::Menu_Exit);

    connect(ChangeChannel, &SpinButton::upClicked, s, &StationBook::changeChannelUp);
    connect(ChangeChannel, &SpinButton::downClicked, s, &StationBook::changeChannelDown);
    connect(CHANNEL_ADD, &QToolButton::clicked, s, &StationBook::channelAdd);
    connect(CHANNEL_EDIT, &QToolButton::clicked, s, &StationBook::channelEdit);
    connect(CHANNEL_DEL, &QToolButton::clicked, s, &StationBook::channelDelete);
    connect(CHANNEL_USB_READ, &QPushButton::clicked, s, &StationBook::presetsRead);
    connect(CHANNEL_USB_SAVE, &QPushButton::clicked, s, &StationBook::presetsSave);
    for (int k = 0; k < StationBook::PresetCount; ++k)
        connect(CHANNEL_USBn[k], &QLineEdit::textChanged, this,
                [this, k](const QString& text) { stations().setPresetText(k, text); });

    connect(m_menu, &PopupMenu::showOrHideChosen, this, [this] {
        if (isVisible() && !isMinimized())
            Menu_Minimize();
        else
            TrayIconWrapper->ShowApplication();
    });
    connect(m_menu, &PopupMenu::stationsOpening, this, [this] {
        showStationNames();
        stations().menuOpened();
    });
    connect(m_menu, &PopupMenu::stationChosen, this, &TMain::Menu_Channel);
    connect(m_menu, &PopupMenu::exportChosen, &m_app.stationTransfer(), &StationTransfer::exportStations);
    connect(m_menu, &PopupMenu::importChosen, &m_app.stationTransfer(), &StationTransfer::importStations);
    connect(m_menu, &PopupMenu::memorySaveChosen, &m_app.receiverBackup(), &ReceiverBackup::saveMemory);
    connect(m_menu, &PopupMenu::memoryRestoreChosen, &m_app.receiverBackup(), &ReceiverBackup::restoreMemory);
    connect(m_menu, &PopupMenu::scanChosen, this, &TMain::Menu_Scan);
    // The entry is the desktop's file: the user may remove it elsewhere, so
    // the mark is read afresh whenever the submenu opens.
    connect(m_menu, &PopupMenu::settingsOpening, this,
            [this] { m_menu->setAutostart(m_app.autostart().enabled()); });
    connect(m_menu, &PopupMenu::viewChosen, this, &TMain::Menu_Mode);
    connect(m_menu, &PopupMenu::optionToggled, &m_app, &Application::toggleOption);
    connect(m_menu, &PopupMenu::autostartToggled, this, &TMain::toggleAutostart);
    connect(m_menu, &PopupMenu::languageChosen, &m_app, &Application::chooseLanguage);
    connect(m_menu, &PopupMenu::siteChosen, this, &TMain::Menu_WWW);
    connect(m_menu, &PopupMenu::infoChosen, this, &TMain::Menu_Info);
    connect(m_menu, &PopupMenu::updateChosen, &m_app.updater(), &Updater::Menu_Update);
    connect(&m_app.updater(), &Updater::menuUpdateEnabledChanged, m_menu, &PopupMenu::setUpdateEnabled);
    connect(m_menu, &PopupMenu::minimizeChosen, this, &TMain::Menu_Minimize);
    connect(m_menu, &PopupMenu::exitChosen, this, &TMain::Menu_Exit);

    PowerOffTimer* powerOff = &m_app.powerOff();
    connect(m_menu, &PopupMenu::powerOffCancelChosen, powerOff, &PowerOffTimer::cancel);
    connect(powerOff, &PowerOffTimer::countdownChanged, this,
            [this] { m_menu->setPowerOffCancelShown(m_app.powerOff().counting()); });
}

void TMain::makeDragSurface(QWidget* w) {
    w->setMouseTracking(true);
    w->setProperty("velkorDrag", true);
}

void TMain::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->popup(event->globalPos());
}

void TMain::Menu_Scan() {
    if (!m_scanWindow) {
        m_scanWindow = new ScanWindow(m_app, this);
        m_scanWindow->adjustSize();
        placeScanWindow();
    }
    m_scanWindow->show();
    m_scanWindow->raise();
    m_scanWindow->activateWindow();
}

void TMain::placeScanWindow() {
    // Beside this window on whichever side has room, so the digits, the corner
    // labels and the presets stay in sight and in reach during the sweep. The
    // window manager frames a new window only once it is shown: until then its
    // title bar and borders are allowed for.
    QSize size = m_scanWindow->frameGeometry().size();
    if (size == m_scanWindow->size())
        size += QSize(8, 2 * m_scanWindow->fontMetrics().height() + 8);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    if (screen.isValid())
        m_scanWindow->move(besideWindow(frameGeometry(), size, screen));
    else
        m_scanWindow->move(frameGeometry().topRight() + QPoint(8, 0));
}
