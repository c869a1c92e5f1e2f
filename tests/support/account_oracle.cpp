/*
 * Reads the accounts by descending id and picks out a row's searched texts, taking the columns
 * from one list so that both search functions agree.
 */
#include "support/account_oracle.h"

#include "support/table_oracle.h"

namespace AccountOracle {

Rows load(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral(
        "SELECT id, name, type, phone, current_balance, current_balance_type FROM accounts ORDER BY id DESC"));
}

QStringList searchedColumns()
{
    return {QStringLiteral("name"), QStringLiteral("phone")};
}

QStringList searchedTexts(const Row& row)
{
    return TableOracle::textsOf(row, searchedColumns());
}

} // namespace AccountOracle
