#include "services/advance_interest.h"

#include "services/format.h"

#include <limits>

namespace {

constexpr qint64 kNoStart = std::numeric_limits<qint64>::min();
constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QString startText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString().trimmed();
}

QDateTime readStart(const QString& text)
{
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

qint64 startMs(const QString& text)
{
    const QDateTime start = readStart(text);
    return start.isValid() ? start.toMSecsSinceEpoch() : kNoStart;
}

qint64 wholeDays(qint64 startMs, qint64 nowMs)
{
    if (startMs == kNoStart || nowMs <= startMs)
        return 0;
    return (nowMs - startMs) / kDayMs;
}

} // namespace

qint64 AdvanceInterest::daysElapsed(const QVariant& advanceDate, const QDateTime& now)
{
    return wholeDays(startMs(startText(advanceDate)), now.toMSecsSinceEpoch());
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

AdvanceInterest::Accruer::Accruer(const QDateTime& now) : m_nowMs(now.toMSecsSinceEpoch()) {}

AdvanceInterest::Accrual AdvanceInterest::Accruer::accrue(const QVariant& principalAmount, const QVariant& monthlyRate,
                                                          const QVariant& advanceDate)
{
    const QString text = startText(advanceDate);
    auto start = m_starts.constFind(text);
    if (start == m_starts.constEnd())
        start = m_starts.insert(text, startMs(text));
    Accrual a;
    a.principal = Format::readNumber(principalAmount);
    a.rate = Format::readNumber(monthlyRate);
    a.days = wholeDays(*start, m_nowMs);
    a.interest = interest(a.principal, a.rate, a.days);
    return a;
}
