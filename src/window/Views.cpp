// Views, dragging, hiding to the tray and the web links.
#include "window/TMain.h"

#include "window/FactoryPanel.h"
#include "window/RadioPanel.h"
#include "window/StationsPanel.h"

#include "desktop/MediaControls.h"
#include "platform/Shell.h"
#include "platform/TrayIcon.h"
#include "radio/Radio.h"
#include "ui/LabelButton.h"
#include "window/ScanWindow.h"
#include "window/ViewGeometry.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <iterator>

#include "VelkorConfig.h"

namespace {

QRect desktopRect() {
    QRect all;
    for (QScreen* s : QGuiApplication::screens())
        all = all.united(s->geometry());
    return all;
}

QList<QRect> screenRects() {
    QList<QRect> rects;
    for (QScreen* s : QGuiApplication::screens())
        rects << s->availableGeometry();
    return rects;
}

} // namespace

void TMain::toggleView() {
    Menu_Mode(m_app.view() == View::Advanced ? View::Simple : View::Advanced);
}

void TMain::Menu_Mode(View view) {
    if (view == View::None)
        return;

    const bool wasActive = isActiveWindow();
    hide();
    // A switch is never half done: its writes reach the file as one save, made
    // once the window stands in its new view, so that a save the file refuses
    // is reported over it.
    SettingsFile& settings = m_app.settings();
    settings.beginBatch();
    if (view != View::Test) {
        // Each of the two views keeps its own position.
        struct Shape {
            View view;
            QString mode;
            QSize size;
        };
        const Shape simple{View::Simple, QStringLiteral("SIMPLE"), QSize(200, 97)};
        const Shape advanced{View::Advanced, QStringLiteral("ADVANCED"), QSize(385, 240)};
        const Shape& to = view == View::Simple ? simple : advanced;
        const Shape& from = view == View::Simple ? advanced : simple;
        if (m_app.view() == from.view)
            settings.setPosition(from.view, pos());
        settings.setText(Setting::Mode, to.mode);
        resize(to.size);
        const QPoint stored = settings.position(to.view);
        move(reachablePosition(stored.x(), stored.y(), size(), screenRects(), QPoint(100, 100)));
    }

    m_menu->setView(view, m_app.testMode());
    m_app.setView(view);
    const bool test = view == View::Test;
    TESTING->setVisible(test);
    PANEL->setVisible(!test);
    m_radioPanel->setView(view);
    m_stationsPanel->setView(view);
    if (test) {
        radio().setPolling(false);
        resize(300, 200);
        move(centredOnDesktop(desktopRect(), size()));
    } else {
        radio().setPolling(true);
    }
    PANEL->setGeometry(rect());
    TESTING->setGeometry(rect());
    placeLabels();
    if (TrayIconWrapper)
        TrayIconWrapper->ShowApplication();
    else
        show();
    // Hidden and shown again at once, the window stays the desktop's active
    // one, but Qt's widgets took it for gone: without a word to them the
    // keys would move a focus that is neither marked nor told to a reader.
    if (wasActive && !isActiveWindow() && windowHandle() && QGuiApplication::focusWindow() == windowHandle())
        QApplication::setActiveWindow(this);
    // The other view may be larger or stand elsewhere: an open scan window
    // that now covers this one moves aside.
    if (m_scanWindow && m_scanWindow->isVisible() &&
        m_scanWindow->frameGeometry().intersects(frameGeometry()))
        placeScanWindow();
    settings.commitBatch();
}

void TMain::placeLabels() {
    const int w = width();
    CLOSE->move(w - 22, 5);
    MINMIZE->move(w - 36, 5);
    MODE->move(w - 54, 5);
}

// The test panel was drawn 241 pixels wide; its controls keep their left edges
// and take up whatever width the panel has beyond that.
void TMain::Menu_Minimize() {
    TrayIconWrapper->HideApplication();
}

void TMain::TimerAutoHideTimer() {
    TimerAutoHide->stop();
    Menu_Minimize();
}

void TMain::FormMouseMove(QObject*, Qt::MouseButtons buttons, QPoint pos) {
    // Any mouse activity over the window pushes the next poll back a full period.
    radio().restartPoll();
    if (!(buttons & Qt::LeftButton)) {
        DragActive = false;
        return;
    }
    if (!DragActive) {
        DragStartX = pos.x();
        DragStartY = pos.y();
        DragActive = true;
        return;
    }
    // The window system's own move also works where a window may not place
    // itself (Wayland). It has the pointer until the button is up, and may
    // keep the release from us: this press is over as far as we are concerned.
    if (startSystemMove && startSystemMove()) {
        DragActive = false;
        m_pressTarget = nullptr;
        return;
    }
    move(x() + (pos.x() - DragStartX), y() + (pos.y() - DragStartY));
}

void TMain::Menu_WWW(PopupMenu::Site site) {
    switch (site) {
    case PopupMenu::Site::News:
        m_app.services().shell().openUrl(
            QUrl(QStringLiteral("http://%1/main/bynew.php").arg(QString::fromUtf8(VELKOR_NEWS_HOST))));
        break;
    case PopupMenu::Site::Help:
        m_app.services().shell().openUrl(
            QUrl(QStringLiteral("http://%1/Velkor_FAQ").arg(QString::fromUtf8(VELKOR_HELP_HOST))));
        break;
    }
}

void TMain::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Menu_Minimize();
}

bool TMain::menuKey(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_Home && mods == Qt::NoModifier) ||
           (e->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
           (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool TMain::radioKey(const QObject* watched, const QKeyEvent* e) {
    // An edit field keeps every key it is given, also those it does not use.
    for (const QObject* field : {watched, static_cast<const QObject*>(QApplication::focusWidget())}) {
        if (qobject_cast<const QLineEdit*>(field) || qobject_cast<const QAbstractSpinBox*>(field))
            return false;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (menuKey(e)) {
        m_menu->popup(mapToGlobal(rect().center()));
        return true;
    }
    Radio& r = radio();
    // Greyed controls take no keys either.
    if (!m_app.receiverReady()) {
        static const int kRadioKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown,
                                         Qt::Key_Plus, Qt::Key_Minus, Qt::Key_M,      0x042C};
        return std::find(std::begin(kRadioKeys), std::end(kRadioKeys), e->key()) != std::end(kRadioKeys);
    }
    switch (e->key()) {
    case Qt::Key_Left:
        r.changeFreqDown();
        return true;
    case Qt::Key_Right:
        r.changeFreqUp();
        return true;
    // The station switch's own arrows: up to the previous entry, down to the next.
    case Qt::Key_PageUp:
        if (stations().switchEnabled())
            stations().changeChannelUp();
        return true;
    case Qt::Key_PageDown:
        if (stations().switchEnabled())
            stations().changeChannelDown();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // The slider takes nothing while a fade runs; neither do the keys.
        if (r.audioControlsEnabled())
            r.setVolume(r.volume() + (e->key() == Qt::Key_Plus ? 1 : -1));
        return true;
    // M, and the same key under the Russian layout (Ь; letters come as their
    // upper-case code).
    case Qt::Key_M:
    case 0x042C:
        if (r.audioControlsEnabled())
            r.volumeMute();
        return true;
    default:
        return false;
    }
}

void TMain::bindMediaKeys() {
    m_media = new MediaControls(m_app.services(), radio(), stations(), this);
    // As shortcuts, they are the window's own while it is active: the system
    // then leaves its volume alone and no other player acts on them too.
    const auto bind = [this](Qt::Key key, std::function<void()> action) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, std::move(action));
    };
    MediaControls& media = *m_media;
    bind(Qt::Key_MediaTogglePlayPause, [&media] { media.playPause(); });
    bind(Qt::Key_MediaPlay, [&media] { media.play(); });
    bind(Qt::Key_MediaPause, [&media] { media.pause(); });
    bind(Qt::Key_MediaStop, [&media] { media.pause(); });
    bind(Qt::Key_VolumeMute, [&media] { media.playPause(); });
    bind(Qt::Key_VolumeUp, [&media] { media.stepVolume(1); });
    bind(Qt::Key_VolumeDown, [&media] { media.stepVolume(-1); });
    bind(Qt::Key_MediaNext, [&media] { media.next(); });
    bind(Qt::Key_MediaPrevious, [&media] { media.previous(); });
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The first widget to see a press is the one under the mouse; a moving
        // press drags the window only when that widget is a drag surface.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_pressTarget)
            m_pressTarget = watched;
        break;
    case QEvent::MouseMove: {
        if (watched != this && !watched->property("velkorDrag").toBool())
            break;
        auto* e = static_cast<QMouseEvent*>(event);
        if ((e->buttons() & Qt::LeftButton) && watched != m_pressTarget)
            break;
        FormMouseMove(watched, e->buttons(), e->position().toPoint());
        // Handled here; a parent surface must not see it again in its own coordinates.
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_pressTarget = nullptr;
        break;
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        if (radioKey(watched, e))
            return true;
        // Return presses the focused button as Space does; a window that is no
        // dialog has no default button to take it.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat() &&
            watched == QApplication::focusWidget()) {
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        // What an edit takes is its panel's to filter.
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
