/*
 * Serves the register's list through RegisterPage::read with a fixed listing, and a single account
 * straight from the accounts table.
 */
#include "services/account_register.h"

namespace AccountRegister {

namespace {
const RegisterPage::Listing& listing()
{
    // The column filter keeps the full-text match to name and phone. "WHERE 1" holds for each row,
    // so further conditions can be added with AND.
    static const RegisterPage::Listing l{
        "SELECT id, name, type, phone, current_balance, current_balance_type FROM accounts WHERE 1",
        "id",
        {"name", "phone"},
        {"SELECT rowid FROM account_search WHERE account_search MATCH '{name phone} : ' || :match"}};
    return l;
}

} // namespace

RegisterPage::Window loadPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, listing(), search, beforeId, limit);
}

std::optional<Row> loadAccount(DatabaseHandle& db, qint64 id)
{
    const Rows rows = db.queryTable(QStringLiteral("accounts"), QStringLiteral("id = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

} // namespace AccountRegister
