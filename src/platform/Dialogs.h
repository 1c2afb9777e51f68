#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QDialog;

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

    // Whether a box is open and waiting for its answer.
    virtual bool isShowing() const { return false; }
    // Closes every open box as Esc would (no input, No). `forGood`: no later box
    // waits for an answer either, since at logout nobody is there to give one.
    virtual void dismissAll(bool forGood) { (void)forGood; }
};

class QtDialogs : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;
    void setOwner(QWidget* owner) override { m_owner = owner; }
    QWidget* owner() const { return m_owner; }
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool isShowing() const override;
    void dismissAll(bool forGood) override;

private:
    // A box of an always-on-top owner stays on top as well: not every window
    // manager raises a transient box above such an owner by itself.
    void belongToOwner(QWidget* box) const;
    // Runs `box` modally unless boxes are dismissed; the dialog's result code.
    int run(QDialog& box);

    QPointer<QWidget> m_owner;
    struct Open;
    std::unique_ptr<Open> m_open;
};
