#include "services/advance_interest.h"

#include "services/format.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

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

// The moments of the date texts met so far, for the zone they were worked
// out in. A local midnight asks the C library, which reads the zone's file
// again at every call: a register of 400 distinct dates would pay that 400
// times at every reload.
struct KeptStarts {
    QMutex lock;
    QByteArray zone;
    QHash<QString, qint64> starts;
};

KeptStarts& keptStarts()
{
    static KeptStarts kept;
    return kept;
}

// More texts than a book's dates and times would make: kept no further.
constexpr qsizetype kMostKeptStarts = 200000;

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

AdvanceInterest::Accruer::Accruer(const QDateTime& now)
    : m_nowMs(now.toMSecsSinceEpoch()), m_zone(QTimeZone::systemTimeZoneId())
{
    KeptStarts& kept = keptStarts();
    const QMutexLocker locked(&kept.lock);
    // Another zone gives the same texts other moments.
    if (kept.zone != m_zone) {
        kept.zone = m_zone;
        kept.starts.clear();
    }
    m_starts = kept.starts;
}

AdvanceInterest::Accruer::~Accruer()
{
    if (!m_added || m_starts.size() > kMostKeptStarts)
        return;
    KeptStarts& kept = keptStarts();
    const QMutexLocker locked(&kept.lock);
    if (kept.zone == m_zone && kept.starts.size() <= m_starts.size())
        kept.starts = m_starts;
}

AdvanceInterest::Accrual AdvanceInterest::Accruer::accrue(const QVariant& principalAmount, const QVariant& monthlyRate,
                                                          const QVariant& advanceDate)
{
    const QString text = startText(advanceDate);
    auto start = m_starts.constFind(text);
    if (start == m_starts.constEnd()) {
        start = m_starts.insert(text, startMs(text));
        m_added = true;
    }
    Accrual a;
    a.principal = Format::readNumber(principalAmount);
    a.rate = Format::readNumber(monthlyRate);
    a.days = wholeDays(*start, m_nowMs);
    a.interest = interest(a.principal, a.rate, a.days);
    return a;
}
