/*
 * Selects audit lines by comparing text with the prefix from AuditLog::dayPrefix, without parsing
 * any date.
 */
#include "support/audit_oracle.h"

#include "services/admin/audit_log.h"

namespace AuditOracle {

Rows linesOfDay(const Rows& all, const QDate& day)
{
    const QString prefix = AuditLog::dayPrefix(day);
    Rows out;
    for (const Row& row : all) {
        const QVariant at = row.value(QStringLiteral("created_at"));
        // A null created_at is dropped explicitly, as its empty text would match an empty prefix.
        if (!at.isNull() && at.toString().startsWith(prefix))
            out.append(row);
    }
    return out;
}

} // namespace AuditOracle
