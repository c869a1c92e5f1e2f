#pragma once

#include "services/database_handle.h"

#include <QDate>

// The books of a file of an earlier build, written once by the schema
// upgrade (services/schema_upgrade.h); live posting never runs these.
namespace Posting {

// Once, for a file of an earlier build, in the caller's transaction: the
// khata lines of its stored documents (the total, and what was settled at
// save beside the receipts and payments already written, under the
// reference of money settled at save), of its manual
// vouchers and job-work labour; then the general ledger made the mirror of
// the khata (interest postings stay); then, for every account whose live
// balance still differs from its lines (older arithmetic, payroll payments
// that never named their account in the file, lines of deleted bills), one
// "Balance adjustment" line dated `today`. Balances are not moved. Running
// it again adds nothing.
void writeStoredLines(DatabaseHandle& tx, const QDate& today);

// Once, for a file of an earlier build, in the caller's transaction: the
// "Receipt" / "Payment" lines of its bills that no receipt or payment
// voucher of the same bill number, day, party (the entry's account) and
// amount accounts for were written by the bill's save (or an edit of an
// earlier build): they take the reference of money settled at save, in
// both books. Each voucher entry accounts for one line, even across bills
// that share a number: first those not written right after their bill's own
// line (a save wrote its money there), newest first. Lines a voucher
// accounts for stay as they are. Balances are not moved. Running it again
// changes nothing.
void tellSettledApart(DatabaseHandle& tx);

} // namespace Posting
