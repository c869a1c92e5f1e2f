#include "services/inventory_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/ledger_window.h"
#include "services/saving.h"
#include "services/stock_moves.h"
#include "services/stored_value.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace InventoryService {

namespace {

// A prepared statement that finalizes itself; reading rows straight from it
// spares building a row map per line on the large loads.
class Statement {
public:
    Statement(DatabaseHandle& db, const QByteArray& sql) : m_db(db.raw())
    {
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool next()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_st, column); }
    // Appends the text as it stands, UTF-8 (a null stays a null).
    void copyText(int column, RowTable& table) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
        if (p)
            table.appendText(p, sqlite3_column_bytes(m_st, column));
        else
            table.appendNull();
    }
    double number(int column) const { return DatabaseHandle::numberAt(m_st, column); }

private:
    [[noreturn]] void fail() { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db))); }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_st = nullptr;
};

} // namespace

// ---- stock status ------------------------------------------------------

bool isLowStock(const StockLine& line)
{
    return line.quantity <= kLowStockLevel;
}

double lineValue(const StockLine& line)
{
    return line.quantity * line.avgCost;
}

namespace {

// Steps the stock status's rows once, holding every line and summing its figures.
StockStatus readStock(DatabaseHandle& db)
{
    Statement st(db, "SELECT i.product_id, i.quantity, i.avg_cost, p.name AS product_name, p.unit, "
                     "c.name AS category_name FROM inventory i INNER JOIN products p ON i.product_id = p.id "
                     "LEFT JOIN product_categories c ON p.category_id = c.id");
    StockStatus status;
    status.lines = RowTable({QStringLiteral("product_id"), QStringLiteral("quantity"), QStringLiteral("avg_cost"),
                             QStringLiteral("product_name"), QStringLiteral("unit"), QStringLiteral("category_name")});
    status.lines.holdTextsAsMet(3);
    while (st.next()) {
        StockLine line;
        line.quantity = st.number(1);
        line.avgCost = st.number(2);
        status.totalValuation += lineValue(line);
        if (isLowStock(line))
            ++status.lowStockCount;
        status.lines.appendInteger(st.integer(0));
        status.lines.appendReal(line.quantity);
        status.lines.appendReal(line.avgCost);
        st.copyText(3, status.lines);
        st.copyText(4, status.lines);
        st.copyText(5, status.lines);
    }
    return status;
}

} // namespace

StockLine StockStatus::line(qsizetype row) const
{
    StockLine l;
    l.productId = lines.at(row, 0).toLongLong();
    l.quantity = lines.at(row, 1).toDouble();
    l.avgCost = lines.at(row, 2).toDouble();
    l.productName = lines.at(row, 3).toString();
    l.unit = lines.at(row, 4).toString();
    l.categoryName = lines.at(row, 5).toString();
    return l;
}

StockStatus loadStockStatus(DatabaseHandle& db)
{
    return readStock(db);
}

double stockValuation(DatabaseHandle& db)
{
    // The stock status's rows without the columns it shows: no category is
    // looked up for the sum alone. Products read by no index of their own,
    // as the status reads them: the planner then walks the rows in the
    // status's order, so that the two sums add the same lines in turn (a
    // covering index by brand would otherwise give another order).
    Statement st(db, "SELECT i.quantity, i.avg_cost FROM inventory i INNER JOIN products p NOT INDEXED "
                     "ON i.product_id = p.id");
    double valuation = 0;
    while (st.next()) {
        StockLine line;
        line.quantity = st.number(0);
        line.avgCost = st.number(1);
        valuation += lineValue(line);
    }
    return valuation;
}

// ---- item ledger -------------------------------------------------------

namespace {

// The product's unit; false when there is no such product.
bool readUnit(DatabaseHandle& db, qint64 productId, QString* unit)
{
    // Kept prepared: the ledger asks it at every open.
    sqlite3_stmt* st = LedgerWindow::prepare(db, QByteArrayLiteral("SELECT unit FROM products WHERE id = ?1"));
    sqlite3_bind_int64(st, 1, productId);
    bool found = false;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        *unit = p ? QString::fromUtf8(p, sqlite3_column_bytes(row, 0)) : QString();
        found = true;
    });
    return found;
}

} // namespace

namespace {

// Statement::number in SQL: text through the lenient reader, anything else not a number 0.
QByteArray quantitySql(const QByteArray& column)
{
    return "CASE typeof(" + column + ") WHEN 'integer' THEN CAST(" + column + " AS REAL) WHEN 'real' THEN " + column +
           " WHEN 'text' THEN kestro_number(" + column + ") ELSE 0.0 END";
}

// A yyyy-MM-dd start of the text (ASCII digits), the only dates the ledger
// sorts on; null for a null date.
QByteArray readableSql(const QByteArray& column)
{
    return column + " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'";
}

// The tables the ledger reads that a file may lack, looked up at once. The
// batch tables are another area's: a file without them has no production.
// The movements' order and totals are kept by the database's triggers; a
// file made without them is read from the lines alone.
struct LedgerTables {
    QList<std::pair<QByteArray, bool>> production; // outputs (in) before inputs
    bool kept = false;
};

LedgerTables ledgerTables(DatabaseHandle& db)
{
    // Asked of the schema SQLite holds in memory: no read of sqlite_master.
    auto have = [&db](const char* table) {
        return sqlite3_table_column_metadata(db.raw(), "main", table, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr) == SQLITE_OK;
    };
    LedgerTables tables;
    if (have("processings"))
        for (const auto& [table, in] : {std::pair<const char*, bool>{"processing_outputs", true}, {"processing_inputs", false}})
            if (have(table))
                tables.production.append({table, in});
    tables.kept = have("stock_movements") && have("stock_ledger_totals");
    return tables;
}

const char* const kInTypes = "('Purchase', 'Sale_Return')";
const char* const kOutTypes = "('Sale', 'Purchase_Return')";

// The place of every movement of product ?1 in runningLedger's order,
// oldest first: undated before dated (an empty k_date), the dated by their
// text; then document lines, outputs, inputs as they were gathered, the
// lines by their bill's date as SQLite orders it (a missing one first), the
// bill's id and their own. Only the place: what a row shows is read for the
// window's rows alone. Each row's date is matched once: the sort's cost.
QByteArray placesSql(const QList<std::pair<QByteArray, bool>>& production)
{
    QByteArray sql = "SELECT IIF(" + readableSql("t.date") + ", t.date, '') AS k_date, 0 AS k_source, "
                     "IFNULL(t.date, -9e999) AS k_raw, IFNULL(t.id, 0) AS k_bill, ti.id AS k_line "
                     "FROM transaction_items ti LEFT JOIN transactions t ON ti.transaction_id = t.id WHERE ti.product_id = ?1";
    for (const auto& [table, in] : production)
        sql += " UNION ALL SELECT IIF(" + readableSql("p.date") + ", p.date, ''), " + (in ? "1" : "2") +
               ", 0, 0, x.rowid FROM " + table +
               " x LEFT JOIN processings p ON x.processing_id = p.id WHERE x.product_id = ?1 AND p.status = 'Completed'";
    return sql;
}

QByteArray keysSql(const char* direction, const char* prefix = "")
{
    QByteArray keys;
    for (const QString& k : kLedgerKeys)
        keys += (keys.isEmpty() ? "" : ", ") + QByteArray(prefix) + k.toLatin1() + direction;
    return keys;
}

} // namespace

LedgerStart readLedgerStart(DatabaseHandle& db, qint64 productId)
{
    LedgerStart start;
    start.productFound = readUnit(db, productId, &start.unit);
    // The kept total in thousandths is exact; a product with a line the
    // triggers could not add up (an odd quantity, a bill gone) is summed
    // from its lines below, as are files without the totals.
    const LedgerTables tables = ledgerTables(db);
    if (tables.kept) {
        sqlite3_stmt* totals = LedgerWindow::prepare(
            db, QByteArrayLiteral("SELECT net_milli, odd, untyped FROM stock_ledger_totals WHERE product_id = ?1"));
        sqlite3_bind_int64(totals, 1, productId);
        bool found = false, exact = false;
        qint64 netMilli = 0;
        RegisterPage::stepAll(db, totals, [&](sqlite3_stmt* row) {
            found = true;
            exact = sqlite3_column_int64(row, 1) == 0 && sqlite3_column_int64(row, 2) == 0;
            netMilli = sqlite3_column_int64(row, 0);
        });
        if (!found)
            return start;
        if (exact) {
            start.stock = double(netMilli) / 1000.0;
            return start;
        }
    }
    // The balance and the lines whose bill is gone, in one pass. Stored
    // numbers add up as they stand; MAX answers a text or blob when any
    // quantity is one, and then each is read again through the lenient reader.
    const auto& production = tables.production;
    auto sum = [&](bool plain) {
        auto q = [plain](const QByteArray& column) { return plain ? column : quantitySql(column); };
        QByteArray moves = "SELECT CASE WHEN t.type IN " + QByteArray(kInTypes) + " THEN " + q("ti.quantity") +
                           " WHEN t.type IN " + kOutTypes + " THEN -(" + q("ti.quantity") + ") ELSE 0.0 END AS net, "
                           "t.type IS NULL AS untyped, ti.quantity AS stored FROM transaction_items ti "
                           "LEFT JOIN transactions t ON ti.transaction_id = t.id WHERE ti.product_id = ?1";
        for (const auto& [table, in] : production)
            moves += " UNION ALL SELECT " + (in ? q("x.quantity") : "-(" + q("x.quantity") + ")") + ", 0, x.quantity FROM " +
                     table + " x LEFT JOIN processings p ON x.processing_id = p.id "
                     "WHERE x.product_id = ?1 AND p.status = 'Completed'";
        sqlite3_stmt* st = LedgerWindow::prepare(
            db, "SELECT IFNULL(SUM(net), 0.0), IFNULL(SUM(untyped), 0), typeof(MAX(stored)) IN ('text', 'blob') FROM (" +
                    moves + ")");
        sqlite3_bind_int64(st, 1, productId);
        qint64 untyped = 0;
        bool lenient = false;
        RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
            start.stock = sqlite3_column_double(row, 0);
            untyped = sqlite3_column_int64(row, 1);
            lenient = sqlite3_column_int(row, 2) != 0;
        });
        if (untyped > 0)
            throw DatabaseError(QStringLiteral("document line without a bill type"));
        return !plain || (!lenient && std::isfinite(start.stock));
    };
    if (!sum(true))
        sum(false);
    return start;
}

std::optional<LedgerFrom> ledgerFromRow(const Row& lastShown)
{
    LedgerFrom from;
    for (const QString& k : kLedgerKeys) {
        const auto it = lastShown.constFind(k);
        if (it == lastShown.constEnd() || !it->isValid() || it->isNull())
            return std::nullopt;
        from.beforeKey.append(*it);
    }
    from.stock = lastShown.value(QStringLiteral("running_stock")).toDouble() -
                   (lastShown.value(QStringLiteral("in_qty")).toDouble() - lastShown.value(QStringLiteral("out_qty")).toDouble());
    return from;
}

namespace {

// The window's places: a range of the kept order read backwards, or
// without it the top of a sort of every movement. Each place's row is read
// by its ids, newest first: the places are the left side of every LEFT
// JOIN, so SQLite steps them outermost, in their order; the kept order is
// read straight from its index, which gives the order, and stops at the
// window's end. Each row's stock, the stock where the window starts less
// the newer movements of the window, is worked out as they are stepped
// (readItemLedgerWindow).
QByteArray buildWindowSql(const LedgerTables& tables, bool after)
{
    const auto& production = tables.production;
    // The places after the cursor, their keys named with `prefix`.
    const auto below = [after](const char* prefix) {
        if (!after)
            return QByteArray();
        QByteArray sql = "(" + keysSql("", prefix) + ") < (";
        for (qsizetype i = 0; i < kLedgerKeys.size(); ++i)
            sql += (i ? ", ?" : "?") + QByteArray::number(i + 3);
        return sql + ")";
    };
    const QByteArray order = " ORDER BY " + keysSql(" DESC", "w.") + " LIMIT ?2";
    const QByteArray places =
        tables.kept ? QByteArray("stock_movements w")
                    : "(SELECT * FROM (" + placesSql(production) + ")" +
                          (after ? " WHERE " + below("") : QByteArray()) + " ORDER BY " + keysSql(" DESC") +
                          " LIMIT ?2) w";
    const QByteArray where =
        tables.kept ? " WHERE w.product_id = ?1" + (after ? " AND " + below("w.") : QByteArray()) + order
                    : QByteArray();
    // A join's key is null where the row is of another source: SQLite then
    // skips its lookup. The kept order holds each line's quantity and bill,
    // so a document line is read only when its bill is gone (its bill's id
    // then comes from the line, as a bill numbered 0 would).
    QByteArray joins = tables.kept
                           ? QByteArray(" LEFT JOIN transaction_items ti ON ti.id = IIF(w.k_source = 0 AND w.k_bill = 0, "
                                        "w.k_line, NULL) LEFT JOIN transactions t ON t.id = IIF(w.k_source = 0, "
                                        "IIF(w.k_bill = 0, ti.transaction_id, w.k_bill), NULL)")
                           : QByteArray(" LEFT JOIN transaction_items ti ON ti.id = IIF(w.k_source = 0, w.k_line, NULL) "
                                        "LEFT JOIN transactions t ON t.id = ti.transaction_id");
    QByteArray batch = "NULL", quantity = "ti.quantity";
    for (const auto& [table, in] : production) {
        const QByteArray alias = in ? "po" : "pi";
        joins += " LEFT JOIN " + table + " " + alias + " ON " + alias + ".rowid = IIF(w.k_source = " + (in ? "1" : "2") +
                 ", w.k_line, NULL)";
        batch = "IFNULL(" + alias + ".processing_id, " + batch + ")";
        quantity = "IIF(w.k_source = " + QByteArray(in ? "1" : "2") + ", " + alias + ".quantity, " + quantity + ")";
    }
    if (tables.kept)
        quantity = "w.quantity";
    if (!production.isEmpty())
        joins += " LEFT JOIN processings p ON p.id = " + batch;
    // The movement's stored quantity comes as it is, read as a number as the
    // row is stepped; its bill's or batch's date, type and reference as
    // stored, each row taking those of its source and reading them as text
    // then (as CAST would give them), its side (in, out or neither) worked
    // out there from its type and source.
    QByteArray sql = "SELECT t.date, t.type, t.invoice_no, " + quantity + " AS quantity, " + keysSql("", "w.") +
                     (production.isEmpty() ? QByteArray(", NULL, NULL") : QByteArray(", p.date, p.batch_no")) +
                     " FROM " + places + joins + where;
    return sql;
}

// The window's text, the same for every file of the same tables: built once
// per thread for each of them.
QByteArray windowSql(const LedgerTables& tables, bool after)
{
    int shape = (tables.kept ? 1 : 0) | (after ? 2 : 0);
    for (const auto& [table, in] : tables.production)
        shape |= in ? 4 : 8;
    thread_local std::array<QByteArray, 16> made;
    QByteArray& sql = made[size_t(shape)];
    if (sql.isEmpty())
        sql = buildWindowSql(tables, after);
    return sql;
}

} // namespace

RegisterPage::RowsWindow readItemLedgerWindow(DatabaseHandle& db, qint64 productId, const LedgerFrom& from, int limit)
{
    const QByteArray sql = windowSql(ledgerTables(db), !from.beforeKey.isEmpty());
    sqlite3_stmt* st = LedgerWindow::prepare(db, sql);
    const int window = qMax(1, limit);
    sqlite3_bind_int64(st, 1, productId);
    sqlite3_bind_int(st, 2, window + 1);
    if (from.beforeKey.size() == kLedgerKeys.size())
        for (qsizetype i = 0; i < from.beforeKey.size(); ++i)
            LedgerWindow::bind(st, int(i) + 3, from.beforeKey.at(i));
    enum { Date = 0, Type = 1, Ref = 2, Quantity = 3, Keys = 4, Source = Keys + 1, BatchDate = Keys + 5, Batch };
    static const QStringList columns = QStringList{QStringLiteral("date"),   QStringLiteral("type"),
                                                   QStringLiteral("ref"),    QStringLiteral("in_qty"),
                                                   QStringLiteral("out_qty"), QStringLiteral("running_stock")} +
                                       kLedgerKeys;
    // Made once: each window starts from a copy, without working out its
    // columns' order again. A bill's number seldom repeats within a window:
    // held as met.
    static const RowTable empty = [] {
        RowTable t(columns);
        t.holdTextsAsMet(2);
        return t;
    }();
    RegisterPage::RowsWindow out;
    RowTable rows = empty;
    // Each row's stock is the window's starting stock less the newer rows'
    // movements, added in row order as SQL's SUM adds reals.
    double newer = 0.0;
    int count = 0;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        if (++count > window) {
            out.more = true;
            return;
        }
        const RowCursor cursor(row);
        // A stored value as text, as CAST(... AS TEXT) gives it (a null stays null).
        const auto appendAsText = [&rows](sqlite3_value* v) {
            if (sqlite3_value_type(v) == SQLITE_NULL) {
                rows.appendNull();
                return QByteArrayView();
            }
            const QByteArrayView text(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            rows.appendText(text.data(), text.size());
            return text;
        };
        // Sources compared as numbers, as SQL compares them: a document
        // line (0) shows its bill's date, type and number ("TXN" when it has
        // none), an output (1) or input (else) its batch's date and number.
        sqlite3_value* source = sqlite3_column_value(row, Source);
        const int sourceKind = sqlite3_value_type(source);
        const double from0 = sourceKind == SQLITE_INTEGER || sourceKind == SQLITE_FLOAT ? sqlite3_value_double(source) : -1.0;
        const bool line = from0 == 0.0;
        int typeKind = SQLITE_NULL;
        QByteArrayView typeText;
        if (line) {
            appendAsText(sqlite3_column_value(row, Date));
            sqlite3_value* type = sqlite3_column_value(row, Type);
            typeKind = sqlite3_value_type(type);
            typeText = appendAsText(type);
            sqlite3_value* ref = sqlite3_column_value(row, Ref);
            if (sqlite3_value_type(ref) == SQLITE_NULL)
                rows.appendText("TXN", 3);
            else
                appendAsText(ref);
        } else {
            appendAsText(sqlite3_column_value(row, BatchDate));
            if (from0 == 1.0)
                rows.appendText("Production Output", 17);
            else
                rows.appendText("Production Input", 16);
            appendAsText(sqlite3_column_value(row, Batch));
        }
        // The side SQL's IN would give: a document line's by its bill's
        // stored type, an output in, an input out.
        int side = 0;
        if (from0 == 1.0)
            side = 1;
        else if (from0 == 2.0)
            side = -1;
        else if (line && typeKind == SQLITE_TEXT) {
            if (typeText == "Purchase" || typeText == "Sale_Return")
                side = 1;
            else if (typeText == "Sale" || typeText == "Purchase_Return")
                side = -1;
        }
        // A stored quantity as Statement::number reads it: text through the
        // lenient reader, any other value not a number 0.
        double quantity = 0.0;
        sqlite3_value* stored = sqlite3_column_value(row, Quantity);
        switch (sqlite3_value_type(stored)) {
        case SQLITE_INTEGER: quantity = double(sqlite3_value_int64(stored)); break;
        case SQLITE_FLOAT: quantity = sqlite3_value_double(stored); break;
        case SQLITE_TEXT:
            quantity = Format::readNumber(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(stored)), sqlite3_value_bytes(stored)));
            break;
        default: break;
        }
        const double in = side > 0 ? quantity : 0.0, out = side < 0 ? quantity : 0.0;
        rows.appendReal(in);
        rows.appendReal(out);
        rows.appendReal(from.stock - newer);
        // Only a full window's last row carries its place: the next window
        // starts below it, and a window that ends the ledger starts none.
        for (int c = Keys; c < Keys + int(kLedgerKeys.size()); ++c) {
            if (count == window)
                cursor.copyTo(rows, c);
            else
                rows.appendNull();
        }
        newer += in - out;
    });
    out.table = std::move(rows);
    return out;
}

// ---- quantities --------------------------------------------------------

QString quantityProblem(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Required");
    if (const QString problem = Bounds::quantityText(text); !problem.isEmpty())
        return problem;
    if (!(Bounds::typedAtSave(text) > 0))
        return QStringLiteral("Must be > 0");
    return {};
}

// ---- godown transfers --------------------------------------------------

QString checkTransfer(const TransferEntry& entry)
{
    const bool fromChosen = entry.fromGodownId && *entry.fromGodownId >= 1;
    const bool toChosen = entry.toGodownId && *entry.toGodownId >= 1;
    if (!fromChosen || !toChosen)
        return QStringLiteral("Please select both From and To Godowns.");
    if (*entry.fromGodownId == *entry.toGodownId)
        return QStringLiteral("Source and Destination Godowns cannot be the same.");
    if (entry.lines.isEmpty() || !entry.lines.first().productId)
        return QStringLiteral("Please add at least one product to transfer.");
    return {};
}

Outcome saveTransfer(DatabaseHandle& db, const TransferEntry& entry, qint64 tenantId, std::optional<qint64> userId,
                     const QDateTime& now)
{
    QString refusal;
    for (const TransferLine& line : entry.lines) {
        refusal = quantityProblem(line.quantityText);
        if (!refusal.isEmpty())
            break;
    }
    if (refusal.isEmpty())
        refusal = checkTransfer(entry);
    return Saving::save(db, refusal, QStringLiteral("Offline Transfer Save Error: "), [&](DatabaseHandle& tx) {
        const QString stamp = Format::isoTimestamp(now);
        const qint64 transferId = tx.insertRow(QStringLiteral("stock_transfers"),
                                               Row{
                                                   {QStringLiteral("tenant_id"), tenantId},
                                                   {QStringLiteral("user_id"), StoredValue::idOrNull(userId)},
                                                   {QStringLiteral("date"), stamp},
                                                   {QStringLiteral("from_godown_id"), *entry.fromGodownId},
                                                   {QStringLiteral("to_godown_id"), *entry.toGodownId},
                                               });
        for (int i = 0; i < entry.lines.size(); ++i) {
            const TransferLine& line = entry.lines.at(i);
            if (!line.productId)
                throw DatabaseError(QStringLiteral("Item %1 has no product").arg(i + 1));
            const double q = Bounds::typedAtSave(line.quantityText);
            if (!(q > 0))
                continue;
            StockMoves::moveGodownStock(tx, tenantId, *line.productId, *entry.fromGodownId, -q, stamp);
            StockMoves::moveGodownStock(tx, tenantId, *line.productId, *entry.toGodownId, q, stamp);
            tx.insertRow(QStringLiteral("stock_transfer_items"), Row{
                                                                     {QStringLiteral("transfer_id"), transferId},
                                                                     {QStringLiteral("product_id"), *line.productId},
                                                                     {QStringLiteral("qty"), q},
                                                                 });
        }
        return Outcome::done(transferId);
    });
}

Rows loadGodowns(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT id, name FROM godowns ORDER BY id ASC"));
}

Rows loadTransferProducts(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral(
        "SELECT p.id, p.name, p.unit, p.sale_price, IFNULL(SUM(i.quantity), 0) AS current_stock "
        "FROM products p LEFT JOIN inventory i ON p.id = i.product_id WHERE p.is_active = 1 "
        "GROUP BY p.id ORDER BY p.name ASC"));
}

namespace {

const RegisterPage::Listing& transferListing()
{
    static const RegisterPage::Listing l{
        "SELECT t.id, t.date, u.name AS user_name, gf.name AS from_godown, gt.name AS to_godown, "
        "(SELECT COUNT(*) FROM stock_transfer_items x WHERE x.transfer_id = t.id) AS item_count, "
        "(SELECT TOTAL(x.qty) FROM stock_transfer_items x WHERE x.transfer_id = t.id) AS total_qty "
        "FROM stock_transfers t LEFT JOIN users u ON t.user_id = u.id "
        "LEFT JOIN godowns gf ON t.from_godown_id = gf.id "
        "LEFT JOIN godowns gt ON t.to_godown_id = gt.id WHERE 1",
        "t.id",
        {"gf.name", "gt.name"},
        {RegisterPage::rowsNaming("stock_transfers", "from_godown_id", "godown_search", "name"),
         RegisterPage::rowsNaming("stock_transfers", "to_godown_id", "godown_search", "name")}};
    return l;
}

const RegisterPage::Listing& adjustmentListing()
{
    static const RegisterPage::Listing l{
        "SELECT a.id, a.type, a.qty, a.date, p.name AS product_name, p.unit, u.name AS user_name "
        "FROM adjustments a LEFT JOIN products p ON a.product_id = p.id LEFT JOIN users u ON a.user_id = u.id WHERE 1",
        "a.id",
        {"p.name", "u.name"},
        {RegisterPage::rowsNaming("adjustments", "product_id", "product_search", "name"),
         RegisterPage::rowsNaming("adjustments", "user_id", "user_search", "name")}};
    return l;
}

// The shown product name ("Unknown" for a blank one, as finishBatch names it)
// is what the search looks in.
const RegisterPage::Listing& batchListing()
{
    static const RegisterPage::Listing l{
        "SELECT b.*, p.name AS product_name, p.unit AS unit FROM product_batches b "
        "LEFT JOIN products p ON p.id = b.product_id WHERE 1",
        "b.id",
        {"CASE WHEN TRIM(IFNULL(p.name, ''), ' ' || char(9, 10, 11, 12, 13)) = '' THEN 'Unknown' ELSE p.name END",
         "b.batch_number"},
        {RegisterPage::textsMatching("batch_search", "batch_number"),
         RegisterPage::rowsNaming("product_batches", "product_id", "product_search", "name"),
         RegisterPage::rowsShownUnnamed("Unknown", "product_batches", "products", "product_id",
                                        "TRIM(IFNULL(a.name, ''), ' ' || char(9, 10, 11, 12, 13)) <> ''")}};
    return l;
}

void finishBatch(Row& row, const QDateTime& now);

} // namespace

RegisterPage::Window loadTransfersPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, transferListing(), search, beforeId, limit);
}

RegisterPage::Window loadAdjustmentsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, adjustmentListing(), search, beforeId, limit);
}

RegisterPage::RowsWindow loadBatchesPage(DatabaseHandle& db, const QDateTime& now, const QString& search,
                                         std::optional<qint64> beforeId, int limit)
{
    RegisterPage::Window window = RegisterPage::read(db, batchListing(), search, beforeId, limit);
    RegisterPage::RowsWindow out{window.rows.toRows(), window.more};
    for (Row& row : out.rows)
        finishBatch(row, now);
    return out;
}

// ---- adjustments -------------------------------------------------------

QString checkAdjustment(const AdjustmentEntry& entry)
{
    const QString problem = quantityProblem(entry.quantityText);
    if (!problem.isEmpty())
        return problem;
    if (!entry.productId)
        return QStringLiteral("Please select a product.");
    return {};
}

Outcome saveAdjustment(DatabaseHandle& db, const AdjustmentEntry& entry, qint64 tenantId,
                       std::optional<qint64> userId, const QDateTime& now)
{
    return Saving::save(db, checkAdjustment(entry), QStringLiteral("Offline Adjustment Save Error: "), [&](DatabaseHandle& tx) {
        const double q = Bounds::typedAtSave(entry.quantityText);
        const bool subtract = entry.type == QLatin1String(kSubtract);
        StockMoves::moveStock(tx, tenantId, *entry.productId, subtract ? -q : q, 0.0,
                             StockMoves::MissingStock::Insert);
        const qint64 id = tx.insertRow(QStringLiteral("adjustments"),
                                       Row{
                                           {QStringLiteral("tenant_id"), tenantId},
                                           {QStringLiteral("product_id"), *entry.productId},
                                           {QStringLiteral("user_id"), StoredValue::idOrNull(userId)},
                                           {QStringLiteral("type"), entry.type},
                                           {QStringLiteral("qty"), q},
                                           {QStringLiteral("date"), Format::isoTimestamp(now)},
                                       });
        return Outcome::done(id);
    });
}

// ---- product batches ---------------------------------------------------

Expiry expiryOf(const QVariant& expiryDate, const QDateTime& now)
{
    const Expiry good{std::nullopt, QStringLiteral("Good")};
    if (!expiryDate.isValid() || expiryDate.isNull() || expiryDate.typeId() != QMetaType::QString)
        return good;
    const QString text = expiryDate.toString();
    if (text.isEmpty())
        return good;
    QDateTime at;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid())
        at = day.startOfDay();
    else
        at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        return good;
    // Whole days of 24 hours, truncated toward zero either way.
    const qint64 days = now.msecsTo(at) / (24LL * 60 * 60 * 1000);
    if (days < 0)
        return {days, QStringLiteral("Expired")};
    if (days <= kExpiringSoonDays)
        return {days, QStringLiteral("Expiring Soon")};
    return {days, QStringLiteral("Good")};
}

QString checkBatch(const BatchEntry& entry)
{
    if (entry.batchNumber.isEmpty() || entry.quantityText.isEmpty())
        return QStringLiteral("Required");
    if (const QString problem = Bounds::quantityText(entry.quantityText); !problem.isEmpty())
        return problem;
    if (!entry.productId)
        return QStringLiteral("Please select a product");
    return {};
}

Outcome saveBatch(DatabaseHandle& db, const BatchEntry& entry, qint64 tenantId)
{
    const QString refusal = checkBatch(entry);
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    auto day = [](const std::optional<QDate>& d) { return d ? QVariant(Format::businessDate(*d)) : QVariant(); };
    return Saving::save(db, QString(), QStringLiteral("Batch Save Error: "), [&](DatabaseHandle& tx) {
        const qint64 id = tx.insertRow(QStringLiteral("product_batches"),
                                       Row{
                                           {QStringLiteral("tenant_id"), tenantId},
                                           {QStringLiteral("product_id"), *entry.productId},
                                           {QStringLiteral("batch_number"), entry.batchNumber.trimmed()},
                                           {QStringLiteral("current_stock"), Bounds::typedAtSave(entry.quantityText)},
                                           {QStringLiteral("mfg_date"), day(entry.mfgDate)},
                                           {QStringLiteral("expiry_date"), day(entry.expiryDate)},
                                       });
        return Outcome::done(id);
    });
}

namespace {

void finishBatch(Row& row, const QDateTime& now)
{
    if (Format::isBlank(row.value(QStringLiteral("product_name"))))
        row.insert(QStringLiteral("product_name"), QStringLiteral("Unknown"));
    if (Format::isBlank(row.value(QStringLiteral("unit"))))
        row.insert(QStringLiteral("unit"), QStringLiteral("Qty"));
    const Expiry e = expiryOf(row.value(QStringLiteral("expiry_date")), now);
    row.insert(QStringLiteral("days_to_expiry"), e.days ? QVariant(*e.days) : QVariant());
    row.insert(QStringLiteral("expiry_status"), e.status);
}

} // namespace

} // namespace InventoryService
