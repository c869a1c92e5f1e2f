/*
 * Reads numbers from QVariants and typed text, strictly, leniently or as a form entry. readNumber
 * rests on tryReadNumber and turns its failure into 0, so a caller that must tell 0 from
 * unreadable needs the strict one. readTyped takes off a rupee sign and grouping commas before the
 * same locale parse, and refuses anything not finite.
 */
#include "services/stored_number.h"

#include "services/number_locale.h"

#include <cmath>

bool Format::tryReadNumber(const QVariant& value, double* out)
{
    if (!value.isValid() || value.isNull())
        return false;
    // A whole number beyond 2^53 may be rounded in the double; readInt keeps such an integer as it
    // is.
    if (isWholeNumber(value)) {
        *out = double(value.toLongLong());
        return true;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // `out` is written only on success, so a refused value leaves the caller's number as it
        // was.
        if (!std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        const double d = numberLocale().toDouble(value.toString().trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    default: return false;
    }
}

namespace {

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The whole part of "1,00,000.50" without its grouping: groups of two or
// three digits after a first of one to three, the last of three (Indian
// lakh/crore grouping and the thousands grouping alike). Empty when the
// commas do not group digits.
QString ungrouped(const QString& text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QStringList groups = whole.split(QLatin1Char(','));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString& g = groups.at(i);
        const bool first = i == 0, last = i == groups.size() - 1;
        // "1,00,000" splits into 1, 00 and 000 and passes; "1,0" fails because its last group has
        // one digit.
        const bool sized = first ? g.size() >= 1 && g.size() <= 3 : last ? g.size() == 3 : g.size() == 2 || g.size() == 3;
        if (!sized || !allDigits(g))
            return {};
    }
    // The fraction goes back with its point, unchecked; the locale parse in readTyped judges it.
    return groups.join(QString()) + (point < 0 ? QString() : text.mid(point));
}

} // namespace

std::optional<double> Format::readTyped(const QString& text)
{
    static const QChar rupee(0x20B9);
    QString t = text.trimmed();
    QString sign;
    const auto takeSign = [&] {
        if (sign.isEmpty() && (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))) {
            sign = t.left(1);
            t = t.mid(1).trimmed();
        }
    };
    // The sign may stand before or after the rupee sign, but is taken once: "-₹50" and "₹-50" both
    // give -50.
    takeSign();
    if (t.startsWith(rupee)) {
        t = t.mid(1).trimmed();
        takeSign();
    }
    // A sign still here is a second one, as in "-₹-50"; empty means blank text or a lone sign.
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    if (t.contains(QLatin1Char(','))) {
        t = ungrouped(t);
        if (t.isEmpty())
            return std::nullopt;
    }
    bool ok = false;
    const double d = numberLocale().toDouble(sign + t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

double Format::readNumber(const QVariant& value)
{
    double d = 0;
    return tryReadNumber(value, &d) ? d : 0.0;
}

qint64 Format::readInt(const QVariant& value, qint64 fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    if (isWholeNumber(value))
        return value.toLongLong();
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // 3.0 gives 3 and 3.5 the fallback, never a rounded figure.
        return std::isfinite(d) && d == std::floor(d) ? qint64(d) : fallback;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Text must be an integer: "3.0" gives the fallback here, though the real 3.0 is accepted.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : fallback;
    }
    default: return fallback;
    }
}
