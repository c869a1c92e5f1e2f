#pragma once

#include "services/database_handle.h"

#include <optional>

// Every write of a stock quantity: a document's goods out, goods back and
// goods bought in at a weighted average cost, production, and a godown
// transfer's rows. Each holds the quantity bound (holdStock).
namespace StockMoves {

// What a stock move does when the product has no main stock row.
enum class MissingStock {
    Insert, // a save creating a movement: insert the main row
    Skip,   // undoing a movement or touching existing rows only
};

// Moves the product's main stock row (branch_id 0 or empty, the lowest id
// when there are several) by `signedQuantity` in place (negative = goods out).
// When there is none and `missing` is Insert, inserts the main row with the
// signed quantity and `avgCost`. Returns true when a row moved or was
// inserted.
bool moveStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost,
               MissingStock missing);
// As moveStock (Insert), and sets the main row's average cost to `avgCost`:
// a produced good at its assigned cost.
void moveStockAtCost(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost);
// Moves the product's rows of a godown (branch_id = the godown) by
// `signedQuantity`, stamping last_updated; inserts the godown's row at that
// quantity (no cost) when it has none.
void moveGodownStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, qint64 godownId, double signedQuantity,
                     const QString& stamp);
// A new product's main stock row (branch 0): its opening quantity at
// `avgCost`, stamped `stamp`.
void openStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double avgCost,
               const QString& stamp);
// Every stock row of a product that is deleted with them.
void dropStock(DatabaseHandle& db, qint64 productId);
// Throws Bounds::Exceeded, naming the product, when a stock quantity would
// be beyond ±kMaxQuantity (or not a number).
void holdStock(DatabaseHandle& db, qint64 productId, double quantityAfter);

// The stock and average after buying `quantity` at `rate` on top of a held
// `stock` at `average`: the quantity-weighted mean while the new stock is
// above 0, else the rate.
struct StockAfter {
    double quantity = 0;
    double avgCost = 0;
};
StockAfter weightedAverage(double stock, double average, double quantity, double rate);

// Stock in for one purchase line on the product's main stock row: writes the
// row's absolute quantity and average (inserts the row when missing).
void stockIn(DatabaseHandle& db, qint64 tenantId, qint64 productId, double quantity, double rate);

} // namespace StockMoves
