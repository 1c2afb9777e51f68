#include "window/StationMenu.h"

#include <QAction>

StationMenu::StationMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

void StationMenu::setStations(const std::array<QAction*, StationBook::Count>& actions, const QList<int>& groupStarts) {
    for (int i = 0; i < int(actions.size()); ++i) {
        QAction* entry = actions[i];
        if (groupStarts.contains(i)) {
            // Qt menus have no column break of their own; a bar before the group
            // start marks it, and it comes and goes with that entry.
            QAction* bar = addSeparator();
            bar->setVisible(entry->isVisible());
            connect(entry, &QAction::changed, bar, [bar, entry] { bar->setVisible(entry->isVisible()); });
        }
        addAction(entry);
    }
}
