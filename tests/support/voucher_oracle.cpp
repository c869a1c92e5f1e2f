#include "support/voucher_oracle.h"

namespace VoucherOracle {

QString registerSql()
{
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
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return all;
    Rows out;
    for (const Row& r : all) {
        if (r.value(QStringLiteral("ref_no")).toString().toLower().contains(needle)
            || r.value(QStringLiteral("type")).toString().toLower().contains(needle)
            || r.value(QStringLiteral("narration")).toString().toLower().contains(needle))
            out.append(r);
    }
    return out;
}

} // namespace VoucherOracle
