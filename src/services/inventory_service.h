#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/register_page.h"
#include "services/row_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Stock status, the item ledger, godown transfers, hand adjustments and
// product batches. Plain functions on a DatabaseHandle: screens run them on
// the database thread, tests call them directly.
namespace InventoryService {

// A line is low when its quantity is at most this, whatever the product's
// own minimum.
inline constexpr double kLowStockLevel = 5.0;

// ---- stock status ------------------------------------------------------

// One inventory row with its product. Absent texts are null QStrings; an
// absent quantity or cost reads 0.
struct StockLine {
    qint64 productId = 0;
    double quantity = 0;
    double avgCost = 0;
    QString productName;
    QString unit;
    QString categoryName;
};

// The lines are held compactly (a million products make a million and more
// lines): columns product_id, quantity, avg_cost (read as numbers),
// product_name, unit and category_name; the register shows them as they are.
struct StockStatus {
    RowTable lines;
    double totalValuation = 0;
    int lowStockCount = 0;
    qsizetype size() const { return lines.size(); }
    StockLine line(qsizetype row) const;
};

// Every inventory row whose product exists, one line per row (not summed),
// in the order the database gives them, with the two summary figures.
StockStatus loadStockStatus(DatabaseHandle& db);
// The total valuation alone, summed over the same rows in the same order.
double stockValuation(DatabaseHandle& db);
bool isLowStock(const StockLine& line);
double lineValue(const StockLine& line);

// ---- item ledger -------------------------------------------------------

struct LedgerEntry {
    QString date; // null when the source had none
    QString type;
    QString ref;
    double inQty = 0;
    double outQty = 0;
    double runningStock = 0;
};

// The item ledger a window at a time, newest first: document lines
// (purchases and sale returns in, sales and purchase returns out) and
// completed processing batches of one product, oldest first by date (undated
// ones before the dated; a document's lines by its bill's id, then their own
// id), each with the running stock from 0. Besides a LedgerEntry's columns
// (date, type, ref, in_qty, out_qty, running_stock) a row carries its place in that order
// (kLedgerKeys), the cursor of the next window.
inline const QStringList kLedgerKeys{QStringLiteral("k_date"), QStringLiteral("k_source"), QStringLiteral("k_raw"),
                                     QStringLiteral("k_bill"), QStringLiteral("k_line")};
// What the first window needs: the product's unit and the balance after
// every movement. Throws DatabaseError on a failed read or a document line
// whose bill is gone.
struct LedgerStart {
    bool productFound = false;
    QString unit;
    double stock = 0; // a quantity in the product's unit
};
LedgerStart readLedgerStart(DatabaseHandle& db, qint64 productId);
// Where a window starts: below the movement whose place is `beforeKey`
// (empty: from the newest), the running stock there being `stock`.
struct LedgerFrom {
    QVariantList beforeKey;
    double stock = 0; // a quantity in the product's unit
};
// The window after `lastShown`, a row of a window; none when it carries no place.
std::optional<LedgerFrom> ledgerFromRow(const Row& lastShown);
// Up to `limit` movements of the product from `from`, each with its running
// stock worked out from `from` alone. The last row of a full window carries
// its place (the next window's start); other rows carry none.
RegisterPage::RowsWindow readItemLedgerWindow(DatabaseHandle& db, qint64 productId, const LedgerFrom& from, int limit);

// ---- quantities --------------------------------------------------------

// The form's check of a quantity entry: "Required", "Enter a valid quantity"
// (not finite or beyond Bounds::kMaxQuantity), "Must be > 0" or empty.
QString quantityProblem(const QString& text);

// ---- godown transfers --------------------------------------------------

struct TransferLine {
    std::optional<qint64> productId;
    QString quantityText;
};

struct TransferEntry {
    std::optional<qint64> fromGodownId;
    std::optional<qint64> toGodownId;
    QVector<TransferLine> lines;
};

// The form's checks after the quantity fields: the notice to show, or empty.
QString checkTransfer(const TransferEntry& entry);
// Moves every line out of the source godown's row and into the destination's
// (rows keyed by product, godown and tenant, inserted when absent) and
// records the transfer, all in one transaction. A later line without a
// product fails the whole transfer.
Outcome saveTransfer(DatabaseHandle& db, const TransferEntry& entry, qint64 tenantId, std::optional<qint64> userId,
                     const QDateTime& now);

// Godowns in id order ({id, name}) and active products with their summed
// stock over every row ({id, name, unit, sale_price, current_stock}).
Rows loadGodowns(DatabaseHandle& db);
Rows loadTransferProducts(DatabaseHandle& db);

// A window of the transfers as rows (id, date, user_name, from_godown,
// to_godown, item_count, total_qty): up to `limit` below `beforeId` (none:
// from the newest) matching `search` (any case) in either godown's name.
RegisterPage::Window loadTransfersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);

// ---- adjustments -------------------------------------------------------

inline constexpr const char* kAdd = "Add";
inline constexpr const char* kSubtract = "Subtract";

struct AdjustmentEntry {
    std::optional<qint64> productId;
    QString type = QString::fromLatin1(kAdd);
    QString quantityText;
};

// The quantity's problem, else "Please select a product." without one.
QString checkAdjustment(const AdjustmentEntry& entry);
// Adds to (or for "Subtract" takes from) the product's main stock row,
// inserting it when absent, and writes the log line, in one transaction.
Outcome saveAdjustment(DatabaseHandle& db, const AdjustmentEntry& entry, qint64 tenantId,
                       std::optional<qint64> userId, const QDateTime& now);
// A window of those lines: up to `limit` below `beforeId` (none: from the
// newest) matching `search` (any case) in the product's or the user's name.
RegisterPage::Window loadAdjustmentsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);

// ---- product batches ---------------------------------------------------

inline constexpr int kExpiringSoonDays = 30;

struct Expiry {
    std::optional<qint64> days; // whole days of 24 hours to the expiry, truncated
    QString status;             // "Expired", "Expiring Soon" or "Good"
};

// The expiry figures of a batch's expiry_date value at `now`.
Expiry expiryOf(const QVariant& expiryDate, const QDateTime& now);

struct BatchEntry {
    std::optional<qint64> productId;
    QString batchNumber;
    QString quantityText;
    std::optional<QDate> mfgDate;
    std::optional<QDate> expiryDate;
};

// "Required" for an empty batch number or quantity (spaces pass), else
// "Please select a product" without a product, else empty.
QString checkBatch(const BatchEntry& entry);
Outcome saveBatch(DatabaseHandle& db, const BatchEntry& entry, qint64 tenantId);
// A window of those rows: up to `limit` below `beforeId` (none: from the
// newest) matching `search` (any case) in the shown product name or the
// batch number.
RegisterPage::RowsWindow loadBatchesPage(DatabaseHandle& db, const QDateTime& now, const QString& search,
                                         std::optional<qint64> beforeId, int limit);

} // namespace InventoryService
