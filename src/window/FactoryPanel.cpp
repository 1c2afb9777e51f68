// The factory test panel mirrors the test's state and hands the click to it.
#include "window/TMain.h"

#include "factory/FactoryTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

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

QString countText(int passed, int failed) {
    return QCoreApplication::translate("TMain", "Годных: %1   Брак: %2").arg(passed).arg(failed);
}

} // namespace

void TMain::TEST__RUN(QObject*) {
    m_app.factory().testRun();
}

void TMain::bindFactory() {
    FactoryTest& f = m_app.factory();

    auto showColour = [this](FactoryTest::Colour colour) { setGroupColor(TESTING, panelColour(colour)); };
    auto showIdText = [this](const QString& text) {
        // The user's own typing is already there; setting it again would move
        // the cursor.
        if (TEST_ID->text() == text)
            return;
        const QSignalBlocker quiet(TEST_ID);
        TEST_ID->setText(text);
    };
    auto showIdTint = [this](Tint tint) {
        setGroupColor(TEST_ID, tint == Tint::Red ? QColor(Qt::red) : QColor(Qt::white));
    };
    auto showCheck = [](QCheckBox* box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };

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
    connect(&f, &FactoryTest::saveIdChanged, this, [this, showCheck](bool on) { showCheck(SaveID, on); });
    connect(&f, &FactoryTest::autoTestChanged, this, [this, showCheck](bool on) { showCheck(AUTOTEST, on); });
    connect(&f, &FactoryTest::runEnabledChanged, TEST_RUN, &QPushButton::setEnabled);
    connect(&f, &FactoryTest::countsChanged, this,
            [this](int passed, int failed) { LabelCOUNT->setText(countText(passed, failed)); });

    connect(TEST_ID, &QLineEdit::textChanged, &f, &FactoryTest::setIdText);
    connect(SaveID, &QCheckBox::toggled, &f, &FactoryTest::setSaveId);
    connect(AUTOTEST, &QCheckBox::toggled, &f, &FactoryTest::setAutoTest);
}
