#pragma once

#include "support/screen_stage.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QCoreApplication>

// Chooses the shown row whose display text is `name`; false when none is.
inline bool chooseRow(SearchableListModal* m, const QString& name)
{
    for (int i = 0; i < m->filteredItems().size(); ++i) {
        if (m->displayTextOf(m->filteredItems().at(i)) == name) {
            m->selectRow(i);
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

// Clicks a pick box and chooses the row of that name in the pick-list it
// opens over `form`; false without the box, when the list has another title
// or no such row.
inline bool pick(QWidget* form, PickBox* box, const QString& title, const QString& name)
{
    if (!box)
        return false;
    box->click();
    SearchableListModal* m = visibleIn<SearchableListModal>(form);
    if (!m || m->options().title != title)
        return false;
    return chooseRow(m, name);
}
