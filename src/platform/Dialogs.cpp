/*
 * Shows each question or message as a modal Qt box built on the stack. The box gets m_owner as
 * parent, belongToOwner adjusts its window flags, and exec then blocks until the user answers.
 */
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QString applicationTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Velkor") : title;
}

} // namespace

// Without the owner's stay-on-top hint the box could open beneath that window. This has to run
// before exec, since changing window flags hides a widget already shown.
void QtDialogs::belongToOwner(QWidget* box) const {
    if (m_owner && m_owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, m_owner);
    belongToOwner(&box);
    box.exec();
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog box(m_owner);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(value);
    belongToOwner(&box);
    const bool confirmed = box.exec() == QDialog::Accepted;
    // A cancelled box leaves the caller's text untouched.
    if (confirmed)
        value = box.textValue();
    return confirmed;
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    // Yes is the default button, like a plain Yes/No message box.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    belongToOwner(&box);
    // Esc counts as No, the box's only rejecting button.
    return box.exec() == QMessageBox::Yes;
}
