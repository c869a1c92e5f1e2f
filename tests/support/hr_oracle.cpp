/*
 * Searches employee rows in memory, ignoring case, by name, code, department and designation, and
 * keeps the order of the rows.
 */
#include "support/hr_oracle.h"

namespace HrOracle {

Rows searchEmployees(const Rows& rows, const QString& text)
{
    if (text.isEmpty())
        return rows;
    const QString needle = text.toLower();
    Rows shown;
    for (const Row& r : rows) {
        QString name;
        // user_name comes first and emp_name counts only when it is missing or null, so a hidden
        // emp_name cannot match.
        for (const char* key : {"user_name", "emp_name"}) {
            const QVariant v = r.value(QString::fromLatin1(key));
            if (v.isValid() && !v.isNull()) {
                name = v.toString();
                break;
            }
        }
        const QStringList haystack = {name, r.value(QStringLiteral("emp_code")).toString(),
                                      r.value(QStringLiteral("dept_name")).toString(),
                                      r.value(QStringLiteral("desig_name")).toString()};
        for (const QString& h : haystack) {
            if (h.toLower().contains(needle)) {
                shown.append(r);
                // Stopping at the first match keeps a row from being added twice.
                break;
            }
        }
    }
    return shown;
}

} // namespace HrOracle
