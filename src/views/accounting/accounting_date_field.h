#pragma once

#include "widgets/date_range_picker.h"

#include <QDate>
#include <QDateEdit>

// The date entry of the books' range pickers: d/M/yyyy with a calendar pop-up.
inline QDateEdit* accountingDateField(QWidget* parent)
{
    return plainDateField(parent);
}

// Dates on the books' screens: day/month/year without leading zeros.
inline QString shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("d/M/yyyy"));
}
