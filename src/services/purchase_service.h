#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/money.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Purchase bills: the save (new and edit) with the weighted average cost,
// the supplier payment against a bill and the delete. Each write runs in one
// transaction on the database thread.
namespace PurchaseService {

using PurchaseItem = Documents::ItemEntry;

using PurchaseCharge = Documents::ChargeEntry;

struct PurchaseEntry {
    std::optional<qint64> purchaseId; // set: edit of that stored bill
    QVariant accountId;               // the supplier
    QDate date;
    QString invoiceNo; // trimmed; "PUR-" numbering when empty
    bool isGstBill = false;
    QString paymentMethod = QStringLiteral("Credit");
    Money amountPaid; // read from the typed text where the form reads it
    QVariant slipId; // the linked weighbridge slip; empty when none
    QList<PurchaseItem> items;
    QList<PurchaseCharge> charges;
};

Documents::Totals purchaseTotals(const PurchaseEntry& entry);

// The refusal text of the first failed check, or an empty text:
// "Please select a Supplier/Party", "Please add at least one product",
// "Please select a product on every item row.",
// "Please choose a charge for every charge row.", a number out of its bound
// ("Enter a valid amount" for the amount paid out of bound or below 0, else Documents::boundsProblem),
// "Grand total must be > 0.".
QString checkPurchase(const PurchaseEntry& entry);

// Checks, then writes header, lines (stock in at the weighted average),
// charges, the slip link and the supplier's unpaid part in one transaction.
// An edit first gives back the stored bill's unpaid part and stock and frees
// the bill's slips. Done carries the bill's id and the invoice number; an
// edit of a bill that no longer exists fails with
// "Exception: Document not found" and writes nothing.
Outcome savePurchase(DatabaseHandle& db, const PurchaseEntry& entry, qint64 tenantId);

// A stored bill as the form loads it for an edit: header, lines and charges
// in id order, and the first slip linked to it.
struct StoredPurchase {
    Row header;
    Rows lines;
    Rows charges;
    std::optional<Row> slip;
};
// nullopt when no transactions row has that id.
std::optional<StoredPurchase> loadPurchase(DatabaseHandle& db, qint64 purchaseId);

// The weighbridge slips not linked to any bill, the form's slip choices.
Rows loadFreeSlips(DatabaseHandle& db);

// The supplier's "Active" farmer advances summed: principal and the interest
// accrued to `now` by the one advance interest rule.
struct AdvanceOffer {
    double principal = 0;
    double interest = 0;
};
AdvanceOffer advanceOffer(DatabaseHandle& db, qint64 accountId, const QDateTime& now);
// The deduction rows' names; a stored charge whose name holds "Advance" is read-only on the form.
inline const QString kAdvancePrincipal = QStringLiteral("Advance Principal Repayment");
inline const QString kAdvanceInterest = QStringLiteral("Advance Interest Deduction");
bool isAdvanceCharge(const QString& chargeName);

// A window of the register (bills of type "Purchase", newest first, with the
// supplier's name as party_name, absent when the account is missing): up to
// `limit` bills below `beforeId` (none: from the newest) whose party or
// invoice number holds `search` (any case; not trimmed).
RegisterPage::Window loadPurchasesPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);

// A payment to the supplier against a bill: amount_paid raised, the
// supplier's balance lowered, a "Payment" statement line, a "Payment" voucher
// (posted_from "Purchase Bill") with the supplier's one "Dr" entry. An amount
// that is not a finite number above 0 is refused with "Enter a valid amount".
// Done carries the voucher's id.
// The money moves the "Cash" or "Bank" account of `method` (the dialog's
// choice); the notice names a money account made on the way.
Outcome payPurchase(DatabaseHandle& db, qint64 purchaseId, Money amount, qint64 tenantId, const QDate& today,
                    const QString& method = QStringLiteral("Cash"));

// Deletes a bill: its unpaid part (when above 0) comes off the supplier, its
// lines' quantities leave stock, its slips are freed, then its lines,
// charges and header go. A bill already gone is done with nothing written.
Outcome deletePurchase(DatabaseHandle& db, qint64 purchaseId, qint64 tenantId);

} // namespace PurchaseService
