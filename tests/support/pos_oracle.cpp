/*
 * Reads the POS sales in one unpaged query and tests each row in memory, so the results of a paged
 * SQL search can be checked against the two together.
 */
#include "support/pos_oracle.h"

namespace PosOracle {

Rows loadHistory(DatabaseHandle& db)
{
    // The left join keeps sales without an account; their party_name and phone are then null.
    return db.querySql(QStringLiteral(
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.payment_method, t.created_at, t.account_id, "
        "a.name AS party_name, a.phone AS phone FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE t.is_pos = 1 AND t.type = 'Sale' ORDER BY t.id DESC"));
}

bool historyMatches(const Row& row, const QString& query)
{
    const QString q = query.toLower();
    for (const char* column : {"invoice_no", "party_name", "payment_method"}) {
        const QVariant value = row.value(QString::fromLatin1(column));
        const QString text = value.isNull() ? QString() : value.toString();
        if (text.toLower().contains(q))
            return true;
    }
    return false;
}

} // namespace PosOracle
