// The financial statements over two years of a large business: 10,000
// accounts in 30 groups, 100,000 sales, 100,000 purchases, 1,000,000 party
// ledger lines, 50,000 stock rows, 2,000 farmer advances and two years of
// payslips. Each statement runs beside the bare SQL of the same figures in
// the same run.
#include "bench_statement_cells.h"
#include "bench_trial_balance.h"
#include "bench_fixture.h"
#include "services/local_db_service.h"
#include "services/money.h"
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

const QDateTime kNow(QDate(2025, 7, 1), QTime(10, 0));

// ------------------------------------------------------------ trial balance

// Every account shown, the debits and credits, and every cell (bench_trial_balance.h).
void BM_TrialBalance(benchmark::State& state)
{
    Bench::compareRead(state, business().path, &Statements::loadTrialBalance, &Bench::trialBalanceFigures,
                       [](sqlite3* raw) { return Bench::bareTrialBalance(raw); });
}

// ---------------------------------------------------------- profit and loss

// Every figure and line of the account for a year (bench_statement_cells.h).
void BM_ProfitLossYear(benchmark::State& state)
{
    Bench::compareRead(
        state, business().path,
        [](DatabaseHandle& db) { return Statements::loadProfitLoss(db, QDate(2024, 4, 1), QDate(2025, 3, 31)); },
        &Bench::profitLossFigures, [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::bareProfitLoss(raw, a); },
        {"2024-04-01", "2025-03-31"});
}

// ------------------------------------------------------------ balance sheet

// Every tile, account line and total of both sides.
void BM_BalanceSheet(benchmark::State& state)
{
    Bench::compareRead(state, business().path, &Statements::loadBalanceSheet, &Bench::balanceSheetFigures,
                       [](sqlite3* raw) { return Bench::bareBalanceSheet(raw); });
}

// -------------------------------------------------------------- outstanding

// The summary, the ageing and every account that owes, with its cells.
void BM_Outstanding(benchmark::State& state)
{
    Bench::compareRead(
        state, business().path,
        [](DatabaseHandle& db) { return Statements::loadOutstanding(db, QStringLiteral("All"), kNow); },
        &Bench::outstandingFigures, [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::bareOutstanding(raw, a); },
        {std::to_string(kNow.toSecsSinceEpoch()), kNow.date().toString(Qt::ISODate).toStdString()});
}

// ------------------------------------------------- receivables and payables

// Each report's total and every row's cells: bills with something owed, and
// active advances with their interest or pending payslips.
void BM_Receivables(benchmark::State& state)
{
    Bench::compareRead(
        state, business().path,
        [](DatabaseHandle& db) { return Statements::loadReceivables(db, QStringLiteral("All"), std::nullopt, kNow); },
        &Bench::partyReportFigures,
        [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::bareReceivables(raw, a); },
        {std::to_string(kNow.toSecsSinceEpoch())});
}
void BM_ReceivablesQuarter(benchmark::State& state)
{
    Bench::compareRead(
        state, business().path,
        [](DatabaseHandle& db) {
            return Statements::loadReceivables(db, QStringLiteral("All"),
                                               Statements::DateRange{QDate(2024, 4, 1), QDate(2024, 6, 30)}, kNow);
        },
        &Bench::partyReportFigures,
        [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::bareReceivables(raw, a); },
        {std::to_string(kNow.toSecsSinceEpoch()), "2024-04-01", "2024-06-30"});
}
void BM_Payables(benchmark::State& state)
{
    Bench::compareRead(
        state, business().path,
        [](DatabaseHandle& db) { return Statements::loadPayables(db, QStringLiteral("All"), std::nullopt); },
        &Bench::partyReportFigures, [](sqlite3* raw) { return Bench::barePayables(raw); });
}

BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProfitLossYear)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Outstanding)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Receivables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReceivablesQuarter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Payables)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
