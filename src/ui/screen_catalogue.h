#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The one list of menu titles and the screen each opens. The desktop menu bar
// shows it as ten submenus, the drawer as ten sections. The app fills it at
// start (`AppRoutes::install`), so the shared widgets read it without knowing
// a single screen.
namespace ScreenCatalogue {

struct Group {
    QString menuCaption;   // submenu of the menu bar
    QString drawerCaption; // section of the drawer
};

struct Entry {
    int group = 0;                    // index into groups()
    QString title;                    // matched as a whole text, case-sensitive
    std::function<QWidget*()> make;   // a new screen, constructed with no arguments
    bool inDrawer = true;             // false: offered in the menu bar only
    QString icon;                     // drawer icon, a Material icon ligature name
};

// Replaces the catalogue (the app's, at start).
void install(QList<Group> groups, QList<Entry> entries);

// The groups in menu order.
const QList<Group>& groups();
// Every title in menu order (grouped, and in catalogue order within each group).
const QList<Entry>& entries();
// The entries of one group, in catalogue order.
QList<Entry> entriesOf(int group);
// The entry for a title, or nullptr when the catalogue does not hold it.
const Entry* find(const QString& title);
// A new instance of the title's screen, or nullptr for an unknown title.
QWidget* make(const QString& title);
// The title whose entry made `screen` (by make() or an entry's own `make`),
// however the screen names itself; empty for any other widget. The drawer
// marks the row of the screen shown by it.
QString titleOf(const QWidget* screen);

} // namespace ScreenCatalogue
