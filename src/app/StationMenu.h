#pragma once

#include <QList>
#include <QMenu>
#include <array>

class QAction;
class QWidgetAction;

// The station submenu. Its thirty entries are shown in columns: entries 10 and
// 20 each start a new column behind a bar, as a long list of stations is easier
// to scan that way. The entries stay plain QActions (caption, check mark,
// visibility, triggered); this menu only lays them out.
class StationMenu : public QMenu {
    Q_OBJECT
public:
    StationMenu(const QString& title, QWidget* parent = nullptr);

    void setStations(const std::array<QAction*, 30>& actions, const QList<int>& columnBreaks);

private:
    void relayout();

    QWidget* m_grid = nullptr;
    QWidgetAction* m_holder = nullptr;
    int m_revision = 0;
    QList<QWidget*> m_columns;
    QList<QWidget*> m_bars;
};
