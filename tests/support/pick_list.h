#pragma once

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
