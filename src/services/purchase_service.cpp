/*
 * Checks, saves, loads, lists, pays and deletes purchase bills, and adds up an account's active
 * advances. An entry is read once into a Reading; purchaseRefusal judges it, and savePurchase
 * posts that same Reading inside the transaction run by Saving::save. Weighbridge slips are tied
 * to a bill through their transaction_id, so an edit or a delete must free them before the bill is
 * posted again or removed.
 */
#include "services/purchase_service.h"

#include "services/advance_interest.h"
#include "services/bill_payments.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/plain_date.h"
#include "services/saving.h"

#include <cmath>

using namespace Documents;

namespace PurchaseService {

namespace {

DocumentInput calculatorInput(const PurchaseEntry& entry)
{
    return entryInput(entry.items, entry.charges, entry.isGstBill);
}

// checkPurchase and savePurchase both read the entry here, so the form's check and the save judge
// it by the same rules.
Reading readPurchase(const PurchaseEntry& entry)
{
    return readBill(entry, entry.amountPaid, QStringLiteral("PUR-"), QStringLiteral("Please select a Supplier/Party"));
}

QString purchaseRefusal(const Reading& purchase)
{
    // A problem found while reading comes first, so the user is told its cause before anything is
    // said about the total.
    if (!purchase.problem.isEmpty())
        return purchase.problem;
    if (!(purchase.totals.grandTotal > Money()))
        return QStringLiteral("Grand total must be > 0.");
    return {};
}

void freeSlips(DatabaseHandle& tx, qint64 purchaseId)
{
    // Frees each slip tied to the bill, however many there are; a bill without slips is left as it
    // is.
    tx.updateSql(QStringLiteral("UPDATE weighbridge_slips SET transaction_id = NULL WHERE transaction_id = ?"),
                 {purchaseId});
}

} // namespace

Documents::Totals purchaseTotals(const PurchaseEntry& entry)
{
    // Needs only the items, the charges and the GST choice, so totals can be shown before a
    // supplier is picked.
    return computeTotals(calculatorInput(entry));
}

QString checkPurchase(const PurchaseEntry& entry)
{
    return purchaseRefusal(readPurchase(entry));
}

Outcome savePurchase(DatabaseHandle& db, const PurchaseEntry& entry, qint64 tenantId)
{
    const Reading purchase = readPurchase(entry);
    return Saving::save(db, purchaseRefusal(purchase), QStringLiteral("Offline Purchase Save Error: "), [&](DatabaseHandle& tx) {
        const QString invoiceNo = purchase.number;
        const Posting::Document doc = Posting::documentOf(tx, tenantId, Posting::purchaseKind(), purchase);
        // Handed to editRefusal and then to post when a bill is edited; for a new bill post gets a
        // null pointer instead.
        Posting::Stored stored;
        if (entry.purchaseId) {
            // Only a purchase is edited here, as a sale is only by the sale's save.
            if (const QString bad = Posting::editRefusal(tx, *entry.purchaseId, {Posting::purchaseKind().type}, &stored);
                !bad.isEmpty())
                return Outcome::refused(bad);
            // A slip replaced or removed in the form must not stay tied to this bill.
            freeSlips(tx, *entry.purchaseId);
        }
        // Passed to post to be filled, then turned by madeNotice into the notice that goes back
        // with the outcome.
        QStringList made;
        const qint64 purchaseId =
            Posting::post(tx, tenantId, doc, entry.purchaseId, &made, entry.purchaseId ? &stored : nullptr);
        // Runs after post because a new bill has no id before it. On an edit it also ties a kept
        // slip again, since freeSlips has just cleared it. If bill 12 moves from slip 5 to slip 8,
        // slip 5 is freed above and slip 8 gets 12 here.
        if (const auto slip = idOf(entry.slipId))
            tx.updateSql(QStringLiteral("UPDATE weighbridge_slips SET transaction_id = ? WHERE id = ?"),
                         {purchaseId, *slip});
        Outcome done = Outcome::done(purchaseId, invoiceNo);
        done.notice = Posting::madeNotice(made);
        return done;
    });
}

std::optional<StoredPurchase> loadPurchase(DatabaseHandle& db, qint64 purchaseId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
    if (header.isEmpty())
        return std::nullopt;
    // Items and charges are sorted by id, so the bill's lines come back in the same order on each
    // load.
    StoredPurchase stored{
        header.first(),
        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {purchaseId},
                      QStringLiteral("id")),
        db.queryTable(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {purchaseId},
                      QStringLiteral("id")),
        std::nullopt,
    };
    // A stored purchase carries at most one slip; should several be tied to the bill, the one with
    // the lowest id is taken.
    const Rows slips = db.queryTable(QStringLiteral("weighbridge_slips"), QStringLiteral("transaction_id = ?"),
                                     {purchaseId}, QStringLiteral("id"), 1);
    if (!slips.isEmpty())
        stored.slip = slips.first();
    return stored;
}

Rows loadFreeSlips(DatabaseHandle& db)
{
    // Slips released by freeSlips show up here again and can be picked for another bill.
    return db.queryTable(QStringLiteral("weighbridge_slips"), QStringLiteral("transaction_id IS NULL"));
}

AdvanceOffer advanceOffer(DatabaseHandle& db, qint64 accountId, const QDateTime& now)
{
    AdvanceOffer offer;
    const Rows advances = db.querySql(
        QStringLiteral("SELECT principal_amount, interest_rate_monthly, advance_date FROM farmer_advances "
                       "WHERE account_id = ? AND status = ?"),
        {accountId, QStringLiteral("Active")});
    // Each advance accrues up to `now` from its own date and rate, and only then are the results
    // added. Accruals of 10000 with 300 interest and 5000 with 100 give a principal of 15000 and
    // interest of 400. Without active advances the offer keeps its starting values.
    for (const Row& a : advances) {
        const AdvanceInterest::Accrual accrual =
            AdvanceInterest::accrue(a.value(QStringLiteral("principal_amount")),
                                    a.value(QStringLiteral("interest_rate_monthly")),
                                    a.value(QStringLiteral("advance_date")), now);
        offer.principal += accrual.principal;
        offer.interest += accrual.interest;
    }
    return offer;
}

bool isAdvanceCharge(const QString& chargeName)
{
    // Matches the word anywhere in the name but only in this case: "Advance Interest" counts,
    // "advance interest" does not.
    return chargeName.contains(QLatin1String("Advance"), Qt::CaseSensitive);
}

// Read along the index of the purchases in id order, as the sales register
// reads its own: no sale walked past (the filter is the index's condition).
const RegisterPage::Listing& registerListing()
{
    // INDEXED BY makes SQLite fail the query when it cannot use that index, so the index and the
    // condition on t.type must be changed together. The left join keeps purchases whose account
    // row is missing.
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t INDEXED BY idx_transactions_purchases "
        "LEFT JOIN accounts a ON t.account_id = a.id WHERE t.type = 'Purchase'",
        "t.id",
        {"a.name", "t.invoice_no"},
        {RegisterPage::kDocumentNumbers, RegisterPage::kDocumentsOfParties}};
    return l;
}

RegisterPage::Window loadPurchasesPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

Outcome payPurchase(DatabaseHandle& db, qint64 purchaseId, Money amount, qint64 tenantId, const QDate& today,
                    const QString& method)
{
    return BillPayments::recordPayment(db, BillPayments::purchasePayment(), purchaseId, amount, tenantId, today, method);
}

Outcome deletePurchase(DatabaseHandle& db, qint64 purchaseId, qint64 tenantId)
{
    return Saving::remove(db, QString(), QStringLiteral("Offline Purchase Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
        // A bill that is already gone counts as deleted, so repeating a delete succeeds and
        // changes nothing.
        if (stored.isEmpty())
            return Outcome::done(purchaseId);
        const Row& bill = stored.first();
        // Undoing an Inf would wipe the real stock and balance.
        const Rows items = Posting::storedItems(tx, purchaseId);
        if (const QString bad = storedProblem(bill, items); !bad.isEmpty())
            return Outcome::refused(bad);
        // Freed before the bill goes, so its slips return to loadFreeSlips and do not keep the id
        // of a removed bill.
        freeSlips(tx, purchaseId);
        // Gets the very items that storedProblem has just passed, so what is undone is what was
        // checked.
        Posting::remove(tx, tenantId, bill, purchaseId, &items);
        return Outcome::done(purchaseId);
    });
}

} // namespace PurchaseService
