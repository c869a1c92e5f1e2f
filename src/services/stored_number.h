#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Reading the numbers that travel in row maps, below Money and Format so both
// can use them.
namespace Format {

// True when the value holds an integer of any width, signed or not (not a bool).
inline bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}

// Lenient number reading: a number as is, text parsed after trimming,
// anything else (or unreadable text) 0.
double readNumber(const QVariant& value);
// Strict: yields false when the value is not a finite number.
bool tryReadNumber(const QVariant& value, double* out);
// A figure as a clerk types it into a form: a number with an optional sign
// and decimals, its whole part grouped or not ("10,000", "1,00,000"), a
// rupee sign and spaces around it allowed ("₹ 1,250.50", "-₹50"). None for
// blank text, any other text ("5O,OOO", "5k", "1,0") or a figure that is not
// finite. Stored values and the request facade read numbers without
// grouping (readNumber); only typed entries come here.
std::optional<double> readTyped(const QString& text);
// A whole number from an integer, a whole real or digits in text; else fallback.
qint64 readInt(const QVariant& value, qint64 fallback = 0);

} // namespace Format
