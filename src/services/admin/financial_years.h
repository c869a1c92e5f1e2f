#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"
#include "services/outcome.h"

#include <QDate>
#include <QString>

// Financial years: at most one is active, and every document saver stamps
// the active year's id (1 while none is active).
namespace FinancialYears {

// Documents::activeFinancialYearId, the one rule every saver applies: the
// first row with is_active = 1, else 1.
qint64 activeId(DatabaseHandle& db);

// A row counts as active when is_active is 1, "1" or true.
bool isActive(const Row& row);

// The add dialog's defaults on a given day: the year that starts on 1 April
// of that calendar year, whatever the month.
struct Defaults {
    QString name;  // e.g. 2026-2027
    QDate start;   // 1 April Y
    QDate end;     // 31 March Y+1
};
Defaults defaultsFor(const QDate& today);

// Every year, highest id first.
Rows list(DatabaseHandle& db);

// Adds a year, always inactive; the name trimmed, the dates as given
// (yyyy-MM-dd). Administrators only. No other check: overlapping or
// reversed ranges are kept. Done carries "Financial Year Added!".
Outcome add(DatabaseHandle& db, const QString& name, const QString& startDate, const QString& endDate,
            const AdminAccess::Actor& actor);

// Makes one year the only active one, in one transaction, and logs it.
// Administrators only. Done: "Financial Year Switched Successfully!";
// failed: "Error: " and the reason (nothing changed).
Outcome activate(DatabaseHandle& db, qint64 yearId, const AdminAccess::Actor& actor);

} // namespace FinancialYears
