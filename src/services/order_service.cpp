/*
 * Writes, reads and deletes sales and purchase orders, each a row in orders with its rows in
 * order_items. saveOrder does its own writing, while checking, totalling, loading and deleting go
 * to LineDocuments and the register window to RegisterPage. An edit updates the header in place
 * and replaces the lines, so the order's id lasts but the ids of its lines do not.
 */
#include "services/order_service.h"

#include "services/format.h"
#include "services/line_documents.h"
#include "services/money.h"
#include "services/register_page.h"
#include "services/saving.h"
#include "services/stored_value.h"

namespace OrderService {

namespace {
// Header table, line table and the line column that holds the header's id; loadOrder and
// deleteOrder both work from it. saveOrder spells the same names out itself, so a rename must
// reach both.
const LineDocuments::Tables kTables{"orders", "order_items", "order_id"};
} // namespace

double orderTotal(const OrderEntry& entry)
{
    return LineDocuments::total(entry.items).rupees();
}

QString checkOrder(const OrderEntry& entry)
{
    return LineDocuments::check(entry.accountId, entry.items);
}

Outcome saveOrder(DatabaseHandle& db, const OrderEntry& entry, qint64 tenantId)
{
    return Saving::save(db, checkOrder(entry), QStringLiteral("Offline Order Save Error: "), [&](DatabaseHandle& tx) {
        const QString orderNo = Documents::numberOrNew(entry.orderNo, QStringLiteral("ORD-"));
        // The same header serves insert and edit, so an edit also stamps the order with the
        // financial year active now, and a number left blank gets a new one.
        const Row header{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("branch_id"), 0},
            {QStringLiteral("financial_year_id"), Documents::activeFinancialYearId(tx)},
            {QStringLiteral("account_id"), StoredValue::idOrNull(entry.accountId)},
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
                throw DatabaseError(LineDocuments::kDocumentNotFound);
            tx.deleteRows(QStringLiteral("order_items"), QStringLiteral("order_id = ?"), {orderId});
        } else {
            orderId = tx.insertRow(QStringLiteral("orders"), header);
        }
        // Inserted in form order, which loadOrder gives back by reading the lines with id ASC.
        // Each amount is rounded by itself: 3 x 33.335 is 100.005 and is stored as 100.01.
        for (const OrderItem& item : entry.items) {
            tx.insertRow(QStringLiteral("order_items"),
                         Row{{QStringLiteral("order_id"), orderId},
                             {QStringLiteral("product_id"), StoredValue::idOrNull(item.productId)},
                             {QStringLiteral("quantity"), item.quantity},
                             {QStringLiteral("rate"), item.rate},
                             {QStringLiteral("amount"), Money::times(item.quantity, item.rate).rupees()},
                             {QStringLiteral("gst_rate"), 0.0},
                             {QStringLiteral("gst_amount"), 0.0}});
        }
        return Outcome::done(orderId, orderNo);
    });
}

Rows loadParties(DatabaseHandle& db)
{
    // No filter on type: sales and purchase orders pick their party from the same accounts.
    return db.querySql(QStringLiteral("SELECT * FROM accounts ORDER BY name ASC"));
}

Rows loadProducts(DatabaseHandle& db)
{
    // The left joins keep a product without a category or brand in the list, with a null name for
    // the one it lacks.
    return db.querySql(QStringLiteral("SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
                                      "LEFT JOIN product_categories c ON p.category_id = c.id "
                                      "LEFT JOIN product_brands b ON p.brand_id = b.id ORDER BY p.name ASC"));
}

std::optional<StoredOrder> loadOrder(DatabaseHandle& db, qint64 orderId)
{
    return LineDocuments::load(db, kTables, orderId, QStringLiteral("id ASC"));
}

const RegisterPage::Listing& registerListing()
{
    // Built once and then shared by later calls. order_no and type are named both as searched
    // columns and for order_search, so keep the two lists in step.
    static const RegisterPage::Listing l{"SELECT o.id, o.order_no, o.date, o.type, o.status, o.total_amount, "
                                         "a.name AS party_name FROM orders o "
                                         "LEFT JOIN accounts a ON o.account_id = a.id WHERE 1",
                                         "o.id",
                                         {"a.name", "o.order_no", "o.type"},
                                         {RegisterPage::textsMatching("order_search", "order_no type"),
                                          RegisterPage::rowsOfParties("orders")}};
    return l;
}

RegisterPage::Window loadOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

QString numberText(const Row& row)
{
    // The match is exact, so a row with no type, or with "sale" in lower case, takes the PO
    // prefix.
    const bool sale = row.value(QStringLiteral("type")).toString() == QLatin1String("Sale");
    return (sale ? QStringLiteral("SO: ") : QStringLiteral("PO: ")) + row.value(QStringLiteral("order_no")).toString();
}

QString statusText(const Row& row)
{
    return LineDocuments::statusText(row);
}

Outcome deleteOrder(DatabaseHandle& db, qint64 orderId)
{
    return LineDocuments::remove(db, kTables, orderId);
}

} // namespace OrderService
