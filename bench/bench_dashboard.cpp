// Loading the dashboard's figures from a large business: 10,000 accounts,
// 1,000,000 ledger lines, 100,000 sales and 100,000 purchases, and 10,000
// stock rows of 2,000 products for the stock value.
#include "bench_fixture.h"
#include "services/dashboard.h"
#include "services/local_db_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <cstdio>
#include <random>

namespace {

constexpr int kAccounts = 10000;
constexpr int kLedgerLines = 1000000;
constexpr int kSales = 100000;
constexpr int kPurchases = 100000;
constexpr int kProducts = 2000;
constexpr int kStockRows = 10000;

using namespace Bench;

// Gives a yyyy-MM-dd day from 2024-01-01 to 2025-12-30, since both ends of the range 0 to 729 can
// be drawn. Each call advances the caller's generator.
std::string dateText(std::mt19937& rng)
{
    const QDate d = QDate(2024, 1, 1).addDays(std::uniform_int_distribution<int>(0, 729)(rng));
    return d.toString(Qt::ISODate).toStdString();
}

// Fills the tables in one transaction through prepared inserts.
void fill(sqlite3* db)
{
    // The fixed seed repeats the same sequence on every run. All the draws below share this one
    // generator, so adding, dropping or moving a draw changes every random figure after it.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> money(10.0, 90000.0);
    const char* types[] = {"Customer", "Supplier", "Both", "Cash", "Bank", "Expense"};

    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, tenant_id, name, type, gst_no, opening_balance, "
                                    "opening_balance_type) VALUES (?, 1, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= kAccounts; ++i) {
        const std::string name = "Party " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // The count starts at 1, so account 1 is a Supplier, account 5 an Expense and account 6 a
        // Customer. Each type gets 1,666 or 1,667 accounts.
        sqlite3_bind_text(acc, 3, types[i % 6], -1, SQLITE_STATIC);
        // Odd accounts get a GST number. Even ones need the explicit null, because bindings
        // outlive a reset and the number of the account before would otherwise stay.
        if (i % 2)
            sqlite3_bind_text(acc, 4, "27AAACR5055K1Z5", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(acc, 4);
        sqlite3_bind_double(acc, 5, money(rng));
        // Every third account (3, 6, 9 and so on) opens on the credit side.
        sqlite3_bind_text(acc, 6, i % 3 ? "Dr" : "Cr", -1, SQLITE_STATIC);
        step(db, acc);
    }
    sqlite3_finalize(acc);

    sqlite3_stmt* led = prepare(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, "
                                    "debit, credit) VALUES (1, ?, ?, 'Entry', 'Journal', ?, ?)");
    // Draws from all the accounts whatever their type, here and for the documents below, so a sale
    // may well stand on a Supplier or a Bank account.
    std::uniform_int_distribution<int> anyAccount(1, kAccounts);
    for (int i = 0; i < kLedgerLines; ++i) {
        const std::string date = dateText(rng);
        const double v = money(rng);
        sqlite3_bind_int(led, 1, anyAccount(rng));
        sqlite3_bind_text(led, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        // Each line has an amount on one side only: odd lines are debits and even lines credits,
        // 500,000 of each.
        sqlite3_bind_double(led, 3, i % 2 ? v : 0.0);
        sqlite3_bind_double(led, 4, i % 2 ? 0.0 : v);
        step(db, led);
    }
    sqlite3_finalize(led);

    for (const char* table : {"sales", "purchases"}) {
        // SQLite takes no bound parameter for a table name, so it is joined into the text. It
        // comes only from the two literals of the loop.
        const std::string sql = std::string("INSERT INTO ") + table
            + " (account_id, date, invoice_no, cgst_amount, sgst_amount, igst_amount, total_amount) "
              "VALUES (?, ?, ?, ?, ?, 0, ?)";
        sqlite3_stmt* doc = prepare(db, sql.c_str());
        // The name is made a std::string first, because comparing two const char pointers would
        // compare addresses and not letters.
        const int n = std::string(table) == "sales" ? kSales : kPurchases;
        for (int i = 0; i < n; ++i) {
            const std::string date = dateText(rng);
            const std::string no = std::string(table == std::string("sales") ? "S-" : "P-") + std::to_string(i);
            const double total = money(rng);
            sqlite3_bind_int(doc, 1, anyAccount(rng));
            sqlite3_bind_text(doc, 2, date.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(doc, 3, no.c_str(), -1, SQLITE_TRANSIENT);
            // Both taxes are a share of the total and are not added to it: a total of 1,000 gives
            // 90 of each.
            sqlite3_bind_double(doc, 4, total * 0.09);
            sqlite3_bind_double(doc, 5, total * 0.09);
            sqlite3_bind_double(doc, 6, total);
            step(db, doc);
        }
        sqlite3_finalize(doc);
    }

    Insert product(db, "INSERT INTO products (id, tenant_id, name, unit) VALUES (?, 1, ?, 'Kg')");
    for (int i = 1; i <= kProducts; ++i)
        product.row({sqlite3_int64(i), "Item " + std::to_string(i)});
    Insert stock(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) VALUES (1, 0, ?, ?, ?)");
    // About one stock row in a hundred draws a quantity below zero, which gives the quantity > 0
    // condition of the plain SQL valuation rows to leave out.
    std::uniform_real_distribution<double> quantity(-5.0, 500.0), cost(1.0, 900.0);
    // The remainder walks through the products five times: rows 0, 2,000, 4,000, 6,000 and 8,000
    // all belong to product 1.
    for (int i = 0; i < kStockRows; ++i)
        stock.row({sqlite3_int64(i % kProducts + 1), quantity(rng), cost(rng)});
}

// The database is built once per run, in a temporary folder.
SeededDatabase& business()
{
    // Built at the first call and shared by both benchmarks, so they read the same rows. Each
    // makes that call before its loop, which keeps the fill out of the timing.
    static SeededDatabase b(QStringLiteral("kestro_offline_erp.db"), fill);
    return b;
}

// The whole load on the database thread, as the dashboard runs it.
void BM_LoadDashboard(benchmark::State& state)
{
    business().use();
    for (auto _ : state) {
        const QVariantMap figures =
            LocalDatabaseService::instance().run([](DatabaseHandle& db) { return Dashboard::load(db, 2025); }).result();
        benchmark::DoNotOptimize(figures);
    }
}
// A fixed count of three passes, in place of letting the library choose how many to run.
BENCHMARK(BM_LoadDashboard)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows read as plain SQL on a connection of their own: every
// column the dashboard reads of each table, and the stock valuation.
void BM_LoadDashboardRawSql(benchmark::State& state)
{
    const QString path = business().path();
    for (auto _ : state) {
        // Five of these queries hand over plain rows, the ledger's 1,000,000 among them, while the
        // stock value is summed inside SQLite and comes back as one row.
        const double ms = rawSqlMs(path, {
            "SELECT id, name, type, opening_balance, opening_balance_type, gst_no FROM accounts",
            "SELECT total_amount, cgst_amount, sgst_amount, igst_amount, eway_bill_no, date, account_id, invoice_no "
            "FROM sales",
            "SELECT total_amount, cgst_amount, sgst_amount, igst_amount, date, account_id, invoice_no, voucher_no "
            "FROM purchases",
            "SELECT account_id, debit, credit FROM ledgers",
            "SELECT is_active, name FROM financial_years",
            "SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0",
        });
        // The library takes seconds here, so 250 ms is passed as 0.25. The figure is used because
        // the registration below asks for manual time.
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_LoadDashboardRawSql)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

