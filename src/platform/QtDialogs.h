#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QDialog;
class QDialogButtonBox;

// The boxes as Qt message and input dialogs, owned by the window.
class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;
    void setOwner(QObject* owner) override { m_owner = qobject_cast<QWidget*>(owner); }
    QObject* currentOwner() const override { return m_owner; }
    void showMessage(const QString& text) override;
    bool showMessageWithAction(const QString& text, const QString& action) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool askAboutText(const QString& text, const QString& caption) override;
    int askChoice(const QString& text, const QString& caption, const QStringList& buttons) override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    bool isShowing() const override;
    void dismissAll(bool forGood) override;

private:
    // A box of an always-on-top owner stays on top as well: not every window
    // manager raises a transient box above such an owner by itself.
    void belongToOwner(QWidget* box) const;
    // Runs `box` modally unless boxes are dismissed; the dialog's result code.
    int run(QDialog& box);
    // A Yes/No message box with Yes the default; true for Yes.
    bool yesNoBox(const QString& text, const QString& caption, Qt::TextFormat format);
    // Whether a text needs the scrolling box rather than a message box.
    static bool isLong(const QString& text);
    // Makes `box` a scrolling view of `text` over a row of buttons, sized to fit
    // the screen; the caller puts its buttons into the row returned.
    QDialogButtonBox* scrollingBox(QDialog& box, const QString& text, const QString& caption) const;

    QPointer<QWidget> m_owner;
    struct Open;
    std::unique_ptr<Open> m_open;
};
