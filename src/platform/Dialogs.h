#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Modal boxes the program shows. Tests script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The window every later box belongs to: a box with an owner stacks above
    // it, even when the owner stays on top of other windows. Null: no owner.
    virtual void setOwner(QObject* owner) { (void)owner; }
    virtual QObject* currentOwner() const { return nullptr; }
    // A box with the application title as caption, the text and one OK button.
    virtual void showMessage(const QString& text) = 0;
    // The same box with a second button, `action`, beside OK; true when that
    // button closed it.
    virtual bool showMessageWithAction(const QString& text, const QString& action) {
        (void)action;
        showMessage(text);
        return false;
    }
    // A one-line input box prefilled with `value`; true and `value` updated when
    // the user confirms.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // A Yes/No question about a text that came from outside (release notes): it
    // is shown as plain text, never as markup, and scrolls when it is long.
    virtual bool askAboutText(const QString& text, const QString& caption) { return askYesNo(text, caption); }
    // A question answered by one of `buttons`; its index, -1 when the box is closed.
    virtual int askChoice(const QString& text, const QString& caption, const QStringList& buttons) = 0;
    // The name of a file to write, prefilled with `suggested`; empty when cancelled.
    // `filter` as "CSV (*.csv)".
    virtual QString saveFileName(const QString& caption, const QString& suggested, const QString& filter) = 0;
    // The name of an existing file to read; empty when cancelled.
    virtual QString openFileName(const QString& caption, const QString& filter) = 0;

    // Whether a box is open and waiting for its answer.
    virtual bool isShowing() const { return false; }
    // Closes every open box as Esc would (no input, No). `forGood`: no later box
    // waits for an answer either, since at logout nobody is there to give one.
    virtual void dismissAll(bool forGood) { (void)forGood; }
};

// The boxes shown while it lives belong to `owner` (a window of its own, such
// as the band scan's), so they open over it; the owner before comes back after.
class BoxesOwnedBy {
public:
    BoxesOwnedBy(Dialogs& dialogs, QObject* owner) : m_dialogs(dialogs), m_before(dialogs.currentOwner()) {
        dialogs.setOwner(owner);
    }
    ~BoxesOwnedBy() { m_dialogs.setOwner(m_before); }
    BoxesOwnedBy(const BoxesOwnedBy&) = delete;
    BoxesOwnedBy& operator=(const BoxesOwnedBy&) = delete;

private:
    Dialogs& m_dialogs;
    QObject* m_before;
};
