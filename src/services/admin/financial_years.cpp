/*
 * Lists, adds and switches financial years. add() stores a new year switched off, and activate()
 * is the step that turns one on and the others off, so the two together keep at most one year
 * active. Both run inside Saving::save and check for an administrator first.
 */
#include "services/admin/financial_years.h"

#include "services/documents.h"

#include "services/admin/audit_log.h"
#include "services/saving.h"

namespace FinancialYears {

qint64 activeId(DatabaseHandle& db)
{
    return Documents::activeFinancialYearId(db);
}

bool isActive(const Row& row)
{
    const QVariant v = row.value(QStringLiteral("is_active"));
    // A boolean true would turn into the text "true" and miss the comparison with "1", so it is
    // answered on its own. The text comparison covers both the number 1 and the string "1".
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return !v.isNull() && v.toString() == QStringLiteral("1");
}

Defaults defaultsFor(const QDate& today)
{
    // Only the calendar year counts: 10 February 2026 gives "2026-2027", from 1 April 2026 to 31
    // March 2027, although that day lies before the start.
    const int y = today.year();
    return {QStringLiteral("%1-%2").arg(y).arg(y + 1), QDate(y, 4, 1), QDate(y + 1, 3, 31)};
}

Rows list(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT * FROM financial_years ORDER BY id DESC"));
}

Outcome add(DatabaseHandle& db, const QString& name, const QString& startDate, const QString& endDate,
            const AdminAccess::Actor& actor)
{
    return Saving::save(db, QString(), QStringLiteral("Financial Year Save Error: "), [&](DatabaseHandle& tx) {
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(tx, actor))
            return *refusal;
        // Stored with is_active 0, so adding a year leaves the current one in force until
        // activate() is called.
        const qint64 id = tx.insertRow(QStringLiteral("financial_years"), {{"name", name.trimmed()},
                                                                           {"start_date", startDate},
                                                                           {"end_date", endDate},
                                                                           {"is_active", 0}});
        return Outcome::done(id, QStringLiteral("Financial Year Added!"));
    });
}

Outcome activate(DatabaseHandle& db, qint64 yearId, const AdminAccess::Actor& actor)
{
    const QString logPrefix = QStringLiteral("Financial Year Switch Error: ");
    return Saving::save(db, QString(), logPrefix, [&](DatabaseHandle& tx) {
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(tx, actor))
            return *refusal;
        // Looked up before the update, because an unknown id would switch every year off and turn
        // none on. The name is also needed for the log line. The update touches the chosen row and
        // those not already 0, NULL included: with year 3 at 1, year 4 at 0 and year 5 at NULL,
        // activating 4 sets 3 and 5 to 0 and 4 to 1.
        const Rows chosen = tx.querySql(QStringLiteral("SELECT name FROM financial_years WHERE id = ?"), {yearId});
        if (chosen.isEmpty())
            return Saving::failure(QStringLiteral("Financial year %1 not found").arg(yearId), logPrefix);
        // One statement: every other year off, the chosen one on.
        tx.updateSql(QStringLiteral("UPDATE financial_years SET is_active = CASE WHEN id = ? THEN 1 ELSE 0 END "
                                    "WHERE id = ? OR is_active IS NOT 0"),
                     {yearId, yearId});
        // Written through the same handle as the switch. Choosing the year that is already active
        // changes no flag but is logged too.
        AuditLog::write(tx, actor.name, QStringLiteral("Financial Years"), QStringLiteral("Activate"),
                        QStringLiteral("Switched the active financial year to %1.")
                            .arg(chosen.first().value(QStringLiteral("name")).toString()));
        return Outcome::done(yearId, QStringLiteral("Financial Year Switched Successfully!"));
    });
}

} // namespace FinancialYears
