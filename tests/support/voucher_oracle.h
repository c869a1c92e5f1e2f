#pragma once

#include "services/database_handle.h"

// The voucher register read whole, and the search its screen ran in memory:
// what VoucherService::loadRegisterPage and its SQL search must give.
namespace VoucherOracle {

// Register: id, date, ref_no, type, narration, posted_from, total_amount (the
// larger of the Dr lines' and the Cr lines' sums, null without a line of
// either), newest first.
Rows loadRegister(DatabaseHandle& db);
QString registerSql(); // its one SELECT
// The rows whose ref no, type or narration holds `search` (any case); all of
// them for an empty search.
Rows filterRegister(const Rows& all, const QString& search);

} // namespace VoucherOracle
