#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/money.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

// Sale invoices: the save (new and edit), the register's load, the receipt
// against a sale and the delete. Each write runs in one transaction on the
// database thread; screens call these through LocalDatabaseService::run.
namespace SaleService {

using SaleItem = Documents::ItemEntry;

using SaleCharge = Documents::ChargeEntry;

struct SaleEntry {
    std::optional<qint64> saleId; // set: edit of that stored sale
    QVariant accountId;           // the customer; empty refuses the save
    std::optional<qint64> commissionAccountId; // broker; none when none
    QDate date;
    QString invoiceNo; // typed; trimmed, "INV-" numbering when empty
    bool isGstBill = false;
    QString paymentMethod = QStringLiteral("Credit");
    Money amountReceived; // read from the typed text where the form reads it
    QList<SaleItem> items;
    QList<SaleCharge> charges;
};

// The form's totals of these rows, to the paisa: subtotal, tax, charges, grand total.
Documents::Totals saleTotals(const SaleEntry& entry);

// The refusal text of the first failed check, or an empty text:
// "Please select a Customer", "Please add at least one product",
// "Please select a product on every item row.",
// "Please choose a charge for every charge row.", a number out of its bound
// ("Enter a valid amount" for the amount received out of bound or below 0, else
// Documents::boundsProblem).
QString checkSale(const SaleEntry& entry);

// Checks, then writes header, lines, charges, stock and balance in one
// transaction (an edit first undoes the stored sale). Done carries the sale's
// id and the invoice number as message; an edit of a sale that no longer
// exists fails with "Exception: Document not found" and writes nothing.
// Failures are logged as "Offline Sale Save Error: ..." and rolled back.
Outcome saveSale(DatabaseHandle& db, const SaleEntry& entry, qint64 tenantId);

// A stored sale as the form loads it for an edit: the header row, its lines
// and its charges as the database returns them (lines in id order).
struct StoredSale {
    Row header;
    Rows lines;
    Rows charges;
};
// nullopt when no transactions row has that id.
std::optional<StoredSale> loadSale(DatabaseHandle& db, qint64 saleId);

// A line of the sales register: sales of type "Sale" whose is_pos is 0 or
// empty, newest id first.
struct SaleListing {
    qint64 id = 0;
    QString invoiceNo;
    QString date;
    double totalAmount = 0;
    double amountPaid = 0;
    QVariant accountId; // empty when the sale has no customer
    QString paymentMethod;
    QString partyName; // empty when no customer or the account is gone
};

// A window of the register: up to `limit` sales in that order, those
// below `beforeId` when given, whose party name or invoice number holds
// `query` (any case; not trimmed, an empty query matches everything).
struct SalesPage {
    QVector<SaleListing> sales;
    bool more = false; // sales follow the window
};
SalesPage loadSalesPage(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId, int limit);
// The same window held compactly, as the register keeps it: the columns id,
// invoice_no, date, total_amount, amount_paid, account_id, payment_method and
// party_name, each with the value a SaleListing holds, and no listing or map
// made per row (a register read to the end of a million sales makes and
// frees none of them).
RegisterPage::Window loadSalesWindow(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId,
                                     int limit);

// Records a payment received against a sale: amount_paid raised, the
// customer's balance lowered, a statement line and a one-sided "Receipt"
// voucher (posted_from "Sales Invoice") with the customer's "Cr" entry. An
// amount that is not a finite number above 0 is refused with
// "Enter a valid amount"; a sale that no longer exists fails with
// "Exception: Document not found". Done carries the voucher's id.
// The money moves the "Cash" or "Bank" account of `method` (the dialog's
// choice); the notice names a money account made on the way.
Outcome receivePayment(DatabaseHandle& db, qint64 saleId, Money amount, qint64 tenantId, const QDate& today,
                       const QString& method = QStringLiteral("Cash"));

// Deletes a sale: its unpaid part (when above 0) comes off the customer,
// its lines' quantities return to stock, its lines, charges and header go.
// A sale that is already gone is done with nothing written.
// A sale carrying a stored value out of bound (an Inf of an earlier build)
// is refused with Bounds::storedInvalid() and nothing changes; an edit of
// such a sale likewise.
Outcome deleteSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId);

} // namespace SaleService
