#pragma once

#include "services/mandi_service.h"
#include "services/row_table.h"

#include <QDateTime>

// The mandi registers read whole, and the searches their screens ran in
// memory: what the window readers (loadSlipsPage, loadRegisterPage,
// readLedgerWindow) and their SQL searches must give. Each search takes its
// text already lower-cased; an empty text passes every row.
namespace WeighbridgeOracle {

// Every slip, newest first, each with date_time set to its stored date for
// the register's "Date & Time" column and the stored date_time kept as
// picked_at for the form; invoice_no falls back to the linked bill's number.
Rows loadSlips(DatabaseHandle& db);
// Slip or vehicle number.
bool matchesSearch(const Row& slip, const QString& lowerText);

} // namespace WeighbridgeOracle

namespace AdvancesOracle {

struct Register {
    RowTable rows; // open advances, highest id first
    Advances::Totals totals;
};
// The open advances (status not exactly "Cleared"), with the columns the
// register shows: id, advance_date, principal_amount,
// interest_rate_monthly, farmer_name ("Unknown Farmer" when the party is
// gone), phone, days_elapsed, accrued_interest and total_due as of `now`.
Register loadRegister(DatabaseHandle& db, const QDateTime& now);
// Farmer name or phone.
bool matchesSearch(const Row& row, const QString& lowerText);

} // namespace AdvancesOracle

namespace BardanaOracle {

struct Ledger {
    RowTable rows; // highest id first
    Bardana::Totals totals;
};
// Every movement, newest first, with the columns the ledger shows: id,
// date, party_name (To party, else From party; "Unknown Party"), bag_name
// ("Unknown Bag"), bag_type, whole given_qty/received_qty,
// is_commissionable, commission_amount and running_balance: bags out after
// this movement, accumulated out - in from the oldest movement forward to
// the newest.
Ledger readLedger(DatabaseHandle& db);
struct Loaded {
    Ledger ledger;
    Rows bagTypes;
    Rows accounts;
};
Loaded loadLedger(DatabaseHandle& db);
// Party name, else the bag's name (or, without one, its stored type).
bool matchesSearch(const Row& row, const QString& lowerText);

} // namespace BardanaOracle

namespace BrokerageOracle {

// Adds party_name ("Unknown Party") and particulars (notes when not null,
// else the stored particulars, else empty text).
Rows buildRows(const Rows& entries, const Rows& accounts);
Rows loadRegister(DatabaseHandle& db, Rows* accountsOut = nullptr);
// Party name or particulars.
bool matchesSearch(const Row& row, const QString& lowerText);

} // namespace BrokerageOracle
