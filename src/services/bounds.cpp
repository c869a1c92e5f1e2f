/*
 * Tests figures against the two limits and reads typed text into doubles that those tests can
 * judge. Text that cannot be taken as a number travels as NaN, which fails std::isfinite, so the
 * readers need no separate error result. The field checks pass typedAtSave through a fresh Check
 * and hand back its problem, empty when the figure is good, while the hold functions throw
 * Exceeded instead.
 */
#include "services/bounds.h"

#include "services/number_locale.h"
#include "services/stored_number.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Bounds {

bool isAmount(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxAmount;
}

bool isAmount(Money value)
{
    // Compared in whole paise, limit included: 1e12 rupees is 1e14 paise, so one paisa more is
    // refused. An invalid Money fails before its value is looked at.
    return value.isValid() && value.abs() <= Money::fromPaise(qint64(kMaxAmount) * 100);
}

bool isQuantity(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxQuantity;
}

QString invalidAmount()
{
    return QStringLiteral("Enter a valid amount");
}

QString invalidQuantity()
{
    return QStringLiteral("Enter a valid quantity");
}

QString invalidRate()
{
    return QStringLiteral("Enter a valid rate");
}

QString storedInvalid()
{
    return QStringLiteral("This entry holds an amount that is not a number or is beyond "
                          "₹1,000,000,000,000; it cannot be edited or deleted here.");
}

QString storedInvalid(const QString& figure)
{
    return QStringLiteral("This entry's %1 is not a number or is beyond ₹1,000,000,000,000; "
                          "it cannot be edited or deleted here.")
        .arg(figure);
}

QString figureName(const QString& column)
{
    QString name = column;
    return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString beyondAmount(const QString& figure)
{
    return QStringLiteral("%1 would go beyond ₹1,000,000,000,000 either way; nothing was saved.").arg(figure);
}

void holdAmount(Money after, const QString& figure)
{
    if (!isAmount(after))
        throw Exceeded(beyondAmount(figure));
}

void holdQuantity(double after, const QString& figure)
{
    if (!isQuantity(after))
        throw Exceeded(QStringLiteral("%1 would go beyond 1,000,000,000 either way; nothing was saved.").arg(figure));
}

QString shownInvalid()
{
    return QStringLiteral("Invalid amount");
}

namespace {

// Text that reads as a number that is not finite: "inf", "nan", "1e999".
bool readsNonFinite(const QString& trimmed)
{
    // The sign is dropped only for the word comparison; the conversion below still gets the text
    // with its sign.
    QString word = trimmed.toLower();
    if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('+')))
        word.remove(0, 1);
    if (word == QLatin1String("infinity")) // Format::plain's text of a stored Inf
        return true;
    // An overflow ("1e999") reads as an infinity (that is not ok).
    return !std::isfinite(QLocale::c().toDouble(trimmed));
}

} // namespace

double typed(const QString& text)
{
    if (const std::optional<double> number = Format::readTyped(text))
        return *number;
    // "abc" converts to 0.0, which is finite, so it gives 0 here; "1e999" converts to an infinity
    // and gives NaN.
    return readsNonFinite(text.trimmed()) ? std::numeric_limits<double>::quiet_NaN() : 0.0;
}

double typedAtSave(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    return Format::readTyped(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

double typedAmount(const QString& text)
{
    return roundToPaisa(typed(text));
}

double typedAmountAtSave(const QString& text)
{
    return roundToPaisa(typedAtSave(text));
}

QString amountText(const QString& text)
{
    return Check().amount(typedAtSave(text)).problem();
}

QString quantityText(const QString& text)
{
    return Check().quantity(typedAtSave(text)).problem();
}

QString rateText(const QString& text)
{
    return Check().rate(typedAtSave(text)).problem();
}

bool isStoredAmount(const QVariant& value)
{
    // Text is not parsed, so it passes whatever it says. Turning an integer into a double cannot
    // carry it across the limit, as doubles hold whole numbers exactly far beyond 1e12.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return isAmount(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return isAmount(double(value.toLongLong()));
    default:
        return true;
    }
}

} // namespace Bounds
