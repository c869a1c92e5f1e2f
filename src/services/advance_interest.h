#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

// Simple interest on a farmer advance, a month counted as 30 days. The one
// rule behind the advances register, the purchase bill's advance deduction
// and the receivables report: interest = (rate / 100) * principal * (days / 30),
// unrounded; only displays round to two decimals.
namespace AdvanceInterest {

struct Accrual {
    double principal = 0; // principal_amount read leniently (unreadable 0)
    double rate = 0;      // interest_rate_monthly, percent a month (unreadable 0)
    qint64 days = 0;      // whole days elapsed, never below 0
    double interest = 0;
    double due() const { return principal + interest; }
};

// Complete 24-hour periods from the advance date (a date alone is its local
// midnight; a local date-time is taken as is) to now. An absent or unreadable
// date, or one in the future, gives 0.
qint64 daysElapsed(const QVariant& advanceDate, const QDateTime& now);

// (rate / 100) * principal * (days / 30), in that order.
double interest(double principal, double monthlyRate, qint64 days);

// The rule applied to the stored values of one farmer_advances row.
Accrual accrue(const QVariant& principalAmount, const QVariant& monthlyRate, const QVariant& advanceDate,
               const QDateTime& now);

// The rule over many rows against one `now`: each distinct advance date is
// turned into its moment once (a local midnight costs a time-zone lookup),
// for a register of thousands of advances. The moments are kept from one
// accruer to the next while the system's time zone stays the same, so a
// register read again looks up only the dates it has not met.
class Accruer {
public:
    explicit Accruer(const QDateTime& now);
    ~Accruer();
    Accruer(const Accruer&) = delete;
    Accruer& operator=(const Accruer&) = delete;
    Accrual accrue(const QVariant& principalAmount, const QVariant& monthlyRate, const QVariant& advanceDate);

private:
    qint64 m_nowMs;
    QByteArray m_zone;               // the system zone the moments hold for
    QHash<QString, qint64> m_starts; // ms since the epoch by date text (unreadable ones too)
    bool m_added = false;            // a moment not yet kept for the next accruer
};

} // namespace AdvanceInterest
