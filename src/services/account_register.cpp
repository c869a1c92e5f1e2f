#include "services/account_register.h"

namespace AccountRegister {

Rows load(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT id, name, type, phone, current_balance, current_balance_type "
                                      "FROM accounts ORDER BY id DESC"));
}

std::optional<Row> loadAccount(DatabaseHandle& db, qint64 id)
{
    const Rows rows = db.queryTable(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace AccountRegister
