#include "services/advance_interest.h"

#include "services/format.h"

namespace {

QDateTime readStart(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // A date alone is its local midnight; a longer text keeps its time of day.
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    return at;
}

} // namespace

qint64 AdvanceInterest::daysElapsed(const QVariant& advanceDate, const QDateTime& now)
{
    const QDateTime start = readStart(advanceDate);
    if (!start.isValid())
        return 0;
    const qint64 ms = start.msecsTo(now);
    if (ms <= 0)
        return 0;
    return ms / (24LL * 60 * 60 * 1000);
}

double AdvanceInterest::interest(double principal, double monthlyRate, qint64 days)
{
    return (monthlyRate / 100.0) * principal * (double(days) / 30.0);
}

AdvanceInterest::Accrual AdvanceInterest::accrue(const QVariant& principalAmount, const QVariant& monthlyRate,
                                                 const QVariant& advanceDate, const QDateTime& now)
{
    Accrual a;
    a.principal = Format::readNumber(principalAmount);
    a.rate = Format::readNumber(monthlyRate);
    a.days = daysElapsed(advanceDate, now);
    a.interest = interest(a.principal, a.rate, a.days);
    return a;
}
