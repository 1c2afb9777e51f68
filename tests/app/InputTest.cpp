/*
 * Sends made-up key and mouse events to the widgets of the main window and checks what they let
 * through. press and mouse use sendEvent, which handles the event before it returns, so the result
 * can be read on the next line without running an event loop. Tables drive the key sequences for
 * the preset and SNR fields and the release points for the corner labels; single tests cover Tab,
 * stray presses, typed letters and the marks in the station menu.
 */
#include "support/TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// One key as the desktop delivers it: editing keys and short-cuts come with the
// control character the platform gives them as text.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Read as Latin-1; empty for keys that produce no text, such as the arrows.
    const char* text;
};

// The control characters matter: a filter that judged by text alone would see something other than
// a digit or separator and swallow the key, so that Ctrl+V, which arrives as \x16, would not
// paste.
const Key kDelete{Qt::Key_Delete, Qt::NoModifier, "\x7f"};
const Key kBackspace{Qt::Key_Backspace, Qt::NoModifier, "\b"};
const Key kLeft{Qt::Key_Left, Qt::NoModifier, ""};
const Key kRight{Qt::Key_Right, Qt::NoModifier, ""};
const Key kHome{Qt::Key_Home, Qt::NoModifier, ""};
const Key kEnd{Qt::Key_End, Qt::NoModifier, ""};
const Key kSelectAll{Qt::Key_A, Qt::ControlModifier, "\x01"};
const Key kCopy{Qt::Key_C, Qt::ControlModifier, "\x03"};
const Key kPaste{Qt::Key_V, Qt::ControlModifier, "\x16"};
const Key kCut{Qt::Key_X, Qt::ControlModifier, "\x18"};
const Key kUndo{Qt::Key_Z, Qt::ControlModifier, "\x1a"};
const Key kPoint{Qt::Key_Period, Qt::NoModifier, "."};
const Key kComma{Qt::Key_Comma, Qt::NoModifier, ","};
const Key kNine{Qt::Key_9, Qt::NoModifier, "9"};
const Key kLetter{Qt::Key_A, Qt::NoModifier, "a"};

// Sends both halves of a keystroke. The events can live on the stack because sendEvent does not
// take ownership of them, as postEvent would.
void press(QWidget* w, const Key& k) {
    QKeyEvent down(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k.key, k.modifiers, QString::fromLatin1(k.text));
    QCoreApplication::sendEvent(w, &up);
}

struct EditCase {
    const char* name;
    bool presetField; // a preset field, else the SNR field
    const char* before;
    std::vector<Key> keys; // typed with the cursor at the end
    const char* after;
};

// GoogleTest finds this through the namespace of EditCase and prints the name instead of the raw
// bytes of the struct, so it has to stay in the same namespace.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyFilterTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(KeyFilterTest, EditingKeysWorkAsInAnyField) {
    const EditCase& c = GetParam();
    TestWindow tw;
    tw.plug(); // the thresholds take input only while there is a receiver to send them to
    tw->Menu_Mode(View::Advanced);
    QLineEdit* edit = c.presetField ? presetEdit(tw, 1) : ctl<QLineEdit>(tw, "SNR");
    // setText puts the cursor at the end and clears the undo history, so an undo cannot go back
    // past this text.
    edit->setText(QString::fromUtf8(c.before));
    // Paste can then yield only what the case itself has cut or copied.
    QApplication::clipboard()->clear();
    for (const Key& k : c.keys)
        press(edit, k);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
}

// PresetArrows, step by step: two lefts put the cursor before the comma, delete gives 881, left
// and delete give 81, right and 9 give 819. In PresetUndo one undo takes back both backspaces.
// PresetPointOrComma proves that the point is accepted: had it been dropped, the two backspaces
// would have removed the 9 and an 8, leaving 8,9 instead of 88,9.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilterTest,
    ::testing::Values(
        EditCase{"PresetBackspace", true, "88,1", {kBackspace}, "88,"},
        EditCase{"PresetDelete", true, "88,1", {kHome, kDelete}, "8,1"},
        EditCase{"PresetArrows", true, "88,1", {kLeft, kLeft, kDelete, kLeft, kDelete, kRight, kNine}, "819"},
        EditCase{"PresetHomeEnd", true, "88,1", {kHome, kDelete, kEnd, kBackspace}, "8,"},
        EditCase{"PresetSelectAllAndType", true, "88,1", {kSelectAll, kNine}, "9"},
        EditCase{"PresetCutAndPaste", true, "88,1", {kSelectAll, kCut, kPaste, kPaste}, "88,188,1"},
        EditCase{"PresetCopyAndPaste", true, "88,1", {kSelectAll, kCopy, kEnd, kPaste}, "88,188,1"},
        EditCase{"PresetUndo", true, "88,1", {kBackspace, kBackspace, kUndo}, "88,1"},
        EditCase{
            "PresetPointOrComma", true, "88", {kPoint, kNine, kBackspace, kBackspace, kComma, kNine}, "88,9"},
        EditCase{"PresetLettersStayOut", true, "88", {kLetter}, "88"},
        EditCase{"SnrDeleteAndArrows", false, "120", {kLeft, kLeft, kLeft, kDelete}, "20"},
        EditCase{"SnrSelectAllAndType", false, "120", {kSelectAll, kNine}, "9"},
        EditCase{"SnrUndo", false, "120", {kBackspace, kUndo}, "120"},
        EditCase{"SnrSeparatorsStayOut", false, "12", {kPoint, kComma, kLetter}, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFilter, TabLeavesTheField) {
    TestWindow tw;
    tw.plug();
    tw->Menu_Mode(View::Advanced);
    // hasFocus() is true only inside the active window, so without this the assertion below would
    // fail.
    QApplication::setActiveWindow(tw.w.get());
    for (QLineEdit* edit : {presetEdit(tw, 0), ctl<QLineEdit>(tw, "SNR")}) {
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // Tab also carries a text, and has to get past the filter for the focus to move on.
        press(edit, Key{Qt::Key_Tab, Qt::NoModifier, "\t"});
        EXPECT_FALSE(edit->hasFocus()) << edit->toolTip().toStdString();
    }
}

// ---- the corner labels are buttons ----

void mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    // Qt reports the buttons held after the event: left during a press, none after its release.
    // The button that caused the event is left both times.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent ev(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

struct LabelCase {
    const char* name;
    QPoint release; // in the label's coordinates; the press is at (2, 2)
    bool acts;
};

class CornerLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Each label gets a window of its own, so that closing or minimizing one cannot affect the next
// check.
TEST_P(CornerLabelTest, ActsOnlyWhenReleasedOverIt) {
    const LabelCase& c = GetParam();
    {
        TestWindow tw;
        mouse(ctl<LabelButton>(tw, "CLOSE"), QEvent::MouseButtonPress, {2, 2});
        mouse(ctl<LabelButton>(tw, "CLOSE"), QEvent::MouseButtonRelease, c.release);
        EXPECT_EQ(tw.app().closed(), c.acts);
    }
    {
        TestWindow tw;
        // Starting in simple mode is required; otherwise the advanced entry would be ticked
        // without the label having done anything.
        ASSERT_TRUE(ctl<QAction>(tw, "MenuModeSimple")->isChecked());
        mouse(ctl<LabelButton>(tw, "MODE"), QEvent::MouseButtonPress, {2, 2});
        mouse(ctl<LabelButton>(tw, "MODE"), QEvent::MouseButtonRelease, c.release);
        EXPECT_EQ(ctl<QAction>(tw, "MenuModeAdvanced")->isChecked(), c.acts);
    }
    {
        TestWindow tw;
        mouse(ctl<LabelButton>(tw, "MINMIZE"), QEvent::MouseButtonPress, {2, 2});
        mouse(ctl<LabelButton>(tw, "MINMIZE"), QEvent::MouseButtonRelease, c.release);
        // Either way of going out of sight counts, hidden or minimized.
        EXPECT_EQ(!tw->isVisible() || tw->isMinimized(), c.acts);
    }
}

// Qt sends the release to the widget that took the press, wherever the pointer is by then, so the
// label has to compare the position with its own area. Coordinates may lie beyond it or be
// negative: x = 3 acts, while 11 and -3 do not.
INSTANTIATE_TEST_SUITE_P(Releases, CornerLabelTest,
                         ::testing::Values(LabelCase{"OverTheLabel", {3, 4}, true},
                                           LabelCase{"FarAway", {150, 2}, false},
                                           LabelCase{"JustRightOfIt", {11, 2}, false},
                                           LabelCase{"Below", {2, 40}, false},
                                           LabelCase{"LeftOfIt", {-3, 2}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Being under the pointer at the release is not enough; the press went to the panel, so the label
// must not act.
TEST(CornerLabels, AReleaseWithoutAPressOnTheLabelDoesNothing) {
    TestWindow tw;
    mouse(ctl<QFrame>(tw, "PANEL"), QEvent::MouseButtonPress, {60, 80});
    mouse(ctl<LabelButton>(tw, "CLOSE"), QEvent::MouseButtonRelease, {2, 2});
    EXPECT_FALSE(tw.app().closed());
}

// Typed into a preset, only what a frequency is made of stays, and the text
// reaches the station book.
TEST(PresetKeyFilter, TypedLettersNeverReachTheEdit) {
    TestWindow tw;
    QLineEdit* edit = presetEdit(tw, 2);
    edit->setFocus();
    // Only the press is sent, since that is what inserts text.
    auto type = [edit](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    };
    // The letter and both signs are dropped, so the text grows to 88,15 and the backspace leaves
    // 88,1.
    type(Qt::Key_8, "8");
    type(Qt::Key_A, "a");
    type(Qt::Key_8, "8");
    type(Qt::Key_Plus, "+");
    type(Qt::Key_Minus, "-");
    type(Qt::Key_Comma, ",");
    type(Qt::Key_1, "1");
    type(Qt::Key_5, "5");
    type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit->text(), QStringLiteral("88,1"));
    // No Enter or change of focus was sent, so the edits themselves must have passed the text on.
    EXPECT_EQ(tw.stations().presetText(2), QStringLiteral("88,1"));
}

// ---- station entries keep the marks the refresh gave them ----

TEST(StationEntries, AClickDoesNotFlipItsOwnMark) {
    TestWindow tw; // no receiver: nothing is tuned, so nothing may change a mark
    tw.stations().setEntry(7, tw.stations().name(7), 500);
    // Emitted by hand in place of opening the menu; entry 7, given a frequency above, must then be
    // visible.
    emit ctl<QMenu>(tw, "MenuChannelMenu")->aboutToShow();
    ASSERT_TRUE(stationItem(tw, 7)->isVisible());
    // Triggering a checkable action flips its mark by itself, so the mark has to be put back for
    // these to stay unticked.
    for (int i : {0, 7}) {
        ASSERT_FALSE(stationItem(tw, i)->isChecked());
        stationItem(tw, i)->trigger();
        EXPECT_FALSE(stationItem(tw, i)->isChecked()) << i;
    }
    // The opposite direction: a mark that is already set must survive the click too.
    stationItem(tw, 2)->setChecked(true);
    stationItem(tw, 2)->trigger();
    EXPECT_TRUE(stationItem(tw, 2)->isChecked());
}

} // namespace
