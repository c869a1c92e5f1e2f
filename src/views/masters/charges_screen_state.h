#pragma once

#include "services/database_handle.h"

#include <QStringList>

// What the charges register knows without widgets.
struct ChargesScreenState {
    // Every "_" as a blank: "Per_Quintal" -> "Per Quintal".
    static QString formatValueType(const QString& valueType);
    static QStringList searchedTexts(const Row& row);
    // "Addition (+)" only for exactly "Addition"; anything else is a deduction.
    static bool isAddition(const Row& row);
    // The "Default Value" cell: "2.5%" for a percentage, else "₹" and the plain value.
    static QString defaultValueText(const Row& row);
    // Active only for the number 1 or true; the text "1" is not.
    static bool isActive(const Row& row);
};
