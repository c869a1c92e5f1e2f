#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Quotations (estimates): the save, the register's load, the delete and the
// conversion into a credit sale. A quotation moves nothing until it is
// converted, which happens once.
namespace QuotationService {

inline const QString kConverted = QStringLiteral("Converted");
inline const QString kDraft = QStringLiteral("Draft");

struct QuotationItem {
    QVariant productId; // empty: no product chosen
    double quantity = 0;
    double rate = 0;
    double taxRate = 0; // percent
};

struct QuotationEntry {
    std::optional<qint64> quotationId; // set: edit of that stored quotation
    QVariant accountId;                // the customer; empty refuses the save
    QString quotationNo;               // typed; trimmed, "QT-" numbering when empty
    QDate date;
    std::optional<QDate> validUntil;
    QString discountType = QStringLiteral("None"); // "None", "Fixed", "Percentage"
    double discountValue = 0;
    QString notes;
    QList<QuotationItem> items;
};

// The four figures of a quotation, to the paisa. Tax is on the undiscounted
// lines; the discount (Fixed: the value, Percentage: of the subtotal) is
// never clamped, so only the save's rule stops a total of 0 or below.
struct QuotationTotals {
    Money subtotal;
    Money tax;
    Money discount;
    Money grandTotal;
};
QuotationTotals quotationTotals(const QuotationEntry& entry);

// The refusal text of the first failed check, or empty text:
// "Please select a Customer", "Please add at least one product",
// "Please select a product on every item row.", a number out of its bound
// (Documents::boundsProblem), "Grand total must be greater than zero.".
QString checkQuotation(const QuotationEntry& entry);

// Checks, then writes the header ("Draft") and its lines in one transaction;
// an edit replaces every stored line. Done carries the id and the number.
// An edit of a quotation that is gone fails with "Exception: Document not
// found"; one that was converted meanwhile with "Exception: Quotation
// already converted" (saving it as "Draft" would let it convert again).
Outcome saveQuotation(DatabaseHandle& db, const QuotationEntry& entry, qint64 tenantId);

struct StoredQuotation {
    Row header;
    Rows lines; // in id order
};
std::optional<StoredQuotation> loadQuotation(DatabaseHandle& db, qint64 quotationId);

// A window of the register (every quotation with its columns and the
// customer's name as party_name, newest id first): up to `limit` quotations
// below `beforeId` (none: from the newest) whose party name or number holds
// `search` (any case).
RegisterPage::Window loadQuotationsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// status "Converted"; anything else is pending.
bool isConverted(const Row& row);

// Deletes the quotation's lines and header in one transaction.
Outcome deleteQuotation(DatabaseHandle& db, qint64 quotationId);

// Converts a pending quotation into a credit sale dated `today`: a
// transactions row of type "Sale" (new "INV-" number), its lines with the
// tax included in `amount`, stock out of each product's main row (inserted
// when missing), the whole total on the customer, and the quotation marked
// "Converted" with the sale's id. Everything is read and written in one
// transaction: a quotation already converted fails with "Exception:
// Quotation already converted", one that is gone with "Exception: Quotation
// not found". Done carries the sale's id and its invoice number.
Outcome convertToSale(DatabaseHandle& db, qint64 quotationId, qint64 tenantId, const QDate& today);

} // namespace QuotationService
