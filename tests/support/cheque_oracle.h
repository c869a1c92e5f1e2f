#pragma once

#include "services/database_handle.h"

// The cheque register's search as its screen ran it in memory.
namespace ChequeOracle {

// The shown rows whose party name, cheque number or status holds `search`
// (any case); all of them for an empty search.
Rows filterCheques(const Rows& shown, const QString& search);

} // namespace ChequeOracle
