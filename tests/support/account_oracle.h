#pragma once

#include "services/database_handle.h"

#include <QStringList>

// The parties and ledgers register read whole, and the texts its screen
// searched in memory: what AccountRegister::loadPage and its SQL search must give.
namespace AccountOracle {

// Every account, newest first, with only the columns the register shows:
// id, name, type, phone, current_balance, current_balance_type.
Rows load(DatabaseHandle& db);
// What the search looks in: name and phone (empty when absent).
QStringList searchedTexts(const Row& row);
// The columns whose texts searchedTexts gives (a compact register reads them in place).
QStringList searchedColumns();

} // namespace AccountOracle
