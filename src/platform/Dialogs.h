#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Modal boxes the program shows. Tests script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The window every later box belongs to: a box with an owner stacks above
    // it, even when the owner stays on top of other windows. Null: no owner.
    virtual void setOwner(QWidget* owner) { (void)owner; }
    // A box with the application title as caption, the text and one OK button.
    virtual void showMessage(const QString& text) = 0;
    // A one-line input box prefilled with `value`; true and `value` updated when
    // the user confirms.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
};

class QtDialogs : public Dialogs {
public:
    void setOwner(QWidget* owner) override { m_owner = owner; }
    QWidget* owner() const { return m_owner; }
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;

private:
    // A box of an always-on-top owner stays on top as well: not every window
    // manager raises a transient box above such an owner by itself.
    void belongToOwner(QWidget* box) const;

    QPointer<QWidget> m_owner;
};
