#pragma once

#include "services/inventory_service.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The stock registers and the item ledger read whole, and the searches the
// screens ran over them in memory: what the window readers and the SQL
// searches of InventoryService must give.
namespace InventoryOracle {

// needle is lower case; an empty needle passes every line.
bool matchesStockSearch(const InventoryService::StockLine& line, const QString& needle);

// ---- item ledger -------------------------------------------------------

struct ItemLedger {
    bool productFound = false;
    QString unit;
    QVector<InventoryService::LedgerEntry> entries; // newest first
};

// Document lines (purchases and sale returns in, sales and purchase returns
// out) and completed processing batches of one product; the lines gathered by
// their bill's date, its id, then their own id. Throws DatabaseError on a
// failed read or a document line whose bill is gone.
ItemLedger loadItemLedger(DatabaseHandle& db, qint64 productId);
// Sorts the gathered entries oldest first (undated ones before the dated,
// equal dates keeping their order), walks the balance from 0 and returns
// them newest first.
QVector<InventoryService::LedgerEntry> runningLedger(QVector<InventoryService::LedgerEntry> gathered);
// The in/out split of a document line by its bill's type.
InventoryService::LedgerEntry documentEntry(const QString& type, const QString& date, const QString& invoiceNo,
                                            double quantity);

// ---- registers ---------------------------------------------------------

struct TransferRecord {
    qint64 id = 0;
    QString date;
    QString userName;   // null when unknown
    QString fromGodown; // null when the godown is gone
    QString toGodown;
    int itemCount = 0;
    double totalQty = 0;
};

// Recorded transfers, newest first.
QVector<TransferRecord> loadTransfers(DatabaseHandle& db);
bool matchesTransferSearch(const TransferRecord& record, const QString& needle);
// Log lines newest first: id, type, qty, date, product_name, unit, user_name.
Rows loadAdjustments(DatabaseHandle& db);
bool matchesAdjustmentSearch(const Row& line, const QString& needle);
// Batch rows newest first, each with product_name ("Unknown"), unit ("Qty"),
// days_to_expiry (null or integer) and expiry_status.
Rows loadBatches(DatabaseHandle& db, const QDateTime& now);
bool matchesBatchSearch(const Row& row, const QString& needle);

} // namespace InventoryOracle
