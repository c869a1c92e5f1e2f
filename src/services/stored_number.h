#pragma once

#include <QVariant>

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
// A whole number from an integer, a whole real or digits in text; else fallback.
qint64 readInt(const QVariant& value, qint64 fallback = 0);

} // namespace Format
