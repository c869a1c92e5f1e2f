#include "services/purchase_service.h"

#include "services/advance_interest.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/money.h"
#include "services/register_page.h"

#include <QDebug>

#include <cmath>

using namespace Documents;

namespace PurchaseService {

namespace {

const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

QVariant orNull(const QVariant& id)
{
    const auto value = idOf(id);
    return value ? QVariant(*value) : QVariant();
}

bool hasName(const PurchaseCharge& charge)
{
    return !charge.name.trimmed().isEmpty();
}

DocumentInput calculatorInput(const PurchaseEntry& entry)
{
    DocumentInput input;
    input.gstBill = entry.isGstBill;
    for (const PurchaseItem& item : entry.items)
        input.lines.append(LineInput{item.quantity, item.rate, item.gstRate, DiscountType::None, 0});
    for (const PurchaseCharge& charge : entry.charges) {
        ChargeInput c;
        c.name = charge.name;
        c.type = charge.type;
        c.amount = charge.amount;
        input.charges.append(c);
    }
    return input;
}

// Takes the bill's lines back out of stock (existing rows only; the average
// stays as it is).
void stockOutLines(DatabaseHandle& tx, qint64 purchaseId, qint64 tenantId)
{
    const Rows lines = tx.querySql(
        QStringLiteral("SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ? ORDER BY id"),
        {purchaseId});
    for (const Row& line : lines) {
        if (const auto product = idOf(line.value(QStringLiteral("product_id"))))
            moveStock(tx, tenantId, *product, -Format::readNumber(line.value(QStringLiteral("quantity"))), 0,
                      MissingStock::Skip);
    }
}

void freeSlips(DatabaseHandle& tx, qint64 purchaseId)
{
    tx.updateSql(QStringLiteral("UPDATE weighbridge_slips SET transaction_id = NULL WHERE transaction_id = ?"),
                 {purchaseId});
}

} // namespace

StockAfter weightedAverage(double stock, double average, double quantity, double rate)
{
    const double after = stock + quantity;
    if (after > 0)
        return {after, (stock * average + quantity * rate) / after};
    return {after, rate};
}

void stockIn(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double rate)
{
    const auto row = mainStockRow(db, tenantId, productId);
    if (!row) {
        db.insertRow(QStringLiteral("inventory"), Row{
                                                      {QStringLiteral("tenant_id"), tenantId},
                                                      {QStringLiteral("branch_id"), 0},
                                                      {QStringLiteral("product_id"), productId},
                                                      {QStringLiteral("quantity"), quantity},
                                                      {QStringLiteral("avg_cost"), rate},
                                                  });
        return;
    }
    const StockAfter next = weightedAverage(Format::readNumber(row->value(QStringLiteral("quantity"))),
                                            Format::readNumber(row->value(QStringLiteral("avg_cost"))), quantity,
                                            rate);
    db.updateSql(QStringLiteral("UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"),
                 {next.quantity, next.avgCost, row->value(QStringLiteral("id"))});
}

Documents::Totals purchaseTotals(const PurchaseEntry& entry)
{
    return computeTotals(calculatorInput(entry));
}

QString checkPurchase(const PurchaseEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Supplier/Party");
    if (entry.items.isEmpty() || !idOf(entry.items.first().productId))
        return QStringLiteral("Please add at least one product");
    for (const PurchaseItem& item : entry.items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    for (const PurchaseCharge& charge : entry.charges) {
        if (!hasName(charge) && charge.amount != 0)
            return QStringLiteral("Please choose a charge for every charge row.");
    }
    Bounds::Check paid;
    paid.amount(entry.amountPaid);
    if (!paid.ok())
        return paid.problem();
    if (const QString problem = boundsProblem(calculatorInput(entry)); !problem.isEmpty())
        return problem;
    if (!(purchaseTotals(entry).grandTotal > 0))
        return QStringLiteral("Grand total must be > 0.");
    return {};
}

Outcome savePurchase(DatabaseHandle& db, const PurchaseEntry& entry, qint64 tenantId)
{
    const QString refusal = checkPurchase(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);

    try {
        const Totals totals = purchaseTotals(entry);
        const QString invoiceNo = numberOrNew(entry.invoiceNo, QStringLiteral("PUR-"));
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Row header{
                {QStringLiteral("tenant_id"), tenantId},
                {QStringLiteral("branch_id"), 0},
                {QStringLiteral("financial_year_id"), activeFinancialYearId(tx)},
                {QStringLiteral("account_id"), orNull(entry.accountId)},
                {QStringLiteral("type"), QStringLiteral("Purchase")},
                {QStringLiteral("date"), Format::businessDate(entry.date)},
                {QStringLiteral("invoice_no"), invoiceNo},
                {QStringLiteral("is_gst_bill"), entry.isGstBill ? 1 : 0},
                {QStringLiteral("subtotal"), totals.subtotal},
                {QStringLiteral("cgst_amount"), entry.isGstBill ? totals.cgst : 0.0},
                {QStringLiteral("sgst_amount"), entry.isGstBill ? totals.sgst : 0.0},
                {QStringLiteral("total_amount"), totals.grandTotal},
                {QStringLiteral("amount_paid"), roundToPaisa(entry.amountPaid)},
                {QStringLiteral("payment_method"), entry.paymentMethod},
            };

            qint64 purchaseId = 0;
            if (entry.purchaseId) {
                purchaseId = *entry.purchaseId;
                const Rows stored =
                    tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
                // Lines, stock and balance under a vanished header would be
                // orphans nobody can see or delete.
                if (stored.isEmpty())
                    throw DatabaseError(kDocumentNotFound);
                const Row& old = stored.first();
                if (const QString bad = storedProblem(tx, old, purchaseId); !bad.isEmpty())
                    return Outcome::refused(bad);
                moveBalance(tx, old.value(QStringLiteral("account_id")),
                            -(Format::readNumber(old.value(QStringLiteral("total_amount")))
                              - Format::readNumber(old.value(QStringLiteral("amount_paid")))));
                tx.updateRows(QStringLiteral("transactions"), header, QStringLiteral("id = ?"), {purchaseId});
                stockOutLines(tx, purchaseId, tenantId);
                tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"),
                              {purchaseId});
                tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"),
                              {purchaseId});
                // A slip replaced or removed in the form must not stay tied to this bill.
                freeSlips(tx, purchaseId);
            } else {
                purchaseId = tx.insertRow(QStringLiteral("transactions"), header);
            }

            if (const auto slip = idOf(entry.slipId))
                tx.updateSql(QStringLiteral("UPDATE weighbridge_slips SET transaction_id = ? WHERE id = ?"),
                             {purchaseId, *slip});

            for (int i = 0; i < entry.items.size(); ++i) {
                const PurchaseItem& item = entry.items.at(i);
                const LineFigures& f = totals.lines.at(i);
                const qint64 productId = *idOf(item.productId);
                tx.insertRow(QStringLiteral("transaction_items"),
                             Row{
                                 {QStringLiteral("transaction_id"), purchaseId},
                                 {QStringLiteral("product_id"), productId},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("rate"), item.rate},
                                 {QStringLiteral("amount"), f.gross},
                                 {QStringLiteral("gst_rate"), entry.isGstBill ? item.gstRate : 0.0},
                                 {QStringLiteral("gst_amount"), entry.isGstBill ? f.gst : 0.0},
                             });
                stockIn(tx, tenantId, productId, item.quantity, item.rate);
            }

            for (const PurchaseCharge& charge : entry.charges) {
                if (!hasName(charge))
                    continue; // an unnamed row of amount 0 (others were refused)
                tx.insertRow(QStringLiteral("transaction_charges"), Row{
                                                                         {QStringLiteral("transaction_id"), purchaseId},
                                                                         {QStringLiteral("charge_name"), charge.name},
                                                                         {QStringLiteral("type"), charge.type},
                                                                         {QStringLiteral("amount"), roundToPaisa(charge.amount)},
                                                                     });
            }

            // Stored as shown: to the paisa, as the totals count them.
            moveBalance(tx, entry.accountId, totals.grandTotal - roundToPaisa(entry.amountPaid));
            return Outcome::done(purchaseId, invoiceNo);
        });
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Offline Purchase Save Error: ") + message;
        return Outcome::failed(message);
    }
}

std::optional<StoredPurchase> loadPurchase(DatabaseHandle& db, qint64 purchaseId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
    if (header.isEmpty())
        return std::nullopt;
    StoredPurchase stored{
        header.first(),
        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {purchaseId},
                      QStringLiteral("id")),
        db.queryTable(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {purchaseId},
                      QStringLiteral("id")),
        std::nullopt,
    };
    const Rows slips = db.queryTable(QStringLiteral("weighbridge_slips"), QStringLiteral("transaction_id = ?"),
                                     {purchaseId}, QStringLiteral("id"), 1);
    if (!slips.isEmpty())
        stored.slip = slips.first();
    return stored;
}

Rows loadFreeSlips(DatabaseHandle& db)
{
    return db.queryTable(QStringLiteral("weighbridge_slips"), QStringLiteral("transaction_id IS NULL"));
}

AdvanceOffer advanceOffer(DatabaseHandle& db, qint64 accountId, const QDateTime& now)
{
    AdvanceOffer offer;
    const Rows advances = db.querySql(
        QStringLiteral("SELECT principal_amount, interest_rate_monthly, advance_date FROM farmer_advances "
                       "WHERE account_id = ? AND status = ?"),
        {accountId, QStringLiteral("Active")});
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
    return chargeName.contains(QLatin1String("Advance"), Qt::CaseSensitive);
}

// "+t.type": read backwards along the ids, as the sales register does.
const RegisterPage::Listing& registerListing()
{
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
        "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE +t.type = 'Purchase'",
        "t.id",
        {"a.name", "t.invoice_no"}};
    return l;
}

Rows loadPurchasesRegister(DatabaseHandle& db)
{
    return db.querySql(QString::fromUtf8(registerListing().select + " ORDER BY t.id DESC"));
}

RegisterPage::Window loadPurchasesPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

bool matchesSearch(const Row& purchase, const QString& query)
{
    const QString q = query.toLower();
    return purchase.value(QStringLiteral("party_name")).toString().toLower().contains(q)
           || purchase.value(QStringLiteral("invoice_no")).toString().toLower().contains(q);
}

Outcome payPurchase(DatabaseHandle& db, qint64 purchaseId, double amount, qint64 tenantId, const QDate& today)
{
    return recordPayment(db, purchasePayment(), purchaseId, amount, tenantId, today);
}

Outcome deletePurchase(DatabaseHandle& db, qint64 purchaseId, qint64 tenantId)
{
    try {
        return db.inTransaction([&](DatabaseHandle& tx) {
            const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
            if (stored.isEmpty())
                return Outcome::done(purchaseId);
            const Row& bill = stored.first();
            // Undoing an Inf would wipe the real stock and balance.
            if (const QString bad = storedProblem(tx, bill, purchaseId); !bad.isEmpty())
                return Outcome::refused(bad);
            const double unpaid = Format::readNumber(bill.value(QStringLiteral("total_amount")))
                                  - Format::readNumber(bill.value(QStringLiteral("amount_paid")));
            if (unpaid > 0)
                moveBalance(tx, bill.value(QStringLiteral("account_id")), -unpaid);
            stockOutLines(tx, purchaseId, tenantId);
            freeSlips(tx, purchaseId);
            tx.deleteRows(QStringLiteral("party_ledgers"), QStringLiteral("ref_type = 'Purchase' AND ref_id = ?"),
                          {purchaseId});
            tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {purchaseId});
            tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {purchaseId});
            tx.deleteRows(QStringLiteral("transactions"), QStringLiteral("id = ?"), {purchaseId});
            return Outcome::done(purchaseId);
        });
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

} // namespace PurchaseService
