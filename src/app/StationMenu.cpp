/*
 * Lays a set of actions out in columns inside a menu by putting one widget, which holds a button
 * per action, into a single menu entry. The buttons keep no state of their own: they read caption
 * and check mark from their action when measured or painted, and a click triggers that action.
 * When an action changes, its button is shown or hidden and repainted, then the whole grid is
 * measured again. The column and bar lists are filled together while the grid is built, and the
 * later layout pass relies on their order.
 */
#include "app/StationMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// One entry drawn as a checkable menu item by the current style.
class StationItem : public QAbstractButton {
public:
    StationItem(QAction* action, QWidget* parent) : QAbstractButton(parent), m_action(action) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // A click on an embedded widget does not close the menu by itself, so every open menu,
            // parents included, is hidden before the action runs.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                    menu->hide();
            m_action->trigger();
        });
    }

    QSize sizeHint() const override {
        QStyleOptionMenuItem opt = option();
        const QSize text = fontMetrics().size(Qt::TextSingleLine, m_action->text());
        return style()->sizeFromContents(QStyle::CT_MenuItem, &opt, QSize(text.width() + 60, text.height()),
                                         this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionMenuItem opt = option();
        style()->drawControl(QStyle::CE_MenuItem, &opt, &p, this);
    }

private:
    QStyleOptionMenuItem option() const {
        QStyleOptionMenuItem opt;
        opt.initFrom(this);
        opt.text = m_action->text();
        opt.menuItemType = QStyleOptionMenuItem::Normal;
        opt.checkType = QStyleOptionMenuItem::NonExclusive;
        opt.checked = m_action->isChecked();
        opt.menuHasCheckableItems = true;
        opt.maxIconWidth = 0;
        opt.reservedShortcutWidth = 0;
        // The menu sees one big entry and cannot highlight a single station, so the item marks
        // itself selected while the mouse is over it.
        if (underMouse())
            opt.state |= QStyle::State_Selected;
        opt.rect = rect();
        return opt;
    }

    QAction* m_action;
};

} // namespace

StationMenu::StationMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void StationMenu::setStations(const std::array<QAction*, 30>& actions, const QList<int>& columnBreaks) {
    m_grid = new QWidget(this);
    auto* row = new QHBoxLayout(m_grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    QVBoxLayout* column = nullptr;
    for (int i = 0; i < int(actions.size()); ++i) {
        // Breaks {10, 20} give columns 0-9, 10-19 and 20-29 with two bars. Index 0 opens a column
        // even if not listed, so `column` is set before its first use, and no bar precedes it.
        if (i == 0 || columnBreaks.contains(i)) {
            if (i != 0) {
                auto* bar = new QFrame(m_grid);
                bar->setFrameShape(QFrame::VLine);
                bar->setFrameShadow(QFrame::Sunken);
                row->addWidget(bar);
                m_bars << bar;
            }
            auto* holder = new QWidget(m_grid);
            column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            row->addWidget(holder, 0, Qt::AlignTop);
            m_columns << holder;
        }
        auto* item = new StationItem(actions[i], m_grid);
        item->setVisible(actions[i]->isVisible());
        column->addWidget(item);
        connect(actions[i], &QAction::changed, item, [this, item, a = actions[i]] {
            item->setVisible(a->isVisible());
            item->updateGeometry();
            item->update();
            relayout();
        });
    }
    m_holder = new QWidgetAction(this);
    m_holder->setDefaultWidget(m_grid);
    addAction(m_holder);
    relayout();
}

void StationMenu::relayout() {
    if (!m_holder)
        return;
    // A column with nothing visible, and the bar before it, are not shown.
    for (int c = 0; c < m_columns.size(); ++c) {
        bool any = false;
        // isHidden() tells an item's own state; isVisible() would be false for all of them while
        // the menu is closed.
        for (QObject* o : m_columns[c]->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden())
                any = true;
        m_columns[c]->setVisible(any);
        // The first column has no bar, so the bar before column c is at c - 1.
        if (c > 0)
            m_bars[c - 1]->setVisible(any);
    }
    // Hidden widgets leave the layouts' cached sizes stale; measure afresh and
    // pin the size so the menu takes exactly that.
    for (QWidget* column : m_columns) {
        // Columns come before the grid, whose size hint is built from their fixed sizes.
        column->layout()->invalidate();
        column->layout()->activate();
        column->setFixedSize(column->layout()->sizeHint());
    }
    m_grid->layout()->invalidate();
    m_grid->layout()->activate();
    m_grid->setFixedSize(m_grid->layout()->sizeHint());
    // QMenu keeps the size it measured for the entry until the action itself
    // changes; touch it so the next popup (or this one) measures again.
    m_holder->setText(QString::number(++m_revision));
    if (isVisible())
        adjustSize();
}
