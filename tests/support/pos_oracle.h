#pragma once

#include "services/database_handle.h"

#include <QString>

// The counter's sales history read whole, and the search its screen ran in
// memory: what PosService::loadHistoryPage and its SQL search must give.
namespace PosOracle {

// POS sales newest first with party_name and phone of their customer.
Rows loadHistory(DatabaseHandle& db);
// Invoice number, customer or payment method contains the lower-cased
// (untrimmed) query; absent values are empty text.
bool historyMatches(const Row& row, const QString& query);

} // namespace PosOracle
