// Stock over a long history: 100,000 products, 150,000 stock rows and
// 1,000,000 document lines, and the stock alone ten times as large
// (1,500,000 rows). The stock status load and the item ledger of a
// product with 50,000 movements, each against the bare SQL of the same rows
// in the same run; the stock status screen's first rows after the data
// arrives; a transfer of 20 lines; and the item ledger of a product with
// 100,000 and 1,000,000 movements read a window at a time, against the best
// plain SQL of its first window and the whole read it replaced.
#include "bench_checked.h"
#include "bench_fixture.h"
#include "bench_ledger_window.h"
#include "services/inventory_service.h"
#include "services/local_db_service.h"
#include "support/inventory_oracle.h"
#include "views/inventory/inventory_status_screen.h"
#include "views/inventory/stock_ledger_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

using Bench::check;

constexpr int kProducts = 100000;
constexpr int kGodownRows = 50000;
constexpr int kLines = 1000000;
constexpr int kBusyLines = 50000; // movements of product 1

// Bill b of the seeded books: its type by turns, its date over 700 days.
void insertBill(sqlite3* db, sqlite3_stmt* bill, int b)
{
    static const char* const types[] = {"Sale", "Purchase", "Sale", "Sale_Return", "Purchase_Return"};
    const std::string date = QDate(2024, 1, 1).addDays(b % 700).toString(Qt::ISODate).toStdString();
    const std::string no = "INV-" + std::to_string(b);
    sqlite3_bind_int(bill, 1, b);
    sqlite3_bind_text(bill, 2, types[b % 5], -1, SQLITE_STATIC);
    sqlite3_bind_text(bill, 3, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(bill, 4, no.c_str(), -1, SQLITE_TRANSIENT);
    check(sqlite3_step(bill), db, "bill");
    sqlite3_reset(bill);
}

// 40 categories, 5 godowns, `products` products (every seventh without a
// category) with their main stock rows, and `godownRows` rows in godowns.
void seedStock(sqlite3* db, int products, int godownRows)
{
    for (int i = 1; i <= 40; ++i) {
        const std::string sql = "INSERT INTO product_categories (id, name) VALUES (" + std::to_string(i) +
                                ", 'Category " + std::to_string(i) + "')";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "category");
    }
    for (int g = 1; g <= 5; ++g) {
        const std::string sql = "INSERT INTO godowns (id, name) VALUES (" + std::to_string(g) + ", 'Godown " +
                                std::to_string(g) + "')";
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, "godown");
    }
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO products (id, tenant_id, category_id, name, unit, is_active) "
                                 "VALUES (?, 1, ?, ?, 'Kg', 1)", -1, &st, nullptr), db, "product");
    for (int i = 1; i <= products; ++i) {
        const std::string name = "Product number " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        if (i % 7)
            sqlite3_bind_int(st, 2, 1 + i % 40);
        else
            sqlite3_bind_null(st, 2);
        sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "product");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_prepare_v2(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
                                 "VALUES (1, ?, ?, ?, ?)", -1, &st, nullptr), db, "stock");
    for (int i = 1; i <= products + godownRows; ++i) {
        const bool godown = i > products;
        sqlite3_bind_int(st, 1, godown ? 1 + i % 5 : 0);
        sqlite3_bind_int(st, 2, godown ? 1 + (i * 7) % products : i);
        sqlite3_bind_double(st, 3, (i % 50) - 3);
        sqlite3_bind_double(st, 4, 10.0 + i % 90);
        check(sqlite3_step(st), db, "stock");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// A database seeded in a temporary folder by `fill` (in one transaction, then analysed).
struct SeededStock {
    QTemporaryDir dir;
    QString path;
    explicit SeededStock(const std::function<void(sqlite3*)>& fill)
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr), db, "begin");
        fill(db);
        check(sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
};

struct Stockyard : SeededStock {
    Stockyard() : SeededStock([](sqlite3* db) {
        seedStock(db, kProducts, kGodownRows);
        sqlite3_stmt* st = nullptr;
        // 100,000 bills of 10 lines; product 1 is on 50,000 of the lines.
        sqlite3_stmt* bill = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO transactions (id, type, date, invoice_no) VALUES (?, ?, ?, ?)", -1,
                                 &bill, nullptr), db, "bill");
        check(sqlite3_prepare_v2(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity) "
                                     "VALUES (?, ?, ?)", -1, &st, nullptr), db, "line");
        for (int b = 1; b <= kLines / 10; ++b) {
            insertBill(db, bill, b);
            for (int l = 0; l < 10; ++l) {
                const int line = (b - 1) * 10 + l;
                sqlite3_bind_int(st, 1, b);
                sqlite3_bind_int(st, 2, line % (kLines / kBusyLines) == 0 ? 1 : 2 + line % (kProducts - 1));
                sqlite3_bind_double(st, 3, 1 + line % 9);
                check(sqlite3_step(st), db, "line");
                sqlite3_reset(st);
            }
        }
        sqlite3_finalize(st);
        sqlite3_finalize(bill);
    }) {}
};

Stockyard& stockyard()
{
    static std::unique_ptr<Stockyard> made;
    if (!made)
        made = std::make_unique<Stockyard>();
    return *made;
}

// The stock alone, ten times the stockyard's: 1,000,000 products and 500,000 godown rows.
SeededStock& bigStock()
{
    static std::unique_ptr<SeededStock> made;
    if (!made)
        made = std::make_unique<SeededStock>([](sqlite3* db) { seedStock(db, kProducts * 10, kGodownRows * 10); });
    return *made;
}

sqlite3* openRaw(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // The journal settings the program's own connection uses.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), db, "journal");
    return db;
}

const char* kStockSql = "SELECT i.product_id, i.quantity, i.avg_cost, p.name AS product_name, p.unit, "
                        "c.name AS category_name FROM inventory i INNER JOIN products p ON i.product_id = p.id "
                        "LEFT JOIN product_categories c ON p.category_id = c.id";
const char* kLedgerSql = "SELECT ti.quantity, t.date, t.type, t.invoice_no AS ref FROM transaction_items ti "
                         "LEFT JOIN transactions t ON ti.transaction_id = t.id WHERE ti.product_id = ? "
                         "ORDER BY t.date ASC, t.id ASC";

// The lines and figures of the stock status as the best plain SQL reads them:
// every column of the screen's join, the valuation and the low lines summed
// on the way.
struct BareStock {
    std::vector<InventoryService::StockLine> lines;
    double valuation = 0;
    int low = 0;
    Bench::Figures figures; // lines by product id, the valuation in paise, the low lines
};

QString bareText(sqlite3_stmt* st, int c)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString();
}

// `keep` also holds every line as the program does (for the equality check).
BareStock bareStock(sqlite3* raw, bool keep)
{
    BareStock out;
    sqlite3_stmt* st = Bench::kept(raw, kStockSql);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.figures.row(sqlite3_column_int64(st, 0));
        const double quantity = sqlite3_column_double(st, 1), cost = sqlite3_column_double(st, 2);
        out.valuation += quantity * cost;
        out.low += quantity <= InventoryService::kLowStockLevel;
        if (keep) {
            out.lines.push_back({sqlite3_column_int64(st, 0), quantity, cost, bareText(st, 3), bareText(st, 4),
                                 bareText(st, 5)});
        } else {
            for (int c = 3; c < 6; ++c)
                bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
        }
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(bytes);
    out.figures.paise[0] = Bench::paiseOf(out.valuation);
    out.figures.paise[1] = out.low;
    return out;
}

// The figures of a valuation alone.
Bench::Figures valuationFigures(double valuation)
{
    Bench::Figures f;
    f.paise[0] = Bench::paiseOf(valuation);
    return f;
}

bool sameStock(const InventoryService::StockStatus& program, const BareStock& sql)
{
    if (program.size() != qsizetype(sql.lines.size()) || program.lowStockCount != sql.low ||
        std::llround(program.totalValuation * 100) != std::llround(sql.valuation * 100))
        return false;
    for (size_t i = 0; i < sql.lines.size(); ++i) {
        const InventoryService::StockLine a = program.line(qsizetype(i)), &b = sql.lines[i];
        if (a.productId != b.productId || a.quantity != b.quantity || a.avgCost != b.avgCost ||
            a.productName != b.productName || a.unit != b.unit || a.categoryName != b.categoryName ||
            a.categoryName.isNull() != b.categoryName.isNull())
            return false;
    }
    return true;
}

// The stock status's read against the best plain SQL of its lines and
// figures (checked equal first), alternately, in this thread's CPU time.
void BM_StockStatusLoad(benchmark::State& state)
{
    const bool big = state.range(0) > kProducts;
    SeededStock& y = big ? bigStock() : stockyard();
    {
        sqlite3* raw = openRaw(y.path);
        bool same = false;
        {
            DatabaseHandle db(raw);
            same = sameStock(InventoryService::loadStockStatus(db), bareStock(raw, true));
        }
        Bench::releaseKept(raw);
        releaseStatements(raw);
        sqlite3_close(raw);
        if (!same) {
            state.SkipWithError("the program and the SQL read different stock");
            return;
        }
    }
    Bench::compareOn(
        state, y.path,
        [](DatabaseHandle& db) {
            const InventoryService::StockStatus status = InventoryService::loadStockStatus(db);
            Bench::Figures f;
            const int product = status.lines.columnOf(QStringLiteral("product_id"));
            for (qsizetype r = 0; r < status.size(); ++r)
                f.row(status.lines.at(r, product).toLongLong());
            f.paise[0] = Bench::paiseOf(status.totalValuation);
            f.paise[1] = status.lowStockCount;
            return f;
        },
        [](sqlite3* raw) { return bareStock(raw, false).figures; });
    state.counters["lines"] = (kProducts + kGodownRows) * (big ? 10 : 1);
}
// Products: the stockyard's, and ten times as many.
BENCHMARK(BM_StockStatusLoad)->Arg(kProducts)->Arg(kProducts * 10)->Unit(benchmark::kMillisecond)->Iterations(10);

// The dashboard's valuation alone against the fastest plain SQL of it: the
// quantities and costs of the stock rows whose product exists, multiplied
// and added as they are stepped (no other column read).
void BM_StockValuation(benchmark::State& state)
{
    SeededStock& y = state.range(0) > kProducts ? bigStock() : stockyard();
    Bench::compareOn(
        state, y.path, [](DatabaseHandle& db) { return valuationFigures(InventoryService::stockValuation(db)); },
        [](sqlite3* raw) {
            sqlite3_stmt* st = Bench::kept(raw, "SELECT i.quantity, i.avg_cost FROM inventory i "
                                                "JOIN products p ON i.product_id = p.id");
            double valuation = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                valuation += sqlite3_column_double(st, 0) * sqlite3_column_double(st, 1);
            sqlite3_reset(st);
            return valuationFigures(valuation);
        });
}
// The same bare SQL on both sides: what the comparison itself reads as a
// ratio (near 1; the spread of the machine).
void BM_StockSameSqlBothSides(benchmark::State& state)
{
    SeededStock& y = state.range(0) > kProducts ? bigStock() : stockyard();
    Bench::compareOn(
        state, y.path, [](DatabaseHandle& db) { return bareStock(db.raw(), false).figures; },
        [](sqlite3* raw) { return bareStock(raw, false).figures; });
}
BENCHMARK(BM_StockSameSqlBothSides)->Arg(kProducts)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StockValuation)->Arg(kProducts)->Arg(kProducts * 10)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every movement of the item ledger as the screen reads it when scrolled to
// the end, window after window (each twice the last), against its plain SQL
// in its own process: the entries counted on both sides.
qsizetype ledgerToTheEnd(DatabaseHandle& db)
{
    const InventoryService::LedgerStart start = InventoryService::readLedgerStart(db, 1);
    InventoryService::LedgerFrom from{{}, start.stock};
    qsizetype rows = 0;
    for (int limit = 200;; limit *= 2) {
        const RegisterPage::RowsWindow w = InventoryService::readItemLedgerWindow(db, 1, from, limit);
        rows += w.size();
        if (!w.more || w.size() == 0)
            break;
        const std::optional<InventoryService::LedgerFrom> next =
            InventoryService::ledgerFromRow(w.rows.isEmpty() ? w.table.row(w.table.size() - 1) : w.rows.last());
        if (!next)
            break;
        from = *next;
    }
    return rows;
}

void BM_ItemLedger(benchmark::State& state)
{
    Bench::compareChecked(
        state, stockyard().path, &ledgerToTheEnd,
        [](sqlite3* raw) {
            sqlite3_stmt* st = Bench::kept(raw, kLedgerSql);
            sqlite3_bind_int(st, 1, 1);
            return Bench::readEveryRow(st);
        });
}
BENCHMARK(BM_ItemLedger)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Transfer20Lines(benchmark::State& state)
{
    Stockyard& y = stockyard();
    sqlite3* raw = openRaw(y.path);
    DatabaseHandle db(raw);
    InventoryService::TransferEntry entry;
    entry.fromGodownId = 1;
    entry.toGodownId = 2;
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        entry.lines.clear();
        for (int i = 0; i < 20; ++i)
            entry.lines.append(InventoryService::TransferLine{qint64(1 + (round * 20 + i) * 37 % kProducts), QStringLiteral("2.5")});
        ++round;
        QElapsedTimer t;
        t.start();
        const Outcome o = InventoryService::saveTransfer(db, entry, 1, std::nullopt, QDateTime::currentDateTime());
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!o.isDone())
            state.SkipWithError(o.message.toUtf8().constData());
    }
    sqlite3_close(raw);
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}
BENCHMARK(BM_Transfer20Lines)->Unit(benchmark::kMillisecond)->Iterations(200);

// The screen over 150,000 stock lines: from the rows' arrival to the first
// rows painted.
void BM_StockStatusScreen(benchmark::State& state)
{
    Stockyard& y = stockyard();
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    service.setDatabasePath(y.path);
    double openMs = 0, showMs = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QElapsedTimer t;
        t.start();
        auto* screen = new InventoryStatusScreen(&window);
        screen->resize(1280, 800);
        screen->show();
        RegisterFrame* frame = screen->frame();
        if (!Bench::waitLoaded(frame, 600000))
            state.SkipWithError("load did not finish");
        const double arrived = t.nsecsElapsed() / 1e6;
        auto* view = frame->findChild<QAbstractItemView*>(QStringLiteral("dataTable"));
        QApplication::processEvents();
        if (view)
            view->viewport()->grab();
        openMs = t.nsecsElapsed() / 1e6;
        showMs = openMs - arrived;
        delete screen;
        QApplication::processEvents();
    }
    state.counters["open_ms"] = openMs;
    state.counters["paint_after_arrival_ms"] = showMs;
}
BENCHMARK(BM_StockStatusScreen)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the item ledger read a window at a time ----------------------------

// The kept order of the movements and their totals, taken out: the ledger is
// then read from the lines alone, as before they were kept.
void dropKeptLedger(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master WHERE type = 'trigger' AND sql LIKE '%stock_movements%' "
                                 "UNION ALL VALUES ('view', 'stock_movement_rows'), ('table', 'stock_movements'), "
                                 "('table', 'stock_ledger_totals')",
                             -1, &st, nullptr),
          db, "kept objects");
    std::vector<std::string> drops;
    while (sqlite3_step(st) == SQLITE_ROW)
        drops.push_back(std::string("DROP ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) + " " +
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    for (const std::string& sql : drops)
        check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// n bills over 700 days, each with a line of product 1 and one of another
// product; n / 100 completed batches (and as many drafts) using and making
// product 1. Without `kept` the movements' order and totals are not kept.
void fillLedger(sqlite3* db, int n, bool kept)
{
    if (!kept)
        dropKeptLedger(db);
    check(sqlite3_exec(db, "INSERT INTO products (id, name, unit) VALUES (1, 'Busy Rice', 'Kg'), (2, 'Dal', 'Kg'), "
                           "(3, 'Sugar', 'Kg')",
                       nullptr, nullptr, nullptr),
          db, "products");
    sqlite3_stmt* bill = nullptr;
    sqlite3_stmt* line = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO transactions (id, type, date, invoice_no) VALUES (?, ?, ?, ?)", -1, &bill,
                             nullptr),
          db, "bill");
    check(sqlite3_prepare_v2(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity) VALUES (?, ?, ?)",
                             -1, &line, nullptr),
          db, "line");
    for (int b = 1; b <= n; ++b) {
        insertBill(db, bill, b);
        for (int product : {1, 2 + b % 2}) {
            sqlite3_bind_int(line, 1, b);
            sqlite3_bind_int(line, 2, product);
            sqlite3_bind_double(line, 3, 1 + b % 9);
            check(sqlite3_step(line), db, "line");
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(line);
    sqlite3_finalize(bill);
    check(sqlite3_prepare_v2(db, "INSERT INTO processings (id, date, batch_no, status) VALUES (?, ?, ?, ?)", -1, &bill,
                             nullptr),
          db, "batch");
    for (int b = 1; b <= n / 50; ++b) {
        const std::string date = QDate(2024, 1, 1).addDays(b % 700).toString(Qt::ISODate).toStdString();
        const std::string no = "B-" + std::to_string(b);
        sqlite3_bind_int(bill, 1, b);
        sqlite3_bind_text(bill, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 3, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 4, b % 2 ? "Completed" : "Draft", -1, SQLITE_STATIC);
        check(sqlite3_step(bill), db, "batch");
        sqlite3_reset(bill);
    }
    sqlite3_finalize(bill);
    check(sqlite3_exec(db,
                       "INSERT INTO processing_inputs (processing_id, product_id, quantity) SELECT id, 1 + id % 3, 2 "
                       "FROM processings;"
                       "INSERT INTO processing_outputs (processing_id, product_id, quantity) SELECT id, 1 + id % 2, 1.5 "
                       "FROM processings;",
                       nullptr, nullptr, nullptr),
          db, "batch lines");
    check(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
}

// Each book made once and kept: the benchmarks run the same in any order,
// without filling one again.
Bench::SeededDatabase& ledgerBook(int n, bool kept)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Bench::SeededDatabase>> books;
    std::unique_ptr<Bench::SeededDatabase>& book = books[{n, kept}];
    if (!book) {
        book = std::make_unique<Bench::SeededDatabase>(QStringLiteral("kestro_offline_erp.db"),
                                                       [n, kept](sqlite3* db) { fillLedger(db, n, kept); });
        // Seeded without syncing: the file goes to disk now, not when the
        // screen's first open switches it to the write-ahead log.
        QFile file(book->path());
        if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
            throw std::runtime_error("cannot sync the seeded book");
    }
    book->use();
    return *book;
}

// The fastest plain SQL of the ledger's first window on clean data (readable
// dates, real quantities): the unit, the balance after every movement and
// the newest 201 movements' places, each movement's row read by its id, and
// the running stock worked out in C as the rows are stepped. With the kept
// order and totals, the balance is one row and the places a range of the
// order's index; without them, a sum and a sort of every movement.
const char* kLedgerUnitSql = "SELECT unit FROM products WHERE id = 1";
const char* kKeptTotalSql = "SELECT net_milli FROM stock_ledger_totals WHERE product_id = 1";
const char* kKeptPlacesSql = "SELECT k_source AS src, k_line AS line FROM stock_movements WHERE product_id = 1 "
                             "ORDER BY k_date DESC, k_source DESC, k_raw DESC, k_bill DESC, k_line DESC LIMIT 201";
const char* kLedgerTotalSql =
    "SELECT SUM(net) FROM (SELECT CASE WHEN t.type IN ('Purchase', 'Sale_Return') THEN ti.quantity "
    "WHEN t.type IN ('Sale', 'Purchase_Return') THEN -ti.quantity ELSE 0 END AS net FROM transaction_items ti "
    "JOIN transactions t ON t.id = ti.transaction_id WHERE ti.product_id = 1 "
    "UNION ALL SELECT x.quantity FROM processing_outputs x JOIN processings p ON p.id = x.processing_id "
    "WHERE x.product_id = 1 AND p.status = 'Completed' "
    "UNION ALL SELECT -x.quantity FROM processing_inputs x JOIN processings p ON p.id = x.processing_id "
    "WHERE x.product_id = 1 AND p.status = 'Completed')";
// The newest 201 places picked by a sort of the keys alone.
const char* kSortedPlacesSql =
    "SELECT src, line FROM (SELECT t.date AS date, 0 AS src, t.id AS bill, ti.id AS line FROM transaction_items ti "
    "JOIN transactions t ON t.id = ti.transaction_id WHERE ti.product_id = 1 "
    "UNION ALL SELECT p.date, 1, 0, x.rowid FROM processing_outputs x JOIN processings p ON p.id = x.processing_id "
    "WHERE x.product_id = 1 AND p.status = 'Completed' "
    "UNION ALL SELECT p.date, 2, 0, x.rowid FROM processing_inputs x JOIN processings p ON p.id = x.processing_id "
    "WHERE x.product_id = 1 AND p.status = 'Completed') "
    "ORDER BY date DESC, src DESC, bill DESC, line DESC LIMIT 201";
// The window's rows read by id from its places, in their order.
std::string ledgerWindowSql(const char* places)
{
    return std::string("SELECT w.src, w.line, t.date, t.type, t.invoice_no, ti.quantity, p.date, p.batch_no, "
                       "IFNULL(po.quantity, pi.quantity) FROM (") +
           places +
           ") w LEFT JOIN transaction_items ti ON w.src = 0 AND ti.id = w.line "
           "LEFT JOIN transactions t ON t.id = ti.transaction_id "
           "LEFT JOIN processing_outputs po ON w.src = 1 AND po.rowid = w.line "
           "LEFT JOIN processing_inputs pi ON w.src = 2 AND pi.rowid = w.line "
           "LEFT JOIN processings p ON p.id = IFNULL(po.processing_id, pi.processing_id)";
}

// What the first window's two sides agree on: its movements (first and last
// by line id * 4 + source, as the kept order numbers them), in and out in
// thousandths, and the running stock of the first and last rows.
// A window's movements counted and summed, its first and last running
// stock, and the place of its last row: the one place a window gives, where
// the next starts.
struct LedgerFigures {
    Bench::Figures f;
    void add(double in, double out, double running)
    {
        ++f.rows;
        f.paise[0] += std::llround(in * 1000);
        f.paise[1] += std::llround(out * 1000);
        if (f.rows == 1)
            f.paise[2] = std::llround(running * 1000);
        f.paise[3] = std::llround(running * 1000);
    }
};

Bench::Figures ledgerBestSql(sqlite3* db, const Bench::SqlArgs& args)
{
    const bool kept = args.at(0) == "1";
    static const std::string keptWindow = ledgerWindowSql(kKeptPlacesSql);
    static const std::string sortedWindow = ledgerWindowSql(kSortedPlacesSql);
    sqlite3_stmt* unit = Bench::kept(db, kLedgerUnitSql);
    size_t bytes = 0;
    if (sqlite3_step(unit) == SQLITE_ROW)
        bytes += size_t(sqlite3_column_bytes(unit, 0));
    sqlite3_reset(unit);
    sqlite3_stmt* total = Bench::kept(db, kept ? kKeptTotalSql : kLedgerTotalSql);
    check(sqlite3_step(total), db, "total");
    const double stock = kept ? double(sqlite3_column_int64(total, 0)) / 1000.0 : sqlite3_column_double(total, 0);
    sqlite3_reset(total);
    sqlite3_stmt* st = Bench::kept(db, (kept ? keptWindow : sortedWindow).c_str());
    LedgerFigures figures;
    double newer = 0;
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW && ++rows <= 200) {
        const sqlite3_int64 source = sqlite3_column_int64(st, 0);
        double in = 0, out = 0;
        if (source == 0) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            const std::string_view t = type ? type : "";
            const double q = sqlite3_column_double(st, 5);
            if (t == "Purchase" || t == "Sale_Return")
                in = q;
            else if (t == "Sale" || t == "Purchase_Return")
                out = q;
            bytes += size_t(sqlite3_column_bytes(st, 2)) + size_t(sqlite3_column_bytes(st, 4));
        } else {
            (source == 1 ? in : out) = sqlite3_column_double(st, 8);
            bytes += size_t(sqlite3_column_bytes(st, 6)) + size_t(sqlite3_column_bytes(st, 7));
        }
        figures.add(in, out, stock - newer);
        if (rows == 200)
            figures.f.last = sqlite3_column_int64(st, 1) * 4 + source;
        newer += in - out;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(bytes);
    return figures.f;
}

Bench::Figures ledgerFirstWindow(DatabaseHandle& db)
{
    const InventoryService::LedgerStart start = InventoryService::readLedgerStart(db, 1);
    const RegisterPage::RowsWindow w = InventoryService::readItemLedgerWindow(db, 1, {{}, start.stock}, 200);
    const RowTable& t = w.table;
    const int source = t.columnOf(QStringLiteral("k_source")), line = t.columnOf(QStringLiteral("k_line"));
    const int in = t.columnOf(QStringLiteral("in_qty")), out = t.columnOf(QStringLiteral("out_qty"));
    const int running = t.columnOf(QStringLiteral("running_stock"));
    LedgerFigures figures;
    for (qsizetype r = 0; r < t.size(); ++r)
        figures.add(t.at(r, in).toDouble(), t.at(r, out).toDouble(), t.at(r, running).toDouble());
    if (t.size() == 200)
        figures.f.last = t.at(199, line).toLongLong() * 4 + t.at(199, source).toLongLong();
    benchmark::DoNotOptimize(start.unit.size());
    return figures.f;
}

// The item ledger of a product with n movements: the screen's first rows
// painted from its opening, the next window as the table reaches its end,
// memory. Args: n, whether the movements' order and totals are kept.
void BM_ItemLedgerWindow(benchmark::State& state)
{
    ledgerBook(int(state.range(0)), state.range(1) != 0);
    Bench::windowUp();
    Bench::ScreenTimes times;
    for (auto _ : state) {
        times = Bench::openAndScroll<StockLedgerScreen>(
            state, [](QWidget* parent) { return new StockLedgerScreen(1, QStringLiteral("Busy Rice"), parent); },
            [](StockLedgerScreen* s) { return s->frame(); });
    }
    state.counters["first_rows_ms"] = times.firstRowsMs;
    state.counters["next_window_ms"] = times.nextWindowMs;
    state.counters["rss_growth_mb"] = times.rssGrowthMb;
    state.counters["peak_rss_mb"] = Bench::memoryMb().second;
}

// The first window's read against the best plain SQL of the same figures, in CPU time.
void BM_ItemLedgerFirstWindowRead(benchmark::State& state)
{
    Bench::compareOn(state, ledgerBook(int(state.range(0)), state.range(1) != 0).path(), &ledgerFirstWindow,
                     [](sqlite3* raw, const Bench::SqlArgs& args) { return ledgerBestSql(raw, args); },
                     {std::to_string(state.range(1))});
}

// Every movement read before any is shown, as the screen read it before it
// read windows (the before side of the figures); run it alone for its peak.
void BM_ItemLedgerWhole(benchmark::State& state)
{
    ledgerBook(int(state.range(0)), state.range(1) != 0);
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = LocalDatabaseService::instance()
                   .run([](DatabaseHandle& db) { return InventoryOracle::loadItemLedger(db, 1).entries.size(); })
                   .result();
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = Bench::memoryMb().second;
}

// Each book once: its window, its read against SQL and its whole read one after the other.
const bool ledgerRegistered = [] {
    for (int n : {100000, 1000000}) {
        for (int kept : {0, 1}) {
            benchmark::RegisterBenchmark("BM_ItemLedgerWindow", BM_ItemLedgerWindow)
                ->Args({n, kept})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
            // A read of a millisecond or so takes its best of many passes.
            benchmark::RegisterBenchmark("BM_ItemLedgerFirstWindowRead", BM_ItemLedgerFirstWindowRead)
                ->Args({n, kept})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kept ? 200 : 5);
            benchmark::RegisterBenchmark("BM_ItemLedgerWhole", BM_ItemLedgerWhole)
                ->Args({n, kept})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    return true;
}();

} // namespace
