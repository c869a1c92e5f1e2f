/*
 * Turns a typed quotation into rows of quotations and quotation_items, reads them back for the
 * form and the register, and posts a stored one as a sale. The check, the totals and the save
 * share one calculator input, so the figures that are checked are the figures that are written.
 * The writes run as lambdas handed to Saving, which work through the `tx` handle and stop by
 * throwing DatabaseError or returning a refusal. The conversion does not recompute: it carries
 * over the figures the save stored. The status column links the two, since both save and
 * conversion turn away a row already marked converted.
 */
#include "services/quotation_service.h"

#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/saving.h"
#include "services/stored_value.h"

using namespace Documents;

namespace QuotationService {

namespace {

// A missing row gives a different text by path: the save throws kDocumentNotFound, the conversion
// kNotFound. kAlreadyConverted is shared by both.
const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");
const QString kNotFound = QStringLiteral("Exception: Quotation not found");
const QString kAlreadyConverted = QStringLiteral("Exception: Quotation already converted");

QVariant nullIfAbsent(const QVariant& v)
{
    return v.isValid() ? v : QVariant();
}

} // namespace

namespace {
// Maps an entry to the shared document calculator's input. Tax is always counted, and the lines
// carry no discount of their own because a quotation is discounted only as a whole. Both the
// bounds check and the totals start here, so a figure added to the entry has to be added here to
// reach either.
DocumentInput calculatorInput(const QuotationEntry& entry)
{
    DocumentInput input;
    input.gstBill = true;
    input.billDiscountType = discountTypeFrom(entry.discountType);
    input.billDiscountValue = entry.discountValue;
    for (const QuotationItem& item : entry.items)
        input.lines.append(LineInput{item.quantity, item.rate, item.taxRate, DiscountType::None, 0});
    return input;
}
} // namespace

// Example: one line of 2 x 100 at 18 percent with a "Percentage" discount of 10 gives subtotal
// 200, tax 36, discount 20 and grand total 216. The tax stays 36 because the discount does not
// reduce it.
QuotationTotals quotationTotals(const QuotationEntry& entry)
{
    const Totals t = computeTotals(calculatorInput(entry));
    return {t.subtotal, t.tax, t.billDiscount, t.grandTotal};
}

QString checkQuotation(const QuotationEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Customer");
    // A first row without a product counts as no product at all, so the per-row message below can
    // only come from a later row.
    if (entry.items.isEmpty() || !idOf(entry.items.first().productId))
        return QStringLiteral("Please add at least one product");
    for (const QuotationItem& item : entry.items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    // The bounds come before the total, so the grand total is judged only on numbers already found
    // within their limits.
    if (const QString problem = boundsProblem(calculatorInput(entry)); !problem.isEmpty())
        return problem;
    // Example: one line of 1 x 100 without tax and a "Fixed" discount of 100 totals 0 and is
    // refused; a discount of 99 leaves 1 and passes.
    if (!(quotationTotals(entry).grandTotal > Money()))
        return QStringLiteral("Grand total must be greater than zero.");
    return {};
}

Outcome saveQuotation(DatabaseHandle& db, const QuotationEntry& entry, qint64 tenantId)
{
    // The check is an argument of the call, so it is worked out before Saving::save starts and
    // reads nothing from the database.
    return Saving::save(db, checkQuotation(entry), QStringLiteral("Offline Quotation Save Error: "), [&](DatabaseHandle& tx) {
        const QuotationTotals totals = quotationTotals(entry);
        // This runs for edits too: an edit whose number field was emptied gets a new "QT-" number
        // in place of its stored one.
        const QString number = numberOrNew(entry.quotationNo, QStringLiteral("QT-"));
        // One row serves both the insert and the update, so an edit also rewrites the tenant, the
        // financial year (the one active now) and the status. A column added here is therefore
        // overwritten by each edit.
        const Row header{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("financial_year_id"), activeFinancialYearId(tx)},
            {QStringLiteral("account_id"), StoredValue::idOrNull(entry.accountId)},
            {QStringLiteral("quotation_no"), number},
            {QStringLiteral("date"), Format::businessDate(entry.date)},
            {QStringLiteral("valid_until"),
             entry.validUntil ? QVariant(Format::businessDate(*entry.validUntil)) : QVariant()},
            {QStringLiteral("sub_total"), totals.subtotal.rupees()},
            {QStringLiteral("discount_type"), discountTypeName(discountTypeFrom(entry.discountType))},
            {QStringLiteral("discount_value"), entry.discountValue},
            {QStringLiteral("discount_amount"), totals.discount.rupees()},
            {QStringLiteral("tax_amount"), totals.tax.rupees()},
            {QStringLiteral("total_amount"), totals.grandTotal.rupees()},
            {QStringLiteral("notes"), entry.notes.trimmed()},
            {QStringLiteral("status"), kDraft},
        };

        qint64 id = 0;
        if (entry.quotationId) {
            id = *entry.quotationId;
            // The status is read through `tx` and tested before the update, because the header row
            // would set it back to draft.
            const Rows stored =
                tx.querySql(QStringLiteral("SELECT status FROM quotations WHERE id = ?"), {id});
            if (stored.isEmpty())
                throw DatabaseError(kDocumentNotFound);
            if (isConverted(stored.first()))
                throw DatabaseError(kAlreadyConverted);
            tx.updateRows(QStringLiteral("quotations"), header, QStringLiteral("id = ?"), {id});
            // Old lines go and the entry's lines are inserted below, so the entry must hold the
            // complete list; a line left out of it is lost, and line ids do not survive an edit.
            tx.deleteRows(QStringLiteral("quotation_items"), QStringLiteral("quotation_id = ?"), {id});
        } else {
            id = tx.insertRow(QStringLiteral("quotations"), header);
        }

        for (const QuotationItem& item : entry.items) {
            // The line as the totals count it: to the paisa, tax in two halves.
            const LineFigures f = lineFigures(LineInput{item.quantity, item.rate, item.taxRate, DiscountType::None, 0}, true);
            // The discount columns are written as "None" and zeros to match the input the totals
            // used. The conversion later copies them to the sale's items as they stand.
            tx.insertRow(QStringLiteral("quotation_items"), Row{
                                                                 {QStringLiteral("quotation_id"), id},
                                                                 {QStringLiteral("product_id"), StoredValue::idOrNull(item.productId)},
                                                                 {QStringLiteral("qty"), item.quantity},
                                                                 {QStringLiteral("price"), item.rate},
                                                                 {QStringLiteral("discount_type"), QStringLiteral("None")},
                                                                 {QStringLiteral("discount_value"), 0.0},
                                                                 {QStringLiteral("discount_amount"), 0.0},
                                                                 {QStringLiteral("tax_rate"), item.taxRate},
                                                                 {QStringLiteral("tax_amount"), f.gst.rupees()},
                                                                 {QStringLiteral("total"), f.total.rupees()},
                                                             });
        }
        return Outcome::done(id, number);
    });
}

std::optional<StoredQuotation> loadQuotation(DatabaseHandle& db, qint64 quotationId)
{
    const Rows header = db.queryTable(QStringLiteral("quotations"), QStringLiteral("id = ?"), {quotationId});
    if (header.isEmpty())
        return std::nullopt;
    return StoredQuotation{header.first(),
                           db.queryTable(QStringLiteral("quotation_items"), QStringLiteral("quotation_id = ?"),
                                         {quotationId}, QStringLiteral("id"))};
}

// The select ends in "WHERE 1" because RegisterPage appends its own conditions as " AND ...", and
// it must begin with "SELECT " because the indexed search cuts off those seven characters. The
// LEFT JOIN keeps quotations whose account is missing. The index candidates cover the same two
// texts as the searched columns; a column searched but not indexed would lose matches in longer
// searches, which look up candidates by index.
const RegisterPage::Listing& registerListing()
{
    static const RegisterPage::Listing l{"SELECT q.*, a.name AS party_name FROM quotations q "
                                         "LEFT JOIN accounts a ON q.account_id = a.id WHERE 1",
                                         "q.id",
                                         {"a.name", "q.quotation_no"},
                                         {RegisterPage::textsMatching("quotation_search", "quotation_no"),
                                          RegisterPage::rowsOfParties("quotations")}};
    return l;
}

RegisterPage::Window loadQuotationsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

// The compare is exact, and a missing or null status reads as empty text, so it counts as pending.
// The row passed in must have been read with its status column, or a converted quotation looks
// pending.
bool isConverted(const Row& row)
{
    return row.value(QStringLiteral("status")).toString() == kConverted;
}

// The lines go before the header they name. Neither existence nor status is tested here, and a
// sale made from the quotation is not touched.
Outcome deleteQuotation(DatabaseHandle& db, qint64 quotationId)
{
    return Saving::remove(db, QString(), QStringLiteral("Offline Quotation Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        tx.deleteRows(QStringLiteral("quotation_items"), QStringLiteral("quotation_id = ?"), {quotationId});
        tx.deleteRows(QStringLiteral("quotations"), QStringLiteral("id = ?"), {quotationId});
        return Outcome::done(quotationId);
    });
}

Outcome convertToSale(DatabaseHandle& db, qint64 quotationId, qint64 tenantId, const QDate& today)
{
    return Saving::save(db, QString(), QStringLiteral("Offline Quotation Convert Error: "), [&](DatabaseHandle& tx) {
        // Read inside the transaction: a second window or a double click
        // waits for the first conversion and then sees "Converted".
        const Rows stored = tx.queryTable(QStringLiteral("quotations"), QStringLiteral("id = ?"), {quotationId});
        if (stored.isEmpty())
            throw DatabaseError(kNotFound);
        const Row& q = stored.first();
        if (isConverted(q))
            throw DatabaseError(kAlreadyConverted);
        const Rows lines = tx.queryTable(QStringLiteral("quotation_items"), QStringLiteral("quotation_id = ?"),
                                         {quotationId}, QStringLiteral("id"));
        // Stored figures are checked before the first write, so a refusal leaves both the
        // quotation and the books as they were.
        if (const QString bad = storedProblem(q, lines); !bad.isEmpty())
            return Outcome::refused(bad);

        const QVariant taxValue = q.value(QStringLiteral("tax_amount"));
        const Money tax = Money::fromStored(taxValue);
        const QString invoiceNo = documentNumber(QStringLiteral("INV-"));
        Posting::Document doc;
        doc.kind = &Posting::saleKind();
        doc.accountId = idOf(q.value(QStringLiteral("account_id")));
        doc.total = Money::fromStored(q.value(QStringLiteral("total_amount")));
        doc.number = invoiceNo;
        doc.date = Format::businessDate(today);
        // The stored tax is the sum of its lines' two equal halves.
        Money cgst;
        // Each line's tax is halved in paise, and the other half is taken as the remainder, so the
        // two always add up to the stored tax. Example: line taxes of 9.00 and 4.50 give 450 + 225
        // paise, so cgst is 6.75 and sgst is 13.50 - 6.75 = 6.75.
        for (const Row& line : lines)
            cgst += Money::fromPaise(Money::fromStored(line.value(QStringLiteral("tax_amount"))).paise() / 2);
        const Money sgst = tax - cgst;
        const QVariant subtotal = q.value(QStringLiteral("sub_total"));
        // An absent subtotal is passed on as absent rather than as zero, so the two cases stay
        // distinct.
        const std::optional<Money> storedSubtotal =
            subtotal.isNull() || !subtotal.isValid() ? std::nullopt
                                                     : std::optional<Money>(Money::fromStored(subtotal));
        Posting::setHeader(doc, tenantId, activeFinancialYearId(tx),
                           {storedSubtotal, cgst, sgst, !Format::isBlank(taxValue) && tax > Money()});
        // The quotation's own party and figures, absent ones left empty.
        for (const char* column : {"account_id", "total_amount", "discount_amount", "discount_type", "discount_value"})
            doc.header.insert(QLatin1String(column), nullIfAbsent(q.value(QLatin1String(column))));
        doc.header.insert(QStringLiteral("linked_quotation_id"), quotationId);
        // Each stored line feeds two lists in step: doc.lines takes product, quantity and price,
        // doc.items the full row under the sale's column names (qty becomes quantity, price
        // becomes rate). Example: 2 x 100 at 18 percent is stored with total 236 and tax 36, so
        // its amount is 200.
        for (const Row& line : lines) {
            doc.lines.append({idOf(line.value(QStringLiteral("product_id"))),
                              Format::readNumber(line.value(QStringLiteral("qty"))),
                              Format::readNumber(line.value(QStringLiteral("price")))});
            doc.items.append(Row{
                {QStringLiteral("product_id"), nullIfAbsent(line.value(QStringLiteral("product_id")))},
                {QStringLiteral("quantity"), Format::readNumber(line.value(QStringLiteral("qty")))},
                {QStringLiteral("rate"), nullIfAbsent(line.value(QStringLiteral("price")))},
                {QStringLiteral("discount_type"), nullIfAbsent(line.value(QStringLiteral("discount_type")))},
                {QStringLiteral("discount_value"), nullIfAbsent(line.value(QStringLiteral("discount_value")))},
                {QStringLiteral("discount_amount"), nullIfAbsent(line.value(QStringLiteral("discount_amount")))},
                // As on every document: quantity x rate less the line's discount, without its tax.
                {QStringLiteral("amount"),
                 (Money::fromStored(line.value(QStringLiteral("total")))
                  - Money::fromStored(line.value(QStringLiteral("tax_amount"))))
                     .rupees()},
                {QStringLiteral("gst_rate"), nullIfAbsent(line.value(QStringLiteral("tax_rate")))},
                {QStringLiteral("gst_amount"), nullIfAbsent(line.value(QStringLiteral("tax_amount")))},
            });
        }
        // A line without a product (kept from older data) moves no stock.
        const qint64 saleId = Posting::post(tx, tenantId, doc);
        // Marking comes last because it needs the sale's id. It shares the posting's transaction,
        // so a failure here undoes the sale as well and the quotation can be converted again.
        tx.updateRows(QStringLiteral("quotations"),
                      Row{{QStringLiteral("status"), kConverted},
                          {QStringLiteral("converted_transaction_id"), saleId}},
                      QStringLiteral("id = ?"), {quotationId});
        return Outcome::done(saleId, invoiceNo);
    });
}

} // namespace QuotationService
