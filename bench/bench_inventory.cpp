// Stock over a long history: 100,000 products, 150,000 stock rows and
// 1,000,000 document lines. The stock status load and the item ledger of a
// product with 50,000 movements, each against the bare SQL of the same rows
// in the same run; the stock status screen's first rows after the data
// arrives; and a transfer of 20 lines.
#include "bench_fixture.h"
#include "services/inventory_service.h"
#include "services/local_db_service.h"
#include "views/inventory/inventory_status_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Bench::check;

constexpr int kProducts = 100000;
constexpr int kGodownRows = 50000;
constexpr int kLines = 1000000;
constexpr int kBusyLines = 50000; // movements of product 1

struct Stockyard {
    QTemporaryDir dir;
    QString path;
    Stockyard()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN;", nullptr, nullptr, nullptr), db, "begin");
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
        for (int i = 1; i <= kProducts; ++i) {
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
        for (int i = 1; i <= kProducts + kGodownRows; ++i) {
            const bool godown = i > kProducts;
            sqlite3_bind_int(st, 1, godown ? 1 + i % 5 : 0);
            sqlite3_bind_int(st, 2, godown ? 1 + (i * 7) % kProducts : i);
            sqlite3_bind_double(st, 3, (i % 50) - 3);
            sqlite3_bind_double(st, 4, 10.0 + i % 90);
            check(sqlite3_step(st), db, "stock");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // 100,000 bills of 10 lines; product 1 is on 50,000 of the lines.
        sqlite3_stmt* bill = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO transactions (id, type, date, invoice_no) VALUES (?, ?, ?, ?)", -1,
                                 &bill, nullptr), db, "bill");
        check(sqlite3_prepare_v2(db, "INSERT INTO transaction_items (transaction_id, product_id, quantity) "
                                     "VALUES (?, ?, ?)", -1, &st, nullptr), db, "line");
        const char* types[] = {"Sale", "Purchase", "Sale", "Sale_Return", "Purchase_Return"};
        for (int b = 1; b <= kLines / 10; ++b) {
            const std::string date = QDate(2024, 1, 1).addDays(b % 700).toString(Qt::ISODate).toStdString();
            const std::string no = "INV-" + std::to_string(b);
            sqlite3_bind_int(bill, 1, b);
            sqlite3_bind_text(bill, 2, types[b % 5], -1, SQLITE_STATIC);
            sqlite3_bind_text(bill, 3, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(bill, 4, no.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(bill), db, "bill");
            sqlite3_reset(bill);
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
        check(sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
};

Stockyard& stockyard()
{
    static std::unique_ptr<Stockyard> made;
    if (!made)
        made = std::make_unique<Stockyard>();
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

// Milliseconds the SQL takes through the SQLite C API, every column of every row read.
double rawSqlMs(sqlite3* db, const char* sql, int arg = 0)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    if (arg)
        sqlite3_bind_int(st, 1, arg);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(st);
    return t.nsecsElapsed() / 1e6;
}

const char* kStockSql = "SELECT i.product_id, i.quantity, i.avg_cost, p.name AS product_name, p.unit, "
                        "c.name AS category_name FROM inventory i INNER JOIN products p ON i.product_id = p.id "
                        "LEFT JOIN product_categories c ON p.category_id = c.id";
const char* kLedgerSql = "SELECT ti.quantity, t.date, t.type, t.invoice_no AS ref FROM transaction_items ti "
                         "LEFT JOIN transactions t ON ti.transaction_id = t.id WHERE ti.product_id = ? "
                         "ORDER BY t.date ASC, t.id ASC";

void BM_StockStatusLoad(benchmark::State& state)
{
    Stockyard& y = stockyard();
    sqlite3* raw = openRaw(y.path);
    DatabaseHandle db(raw);
    double sqlMs = 0, loadMs = 0;
    int lines = 0;
    for (auto _ : state) {
        sqlMs = rawSqlMs(raw, kStockSql);
        QElapsedTimer t;
        t.start();
        const InventoryService::StockStatus status = InventoryService::loadStockStatus(db);
        loadMs = t.nsecsElapsed() / 1e6;
        lines = status.lines.size();
        benchmark::DoNotOptimize(status.totalValuation);
    }
    sqlite3_close(raw);
    state.counters["raw_sql_ms"] = sqlMs;
    state.counters["load_ms"] = loadMs;
    state.counters["ratio"] = loadMs / sqlMs;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_StockStatusLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ItemLedger(benchmark::State& state)
{
    Stockyard& y = stockyard();
    sqlite3* raw = openRaw(y.path);
    DatabaseHandle db(raw);
    double sqlMs = 0, loadMs = 0;
    int entries = 0;
    for (auto _ : state) {
        sqlMs = rawSqlMs(raw, kLedgerSql, 1);
        QElapsedTimer t;
        t.start();
        const InventoryService::ItemLedger ledger = InventoryService::loadItemLedger(db, 1);
        loadMs = t.nsecsElapsed() / 1e6;
        entries = ledger.entries.size();
    }
    sqlite3_close(raw);
    state.counters["raw_sql_ms"] = sqlMs;
    state.counters["load_ms"] = loadMs;
    state.counters["ratio"] = loadMs / sqlMs;
    state.counters["entries"] = entries;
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

} // namespace
