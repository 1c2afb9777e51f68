#include "window/StationsPanel.h"

#include "window/Look.h"

#include "stations/StationBook.h"
#include "ui/SpinButton.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace look;

// The tuning group's place in the window: the add, rename and delete buttons
// stand in its bottom row.
constexpr QPoint kTuningGroup(8, 114);

} // namespace

StationsPanel::StationsPanel(StationBook& stations, QWidget* parent) : QFrame(parent), m_stations(stations) {
    setObjectName(QStringLiteral("StationsPanel"));
    build();
    nameControls();
    maskToChildren(this);
    bind();
    connectInput();
}

StationsPanel::~StationsPanel() {
    disconnect(&m_stations, nullptr, this, nullptr);
}

void StationsPanel::build() {
    ChangeChannel = place(new SpinButton(this), 147, 27, 40, 40);
    ChangeChannel->setRepeat(1000, 1000);
    ChangeChannel->setToolTip(tr("Переключение сохраненных радиостанций"));

    // As wide as the group below it: its own caption needs 168 pixels in Liberation
    // Sans, and a station's name may be longer still.
    // Empty until a poll has read the channel: the designed caption is no station's name.
    CH_NAME = place(new QLabel(this), 8, 97, 217, 16);
    CH_NAME->setFont(pixelFont(QStringLiteral("Arial"), 13));
    // A station's name is the user's text, never markup.
    CH_NAME->setTextFormat(Qt::PlainText);
    setTextColor(CH_NAME, kLime);
    CH_NAME->setToolTip(tr("Имя текущей радиостанции"));
    makeDragSurface(CH_NAME);

    CHANNEL_USB = place(new QGroupBox(tr(" Радиостанции 1-6 "), this), 232, 114, 144, 117);
    setTextColor(CHANNEL_USB, kAqua);
    setGroupColor(CHANNEL_USB, kNavy);
    CHANNEL_USB->setToolTip(tr("Сохраненные в приёмнике радиостанцииэ"));
    makeDragSurface(CHANNEL_USB);
    for (int k = 0; k < 6; ++k) {
        auto* e = place(new QLineEdit(CHANNEL_USB), k % 2 == 0 ? 11 : 78, 20 + 20 * (k / 2), 49, 21);
        setGroupColor(e, kSkyBlue);
        setTextColor(e, QColor(0, 0, 255));
        e->setToolTip(tr("Станция %1").arg(k + 1));
        // Numbered from 1, as the receiver's presets are.
        e->setObjectName(QStringLiteral("CHANNEL_USB%1").arg(k + 1));
        // Only what a frequency may hold is typed into it.
        e->installEventFilter(this);
        CHANNEL_USBn[k] = e;
    }
    CHANNEL_USB_READ = place(new QPushButton(tr("прочитать"), CHANNEL_USB), 8, 88, 60, 20);
    CHANNEL_USB_READ->setToolTip(tr("Чтение частот радиостанций, сохраненных в приёмнике"));
    CHANNEL_USB_SAVE = place(new QPushButton(tr("записать"), CHANNEL_USB), 73, 88, 62, 20);
    CHANNEL_USB_SAVE->setToolTip(tr("Запись частот радиостанций в приёмник"));
    // The captions must fit the small buttons the way the window was drawn.
    for (QPushButton* b : {CHANNEL_USB_READ, CHANNEL_USB_SAVE})
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));

    CHANNEL_ADD =
        place(flatButton(this, QStringLiteral("A"), kGreen, tr("Добавление радиостанции с текущей частотой")),
              kTuningGroup.x() + 103, kTuningGroup.y() + 92, 20, 20);
    CHANNEL_EDIT =
        place(flatButton(this, QStringLiteral("M"), kFuchsia, tr("Переименование текущей радиостанции")),
              kTuningGroup.x() + 141, kTuningGroup.y() + 92, 20, 20);
    CHANNEL_DEL = place(flatButton(this, QStringLiteral("D"), kRed, tr("Удаление текущей радиостанции")),
                        kTuningGroup.x() + 181, kTuningGroup.y() + 92, 20, 20);

#define VELKOR_NAMED(member)                                                                                 \
    { member, QStringLiteral(#member) }
    const std::pair<QObject*, QString> named[] = {
        VELKOR_NAMED(ChangeChannel),    VELKOR_NAMED(CH_NAME),          VELKOR_NAMED(CHANNEL_USB),
        VELKOR_NAMED(CHANNEL_USB_READ), VELKOR_NAMED(CHANNEL_USB_SAVE), VELKOR_NAMED(CHANNEL_ADD),
        VELKOR_NAMED(CHANNEL_EDIT),     VELKOR_NAMED(CHANNEL_DEL)};
#undef VELKOR_NAMED
    for (const auto& [object, name] : named)
        object->setObjectName(name);
}

void StationsPanel::nameControls() {
    ChangeChannel->setAccessibleName(tr("Переключение станций"));
    // The upper half goes up the list, to the previous station.
    ChangeChannel->setHalfNames(tr("Предыдущая станция"), tr("Следующая станция"));
    CHANNEL_USB->setAccessibleName(CHANNEL_USB->title().trimmed());
    for (int k = 0; k < int(CHANNEL_USBn.size()); ++k)
        CHANNEL_USBn[k]->setAccessibleName(tr("Станция %1, МГц").arg(k + 1));
    CHANNEL_USB_READ->setAccessibleName(tr("Прочитать станции из приёмника"));
    CHANNEL_USB_SAVE->setAccessibleName(tr("Записать станции в приёмник"));
    CHANNEL_ADD->setAccessibleName(tr("Добавить станцию"));
    CHANNEL_EDIT->setAccessibleName(tr("Переименовать станцию"));
    CHANNEL_DEL->setAccessibleName(tr("Удалить станцию"));
}

QList<QWidget*> StationsPanel::readingOrder(Part part) const {
    switch (part) {
    case Part::Switch:
        return {ChangeChannel};
    case Part::Edit:
        return {CHANNEL_ADD, CHANNEL_EDIT, CHANNEL_DEL};
    case Part::Presets: {
        QList<QWidget*> order(CHANNEL_USBn.begin(), CHANNEL_USBn.end());
        order << CHANNEL_USB_READ << CHANNEL_USB_SAVE;
        return order;
    }
    }
    return {};
}

void StationsPanel::setView(View view) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{CH_NAME, CHANNEL_USB, CHANNEL_ADD, CHANNEL_EDIT, CHANNEL_DEL})
        w->setVisible(view != View::Simple);
}

// ---- the station book, mirrored ----

void StationsPanel::bind() {
    StationBook& s = m_stations;
    connect(&s, &StationBook::captionChanged, this, &StationsPanel::showStationName);
    connect(&s, &StationBook::buttonsChanged, this, &StationsPanel::showStationButtons);
    connect(&s, &StationBook::presetTextChanged, this, &StationsPanel::showPreset);
    connect(&s, &StationBook::presetsPendingChanged, this, [this] {
        for (int k = 0; k < StationBook::PresetCount; ++k)
            showPreset(k);
    });
    connect(&s, &StationBook::presetsTintChanged, this,
            [this](Tint tint) { setGroupColor(CHANNEL_USB, tint == Tint::Red ? QColor(Qt::red) : kNavy); });
}

void StationsPanel::connectInput() {
    StationBook* s = &m_stations;
    connect(ChangeChannel, &SpinButton::upClicked, s, &StationBook::changeChannelUp);
    connect(ChangeChannel, &SpinButton::downClicked, s, &StationBook::changeChannelDown);
    connect(CHANNEL_ADD, &QToolButton::clicked, s, &StationBook::channelAdd);
    connect(CHANNEL_EDIT, &QToolButton::clicked, s, &StationBook::channelEdit);
    connect(CHANNEL_DEL, &QToolButton::clicked, s, &StationBook::channelDelete);
    connect(CHANNEL_USB_READ, &QPushButton::clicked, s, &StationBook::presetsRead);
    connect(CHANNEL_USB_SAVE, &QPushButton::clicked, s, &StationBook::presetsSave);
    for (int k = 0; k < StationBook::PresetCount; ++k)
        connect(CHANNEL_USBn[k], &QLineEdit::textChanged, this,
                [this, k](const QString& text) { m_stations.setPresetText(k, text); });
}

void StationsPanel::showPreset(int k) {
    QLineEdit* edit = CHANNEL_USBn[k];
    // A preset not read from this receiver yet is no value of it: the field
    // says it is being read instead.
    const bool pending = m_stations.presetPending(k);
    const QString text = pending ? QString() : m_stations.presetText(k);
    edit->setPlaceholderText(pending ? tr("чтение…") : QString());
    if (edit->text() != text) {
        // An empty field while reading is no text of the user's.
        const QSignalBlocker quiet(pending ? edit : nullptr);
        edit->setText(text);
    }
}

void StationsPanel::showStationName() {
    // A name from before the receiver went quiet or left is no longer what plays.
    const QString name = m_receiver.ready ? m_stations.caption() : QString();
    // A name longer than its place ends in an ellipsis rather than being cut
    // off inside a letter, and the hint shows it whole.
    const QString fitted =
        CH_NAME->fontMetrics().elidedText(name, Qt::ElideRight, CH_NAME->contentsRect().width());
    CH_NAME->setText(fitted);
    CH_NAME->setToolTip(fitted == name ? tr("Имя текущей радиостанции") : name);
    // A reader hears the station after the frequency, and on the station line
    // also when the line is empty.
    const QString station = !name.isEmpty()    ? name
                            : m_receiver.ready ? tr("Станция без имени")
                                               : tr("Нет станции");
    if (CH_NAME->accessibleName() != station)
        CH_NAME->setAccessibleName(station);
    emit stationShown(name, station);
}

void StationsPanel::showStationButtons() {
    m_receiver.enable(CHANNEL_EDIT, m_stations.editEnabled());
    m_receiver.enable(CHANNEL_ADD, m_stations.addEnabled());
    m_receiver.enable(CHANNEL_DEL, m_stations.deleteEnabled());
    m_receiver.enable(ChangeChannel, m_stations.switchEnabled());
}

void StationsPanel::showReceiverState(bool ready, const QString& why) {
    m_receiver = {ready, why};
    showStationName();
    showStationButtons();
    for (QWidget* w : std::initializer_list<QWidget*>{CHANNEL_USB_READ, CHANNEL_USB_SAVE})
        m_receiver.enable(w, true);
}

bool StationsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = keyCode(static_cast<QKeyEvent*>(event));
        for (QLineEdit* edit : CHANNEL_USBn)
            if (watched == edit && key != 0 && !StationBook::presetKeyPress(key))
                return true;
    }
    return QFrame::eventFilter(watched, event);
}
