#pragma once

#include "services/database_handle.h"
#include "services/line_documents.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Sales and purchase orders: documents of intent that move no stock, no
// balance and no ledger. Each write runs in one transaction on the database
// thread; screens call these through LocalDatabaseService::run.
namespace OrderService {

// One item row of the form, numbers already read leniently.
struct OrderItem {
    QVariant productId; // empty: no product picked (allowed after the first row)
    double quantity = 0;
    double rate = 0;
};

struct OrderEntry {
    std::optional<qint64> orderId; // set: edit of that stored order
    QVariant accountId;            // the party; empty refuses the save
    QString type = QStringLiteral("Sale");
    QString status = QStringLiteral("Pending");
    QDate date;
    QString orderNo; // trimmed; "ORD-" numbering when empty
    QString notes;   // trimmed
    QList<OrderItem> items;
};

// Sum of quantity x rate over the rows, each to the paisa.
double orderTotal(const OrderEntry& entry);

// "Please select a Party", "Please add at least one product", "Please select a
// product on every item row.", a number out of
// its bound (Documents::boundsProblem) or empty text.
QString checkOrder(const OrderEntry& entry);

// Checks, then writes the header and replaces every line in one
// transaction. Done carries the order's id and its number as message; an
// edit of an order that no longer exists fails with
// "Exception: Document not found" and writes nothing.
Outcome saveOrder(DatabaseHandle& db, const OrderEntry& entry, qint64 tenantId);

// What the form reads when it opens: parties by name, products by name
// with their category and brand names.
Rows loadParties(DatabaseHandle& db);
Rows loadProducts(DatabaseHandle& db);

using StoredOrder = LineDocuments::Stored; // lines in stored order
// nullopt when no orders row has that id.
std::optional<StoredOrder> loadOrder(DatabaseHandle& db, qint64 orderId);

// A window of the register (id, order_no, date, type, status, total_amount
// and party_name, null when the party is gone, newest first): up to `limit`
// orders below `beforeId` (none: from the newest) whose party name, number
// or type holds `search` (any case).
RegisterPage::Window loadOrdersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// "SO: ORD-1" for a sales order, "PO: ..." for any other type.
QString numberText(const Row& row);
// The status in upper case, "PENDING" when absent.
QString statusText(const Row& row);

// Deletes the lines and the header together; an order already gone is
// done with nothing written.
Outcome deleteOrder(DatabaseHandle& db, qint64 orderId);

} // namespace OrderService
