#include "services/order_service.h"

#include "services/documents.h"
#include "services/format.h"
#include "services/money.h"
#include "services/register_page.h"

#include <QDebug>

using namespace Documents;

namespace OrderService {

namespace {
const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

QVariant orNull(const QVariant& id)
{
    const auto value = idOf(id);
    return value ? QVariant(*value) : QVariant();
}
} // namespace

double orderTotal(const OrderEntry& entry)
{
    Money total;
    for (const OrderItem& item : entry.items)
        total += Money::times(item.quantity, item.rate);
    return total.rupees();
}

QString checkOrder(const OrderEntry& entry)
{
    if (!idOf(entry.accountId))
        return QStringLiteral("Please select a Party");
    if (entry.items.isEmpty() || !idOf(entry.items.first().productId))
        return QStringLiteral("Please add at least one product");
    // A blank row would print as an empty line and block every later edit.
    for (const OrderItem& item : entry.items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    return boundsProblem(plainInput(entry.items));
}

Outcome saveOrder(DatabaseHandle& db, const OrderEntry& entry, qint64 tenantId)
{
    const QString refusal = checkOrder(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    try {
        const QString orderNo = numberOrNew(entry.orderNo, QStringLiteral("ORD-"));
        const qint64 id = db.inTransaction([&](DatabaseHandle& tx) {
            const Row header{
                {QStringLiteral("tenant_id"), tenantId},
                {QStringLiteral("branch_id"), 0},
                {QStringLiteral("financial_year_id"), activeFinancialYearId(tx)},
                {QStringLiteral("account_id"), orNull(entry.accountId)},
                {QStringLiteral("type"), entry.type},
                {QStringLiteral("is_gst_bill"), 0},
                {QStringLiteral("date"), Format::businessDate(entry.date)},
                {QStringLiteral("order_no"), orderNo},
                {QStringLiteral("status"), entry.status},
                {QStringLiteral("total_amount"), orderTotal(entry)},
                {QStringLiteral("notes"), entry.notes.trimmed()},
            };
            qint64 orderId = 0;
            if (entry.orderId) {
                orderId = *entry.orderId;
                // Lines under a header that is gone would be orphans nobody sees.
                if (tx.updateRows(QStringLiteral("orders"), header, QStringLiteral("id = ?"), {orderId}) == 0)
                    throw DatabaseError(kDocumentNotFound);
                tx.deleteRows(QStringLiteral("order_items"), QStringLiteral("order_id = ?"), {orderId});
            } else {
                orderId = tx.insertRow(QStringLiteral("orders"), header);
            }
            for (const OrderItem& item : entry.items) {
                tx.insertRow(QStringLiteral("order_items"),
                             Row{{QStringLiteral("order_id"), orderId},
                                 {QStringLiteral("product_id"), orNull(item.productId)},
                                 {QStringLiteral("quantity"), item.quantity},
                                 {QStringLiteral("rate"), item.rate},
                                 {QStringLiteral("amount"), Money::times(item.quantity, item.rate).rupees()},
                                 {QStringLiteral("gst_rate"), 0.0},
                                 {QStringLiteral("gst_amount"), 0.0}});
            }
            return orderId;
        });
        return Outcome::done(id, orderNo);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("Offline Order Save Error: ") + message;
        return Outcome::failed(message);
    }
}

Rows loadParties(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT * FROM accounts ORDER BY name ASC"));
}

Rows loadProducts(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
                                      "LEFT JOIN product_categories c ON p.category_id = c.id "
                                      "LEFT JOIN product_brands b ON p.brand_id = b.id ORDER BY p.name ASC"));
}

std::optional<StoredOrder> loadOrder(DatabaseHandle& db, qint64 orderId)
{
    const Rows header = db.queryTable(QStringLiteral("orders"), QStringLiteral("id = ?"), {orderId});
    if (header.isEmpty())
        return std::nullopt;
    return StoredOrder{header.first(), db.queryTable(QStringLiteral("order_items"), QStringLiteral("order_id = ?"),
                                                     {orderId}, QStringLiteral("id ASC"))};
}

const RegisterPage::Listing& registerListing()
{
    static const RegisterPage::Listing l{"SELECT o.id, o.order_no, o.date, o.type, o.status, o.total_amount, "
                                         "a.name AS party_name FROM orders o "
                                         "LEFT JOIN accounts a ON o.account_id = a.id WHERE 1",
                                         "o.id",
                                         {"a.name", "o.order_no", "o.type"},
                                         {RegisterPage::textsMatching("order_search", "order_no type"),
                                          RegisterPage::rowsOfParties("orders")}};
    return l;
}

Rows loadOrdersRegister(DatabaseHandle& db)
{
    return db.querySql(QString::fromUtf8(registerListing().select + " ORDER BY o.id DESC"));
}

RegisterPage::Window loadOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

QStringList searchedTexts(const Row& row)
{
    return {row.value(QStringLiteral("party_name")).toString(), row.value(QStringLiteral("order_no")).toString(),
            row.value(QStringLiteral("type")).toString()};
}

QString numberText(const Row& row)
{
    const bool sale = row.value(QStringLiteral("type")).toString() == QLatin1String("Sale");
    return (sale ? QStringLiteral("SO: ") : QStringLiteral("PO: ")) + row.value(QStringLiteral("order_no")).toString();
}

QString statusText(const Row& row)
{
    const QVariant status = row.value(QStringLiteral("status"));
    return status.isNull() ? QStringLiteral("PENDING") : status.toString().toUpper();
}

Outcome deleteOrder(DatabaseHandle& db, qint64 orderId)
{
    try {
        db.inTransaction([orderId](DatabaseHandle& tx) {
            tx.deleteRows(QStringLiteral("order_items"), QStringLiteral("order_id = ?"), {orderId});
            tx.deleteRows(QStringLiteral("orders"), QStringLiteral("id = ?"), {orderId});
        });
        return Outcome::done(orderId);
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
}

} // namespace OrderService
