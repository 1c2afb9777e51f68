#pragma once

#include <QString>
#include <memory>

class QDialog;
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
    void showMessage(const QString& text) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool isShowing() const override;
    void dismissAll(bool forGood) override;

private:
    // Runs `box` modally unless boxes are dismissed; the dialog's result code.
    int run(QDialog& box);

    struct Open;
    std::unique_ptr<Open> m_open;
};
