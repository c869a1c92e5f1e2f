#include "services/account_register.h"
#include "services/row_table.h"

namespace AccountRegister {

namespace {
const char* const kRegisterSql =
    "SELECT id, name, type, phone, current_balance, current_balance_type FROM accounts ORDER BY id DESC";
}

Rows load(DatabaseHandle& db)
{
    return db.querySql(QString::fromLatin1(kRegisterSql));
}

RowTable loadRows(DatabaseHandle& db)
{
    return queryRows(db, QString::fromLatin1(kRegisterSql));
}

std::optional<Row> loadAccount(DatabaseHandle& db, qint64 id)
{
    const Rows rows = db.queryTable(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace AccountRegister
