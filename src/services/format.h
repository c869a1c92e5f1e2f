#pragma once

#include "services/money.h"
#include "services/stored_number.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Formatting and lenient reading of the values that travel in row maps.
namespace Format {

// "₹" and two decimals: 1234.5 -> "₹1234.50", -250 -> "₹-250.00". A figure
// that is not finite or is beyond Bounds::kMaxAmount (services/bounds.h), such
// as a stored Inf of an earlier build, reads "Invalid amount", never "₹0.00".
QString money(double amount);
QString money(const QVariant& value); // unreadable text or null -> "₹0.00"
inline QString money(Money amount) { return money(amount.rupees()); } // invalid -> "Invalid amount"

// Two decimals without the symbol; "Invalid amount" as money() does.
QString fixed2(double value);
inline QString fixed2(Money value) { return fixed2(value.rupees()); }
// Two decimals with the figure's sign in front: "+150.00", "-20.00"; a
// figure that rounds to zero takes no sign ("0.00"). "Invalid amount" as
// fixed2() does.
QString signedFixed2(double value);

// `places` decimals, no grouping, whatever the system locale. Every figure
// formatter ends here: a figure that rounds to zero reads as zero, never
// "-0.00".
QString fixed(double value, int places);

// A value's plain text: integers as digits, reals as the shortest text that
// reads back, always with a decimal point ("1180.0", "12.5"); text unchanged;
// null as "null".
QString plain(const QVariant& value);
// The plain text of a value that may be missing: none for an invalid or null value.
std::optional<QString> optionalPlain(const QVariant& value);
// The plain text of a value, or `nullText` for an invalid or null one.
inline QString plainOr(const QVariant& value, const QString& nullText = {})
{
    return optionalPlain(value).value_or(nullText);
}

// True when the value is absent, null or empty text after trimming.
bool isBlank(const QVariant& value);

// Local ISO-8601 with milliseconds and no zone: 2024-05-01T10:15:30.123.
QString isoTimestamp(const QDateTime& at);
// yyyy-MM-dd
QString businessDate(const QDate& date);
// English month names whatever the system locale.
QString monthName(int month);      // "January"
QString shortMonthName(int month); // "Jan"
// "01 May 2024"
QString dayMonthYear(const QDate& date);

} // namespace Format
