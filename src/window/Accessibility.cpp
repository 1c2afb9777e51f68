// What a screen reader and a keyboard user find in the window: the controls'
// accessible names and descriptions, and the order Tab takes through them.
#include "window/TMain.h"

#include "window/FactoryPanel.h"

#include "ui/GradientBar.h"
#include "ui/LabelButton.h"
#include "ui/SevenSegmentDigits.h"
#include "ui/SpinButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <vector>

namespace {

// The window is a window to a reader, as a main window or a dialog is, so that
// its title is read when it comes to the front.
QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TMain") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void TMain::nameControls() {
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)installed;
    setAccessibleDescription(tr("Управление USB FM-радиоприёмником"));

    // The digits read "Частота 101,7 МГц" and the station after it (see
    // showChannel and showStationName); the kilohertz groups are read with them.
    FREQ_M->setAccessibleName(tr("Частота"));
    RECEIVER_STATE->setAccessibleDescription(tr("Состояние приёмника"));
    ChangeChannel->setAccessibleName(tr("Переключение станций"));
    // The upper half goes up the list, to the previous station.
    ChangeChannel->setHalfNames(tr("Предыдущая станция"), tr("Следующая станция"));
    MODE->setAccessibleName(tr("Сменить вид"));
    MINMIZE->setAccessibleName(tr("Свернуть"));
    CLOSE->setAccessibleName(tr("Закрыть"));
    VOLUME->setAccessibleName(tr("Громкость"));
    // Pressed in while the sound is off.
    VOLUME_MUTE->setAccessibleName(tr("Выключить звук"));

    BASSBOOST->setAccessibleName(tr("Усиление баса"));
    for (QAbstractButton* item : BassBoostItems->buttons())
        item->setAccessibleDescription(BASSBOOST->toolTip());
    CHANNEL_USB->setAccessibleName(CHANNEL_USB->title().trimmed());
    for (int k = 0; k < int(CHANNEL_USBn.size()); ++k)
        CHANNEL_USBn[k]->setAccessibleName(tr("Станция %1, МГц").arg(k + 1));
    CHANNEL_USB_READ->setAccessibleName(tr("Прочитать станции из приёмника"));
    CHANNEL_USB_SAVE->setAccessibleName(tr("Записать станции в приёмник"));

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
    CHANNEL_ADD->setAccessibleName(tr("Добавить станцию"));
    CHANNEL_EDIT->setAccessibleName(tr("Переименовать станцию"));
    CHANNEL_DEL->setAccessibleName(tr("Удалить станцию"));

    // Everything else says what its hint says. The hints that change later
    // (a greyed control's reason, the signal's figures) stay hints.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->accessibleDescription().isEmpty() && !w->toolTip().isEmpty())
            w->setAccessibleDescription(w->toolTip());
}

void TMain::setReadingOrder() {
    std::vector<QWidget*> order{RECEIVER_STATE, FREQ_M, ChangeChannel, VOLUME,       VOLUME_MUTE,
                                ChangeFreq,     SEEK,   SEEK_STOP,     SNR,          RSSI,
                                FREQENCY,       STEREO, CHANNEL_ADD,   CHANNEL_EDIT, CHANNEL_DEL};
    for (QAbstractButton* item : BassBoostItems->buttons())
        order.push_back(item);
    order.insert(order.end(), CHANNEL_USBn.begin(), CHANNEL_USBn.end());
    order.insert(order.end(), {CHANNEL_USB_READ, CHANNEL_USB_SAVE, MODE, MINMIZE, CLOSE});
    const QList<QWidget*> testing = TESTING->readingOrder();
    order.insert(order.end(), testing.begin(), testing.end());
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}
