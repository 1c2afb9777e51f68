#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QKeyEvent;
class QToolButton;
class QWidget;

// The window's colours, fonts, pixel placing and small habits, shared by its parts.
namespace look {

inline const QColor kNavy(0, 0, 128);
inline const QColor kAqua(0, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kGreen(0, 128, 0);
inline const QColor kFuchsia(255, 0, 255);
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
inline const QColor kMaroon(128, 0, 0);
inline const QColor kYellow(255, 255, 0);
// The receiver's state: no colour of the digits (aqua), a station's name
// (lime) or a failure flash (red).
inline const QColor kOrange(255, 165, 0);
// Greyed, as disabled captions are on the desktop; readable on navy and on the
// sky-blue edits alike.
inline const QColor kDisabledText(128, 128, 128);

// The colour goes to the enabled states only: a disabled control must look
// disabled, whatever colour its caption has.
void setTextColor(QWidget* w, const QColor& c);

// The captions were measured in the desktop fonts of the window's home system.
// Where those are missing, Liberation Sans (metric-compatible with Arial) keeps
// them the width they were drawn for; a desktop's default sans is wider and cuts
// them.
QFont pixelFont(const QString& family, int px, bool bold = false);

// The colour a control group shows (an edit's field, any other widget's
// ground), kept on the widget so that it can be asked for again.
void setGroupColor(QWidget* group, const QColor& color);
QColor groupColor(const QWidget* group);

// A flat button with a one-letter caption, as the window's small buttons are.
QToolButton* flatButton(QWidget* parent, const QString& text, const QColor& color, const QString& hint);

// A surface the window is dragged by: the pointer's moves over it reach the
// window's drag.
void makeDragSurface(QWidget* w);

// Whether the receiver can be played, and why not, as a panel last heard it.
// It enables a control that needs the receiver (`own` is the control's own
// condition); the control's own hint is kept aside the first time, and while
// there is no receiver to play the reason follows it.
struct ReceiverGate {
    // As the application has it before its start: no receiver yet.
    bool ready = false;
    QString why;

    void enable(QWidget* control, bool own) const;
};

// A panel laid over another part of the window takes the pointer only where
// its controls stand; between them the pointer reaches what lies below.
void maskToChildren(QWidget* panel);

// The typed character as a key code: 8 for backspace, 13 for Enter, the
// character's code otherwise; 0 for keys that type nothing. Editing keys and
// short-cuts (Delete, Tab, the arrows, Home/End, Ctrl+A/C/V/X/Z) type nothing,
// even where the platform gives them a control character as text, so the
// edits' key filters leave them to the edit.
int keyCode(const QKeyEvent* e);

template <typename W> W* place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

} // namespace look
