#pragma once

#include "services/database_handle.h"
#include "services/money.h"
#include "services/outcome.h"

#include <QDate>
#include <QString>

// A receipt against a sale and a payment against a purchase bill: one
// posting, told apart by their kind.
namespace BillPayments {

// What differs between a receipt against a sale and a payment to a supplier
// against a purchase bill; the posting itself is the same.
struct PaymentKind {
    QString refType;           // statement line ref_type and voucher type: "Receipt" / "Payment"
    QString particularsPrefix; // "Receipt against " / "Payment against "
    QString unnumbered;        // the bill's name when it has no number: "Invoice" / "Bill"
    QString narrationPrefix;   // followed by the bill's invoice_no
    QString postedFrom;        // the system-voucher marker: "Sales Invoice" / "Purchase Bill"
    bool partyDebited = false; // a payment out: the party's line is a debit and its voucher entry "Dr"
};
const PaymentKind& saleReceipt();
const PaymentKind& purchasePayment();

// In one transaction: the bill's amount_paid raised by `amount`, and, when
// the bill has a party, its balance lowered and a statement line written;
// the voucher (posted_from marked) and, with a party, its one entry. An
// amount that is not a finite number above 0 is refused with "Enter a valid
// amount"; a bill that no longer exists fails with "Exception: Document not
// found" and writes nothing. Done carries the voucher's id.
// The money moves the money account of `method` ("Cash", or "Bank"; see
// Posting::Books::postMoney) by its own line under the same bill; the party's
// line and the money's name the voucher in the general ledger's notes
// (Posting::voucherNote), so the bill's delete takes that voucher; a money
// account made on the way is named in the outcome's notice. The new
// amount_paid is the stored one read to the paisa plus `amount`, written as
// whole paise; one beyond the bound is refused and nothing is written.
Outcome recordPayment(DatabaseHandle& db, const PaymentKind& kind, qint64 documentId, Money amount, qint64 tenantId,
                      const QDate& today, const QString& method);

} // namespace BillPayments
