#include "services/sale_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/register_page.h"

#include <QDebug>

#include <sqlite3.h>

#include <cmath>

using namespace Documents;

namespace SaleService {

namespace {

const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

QVariant orNull(const QVariant& id)
{
    const auto value = idOf(id);
    return value ? QVariant(*value) : QVariant();
}

DocumentInput calculatorInput(const SaleEntry& entry)
{
    DocumentInput input;
    input.gstBill = entry.isGstBill;
    for (const SaleItem& item : entry.items)
        input.lines.append(LineInput{item.quantity, item.rate, item.gstRate, DiscountType::None, 0});
    for (const SaleCharge& charge : entry.charges) {
        ChargeInput c;
        c.name = charge.name;
        c.type = charge.type;
        c.amount = charge.amount;
        input.charges.append(c);
    }
    return input;
}

bool hasName(const SaleCharge& charge)
{
    return !charge.name.trimmed().isEmpty();
}

// Puts back what a stored sale did: its unpaid part off its customer and
// its lines' quantities back into stock (existing rows only).
void undoStoredSale(DatabaseHandle& tx, const Row& stored, qint64 saleId, qint64 tenantId)
{
    const double unpaid = Format::readNumber(stored.value(QStringLiteral("total_amount")))
                          - Format::readNumber(stored.value(QStringLiteral("amount_paid")));
    moveBalance(tx, stored.value(QStringLiteral("account_id")), -unpaid);
    const Rows lines = tx.querySql(
        QStringLiteral("SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ?"), {saleId});
    for (const Row& line : lines) {
        if (const auto product = idOf(line.value(QStringLiteral("product_id"))))
            moveStock(tx, tenantId, *product, Format::readNumber(line.value(QStringLiteral("quantity"))), 0,
                      MissingStock::Skip);
    }
}

} // namespace

Documents::Totals saleTotals(const SaleEntry& entry)
{
    return computeTotals(calculatorInput(entry));
}

QString checkSale(const SaleEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Customer");
    if (entry.items.isEmpty() || !idOf(entry.items.first().productId))
        return QStringLiteral("Please add at least one product");
    for (const SaleItem& item : entry.items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    for (const SaleCharge& charge : entry.charges) {
        if (!hasName(charge) && charge.amount != 0)
            return QStringLiteral("Please choose a charge for every charge row.");
    }
    Bounds::Check received;
    received.amount(entry.amountReceived);
    if (!received.ok())
        return received.problem();
    return boundsProblem(calculatorInput(entry));
}

Outcome saveSale(DatabaseHandle& db, const SaleEntry& entry, qint64 tenantId)
{
    const QString refusal = checkSale(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);

    try {
        const Totals totals = saleTotals(entry);
        const QString invoiceNo = numberOrNew(entry.invoiceNo, QStringLiteral("INV-"));
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Row header{
                {QStringLiteral("tenant_id"), tenantId},
                {QStringLiteral("financial_year_id"), activeFinancialYearId(tx)},
                {QStringLiteral("branch_id"), 0},
                {QStringLiteral("account_id"), orNull(entry.accountId)},
                {QStringLiteral("commission_account_id"), orNull(entry.commissionAccountId)},
                {QStringLiteral("type"), QStringLiteral("Sale")},
                {QStringLiteral("is_pos"), 0},
                {QStringLiteral("date"), Format::businessDate(entry.date)},
                {QStringLiteral("invoice_no"), invoiceNo},
                {QStringLiteral("is_gst_bill"), entry.isGstBill ? 1 : 0},
                {QStringLiteral("subtotal"), totals.subtotal},
                {QStringLiteral("cgst_amount"), entry.isGstBill ? totals.cgst : 0.0},
                {QStringLiteral("sgst_amount"), entry.isGstBill ? totals.sgst : 0.0},
                {QStringLiteral("total_amount"), totals.grandTotal},
                {QStringLiteral("amount_paid"), roundToPaisa(entry.amountReceived)},
                {QStringLiteral("payment_method"), entry.paymentMethod},
            };

            qint64 saleId = 0;
            if (entry.saleId) {
                saleId = *entry.saleId;
                const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
                // Writing lines, stock and balance under a header that is gone
                // would leave orphans nobody can see or delete.
                if (stored.isEmpty())
                    throw DatabaseError(kDocumentNotFound);
                if (const QString bad = storedProblem(tx, stored.first(), saleId); !bad.isEmpty())
                    return Outcome::refused(bad);
                tx.updateRows(QStringLiteral("transactions"), header, QStringLiteral("id = ?"), {saleId});
                undoStoredSale(tx, stored.first(), saleId, tenantId);
                tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {saleId});
                tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {saleId});
            } else {
                saleId = tx.insertRow(QStringLiteral("transactions"), header);
            }

            for (int i = 0; i < entry.items.size(); ++i) {
                const SaleItem& item = entry.items.at(i);
                const LineFigures& f = totals.lines.at(i);
                const qint64 productId = *idOf(item.productId);
                tx.insertRow(QStringLiteral("transaction_items"),
                             Row{
                                 {QStringLiteral("transaction_id"), saleId},
                                 {QStringLiteral("product_id"), productId},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("rate"), item.rate},
                                 {QStringLiteral("amount"), f.gross},
                                 {QStringLiteral("gst_rate"), entry.isGstBill ? item.gstRate : 0.0},
                                 {QStringLiteral("gst_amount"), f.gst},
                             });
                moveStock(tx, tenantId, productId, -item.quantity, item.rate, MissingStock::Insert);
            }

            for (const SaleCharge& charge : entry.charges) {
                if (!hasName(charge))
                    continue; // an unnamed row of amount 0 (others were refused)
                tx.insertRow(QStringLiteral("transaction_charges"), Row{
                                                                         {QStringLiteral("transaction_id"), saleId},
                                                                         {QStringLiteral("charge_name"), charge.name},
                                                                         {QStringLiteral("type"), charge.type},
                                                                         {QStringLiteral("amount"), roundToPaisa(charge.amount)},
                                                                     });
            }

            // Stored as shown: to the paisa, as the totals count them.
            moveBalance(tx, entry.accountId, totals.grandTotal - roundToPaisa(entry.amountReceived));
            return Outcome::done(saleId, invoiceNo);
        });
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Offline Sale Save Error: ") + message;
        return Outcome::failed(message);
    }
}

std::optional<StoredSale> loadSale(DatabaseHandle& db, qint64 saleId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
    if (header.isEmpty())
        return std::nullopt;
    return StoredSale{
        header.first(),
        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {saleId},
                      QStringLiteral("id")),
        db.queryTable(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {saleId},
                      QStringLiteral("id")),
    };
}

namespace {

// "+t.type" keeps the planner on the table's own id order: reading backwards
// needs no sort, which costs more than skipping the other documents' rows,
// and a page after an id starts right there.
const RegisterPage::Listing& listing()
{
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL)",
        "t.id",
        {"a.name", "t.invoice_no"}};
    return l;
}

// Streamed straight from the statement: no row maps.
QVector<SaleListing> readListings(DatabaseHandle& db, sqlite3_stmt* st, qsizetype expected)
{
    QVector<SaleListing> sales;
    sales.reserve(expected);
    RegisterPage::stepAll(db, st, [&sales](sqlite3_stmt* row) {
        auto text = [row](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            return p ? QString::fromUtf8(p, sqlite3_column_bytes(row, column)) : QString();
        };
        // Amounts are read as the lenient reader would: text that is no number is 0.
        auto number = [row, &text](int column) {
            switch (sqlite3_column_type(row, column)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                return sqlite3_column_double(row, column);
            case SQLITE_TEXT:
                return Format::readNumber(text(column));
            default:
                return 0.0;
            }
        };
        SaleListing s;
        s.id = sqlite3_column_int64(row, 0);
        s.invoiceNo = text(1);
        s.date = text(2);
        s.totalAmount = number(3);
        s.amountPaid = number(4);
        if (sqlite3_column_type(row, 5) == SQLITE_INTEGER)
            s.accountId = qint64(sqlite3_column_int64(row, 5));
        else if (sqlite3_column_type(row, 5) != SQLITE_NULL)
            s.accountId = text(5);
        s.paymentMethod = text(6);
        s.partyName = text(7);
        sales.append(std::move(s));
    });
    return sales;
}

} // namespace

QVector<SaleListing> loadSalesRegister(DatabaseHandle& db)
{
    static const QByteArray sql = listing().select + " ORDER BY t.id DESC";
    return readListings(db, RegisterPage::prepare(db, sql), 0);
}

SalesPage loadSalesPage(DatabaseHandle& db, const QString& query, std::optional<qint64> beforeId, int limit)
{
    const QByteArray lowered = RegisterPage::loweredQuery(query);
    sqlite3_stmt* st = RegisterPage::prepare(db, RegisterPage::windowSql(listing(), beforeId.has_value(), !lowered.isEmpty()));
    const int window = qMax(1, limit);
    RegisterPage::bindWindow(st, lowered, beforeId, window + 1);
    SalesPage page;
    page.sales = readListings(db, st, window + 1);
    page.more = RegisterPage::trimToWindow(page.sales, window);
    return page;
}

bool matchesSearch(const SaleListing& sale, const QString& query)
{
    const QString q = query.toLower();
    return sale.partyName.toLower().contains(q) || sale.invoiceNo.toLower().contains(q);
}

Outcome receivePayment(DatabaseHandle& db, qint64 saleId, double amount, qint64 tenantId, const QDate& today)
{
    return recordPayment(db, saleReceipt(), saleId, amount, tenantId, today);
}

Outcome deleteSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId)
{
    try {
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
            if (stored.isEmpty())
                return Outcome::done(saleId);
            const Row& sale = stored.first();
            // Undoing an Inf would wipe the real stock and balance.
            if (const QString bad = storedProblem(tx, sale, saleId); !bad.isEmpty())
                return Outcome::refused(bad);
            removeSale(tx, tenantId, sale, saleId);
            return Outcome::done(saleId);
        });
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

} // namespace SaleService
