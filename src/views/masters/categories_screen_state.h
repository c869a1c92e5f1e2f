#pragma once

#include "services/database_handle.h"

#include <QStringList>

// What the categories register knows without widgets.
struct CategoriesScreenState {
    // The four stored category types, in the order the form offers them.
    static const QStringList& categoryTypes();
    // A stored type as the screens show it: every "_" as a blank.
    static QString shownType(const QString& stored);
    // The type a register row is shown with: a row without one shows as "Raw_Crop".
    static QString rowType(const Row& row);
    // The texts the search looks in: the name and the stored type.
    static QStringList searchedTexts(const Row& row);
    // The rows of a read answer's data.
    static Rows parseList(const QVariant& data);
};
