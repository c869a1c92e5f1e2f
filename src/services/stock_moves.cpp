#include "services/stock_moves.h"

#include "services/bounds.h"
#include "services/format.h"

namespace StockMoves {

std::optional<Row> mainStockRow(DatabaseHandle& db, qint64 tenantId, qint64 productId)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT * FROM inventory WHERE product_id = ? AND tenant_id = ? "
                                                 "AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1"),
                                  {productId, tenantId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void holdStock(DatabaseHandle& db, qint64 productId, double quantityAfter)
{
    if (Bounds::isQuantity(quantityAfter))
        return;
    const Rows product = db.querySql(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId});
    const QString name = product.isEmpty() ? QStringLiteral("product %1").arg(productId)
                                           : product.first().value(QStringLiteral("name")).toString();
    Bounds::holdQuantity(quantityAfter, QStringLiteral("The stock of ") + name);
}

bool moveStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost,
               MissingStock missing)
{
    // The main row found and moved in one statement.
    const Rows moved = db.querySql(
        QStringLiteral("UPDATE inventory SET quantity = quantity + ? WHERE id = (SELECT id FROM inventory "
                       "WHERE product_id = ? AND tenant_id = ? AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1) "
                       "RETURNING quantity"),
        {signedQuantity, productId, tenantId});
    if (!moved.isEmpty()) {
        holdStock(db, productId, moved.first().value(QStringLiteral("quantity")).toDouble());
        return true;
    }
    if (missing == MissingStock::Skip)
        return false;
    db.insertRow(QStringLiteral("inventory"), Row{
                                                  {QStringLiteral("tenant_id"), tenantId},
                                                  {QStringLiteral("product_id"), productId},
                                                  {QStringLiteral("quantity"), signedQuantity},
                                                  {QStringLiteral("avg_cost"), avgCost},
                                              });
    return true;
}

StockAfter weightedAverage(double stock, double average, double quantity, double rate)
{
    const double after = stock + quantity;
    if (after > 0)
        return {after, (stock * average + quantity * rate) / after};
    return {after, rate};
}

void stockIn(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double rate)
{
    // Only the three columns the average needs, not the whole row.
    const Rows found = db.querySql(QStringLiteral("SELECT id, quantity, avg_cost FROM inventory WHERE product_id = ? "
                                                  "AND tenant_id = ? AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1"),
                                   {productId, tenantId});
    const std::optional<Row> row = found.isEmpty() ? std::nullopt : std::optional<Row>(found.first());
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
    holdStock(db, productId, next.quantity);
    db.updateSql(QStringLiteral("UPDATE inventory SET quantity = ?, avg_cost = ? WHERE id = ?"),
                 {next.quantity, next.avgCost, row->value(QStringLiteral("id"))});
}

} // namespace StockMoves
