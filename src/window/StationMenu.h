#pragma once

#include "stations/StationBook.h"

#include <QList>
#include <QMenu>
#include <array>

class QAction;

// The station submenu. Its thirty entries are plain actions of the menu, so the
// keyboard reaches them and a desktop tray that draws the menu itself (exported
// over D-Bus) shows them. Entries 10 and 20 begin a new group: a separator goes
// before each, shown only while that entry is.
class StationMenu : public QMenu {
    Q_OBJECT
public:
    StationMenu(const QString& title, QWidget* parent = nullptr);

    void setStations(const std::array<QAction*, StationBook::Count>& actions, const QList<int>& groupStarts);
};
