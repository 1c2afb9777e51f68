/*
 * Opens real modal boxes through QtDialogs and checks their parent, flags, size and return values,
 * then turns to the main window's own boxes. A modal call does not return until its box closes, so
 * a test first queues a timer with answerNextBox. The event loop of the box runs that timer, which
 * notes the box in a Seen and closes it, and the checks after the call read what was noted. The
 * window tests use the scripted dialogs of TestWindow instead, and the last suite closes boxes
 * through dismissAll.
 */
#include "support/TestWindow.h"

#include "platform/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// What a box looked like while it was open.
struct Seen {
    // Compared by address after the box has closed; the box itself is not kept.
    QWidget* parent = nullptr;
    bool onTop = false;
    QString title;
    int width = 0;
};

// Answers the next modal box from inside its own event loop, after noting how it was made.
void answerNextBox(Seen& seen, const std::function<void(QDialog*)>& answer) {
    // Must be queued before the modal call. With no delay it fires once the box's event loop
    // starts turning, when the box is already the active modal widget. seen is held by reference
    // and has to outlive the box; answer is copied because the caller's temporary function object
    // is gone by then.
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed assertion returns from this lambda alone, before anything is read through the
        // null pointer.
        ASSERT_NE(box, nullptr);
        // Everything is noted before answer runs, because answering closes the box.
        seen.parent = box->parentWidget();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.title = box->windowTitle();
        seen.width = box->width();
        answer(box);
    });
}

class OwnedBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before show(), since changing the flags of a visible widget hides it. The owner
        // stays on top, so a box without the same hint could end up beneath it; hence the checks
        // of seen.onTop.
        owner.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        owner.resize(200, 97);
        owner.show();
        dialogs.setOwner(&owner);
    }
    // Declared before dialogs and therefore destroyed after it, so the pointer given to setOwner
    // stays valid as long as dialogs lives.
    QWidget owner;
    QtDialogs dialogs;
    Seen seen;
};

} // namespace

TEST_F(OwnedBoxes, MessageBoxBelongsToTheAlwaysOnTopWindow) {
    answerNextBox(seen, [](QDialog* box) { box->accept(); });
    dialogs.showMessage(QStringLiteral("Недопустимое значение параметра SNR!"));
    EXPECT_EQ(seen.parent, &owner);
    EXPECT_TRUE(seen.onTop);
}

// Runs the box twice on the same variable: once accepted with an edited text, once rejected.
TEST_F(OwnedBoxes, InputBoxBelongsToTheWindowAndReturnsTheConfirmedText) {
    answerNextBox(seen, [](QDialog* box) {
        auto* input = qobject_cast<QInputDialog*>(box);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->labelText(), QStringLiteral("Введите имя"));
        // The box opens with the caller's current value filled in; this has to be checked before
        // setTextValue replaces it.
        EXPECT_EQ(input->textValue(), QStringLiteral("Радиостанция 7"));
        input->setTextValue(QStringLiteral("Маяк"));
        input->accept();
    });
    QString value = QStringLiteral("Радиостанция 7");
    EXPECT_TRUE(
        dialogs.inputQuery(QStringLiteral("Добавление радиостанции"), QStringLiteral("Введите имя"), value));
    EXPECT_EQ(value, QStringLiteral("Маяк"));
    EXPECT_EQ(seen.parent, &owner);
    EXPECT_TRUE(seen.onTop);
    EXPECT_EQ(seen.title, QStringLiteral("Добавление радиостанции"));
    // The title bar has room for the caption.
    EXPECT_GT(seen.width, QFontMetrics(QGuiApplication::font()).horizontalAdvance(seen.title) + 100);

    // This round starts from the text the first one left in value. A rejected box must return
    // false and leave that text alone.
    answerNextBox(seen, [](QDialog* box) { box->reject(); });
    EXPECT_FALSE(dialogs.inputQuery(QStringLiteral("Переименование радиостанции"),
                                    QStringLiteral("Введите новое имя"), value));
    EXPECT_EQ(value, QStringLiteral("Маяк"));
}

// However short the question, the box is wide enough for its title bar to
// show the caption whole.
TEST_F(OwnedBoxes, QuestionsKeepTheirCaptionWhole) {
    const QString caption = QStringLiteral("Восстановление памяти приёмника");
    // Measured in the application font. A box passes when it is more than 100 pixels wider, so a
    // caption of 200 pixels needs a box of at least 301.
    const int captionWidth = QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption);
    // The question is three characters long in all three calls, so the text cannot be what makes
    // the box wide enough; the caption has to be taken into account.
    const std::vector<std::function<void()>> asks{
        [&] { dialogs.askYesNo(QStringLiteral("Да?"), caption); },
        [&] { dialogs.askAboutText(QStringLiteral("Да?"), caption); },
        [&] { dialogs.askChoice(QStringLiteral("Да?"), caption, {QStringLiteral("А")}); },
    };
    for (std::size_t i = 0; i < asks.size(); ++i) {
        // Queued anew for each box, since a single-shot timer answers just one. reject() closes
        // all three kinds without needing to know their buttons.
        answerNextBox(seen, [](QDialog* box) { box->reject(); });
        asks[i]();
        EXPECT_EQ(seen.title, caption) << i;
        EXPECT_GT(seen.width, captionWidth + 100) << i;
    }
}

// Clicks the real button rather than calling accept() or reject(), so the step from the pressed
// button to the returned bool is tested as well: Yes must give true and No false.
TEST_F(OwnedBoxes, QuestionBelongsToTheWindowAndAnswersYesOrNo) {
    for (const bool yes : {true, false}) {
        answerNextBox(seen, [yes](QDialog* box) {
            auto* question = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(question, nullptr);
            question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(
            dialogs.askYesNo(QStringLiteral("Удалить \"Маяк\"?"), QStringLiteral("Удаление радиостанции")),
            yes);
        EXPECT_EQ(seen.parent, &owner);
        EXPECT_TRUE(seen.onTop);
    }
}

// A text from outside (the update's release notes) is never read as markup,
// and however many lines it has, the box and its buttons stay on the screen.
TEST_F(OwnedBoxes, ATextFromOutsideIsPlainAndFitsTheScreen) {
    const QString markup = QStringLiteral("<b>Жирный</b> <a href=\"http://127.0.0.1:1/\">ссылка</a>\n");
    QString longText;
    for (int i = 1; i <= 300; ++i)
        longText += QStringLiteral("Строка %1\n").arg(i);
    // The two texts are opposite extremes, one line against 300. The line count printed with a
    // failed height check tells which of them it was.
    for (const QString& text : {markup, longText}) {
        QString shown;
        bool plain = false;
        QRect frame;
        answerNextBox(seen, [&](QDialog* box) {
            // The frame includes the title bar and borders, which also have to fit on the screen.
            frame = box->frameGeometry();
            // askAboutText may use a message box or a dialog with a scrolling text view. Either is
            // accepted, and the test does not fix which text gets which.
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                // text() returns the source string however it is drawn, so the format has to be
                // checked separately.
                plain = message->textFormat() == Qt::PlainText;
                shown = message->text();
                message->button(QMessageBox::Yes)->click();
                return;
            }
            auto* view = box->findChild<QPlainTextEdit*>();
            ASSERT_NE(view, nullptr);
            // A QPlainTextEdit filled with plain text shows tags as characters; the comparison of
            // shown below would reveal any that were lost.
            plain = true;
            shown = view->toPlainText();
            auto* buttons = box->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            buttons->button(QDialogButtonBox::Yes)->click();
        });
        EXPECT_TRUE(dialogs.askAboutText(text, QStringLiteral("Загрузка обновления :")));
        EXPECT_TRUE(plain);
        // Both texts end in a line break, which the box may keep or drop.
        EXPECT_EQ(shown.trimmed(), text.trimmed());
        EXPECT_EQ(seen.parent, &owner);
        // The available area leaves out space reserved by the desktop, such as a task bar.
        const QRect room = owner.screen()->availableGeometry();
        EXPECT_LE(frame.height(), room.height()) << text.count('\n');
        EXPECT_LE(frame.width(), room.width());
    }
}

// The import's preview of a long station file: it scrolls, its buttons stay on
// the screen and still say which choice was made.
TEST_F(OwnedBoxes, ALongChoiceScrollsAndKeepsItsButtonsOnTheScreen) {
    // The tags must come back from toPlainText() as they went in; a view that read the text as
    // HTML would have swallowed them.
    QString text;
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("<i>Станция %1</i> (101,7): будет добавлена\n").arg(i);
    QRect frame;
    QString shown;
    answerNextBox(seen, [&](QDialog* box) {
        frame = box->frameGeometry();
        auto* view = box->findChild<QPlainTextEdit*>();
        ASSERT_NE(view, nullptr);
        shown = view->toPlainText();
        // The choices are the caller's own labels and not standard buttons, so the button is found
        // by its text. It is the second label in the list, and askChoice must return its index, 1.
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Заменить"))
                b->click();
    });
    EXPECT_EQ(dialogs.askChoice(text, QStringLiteral("Импорт станций"),
                                {QStringLiteral("Добавить"), QStringLiteral("Заменить")}),
              1);
    EXPECT_EQ(shown.trimmed(), text.trimmed());
    const QRect room = owner.screen()->availableGeometry();
    EXPECT_LE(frame.height(), room.height());

    // Closed without a choice, it is no choice.
    answerNextBox(seen, [](QDialog* box) { box->reject(); });
    // Indices start at 0, so -1 cannot be mistaken for the first choice.
    EXPECT_EQ(dialogs.askChoice(text, QStringLiteral("Импорт станций"), {QStringLiteral("Добавить")}), -1);
}

// The scripted dialogs keep the owner they were given, which must be the main window as soon as it
// is built.
TEST(WindowBoxes, EveryBoxOfTheWindowBelongsToIt) {
    TestWindow tw;
    EXPECT_EQ(tw.dialogs.owner, tw.w.get());
}

// Changing window flags in Qt can recreate the native window, which would show as a new winId. The
// test therefore compares the id before, during and after the question, and the flag during it.
TEST(WindowBoxes, DeleteQuestionLeavesTheWindowOnTopAndInPlace) {
    TestWindow tw;
    tw.plug();
    // With the timer stopped, no timed poll can come between the set-up below and the click.
    pollTimerOf(tw.radio()).stop();
    // Entry 6 and register 3 of the simulated receiver both get 500, so refresh() makes entry 6
    // the current one. The assertion confirms this before the delete button is used.
    tw.stations().setEntry(6, tw.stations().name(6), 500);
    tw.sim->registers[3] = 500;
    tw.stations().refresh();
    ASSERT_EQ(tw.stations().current(), 6);
    const WId native = tw->winId();
    bool onTopMeanwhile = false;
    bool sameWindowMeanwhile = false;
    // Samples the window while the question is up. Both flags start as false, so the test also
    // fails if this hook does not run.
    tw.dialogs.whileShown = [&] {
        onTopMeanwhile = tw->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && tw->isVisible();
        sameWindowMeanwhile = tw->winId() == native;
    };
    // Queued before the click, because the question is asked and answered within it.
    tw.dialogs.yesNoAnswers.push_back(false);
    ctl<QToolButton>(tw, "CHANNEL_DEL")->click();
    ASSERT_EQ(tw.dialogs.questions.size(), 1);
    EXPECT_TRUE(onTopMeanwhile);
    EXPECT_TRUE(sameWindowMeanwhile);
    EXPECT_EQ(tw->winId(), native);
}

namespace {

// At logout a signal answers whatever box is open (as Esc would) and no later
// box waits; a close the user asked for answers the open boxes only.
struct DismissCase {
    // Used as the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool forGood;
};

class DismissedBoxes : public ::testing::TestWithParam<DismissCase> {};

TEST_P(DismissedBoxes, OpenBoxesAreAnsweredAndLaterOnesFollowTheRequest) {
    QtDialogs dialogs;
    EXPECT_FALSE(dialogs.isShowing());
    bool showingInside = false;
    int laterBoxes = 0;
    // Runs inside the event loop of the inputQuery box opened below, so isShowing() is sampled
    // while that box is open and before it is dismissed.
    QTimer::singleShot(0, [&] {
        showingInside = dialogs.isShowing();
        dialogs.dismissAll(GetParam().forGood);
        // A box that is still shown afterwards is answered by the test.
        QTimer::singleShot(50, [&] {
            // In the OpenOnly case this finds the askYesNo box, counts it and rejects it, which
            // lets the waiting call return.
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++laterBoxes;
                box->reject();
            }
        });
    });
    QString value = "Маяк";
    // A dismissed box counts as cancelled: the call returns false and value keeps its text.
    EXPECT_FALSE(dialogs.inputQuery("Caption", "Prompt", value));
    EXPECT_TRUE(showingInside);
    EXPECT_EQ(value, "Маяк");
    EXPECT_FALSE(dialogs.isShowing());

    // The next question: refused at once after a dismissal for good, shown otherwise.
    EXPECT_FALSE(dialogs.askYesNo("Delete?", "Caption"));
    // askYesNo returns false in both cases, so the count alone tells a question refused unseen (0)
    // from one that was shown and rejected (1).
    EXPECT_EQ(laterBoxes, GetParam().forGood ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, DismissedBoxes,
                         ::testing::Values(DismissCase{"ForGood", true}, DismissCase{"OpenOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
