/*
 * Keeps the quantity and average cost of products in `inventory`, where a product has a main row
 * and can have further rows per godown. Moves on the main row read it first, work out the new
 * quantity, pass it through holdStock and then write by row id. Godown moves update at once and
 * check the quantity that comes back. When a move finds no row it inserts one, unless the caller
 * of moveStock chose to skip.
 */
#include "services/stock_moves.h"

#include "services/bounds.h"
#include "services/format.h"

namespace StockMoves {

void holdStock(DatabaseHandle& db, qint64 productId, double quantityAfter)
{
    // The product's name is read only for a quantity that fails this test, so an ordinary move
    // costs no extra query.
    if (Bounds::isQuantity(quantityAfter))
        return;
    const Rows product = db.querySql(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId});
    // A product id with no row in `products` still gets a usable label, such as "product 42".
    const QString name = product.isEmpty() ? QStringLiteral("product %1").arg(productId)
                                           : product.first().value(QStringLiteral("name")).toString();
    Bounds::holdQuantity(quantityAfter, QStringLiteral("The stock of ") + name);
}

namespace {

// Finds the product's main stock row: branch_id 0 (or empty), the lowest id
// when there are several. Binds the product, then the tenant.
QString mainRow(const char* columns)
{
    // The column list becomes part of the SQL text, so it must be a fixed string from this code
    // and not input.
    return QStringLiteral("SELECT %1 FROM inventory WHERE product_id = ? AND tenant_id = ? "
                          "AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1")
        .arg(QLatin1String(columns));
}

// Moves the product's main row in place, setting its average cost when
// `cost` is given; false when there is none.
bool moveMainRow(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity,
                 std::optional<double> cost)
{
    // Found with the quantity it will hold, then written by its id: an
    // UPDATE that finds its row by a subquery and returns it costs several
    // times these two.
    static const QString find = mainRow("id, quantity + ? AS after");
    // The `?` in the column list stands before those of the WHERE clause, so signedQuantity is
    // bound first.
    const Rows found = db.querySql(find, {signedQuantity, productId, tenantId});
    if (found.isEmpty())
        return false;
    const QVariant after = found.first().value(QStringLiteral("after"));
    // Runs before either UPDATE, while the row still holds its old quantity.
    holdStock(db, productId, after.toDouble());
    const QVariant id = found.first().value(QStringLiteral("id"));
    // Tests whether a cost was given, not its value: a cost of 0 is still written, and without one
    // avg_cost stays as it was.
    if (cost)
        db.updateSql(QStringLiteral("UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"), {after, *cost, id});
    else
        db.updateSql(QStringLiteral("UPDATE inventory SET quantity = ? WHERE id = ?"), {after, id});
    return true;
}

// A new stock row holds the quantity it starts with.
void insertStockRow(DatabaseHandle& db, qint64 productId, double quantity, Row row)
{
    holdStock(db, productId, quantity);
    row.insert(QStringLiteral("product_id"), productId);
    row.insert(QStringLiteral("quantity"), quantity);
    db.insertRow(QStringLiteral("inventory"), row);
}

} // namespace

// avgCost counts only when a new row is inserted; an existing row keeps its average. The result is
// false only when there is no main row and `missing` is Skip.
bool moveStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost,
               MissingStock missing)
{
    if (moveMainRow(db, tenantId, productId, signedQuantity, std::nullopt))
        return true;
    if (missing == MissingStock::Skip)
        return false;
    insertStockRow(db, productId, signedQuantity,
                   Row{{QStringLiteral("tenant_id"), tenantId}, {QStringLiteral("avg_cost"), avgCost}});
    return true;
}

// Here avgCost replaces the stored average outright, where stockIn would blend the two.
void moveStockAtCost(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost)
{
    if (!moveMainRow(db, tenantId, productId, signedQuantity, avgCost))
        insertStockRow(db, productId, signedQuantity,
                       Row{{QStringLiteral("tenant_id"), tenantId}, {QStringLiteral("avg_cost"), avgCost}});
}

void moveGodownStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, qint64 godownId, double signedQuantity,
                     const QString& stamp)
{
    static const QString move =
        QStringLiteral("UPDATE inventory SET quantity = quantity + ?, last_updated = ? "
                       "WHERE product_id = ? AND branch_id = ? AND tenant_id = ? RETURNING quantity");
    const Rows moved = db.querySql(move, {signedQuantity, stamp, productId, godownId, tenantId});
    // The UPDATE has already run, so the new quantity is in the row when holdStock sees it;
    // undoing it takes a transaction around the call.
    for (const Row& r : moved)
        holdStock(db, productId, r.value(QStringLiteral("quantity")).toDouble());
    if (!moved.isEmpty())
        return;
    // The new row starts at cost 0, and later godown moves leave avg_cost alone.
    insertStockRow(db, productId, signedQuantity,
                   Row{{QStringLiteral("tenant_id"), tenantId}, {QStringLiteral("branch_id"), godownId},
                       {QStringLiteral("avg_cost"), 0.0}, {QStringLiteral("last_updated"), stamp}});
}

// Inserts without looking for an existing main row. A second call for the same product adds
// another, and the other functions then use the one with the lowest id.
void openStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double avgCost,
               const QString& stamp)
{
    insertStockRow(db, productId, quantity,
                   Row{{QStringLiteral("tenant_id"), tenantId}, {QStringLiteral("branch_id"), 0},
                       {QStringLiteral("avg_cost"), avgCost}, {QStringLiteral("last_updated"), stamp}});
}

void dropStock(DatabaseHandle& db, qint64 productId)
{
    // Matches on the product alone, so main and godown rows go together.
    db.deleteRows(QStringLiteral("inventory"), QStringLiteral("product_id = ?"), {productId});
}

StockAfter weightedAverage(double stock, double average, double quantity, double rate)
{
    const double after = stock + quantity;
    // 10 in stock at 50 plus 5 at 80 gives 15 at (500 + 400) / 15 = 60.
    if (after > 0)
        return {after, (stock * average + quantity * rate) / after};
    // With nothing left to average over, as when -10 plus 4 gives -6, the incoming rate stands;
    // this also avoids dividing by zero.
    return {after, rate};
}

void stockIn(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double rate)
{
    // Only the three columns the average needs, not the whole row.
    static const QString read = mainRow("id, quantity, avg_cost");
    const Rows found = db.querySql(read, {productId, tenantId});
    const std::optional<Row> row = found.isEmpty() ? std::nullopt : std::optional<Row>(found.first());
    if (!row) {
        insertStockRow(db, productId, quantity,
                       Row{{QStringLiteral("tenant_id"), tenantId}, {QStringLiteral("branch_id"), 0},
                           {QStringLiteral("avg_cost"), rate}});
        return;
    }
    const StockAfter next = weightedAverage(Format::readNumber(row->value(QStringLiteral("quantity"))),
                                            Format::readNumber(row->value(QStringLiteral("avg_cost"))), quantity,
                                            rate);
    holdStock(db, productId, next.quantity);
    // Quantity and average are written together, because the average holds only for that quantity.
    db.updateSql(QStringLiteral("UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"),
                 {next.quantity, next.avgCost, row->value(QStringLiteral("id"))});
}

} // namespace StockMoves
