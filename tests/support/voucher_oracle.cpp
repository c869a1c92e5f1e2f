/*
 * Reads the voucher register with one SELECT and searches the rows in memory through TableOracle.
 */
#include "support/voucher_oracle.h"

#include "support/table_oracle.h"

namespace VoucherOracle {

QString registerSql()
{
    // Dr lines of 100 and 50 against a Cr line of 120 give sums 150 and 120, so the total is 150.
    return QStringLiteral("SELECT v.id, v.date, v.ref_no, v.type, v.narration, v.posted_from, "
                          "(SELECT MAX(s) FROM (SELECT SUM(e.amount) AS s FROM voucher_entries e "
                          "WHERE e.voucher_id = v.id AND e.type IN ('Dr', 'Cr') GROUP BY e.type)) AS total_amount "
                          "FROM vouchers v ORDER BY v.id DESC");
}

Rows loadRegister(DatabaseHandle& db)
{
    return db.querySql(registerSql());
}

Rows filterRegister(const Rows& all, const QString& search)
{
    return TableOracle::rowsHolding(all, search, {"ref_no", "type", "narration"});
}

} // namespace VoucherOracle
