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

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
    box.exec();
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    bool confirmed = false;
    const QString text =
        QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &confirmed);
    if (confirmed)
        value = text;
    return confirmed;
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    // No owner window, Yes as the default button, like a plain Yes/No message box.
    return QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}
