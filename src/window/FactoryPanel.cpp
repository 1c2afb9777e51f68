// The factory test panel mirrors the test's state and hands the click to it.
#include "window/FactoryPanel.h"

#include "factory/FactoryTest.h"
#include "window/Look.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace look;

namespace {

// The panel's width as drawn; a wider panel gives its controls the difference.
constexpr int kDrawnWidth = 241;

// Yellow leaves the switch for the final return, which also gives a colour to a value outside the
// enumerators, so every path returns one.
QColor panelColour(FactoryTest::Colour colour) {
    switch (colour) {
    case FactoryTest::Colour::Green:
        return QColor(0, 128, 0);
    case FactoryTest::Colour::Red:
        return QColor(255, 0, 0);
    case FactoryTest::Colour::Yellow:
        break;
    }
    return QColor(255, 255, 0);
}

// A free function has no tr() of its own, so it borrows the panel's and with it the panel's
// translation context. Three passed and one failed read "Годных: 3   Брак: 1".
QString countText(int passed, int failed) {
    return FactoryPanel::tr("Годных: %1   Брак: %2").arg(passed).arg(failed);
}

} // namespace

// The order matters: build() creates the controls, whose pointers are null until then, and both
// nameControls() and bind() dereference them.
FactoryPanel::FactoryPanel(FactoryTest& test, QWidget* parent) : QFrame(parent), m_test(test) {
    setObjectName(QStringLiteral("TESTING"));
    build();
    nameControls();
    bind();
}

void FactoryPanel::build() {
    // Qt holds back the resize event of a widget that is not visible until it is about to be
    // shown, so resizeEvent() does not run here while the control pointers are still null.
    setGeometry(0, 0, kDrawnWidth, 200);
    hide();
    setGroupColor(this, kYellow);

    LabelTEST = place(new QLabel(tr("Тестовый режим"), this), 1, 1, 239, 23);
    LabelTEST->setAlignment(Qt::AlignCenter);
    LabelTEST->setFont(pixelFont(QStringLiteral("Tahoma"), 19, true));
    setTextColor(LabelTEST, kMaroon);

    TEST_ID = place(new QLineEdit(QStringLiteral("0x00000001"), this), 40, 48, 161, 32);
    TEST_ID->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 19));
    setTextColor(TEST_ID, kMaroon);
    AUTOTEST = place(new QCheckBox(QStringLiteral("AUTOTEST"), this), 64, 88, 113, 17);
    SaveID = place(new QCheckBox(tr("запись ID"), this), 64, 104, 113, 17);
    SaveID->setChecked(true);
    TEST_RUN = place(new QPushButton(tr("Запуск теста"), this), 32, 128, 177, 65);
    TEST_RUN->setEnabled(false);

    LabelCOUNT = place(new QLabel(this), 1, 26, 239, 18);
    LabelCOUNT->setAlignment(Qt::AlignCenter);
    LabelCOUNT->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    // Black reads on all three colours of the panel.
    setTextColor(LabelCOUNT, Qt::black);

    LabelTEST->setObjectName(QStringLiteral("LabelTEST"));
    LabelCOUNT->setObjectName(QStringLiteral("LabelCOUNT"));
    TEST_ID->setObjectName(QStringLiteral("TEST_ID"));
    AUTOTEST->setObjectName(QStringLiteral("AUTOTEST"));
    SaveID->setObjectName(QStringLiteral("SaveID"));
    TEST_RUN->setObjectName(QStringLiteral("TEST_RUN"));
}

void FactoryPanel::nameControls() {
    TEST_ID->setAccessibleName(tr("Идентификатор приёмника"));
    TEST_ID->setAccessibleDescription(tr("Идентификатор, который тест запишет в приёмник"));
    AUTOTEST->setAccessibleDescription(tr("Запускать тест при каждом подключении приёмника"));
    SaveID->setAccessibleDescription(tr("Записывать идентификатор в приёмник"));
    TEST_RUN->setAccessibleDescription(tr("Проверить подключённый приёмник"));
}

QList<QWidget*> FactoryPanel::readingOrder() const {
    return {TEST_ID, AUTOTEST, SaveID, TEST_RUN};
}

// Left edges and heights stay, only widths follow the panel. At 301 pixels extra is 60, so TEST_ID
// grows from 161 to 221 and still ends 40 pixels short of the right edge, as it did at 241. The
// two labels span the panel less one pixel on each side.
void FactoryPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const int extra = width() - kDrawnWidth;
    LabelTEST->setGeometry(1, 1, width() - 2, 23);
    LabelCOUNT->setGeometry(1, 26, width() - 2, 18);
    TEST_ID->resize(161 + extra, 32);
    AUTOTEST->resize(113 + extra, 17);
    SaveID->resize(113 + extra, 17);
    TEST_RUN->resize(177 + extra, 65);
}

void FactoryPanel::TEST__RUN() {
    m_test.testRun();
}

// Works in three steps: show the test's present state, follow its changes, then pass the user's
// input on. The input goes last, so filling the controls cannot write back into the test. The same
// show functions serve the first two steps, which keeps the initial and the later display alike.
void FactoryPanel::bind() {
    FactoryTest& f = m_test;

    auto showColour = [this](FactoryTest::Colour colour) { setGroupColor(this, panelColour(colour)); };
    auto showIdText = [this](const QString& text) {
        // The user's own typing is already there; setting it again would move
        // the cursor.
        if (TEST_ID->text() == text)
            return;
        // Without the blocker setText() would emit textChanged and send the test's own text back
        // to it through setIdText().
        const QSignalBlocker quiet(TEST_ID);
        TEST_ID->setText(text);
    };
    auto showIdTint = [this](Tint tint) {
        setGroupColor(TEST_ID, tint == Tint::Red ? QColor(Qt::red) : QColor(Qt::white));
    };
    auto showCheck = [](QCheckBox* box, bool on) {
        // Blocks toggled for the same reason: a state that came from the test must not return to
        // it as if the user had clicked.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };

    // The signals below report only later changes; without this first pass the panel would keep
    // the values from build(), such as a ticked SaveID.
    showColour(f.colour());
    showIdText(f.idText());
    showIdTint(f.idTint());
    showCheck(SaveID, f.saveId());
    showCheck(AUTOTEST, f.autoTest());
    TEST_RUN->setEnabled(f.runEnabled());
    LabelCOUNT->setText(countText(f.passedCount(), f.failedCount()));

    connect(&f, &FactoryTest::colourChanged, this, showColour);
    connect(&f, &FactoryTest::idTextChanged, this, showIdText);
    connect(&f, &FactoryTest::idTintChanged, this, showIdTint);
    // showCheck is captured by value because bind() has returned, and its locals are gone, by the
    // time the signal arrives.
    connect(&f, &FactoryTest::saveIdChanged, this, [this, showCheck](bool on) { showCheck(SaveID, on); });
    connect(&f, &FactoryTest::autoTestChanged, this, [this, showCheck](bool on) { showCheck(AUTOTEST, on); });
    connect(&f, &FactoryTest::runEnabledChanged, TEST_RUN, &QPushButton::setEnabled);
    connect(&f, &FactoryTest::countsChanged, this,
            [this](int passed, int failed) { LabelCOUNT->setText(countText(passed, failed)); });

    // If the test answers typing with idTextChanged carrying the same text, showIdText() finds it
    // already there and leaves the cursor alone.
    connect(TEST_ID, &QLineEdit::textChanged, &f, &FactoryTest::setIdText);
    connect(SaveID, &QCheckBox::toggled, &f, &FactoryTest::setSaveId);
    connect(AUTOTEST, &QCheckBox::toggled, &f, &FactoryTest::setAutoTest);
    connect(TEST_RUN, &QPushButton::clicked, this, &FactoryPanel::TEST__RUN);
}
