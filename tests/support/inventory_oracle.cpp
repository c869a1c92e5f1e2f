/*
 * Rebuilds the stock registers and one product's item ledger by reading whole tables, and decides
 * in memory which lines a search keeps. The ledger gathers document lines first, then completed
 * production lines, and hands them all to one function that sorts them by date, walks the balance
 * and turns the list newest first. Because that sort is stable, the gathering order settles how
 * lines of equal date follow each other. The register loaders return rows by descending id, and
 * each matcher takes one loaded line and lets an empty needle through.
 */
#include "support/inventory_oracle.h"

#include "services/format.h"
#include "support/table_oracle.h"

#include <sqlite3.h>

#include <algorithm>

using InventoryService::LedgerEntry;
using TableOracle::holds;
using TableOracle::textAt;

namespace InventoryOracle {

bool matchesStockSearch(const InventoryService::StockLine& line, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    return holds(line.productName, needle) || holds(line.categoryName, needle);
}

// ---- item ledger -------------------------------------------------------

namespace {

// yyyy-MM-dd at the start of the text: the only dates the ledger sorts on.
bool isReadableDate(const QString& date)
{
    // Only the shape is checked: 2024-99-99 passes, and so does a date followed by a time, since
    // nothing past the tenth character is read. Shorter text must leave here, before at() indexes
    // it.
    if (date.size() < 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const QChar c = date.at(i);
        if (i == 4 || i == 7) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (!c.isDigit()) {
            return false;
        }
    }
    return true;
}

} // namespace

// A null invoice number becomes "TXN", while an empty one is kept as it is. A type outside the
// four named ones sets neither quantity here, though the entry still takes its place in the
// ledger.
LedgerEntry documentEntry(const QString& type, const QString& date, const QString& invoiceNo, double quantity)
{
    LedgerEntry e;
    e.date = date;
    e.type = type;
    e.ref = invoiceNo.isNull() ? QStringLiteral("TXN") : invoiceNo;
    if (type == QLatin1String("Purchase") || type == QLatin1String("Sale_Return"))
        e.inQty = quantity;
    else if (type == QLatin1String("Sale") || type == QLatin1String("Purchase_Return"))
        e.outQty = quantity;
    return e;
}

// Takes the list by value, so the caller's copy keeps its order. For +10 on 2024-01-01, -4 on
// 2024-01-02 and an undated +5, the walk gives 5, 15, 11, and the result reads 11, 15, 5 from the
// top.
QVector<LedgerEntry> runningLedger(QVector<LedgerEntry> entries)
{
    // Undated entries first, so one odd row never makes the whole ledger
    // unreadable; the rest compare as text, as stored dates do.
    std::stable_sort(entries.begin(), entries.end(), [](const LedgerEntry& a, const LedgerEntry& b) {
        const bool da = isReadableDate(a.date);
        const bool dbd = isReadableDate(b.date);
        if (da != dbd)
            return !da;
        // Two undated entries count as equal, so the stable sort leaves them as gathered instead
        // of ordering them by their odd text.
        if (!da)
            return false;
        // The whole text is compared, not just ten characters: 2024-01-05 comes before 2024-01-05
        // 09:30.
        return a.date < b.date;
    });
    double balance = 0.0;
    for (LedgerEntry& e : entries) {
        balance += e.inQty - e.outQty;
        e.runningStock = balance;
    }
    // Reversing has to wait until the balances are set, as each one counts from the oldest entry.
    // It also flips entries of equal date, so the last gathered shows first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// An unknown product id leaves productFound false, but the lines are still gathered for it.
ItemLedger loadItemLedger(DatabaseHandle& db, qint64 productId)
{
    ItemLedger ledger;
    TableOracle::eachRow(db, QStringLiteral("SELECT unit FROM products WHERE id = ?"), {productId}, [&](sqlite3_stmt* st) {
        ledger.productFound = true;
        ledger.unit = textAt(st, 0);
    });

    QVector<LedgerEntry> gathered;
    TableOracle::eachRow(db,
                         QStringLiteral("SELECT ti.quantity, t.date, t.type, t.invoice_no AS ref FROM transaction_items ti "
                                        "LEFT JOIN transactions t ON ti.transaction_id = t.id WHERE ti.product_id = ? "
                                        "ORDER BY t.date ASC, t.id ASC, ti.id ASC"),
                         {productId}, [&](sqlite3_stmt* st) {
                             // The type is null when the left join found no bill, or when the bill
                             // stores none. Without this check the line would pass as an entry
                             // with neither quantity set.
                             if (sqlite3_column_type(st, 2) == SQLITE_NULL)
                                 throw DatabaseError(QStringLiteral("document line without a bill type"));
                             gathered.append(documentEntry(textAt(st, 2), textAt(st, 1), textAt(st, 3),
                                                           DatabaseHandle::numberAt(st, 0)));
                         });

    // Processing batches are another area's tables: a file without them has
    // no production to show.
    if (db.tableExists(QStringLiteral("processings"))) {
        // The table name is joined into the SQL because a name can't be bound as a parameter; it
        // comes only from the two literals below. Each table is looked for by itself, so a file
        // may have one without the other.
        auto production = [&](const char* table, const QString& type, bool in) {
            if (!db.tableExists(QString::fromLatin1(table)))
                return;
            // The status condition also drops lines whose batch is gone, since a null status never
            // equals 'Completed'.
            const QString sql = QStringLiteral("SELECT x.quantity, p.date, p.batch_no FROM ") + QLatin1String(table) +
                                QStringLiteral(" x LEFT JOIN processings p ON x.processing_id = p.id "
                                               "WHERE x.product_id = ? AND p.status = 'Completed'");
            TableOracle::eachRow(db, sql, {productId}, [&](sqlite3_stmt* st) {
                LedgerEntry e;
                e.date = textAt(st, 1);
                e.type = type;
                e.ref = textAt(st, 2);
                (in ? e.inQty : e.outQty) = DatabaseHandle::numberAt(st, 0);
                gathered.append(std::move(e));
            });
        };
        // Outputs are gathered before inputs, so within one date production is added before its
        // use is taken off, and both follow that date's document lines.
        production("processing_outputs", QStringLiteral("Production Output"), true);
        production("processing_inputs", QStringLiteral("Production Input"), false);
    }

    ledger.entries = runningLedger(std::move(gathered));
    return ledger;
}

// ---- registers ---------------------------------------------------------

QVector<TransferRecord> loadTransfers(DatabaseHandle& db)
{
    // Count and total come from subqueries, so a transfer with several items stays one row. TOTAL
    // gives 0.0 for a transfer without items, where SUM would give null.
    QVector<TransferRecord> records;
    TableOracle::eachRow(
        db,
        QStringLiteral("SELECT t.id, t.date, u.name AS user_name, gf.name AS from_godown, gt.name AS to_godown, "
                       "(SELECT COUNT(*) FROM stock_transfer_items x WHERE x.transfer_id = t.id) AS item_count, "
                       "(SELECT TOTAL(x.qty) FROM stock_transfer_items x WHERE x.transfer_id = t.id) AS total_qty "
                       "FROM stock_transfers t LEFT JOIN users u ON t.user_id = u.id "
                       "LEFT JOIN godowns gf ON t.from_godown_id = gf.id "
                       "LEFT JOIN godowns gt ON t.to_godown_id = gt.id ORDER BY t.id DESC"),
        {}, [&](sqlite3_stmt* st) {
            TransferRecord r;
            r.id = sqlite3_column_int64(st, 0);
            r.date = textAt(st, 1);
            r.userName = textAt(st, 2);
            r.fromGodown = textAt(st, 3);
            r.toGodown = textAt(st, 4);
            r.itemCount = int(sqlite3_column_int64(st, 5));
            r.totalQty = DatabaseHandle::numberAt(st, 6);
            records.append(std::move(r));
        });
    return records;
}

// Only the two godown names are searched, not the user or the date.
bool matchesTransferSearch(const TransferRecord& record, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    return holds(record.fromGodown, needle) || holds(record.toGodown, needle);
}

// The left joins keep a log line whose product or user is gone, with null in place of the name.
Rows loadAdjustments(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral(
        "SELECT a.id, a.type, a.qty, a.date, p.name AS product_name, p.unit, u.name AS user_name "
        "FROM adjustments a LEFT JOIN products p ON a.product_id = p.id LEFT JOIN users u ON a.user_id = u.id "
        "ORDER BY a.id DESC"));
}

bool matchesAdjustmentSearch(const Row& line, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    return holds(line.value(QStringLiteral("product_name")).toString(), needle) ||
           holds(line.value(QStringLiteral("user_name")).toString(), needle);
}

Rows loadBatches(DatabaseHandle& db, const QDateTime& now)
{
    Rows rows = db.querySql(QStringLiteral("SELECT b.*, p.name AS product_name, p.unit AS unit FROM product_batches b "
                                           "LEFT JOIN products p ON p.id = b.product_id ORDER BY b.id DESC"));
    for (Row& row : rows) {
        // The placeholders are written into the row itself, so matchesBatchSearch sees "Unknown"
        // as the product name.
        if (Format::isBlank(row.value(QStringLiteral("product_name"))))
            row.insert(QStringLiteral("product_name"), QStringLiteral("Unknown"));
        if (Format::isBlank(row.value(QStringLiteral("unit"))))
            row.insert(QStringLiteral("unit"), QStringLiteral("Qty"));
        const InventoryService::Expiry e = InventoryService::expiryOf(row.value(QStringLiteral("expiry_date")), now);
        // The key is inserted even without a day count, so a batch with no days holds a null there
        // instead of lacking the column.
        row.insert(QStringLiteral("days_to_expiry"), e.days ? QVariant(*e.days) : QVariant());
        row.insert(QStringLiteral("expiry_status"), e.status);
    }
    return rows;
}

bool matchesBatchSearch(const Row& row, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    return holds(row.value(QStringLiteral("product_name")).toString(), needle) ||
           holds(row.value(QStringLiteral("batch_number")).toString(), needle);
}

} // namespace InventoryOracle
