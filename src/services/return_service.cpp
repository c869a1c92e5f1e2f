#include "services/return_service.h"

#include "services/format.h"
#include "services/register_page.h"

#include <QDebug>

using namespace Documents;

namespace ReturnService {

namespace {

const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

QVariant orNull(const QVariant& id)
{
    const auto value = idOf(id);
    return value ? QVariant(*value) : QVariant();
}

DocumentInput calculatorInput(const ReturnEntry& entry)
{
    DocumentInput input;
    input.gstBill = entry.isGstNote;
    for (const ReturnItem& item : entry.items)
        input.lines.append(LineInput{item.quantity, item.rate, item.gstRate, DiscountType::None, 0});
    return input;
}

// Puts back what a stored note did: its total back on its party and its
// lines' quantities back out of (credit) or into (debit) existing stock.
void undoStoredNote(DatabaseHandle& tx, const Row& stored, qint64 noteId, qint64 tenantId)
{
    const QString type = stored.value(QStringLiteral("type")).toString();
    moveBalance(tx, stored.value(QStringLiteral("account_id")),
                Format::readNumber(stored.value(QStringLiteral("total_amount"))));
    const Rows lines = tx.querySql(
        QStringLiteral("SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ?"), {noteId});
    const double sign = type == kSaleReturn ? -1.0 : 1.0;
    for (const Row& line : lines) {
        if (const auto product = idOf(line.value(QStringLiteral("product_id"))))
            moveStock(tx, tenantId, *product, sign * Format::readNumber(line.value(QStringLiteral("quantity"))), 0,
                      MissingStock::Skip);
    }
}

} // namespace

bool isNoteType(const QString& type)
{
    return type == kSaleReturn || type == kPurchaseReturn;
}

QString numberPrefix(const QString& returnType)
{
    return returnType == kSaleReturn ? QStringLiteral("CRN-") : QStringLiteral("DBN-");
}

QString documentKindOf(const QString& type)
{
    return type == kPurchaseReturn ? QStringLiteral("purchase_return") : QStringLiteral("sale_return");
}

QString chipText(const QString& type)
{
    return type == kPurchaseReturn ? QStringLiteral("DEBIT NOTE (DN)") : QStringLiteral("CREDIT NOTE (CN)");
}

Documents::Totals returnTotals(const ReturnEntry& entry)
{
    return computeTotals(calculatorInput(entry));
}

QString checkReturn(const ReturnEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Party");
    if (entry.items.isEmpty() || !idOf(entry.items.first().productId))
        return QStringLiteral("Please add at least one product");
    for (const ReturnItem& item : entry.items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    return boundsProblem(calculatorInput(entry));
}

Outcome saveReturn(DatabaseHandle& db, const ReturnEntry& entry, qint64 tenantId)
{
    const QString refusal = checkReturn(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    if (!isNoteType(entry.returnType))
        return Outcome::refused(QStringLiteral("Please choose a Return Type"));

    try {
        const Totals totals = returnTotals(entry);
        const QString docNo = numberOrNew(entry.docNo, numberPrefix(entry.returnType));
        const bool credit = entry.returnType == kSaleReturn;
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Row header{
                {QStringLiteral("tenant_id"), tenantId},
                {QStringLiteral("financial_year_id"), activeFinancialYearId(tx)},
                {QStringLiteral("branch_id"), 0},
                {QStringLiteral("account_id"), orNull(entry.accountId)},
                {QStringLiteral("type"), entry.returnType},
                {QStringLiteral("date"), Format::businessDate(entry.date)},
                {QStringLiteral("invoice_no"), docNo},
                {QStringLiteral("is_gst_bill"), entry.isGstNote ? 1 : 0},
                {QStringLiteral("subtotal"), totals.subtotal},
                {QStringLiteral("cgst_amount"), entry.isGstNote ? totals.cgst : 0.0},
                {QStringLiteral("sgst_amount"), entry.isGstNote ? totals.sgst : 0.0},
                {QStringLiteral("total_amount"), totals.grandTotal},
                {QStringLiteral("amount_paid"), 0.0},
                {QStringLiteral("payment_method"), QStringLiteral("Credit")},
            };

            qint64 noteId = 0;
            if (entry.returnId) {
                noteId = *entry.returnId;
                const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {noteId});
                // Lines, stock and balance under a header that is gone would be
                // orphans; a row that is no note (a bill) must not be rewritten
                // as one without undoing it as what it is.
                if (stored.isEmpty() || !isNoteType(stored.first().value(QStringLiteral("type")).toString()))
                    throw DatabaseError(kDocumentNotFound);
                if (const QString bad = storedProblem(tx, stored.first(), noteId); !bad.isEmpty())
                    return Outcome::refused(bad);
                tx.updateRows(QStringLiteral("transactions"), header, QStringLiteral("id = ?"), {noteId});
                undoStoredNote(tx, stored.first(), noteId, tenantId);
                tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {noteId});
            } else {
                noteId = tx.insertRow(QStringLiteral("transactions"), header);
            }

            for (int i = 0; i < entry.items.size(); ++i) {
                const ReturnItem& item = entry.items.at(i);
                const LineFigures& f = totals.lines.at(i);
                const qint64 productId = *idOf(item.productId);
                tx.insertRow(QStringLiteral("transaction_items"),
                             Row{
                                 {QStringLiteral("transaction_id"), noteId},
                                 {QStringLiteral("product_id"), productId},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("rate"), item.rate},
                                 {QStringLiteral("amount"), f.gross},
                                 {QStringLiteral("gst_rate"), entry.isGstNote ? item.gstRate : 0.0},
                                 {QStringLiteral("gst_amount"), f.gst},
                             });
                if (credit)
                    moveStock(tx, tenantId, productId, item.quantity, item.rate, MissingStock::Insert);
                else
                    moveStock(tx, tenantId, productId, -item.quantity, 0, MissingStock::Skip);
            }

            moveBalance(tx, entry.accountId, -totals.grandTotal);
            return Outcome::done(noteId, docNo);
        });
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Offline Return Save Error: ") + message;
        return Outcome::failed(message);
    }
}

std::optional<StoredReturn> loadReturn(DatabaseHandle& db, qint64 returnId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {returnId});
    if (header.isEmpty())
        return std::nullopt;
    return StoredReturn{header.first(),
                        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"),
                                      {returnId}, QStringLiteral("id"))};
}

// "+t.type": read backwards along the ids, no sort of every note first.
const RegisterPage::Listing& registerListing()
{
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.type, a.name AS party_name "
        "FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE +t.type IN ('Sale_Return', 'Purchase_Return')",
        "t.id",
        {"a.name", "t.invoice_no", "t.type"}};
    return l;
}

Rows loadReturnsRegister(DatabaseHandle& db)
{
    return db.querySql(QString::fromUtf8(registerListing().select + " ORDER BY t.id DESC"));
}

RegisterPage::Window loadReturnsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

QStringList searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("party_name")).toString(), row.value(QStringLiteral("invoice_no")).toString(),
            row.value(QStringLiteral("type")).toString()};
}

Outcome deleteReturn(DatabaseHandle& db, qint64 returnId, qint64 tenantId)
{
    try {
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {returnId});
            if (stored.isEmpty())
                return Outcome::done(returnId);
            const Row& note = stored.first();
            const QString type = note.value(QStringLiteral("type")).toString();
            // Only notes are undone as notes; a bill has its own delete.
            if (!isNoteType(type))
                throw DatabaseError(kDocumentNotFound);
            if (const QString bad = storedProblem(tx, note, returnId); !bad.isEmpty())
                return Outcome::refused(bad);
            undoStoredNote(tx, note, returnId, tenantId);
            tx.deleteRows(QStringLiteral("party_ledgers"), QStringLiteral("ref_id = ? AND ref_type = ?"),
                          {returnId, type});
            tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {returnId});
            tx.deleteRows(QStringLiteral("transactions"), QStringLiteral("id = ?"), {returnId});
            return Outcome::done(returnId);
        });
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

} // namespace ReturnService
