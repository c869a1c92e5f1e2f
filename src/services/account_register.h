#pragma once

#include "services/database_handle.h"
#include "services/register_page.h"

#include <optional>

// The rows of the parties and ledgers register.
namespace AccountRegister {

// A window of the accounts, newest first, with only the columns the register
// shows (id, name, type, phone, current_balance, current_balance_type): up to
// `limit` below `beforeId` (none: from the newest) whose name or phone holds
// `search` (any case).
RegisterPage::Window loadPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// One account with every column; none when it is gone.
std::optional<Row> loadAccount(DatabaseHandle& db, qint64 id);

} // namespace AccountRegister
