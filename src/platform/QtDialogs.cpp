#include "platform/QtDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <vector>

#include <algorithm>

namespace {

// What a title bar needs beside its caption: the window menu and the three buttons.
constexpr int kTitleBarExtras = 120;
// Past this many lines a text is shown in a scrolling view instead of a plain box.
constexpr int kLongTextLines = 20;

QString applicationTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Velkor") : title;
}

// What the title bar needs to show `caption` whole, as the window system
// writes it ("caption — Velkor").
int titleBarWidth(const QString& caption) {
    const QFont titleFont = QGuiApplication::font();
    return QFontMetrics(titleFont).horizontalAdvance(caption + QStringLiteral(" — Velkor")) + kTitleBarExtras;
}

// A message box sizes itself to its text and leaves a long caption to be cut
// by the window manager; a strut across its grid keeps it wide enough.
void keepTitleWhole(QMessageBox& box, const QString& caption) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleBarWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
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

void QtDialogs::belongToOwner(QWidget* box) const {
    if (m_owner && m_owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void QtDialogs::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, m_owner);
    belongToOwner(&box);
    run(box);
}

bool QtDialogs::showMessageWithAction(const QString& text, const QString& action) {
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, m_owner);
    QPushButton* actionButton = box.addButton(action, QMessageBox::ActionRole);
    actionButton->setObjectName(QStringLiteral("messageAction"));
    box.setDefaultButton(QMessageBox::Ok);
    belongToOwner(&box);
    run(box);
    return box.clickedButton() == actionButton;
}

bool QtDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog box(m_owner);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(value);
    belongToOwner(&box);
    // Wide enough for the title bar to show the caption, which says what is asked;
    // the box's own measure is narrow and the window manager cuts the caption.
    box.resize(std::max(box.sizeHint().width(), titleBarWidth(caption)), box.sizeHint().height());
    const bool confirmed = run(box) == QDialog::Accepted;
    if (confirmed)
        value = box.textValue();
    return confirmed;
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption) {
    return yesNoBox(text, caption, Qt::AutoText);
}

bool QtDialogs::yesNoBox(const QString& text, const QString& caption, Qt::TextFormat format) {
    // Yes is the default button, like a plain Yes/No message box.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setTextFormat(format);
    box.setDefaultButton(QMessageBox::Yes);
    keepTitleWhole(box, caption);
    belongToOwner(&box);
    return run(box) == QMessageBox::Yes;
}

bool QtDialogs::askAboutText(const QString& text, const QString& caption) {
    if (!isLong(text))
        return yesNoBox(text, caption, Qt::PlainText);
    QDialog box(m_owner);
    QDialogButtonBox* buttons = scrollingBox(box, text, caption);
    buttons->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    buttons->button(QDialogButtonBox::Yes)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    return run(box) == QDialog::Accepted;
}

int QtDialogs::askChoice(const QString& text, const QString& caption, const QStringList& buttons) {
    if (isLong(text)) {
        QDialog box(m_owner);
        QDialogButtonBox* row = scrollingBox(box, text, caption);
        std::vector<QPushButton*> pushed;
        for (const QString& label : buttons)
            pushed.push_back(row->addButton(label, QDialogButtonBox::AcceptRole));
        row->addButton(QDialogButtonBox::Cancel);
        QAbstractButton* clicked = nullptr;
        QObject::connect(row, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* b) {
            clicked = b;
            if (row->buttonRole(b) == QDialogButtonBox::AcceptRole)
                box.accept();
            else
                box.reject();
        });
        if (run(box) != QDialog::Accepted)
            return -1;
        const auto it = std::find(pushed.begin(), pushed.end(), clicked);
        return it == pushed.end() ? -1 : static_cast<int>(it - pushed.begin());
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, m_owner);
    // The texts asked about name what files hold: never markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> pushed;
    for (const QString& label : buttons)
        pushed.push_back(box.addButton(label, QMessageBox::AcceptRole));
    box.addButton(QMessageBox::Cancel);
    keepTitleWhole(box, caption);
    belongToOwner(&box);
    run(box);
    const auto it = std::find(pushed.begin(), pushed.end(), box.clickedButton());
    return it == pushed.end() ? -1 : static_cast<int>(it - pushed.begin());
}

bool QtDialogs::isLong(const QString& text) {
    return text.count(QLatin1Char('\n')) > kLongTextLines;
}

// However many lines arrive, the box and its buttons stay on the screen: the
// text scrolls in a view above the buttons.
QDialogButtonBox* QtDialogs::scrollingBox(QDialog& box, const QString& text, const QString& caption) const {
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("longText"));
    view->setReadOnly(true);
    view->setPlainText(text);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(&box);
    layout->addWidget(buttons);
    const QFontMetrics metrics(view->font());
    const QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    box.resize(std::min(metrics.averageCharWidth() * 70, room.width() * 3 / 4),
               std::min(metrics.lineSpacing() * (kLongTextLines + 4), room.height() * 3 / 4));
    belongToOwner(&box);
    return buttons;
}

// Qt's own file dialog rather than the desktop's: it is a QDialog like every
// other box, so a close or a logout can dismiss it too.
QString QtDialogs::saveFileName(const QString& caption, const QString& suggested, const QString& filter) {
    QFileDialog box(m_owner, caption, suggested, filter);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    belongToOwner(&box);
    if (run(box) != QDialog::Accepted)
        return {};
    return box.selectedFiles().value(0);
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter) {
    QFileDialog box(m_owner, caption, QString(), filter);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    belongToOwner(&box);
    if (run(box) != QDialog::Accepted)
        return {};
    return box.selectedFiles().value(0);
}
