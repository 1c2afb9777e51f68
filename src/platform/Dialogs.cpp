#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace {

QString applicationTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Velkor") : title;
}

} // namespace

struct QtDialogs::Open {
    std::vector<QPointer<QDialog>> boxes;
    bool dismissed = false;
};

QtDialogs::QtDialogs() : m_open(std::make_unique<Open>()) {}

QtDialogs::~QtDialogs() = default;

int QtDialogs::run(QDialog& box) {
    if (m_open->dismissed)
        return QDialog::Rejected;
    m_open->boxes.emplace_back(&box);
    const int result = box.exec();
    std::erase_if(m_open->boxes, [&box](const QPointer<QDialog>& p) { return p.isNull() || p == &box; });
    return result;
}

bool QtDialogs::isShowing() const {
    return !m_open->boxes.empty();
}

void QtDialogs::dismissAll(bool forGood) {
    m_open->dismissed = m_open->dismissed || forGood;
    for (const QPointer<QDialog>& box : m_open->boxes)
        if (box)
            box->reject();
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    run(box);
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog box;
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(value);
    if (run(box) != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    // No owner window, Yes as the default button, like a plain Yes/No message box.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    run(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}
