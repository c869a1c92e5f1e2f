#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/money.h"
#include "services/outcome.h"

#include <QString>

#include <optional>

// What orders and delivery challans share: documents of plain lines
// (product, quantity, rate) that move no stock, no balance and no ledger.
// Each keeps its own texts, numbering and lists in its own service; the
// checks, totals, reads and deletes are these.
namespace LineDocuments {

// The tables of one kind: header and lines, the lines naming their header.
struct Tables {
    const char* header;      // "orders"
    const char* lines;       // "order_items"
    const char* headerKey;   // "order_id"
};

inline const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

// Sum of quantity x rate over the lines, each to the paisa.
template <typename Lines>
Money total(const Lines& lines)
{
    Money sum;
    for (const auto& line : lines)
        sum += Money::times(line.quantity, line.rate);
    return sum;
}

// "Please select a Party", "Please add at least one product", "Please select
// a product on every item row.", a number out of its bound
// (Documents::boundsProblem) or empty text.
QString partyAndProductsProblem(const QVariant& accountId, const QList<QVariant>& productIds);
template <typename Lines>
QString check(const QVariant& accountId, const Lines& lines)
{
    QList<QVariant> products;
    for (const auto& line : lines)
        products.append(line.productId);
    const QString problem = partyAndProductsProblem(accountId, products);
    return problem.isEmpty() ? Documents::boundsProblem(Documents::plainInput(lines)) : problem;
}

struct Stored {
    Row header;
    Rows lines;
};
// The header and its lines in `lineOrder` ("id ASC"); nullopt when no header
// row has that id.
std::optional<Stored> load(DatabaseHandle& db, const Tables& tables, qint64 id, const QString& lineOrder);

// The status in upper case, "PENDING" when absent.
QString statusText(const Row& row);

// Deletes the lines and the header together; a document already gone is
// done with nothing written.
Outcome remove(DatabaseHandle& db, const Tables& tables, qint64 id);

} // namespace LineDocuments
