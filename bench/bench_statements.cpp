// The financial statements over two years of a large business: 10,000
// accounts in 30 groups, 100,000 sales, 100,000 purchases, 1,000,000 party
// ledger lines, 50,000 stock rows, 2,000 farmer advances and two years of
// payslips. Each statement runs beside the bare SQL of the same figures in
// the same run.
#include "bench_fixture.h"
#include "services/local_db_service.h"
#include "services/statements_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

namespace {

using Bench::prepare;
using Bench::step;
constexpr auto ok = Bench::check;

constexpr int kAccounts = 10000;
constexpr int kSales = 100000;
constexpr int kPurchases = 100000;
constexpr int kLedgerLines = 1000000;
constexpr int kStockRows = 50000;
constexpr int kAdvances = 2000;
constexpr int kEmployees = 60;
const QDate kStart(2023, 7, 1);

std::string dateText(const QDate& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

void fillBooks(const QString& path)
{
    sqlite3* db = nullptr;
    ok(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    ok(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> money(100.0, 120000.0);
    std::uniform_int_distribution<int> account(1, kAccounts);
    std::uniform_int_distribution<int> day(0, 729);
    std::uniform_int_distribution<int> percent(0, 99);

    // 26 seeded groups and 4 more.
    for (const char* g : {"Branch Divisions", "Staff Advances", "Other Expenses", "Commission Income"})
        ok(sqlite3_exec(db,
                        (std::string("INSERT INTO account_groups (tenant_id, name, type) VALUES (1, '") + g +
                         "', 'Assets')")
                            .c_str(),
                        nullptr, nullptr, nullptr),
           db, "group");
    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, name, type, account_group_id, city_id, phone, "
                                    "current_balance, current_balance_type) VALUES (?, ?, 'Both', ?, ?, '98140 11223', ?, ?)");
    for (int i = 1; i <= kAccounts; ++i) {
        const std::string name = "Party " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(acc, 3, 1 + i % 30);
        sqlite3_bind_int(acc, 4, 1 + i % 50);
        const int p = percent(rng);
        sqlite3_bind_double(acc, 5, p < 10 ? 0.0 : (p < 15 ? -money(rng) : money(rng)));
        sqlite3_bind_text(acc, 6, i % 3 ? "Dr" : "Cr", -1, SQLITE_STATIC);
        step(db, acc);
    }
    sqlite3_finalize(acc);

    sqlite3_stmt* bill = prepare(db, "INSERT INTO transactions (type, account_id, date, invoice_no, subtotal, "
                                     "total_amount, amount_paid) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto add = [&](const char* type, int n) {
        const double total = money(rng);
        const int p = percent(rng);
        const double paid = p < 40 ? total : (p < 70 ? total * 0.5 : 0.0);
        const std::string date = dateText(kStart.addDays(day(rng)));
        const std::string no = std::string(type).substr(0, 1) + "-" + std::to_string(n);
        sqlite3_bind_text(bill, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_int(bill, 2, account(rng));
        sqlite3_bind_text(bill, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 4, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(bill, 5, total / 1.05);
        sqlite3_bind_double(bill, 6, total);
        sqlite3_bind_double(bill, 7, paid);
        step(db, bill);
    };
    for (int i = 0; i < kSales; ++i)
        add("Sale", i);
    for (int i = 0; i < kPurchases; ++i)
        add("Purchase", i);
    sqlite3_finalize(bill);

    sqlite3_stmt* line = prepare(db, "INSERT INTO party_ledgers (account_id, date, particulars, ref_type, ref_id, debit, "
                                     "credit) VALUES (?, ?, 'Receipt', 'Receipt', ?, ?, ?)");
    for (int i = 0; i < kLedgerLines; ++i) {
        const std::string date = dateText(kStart.addDays(day(rng)));
        sqlite3_bind_int(line, 1, account(rng));
        sqlite3_bind_text(line, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(line, 3, i % kSales + 1);
        sqlite3_bind_double(line, 4, i % 2 ? money(rng) : 0.0);
        sqlite3_bind_double(line, 5, i % 2 ? 0.0 : money(rng));
        step(db, line);
    }
    sqlite3_finalize(line);

    sqlite3_stmt* stock = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
                                      "VALUES (1, ?, ?, ?, ?)");
    for (int i = 0; i < kStockRows; ++i) {
        sqlite3_bind_int(stock, 1, i % 5);
        sqlite3_bind_int(stock, 2, i / 5 + 1);
        sqlite3_bind_double(stock, 3, double(percent(rng) - 10));
        sqlite3_bind_double(stock, 4, money(rng) / 100);
        step(db, stock);
    }
    sqlite3_finalize(stock);

    sqlite3_stmt* advance = prepare(db, "INSERT INTO farmer_advances (account_id, advance_date, principal_amount, "
                                        "interest_rate_monthly, status) VALUES (?, ?, ?, 1.5, ?)");
    for (int i = 0; i < kAdvances; ++i) {
        const std::string date = dateText(kStart.addDays(day(rng)));
        sqlite3_bind_int(advance, 1, account(rng));
        sqlite3_bind_text(advance, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(advance, 3, money(rng) / 10);
        sqlite3_bind_text(advance, 4, i % 4 ? "Active" : "Cleared", -1, SQLITE_STATIC);
        step(db, advance);
    }
    sqlite3_finalize(advance);

    sqlite3_stmt* employee = prepare(db, "INSERT INTO employees (id, name, basic_salary) VALUES (?, ?, 15000)");
    sqlite3_stmt* slip = prepare(db, "INSERT INTO payroll (employee_id, month, year, net_salary, payment_status) "
                                     "VALUES (?, ?, ?, 15000, ?)");
    for (int e = 1; e <= kEmployees; ++e) {
        const std::string name = "Employee " + std::to_string(e);
        sqlite3_bind_int(employee, 1, e);
        sqlite3_bind_text(employee, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        step(db, employee);
        for (int m = 0; m < 24; ++m) {
            const QDate month = kStart.addMonths(m);
            sqlite3_bind_int(slip, 1, e);
            sqlite3_bind_int(slip, 2, month.month());
            sqlite3_bind_int(slip, 3, month.year());
            sqlite3_bind_text(slip, 4, m < 21 ? "Paid" : "Pending", -1, SQLITE_STATIC);
            step(db, slip);
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(slip);
    ok(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct Business {
    QTemporaryDir dir;
    QString path;
    Business()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fillBooks(path);
    }
};

const Business& business()
{
    static Business b;
    return b;
}

void useBusiness()
{
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    service.setDatabasePath(business().path);
}

template <typename Work>
void onDatabase(benchmark::State& state, Work work)
{
    useBusiness();
    for (auto _ : state) {
        auto result = LocalDatabaseService::instance().run(work).result();
        benchmark::DoNotOptimize(result);
    }
    LocalDatabaseService::instance().close();
}

const QDateTime kNow(QDate(2025, 7, 1), QTime(10, 0));

// ------------------------------------------------------------ trial balance

void BM_TrialBalance(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) { return Statements::loadTrialBalance(db).totalDebit; });
}
void BM_TrialBalanceBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return db.querySql(QStringLiteral("SELECT g.name AS group_name, a.id, a.name, a.current_balance, "
                                          "a.current_balance_type FROM accounts a JOIN account_groups g "
                                          "ON a.account_group_id = g.id WHERE a.current_balance <> 0 "
                                          "ORDER BY g.name, a.name"))
            .size();
    });
}

// ---------------------------------------------------------- profit and loss

void BM_ProfitLossYear(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return Statements::loadProfitLoss(db, QDate(2024, 4, 1), QDate(2025, 3, 31)).netProfit;
    });
}
void BM_ProfitLossYearBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        const QVariantList range{QStringLiteral("2024-04-01"), QStringLiteral("2025-03-31")};
        size_t n = db.querySql(QStringLiteral("SELECT SUM(total_amount) FROM transactions WHERE type = 'Sale' "
                                              "AND date >= ? AND date <= ?"),
                               range)
                       .size();
        n += db.querySql(QStringLiteral("SELECT SUM(total_amount) FROM transactions WHERE type = 'Purchase' "
                                        "AND date >= ? AND date <= ?"),
                         range)
                 .size();
        n += db.querySql(QStringLiteral("SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0")).size();
        n += db.querySql(QStringLiteral("SELECT a.name, a.current_balance FROM accounts a LEFT JOIN account_groups g "
                                        "ON a.account_group_id = g.id WHERE (g.type LIKE '%Expense%' OR g.name LIKE "
                                        "'%Expense%') AND a.current_balance > 0"))
                 .size();
        n += db.querySql(QStringLiteral("SELECT a.name, a.current_balance FROM accounts a LEFT JOIN account_groups g "
                                        "ON a.account_group_id = g.id WHERE (g.type LIKE '%Income%' OR g.name LIKE "
                                        "'%Income%') AND a.name NOT LIKE '%Sale%' AND a.current_balance > 0"))
                 .size();
        return n;
    });
}

// ------------------------------------------------------------ balance sheet

// Assets and closing stock in paise, as the sheet adds them: each account's
// balance to the paisa on the side it stands (a side left empty is Dr).
qint64 bareAssetsPaise(sqlite3* raw)
{
    sqlite3_stmt* q = prepare(raw, "SELECT a.name, a.current_balance, a.current_balance_type, g.name "
                                   "FROM accounts a LEFT JOIN account_groups g ON g.id = a.account_group_id "
                                   "WHERE a.current_balance <> 0 ORDER BY a.id DESC");
    qint64 paise = 0;
    size_t bytes = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        for (const int c : {0, 3}) {
            bytes += sqlite3_column_text(q, c) ? 1 : 0;
            bytes += size_t(sqlite3_column_bytes(q, c));
        }
        const double b = sqlite3_column_double(q, 1);
        const auto* side = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
        const bool dr = !side || std::strcmp(side, "Dr") == 0;
        if ((b >= 0) == dr)
            paise += std::llround(std::abs(b) * 100);
    }
    sqlite3_finalize(q);
    q = prepare(raw, "SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0");
    if (sqlite3_step(q) == SQLITE_ROW)
        paise += std::llround(sqlite3_column_double(q, 0) * 100);
    sqlite3_finalize(q);
    benchmark::DoNotOptimize(bytes);
    return paise;
}

void BM_BalanceSheet(benchmark::State& state)
{
    qint64 program = 0;
    double sql = 0;
    Bench::compareOn(
        state, business().path,
        [&](DatabaseHandle& db) { return program = Statements::loadBalanceSheet(db).assetsTotal.paise(); },
        [](sqlite3* raw) { return bareAssetsPaise(raw); }, {}, &sql);
    if (double(program) != sql)
        state.SkipWithError("the program and the SQL read different assets");
}

// -------------------------------------------------------------- outstanding

void BM_Outstanding(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return Statements::loadOutstanding(db, QStringLiteral("All"), kNow).summary.b4;
    });
}
void BM_OutstandingBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return db.querySql(QStringLiteral("SELECT a.id, a.name, c.name AS city_name, a.phone, a.current_balance, "
                                          "a.current_balance_type, COALESCE(MAX(t.date), a.created_at) AS last_tx_date "
                                          "FROM accounts a LEFT JOIN cities c ON c.id = a.city_id "
                                          "LEFT JOIN transactions t ON t.account_id = a.id "
                                          "WHERE a.current_balance > 0 GROUP BY a.id ORDER BY a.current_balance DESC"))
            .size();
    });
}

// ------------------------------------------------- receivables and payables

void BM_Receivables(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return Statements::loadReceivables(db, QStringLiteral("All"), std::nullopt, kNow).total;
    });
}
void BM_ReceivablesBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return db.querySql(QStringLiteral("SELECT a.name, t.date, 'Sales' AS source, t.total_amount - t.amount_paid AS "
                                          "amount FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                                          "WHERE t.type = 'Sale' AND t.total_amount - t.amount_paid > 0 "
                                          "UNION ALL SELECT a.name, f.advance_date, 'Advance', f.principal_amount "
                                          "FROM farmer_advances f LEFT JOIN accounts a ON a.id = f.account_id "
                                          "WHERE f.status = 'Active' ORDER BY 2 DESC"))
            .size();
    });
}
void BM_ReceivablesQuarter(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return Statements::loadReceivables(db, QStringLiteral("All"),
                                           Statements::DateRange{QDate(2024, 4, 1), QDate(2024, 6, 30)}, kNow)
            .total;
    });
}
void BM_ReceivablesQuarterBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return db.querySql(QStringLiteral("SELECT a.name, t.date, 'Sales' AS source, t.total_amount - t.amount_paid AS "
                                          "amount FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                                          "WHERE t.type = 'Sale' AND t.total_amount - t.amount_paid > 0 "
                                          "AND t.date >= ?1 AND t.date <= ?2 "
                                          "UNION ALL SELECT a.name, f.advance_date, 'Advance', f.principal_amount "
                                          "FROM farmer_advances f LEFT JOIN accounts a ON a.id = f.account_id "
                                          "WHERE f.status = 'Active' AND f.advance_date >= ?1 AND f.advance_date <= ?2 "
                                          "ORDER BY 2 DESC"),
                           {QStringLiteral("2024-04-01"), QStringLiteral("2024-06-30")})
            .size();
    });
}
void BM_Payables(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return Statements::loadPayables(db, QStringLiteral("All"), std::nullopt).total;
    });
}
void BM_PayablesBareSql(benchmark::State& state)
{
    onDatabase(state, [](DatabaseHandle& db) {
        return db.querySql(QStringLiteral("SELECT a.name, t.date, 'Purchases' AS source, t.total_amount - t.amount_paid "
                                          "AS amount FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                                          "WHERE t.type = 'Purchase' AND t.total_amount - t.amount_paid > 0 "
                                          "UNION ALL SELECT e.name, printf('%04d-%02d-01', p.year, p.month), 'Salary', "
                                          "p.net_salary FROM payroll p LEFT JOIN employees e ON e.id = p.employee_id "
                                          "WHERE p.payment_status = 'Pending' ORDER BY 2 DESC"))
            .size();
    });
}

BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossYearBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Outstanding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutstandingBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Receivables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivablesQuarterBareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Payables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayablesBareSql)->Unit(benchmark::kMillisecond);

} // namespace
