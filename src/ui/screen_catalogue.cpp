/*
 * Holds the catalogue in two function-local lists that `install` fills and the other functions
 * read. Installing wraps each entry's maker so that the widget it returns carries the entry's
 * title as a property, and `titleOf` reads that property back. The lists are empty until the first
 * install, so until then a lookup finds nothing.
 */
#include "ui/screen_catalogue.h"

#include <QVariant>
#include <QWidget>

namespace ScreenCatalogue {
namespace {
const char* const kTitle = "catalogueTitle";

QList<Group>& groupList()
{
    static QList<Group> list;
    return list;
}

QList<Entry>& entryList()
{
    static QList<Entry> list;
    return list;
}
} // namespace

void install(QList<Group> groups, QList<Entry> entries)
{
    // Every screen an entry makes carries its title, whichever way it was
    // asked for (the drawer, the menu bar).
    for (Entry& e : entries) {
        // An entry without a maker stays unwrapped, so its `make` still tests as empty.
        if (!e.make)
            continue;
        e.make = [make = std::move(e.make), title = e.title]() -> QWidget* {
            QWidget* screen = make();
            if (screen)
                screen->setProperty(kTitle, title);
            return screen;
        };
    }
    groupList() = std::move(groups);
    entryList() = std::move(entries);
}

const QList<Group>& groups()
{
    return groupList();
}

const QList<Entry>& entries()
{
    return entryList();
}

QList<Entry> entriesOf(int group)
{
    QList<Entry> out;
    for (const Entry& e : entries()) {
        if (e.group == group)
            out << e;
    }
    return out;
}

// The pointer leads into the installed list and holds until the next `install`. Of two equal
// titles, the earlier entry answers.
const Entry* find(const QString& title)
{
    for (const Entry& e : entries()) {
        if (e.title == title)
            return &e;
    }
    return nullptr;
}

QWidget* make(const QString& title)
{
    const Entry* e = find(title);
    return e ? e->make() : nullptr;
}

QString titleOf(const QWidget* screen)
{
    return screen ? screen->property(kTitle).toString() : QString();
}

} // namespace ScreenCatalogue
