/*
 * Turns figures, dates and row values into text. An amount is tested against its bounds first and
 * then passes through fixed2 to fixed, while a value from a row goes through plain, which
 * optionalPlain guards against null. Nothing is kept between calls.
 */
#include "services/format.h"

#include "services/bounds.h"
#include "services/number_locale.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
const QLocale& c()
{
    return numberLocale();
}
} // namespace

QString Format::fixed(double value, int places)
{
    // At two places -0.004 prints as "-0.00" and leaves as "0.00"; -0.006 prints as "-0.01" and
    // keeps its minus.
    QString text = QString::number(value, 'f', places);
    // A negative figure below half the last place prints a minus before
    // nothing but zeros.
    if (text.startsWith(QLatin1Char('-'))
        && std::all_of(text.cbegin() + 1, text.cend(), [](QChar ch) { return ch == u'0' || ch == u'.'; }))
        text.remove(0, 1);
    return text;
}

QString Format::fixed2(double value)
{
    if (!Bounds::isAmount(value))
        return Bounds::shownInvalid();
    return fixed(value, 2);
}

QString Format::signedFixed2(double value)
{
    const QString text = fixed2(value);
    // Zero is judged on the rounded text, not the value, so 0.004 gives "0.00" and not "+0.00".
    // The bounds are asked again because the invalid text would otherwise get a plus.
    if (!Bounds::isAmount(value) || text.startsWith(QLatin1Char('-'))
        || std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch == u'0' || ch == u'.'; }))
        return text;
    return QLatin1Char('+') + text;
}

QString Format::money(double amount)
{
    if (!Bounds::isAmount(amount))
        return Bounds::shownInvalid();
    return QStringLiteral("₹") + fixed2(amount);
}

QString Format::money(const QVariant& value)
{
    if (!Bounds::isStoredAmount(value))
        return Bounds::shownInvalid();
    return money(readNumber(value));
}

QString Format::plain(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and the infinities leave before the ".0" step below, which would turn "inf" into
        // "inf.0".
        if (std::isnan(d))
            return QStringLiteral("NaN");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        // 1e20 is written out in digits, while 1e21 and 1e-7 keep their exponent.
        if (text.contains(QLatin1Char('e'))) {
            // Keep ordinary magnitudes out of exponent form.
            if (std::fabs(d) < 1e21 && std::fabs(d) >= 1e-6)
                text = c().toString(d, 'f', QLocale::FloatingPointShortest);
        }
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return value.toString();
    }
}

std::optional<QString> Format::optionalPlain(const QVariant& value)
{
    // Empty text is a value here and comes back as empty text, not as none.
    return !value.isValid() || value.isNull() ? std::nullopt : std::optional<QString>(plain(value));
}

bool Format::isBlank(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

QString Format::isoTimestamp(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString Format::businessDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Format::monthName(int month)
{
    return c().monthName(month, QLocale::LongFormat);
}

QString Format::shortMonthName(int month)
{
    return c().monthName(month, QLocale::ShortFormat);
}

QString Format::dayMonthYear(const QDate& date)
{
    // An invalid date has day, month and year 0, which would print as a false date.
    if (!date.isValid())
        return {};
    return QStringLiteral("%1 %2 %3").arg(date.day(), 2, 10, QLatin1Char('0')).arg(shortMonthName(date.month())).arg(date.year());
}
