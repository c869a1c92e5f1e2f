#include "ui/screen_catalogue.h"

namespace ScreenCatalogue {
namespace {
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

} // namespace ScreenCatalogue
