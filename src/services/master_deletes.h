#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

// The deletes of the master registers (ledgers, account groups, charges).
// Each runs in one transaction on the database thread: a rule that says no
// answers a refusal with the message the user sees; a database failure
// answers a failure with its error; else the row is gone.
namespace MasterDeletes {

inline constexpr const char* kAccountInUseMessage = "Cannot delete account with existing transactions.";
inline constexpr const char* kGroupInUseMessage = "Delete failed";

Outcome deleteAccount(DatabaseHandle& db, qint64 id);
// Refused while a ledger belongs to the group.
Outcome deleteAccountGroup(DatabaseHandle& db, qint64 id);
Outcome deleteCharge(DatabaseHandle& db, qint64 id);

// The console prefix of a failed delete of a master row.
const QString& deleteLog();

} // namespace MasterDeletes
