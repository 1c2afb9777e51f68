#pragma once

#include <QString>

class QWidget;

// Modal boxes the program shows. Tests script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;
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
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;
};
