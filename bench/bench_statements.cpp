// The financial statements over two years of a large business: 10,000
// accounts in 30 groups, 100,000 sales, 100,000 purchases, 1,000,000 party
// ledger lines, 50,000 stock rows, 2,000 farmer advances and two years of
// payslips. Each statement runs beside the bare SQL of the same figures in
// the same run.
#include "bench_checked.h"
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
// Each call hands this the SQLite result code, the connection and a word naming the step.
constexpr auto ok = Bench::check;

// Accounts get the ids 1 to kAccounts, and bills, ledger lines and advances draw their account
// from the same range, so each of them points at an account filled here.
constexpr int kAccounts = 10000;
constexpr int kSales = 100000;
constexpr int kPurchases = 100000;
constexpr int kLedgerLines = 1000000;
constexpr int kStockRows = 50000;
constexpr int kAdvances = 2000;
constexpr int kEmployees = 60;
// Day 0 of the books. Day offsets run from 0 to 729, so the last possible date is 2025-06-29; the
// 24 payslip months run from July 2023 to June 2025.
const QDate kStart(2023, 7, 1);

// Gives yyyy-MM-dd. Text in this form sorts in date order, which is why the bare SQL can compare
// dates as plain strings.
std::string dateText(const QDate& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

// Fills a database that already has its tables and seeded groups. Everything is written in one
// transaction on its own connection, each prepared statement is finalized once its rows are in,
// and the connection is closed before the file is read by either side.
void fillBooks(const QString& path)
{
    sqlite3* db = nullptr;
    ok(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // With synchronous off SQLite does not wait for the disk, which suits a temporary file that
    // can be made again. The single BEGIN spares a commit for each of the more than a million
    // inserts.
    ok(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    // A fixed seed gives the same books on each run with the same library. All the distributions
    // draw from this one engine, so adding, removing or reordering a draw changes every value
    // drawn after it.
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
    // The id is bound rather than left to SQLite, so that the account numbers drawn later are
    // known to exist.
    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, name, type, account_group_id, city_id, phone, "
                                    "current_balance, current_balance_type) VALUES (?, ?, 'Both', ?, ?, '98140 11223', ?, ?)");
    for (int i = 1; i <= kAccounts; ++i) {
        const std::string name = "Party " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        // Spreads the accounts evenly over group ids 1 to 30: account 29 goes to group 30 and
        // account 30 back to group 1. This relies on the 26 seeded groups and the 4 added above
        // holding those ids.
        sqlite3_bind_int(acc, 3, 1 + i % 30);
        sqlite3_bind_int(acc, 4, 1 + i % 50);
        // Of 100 values, 10 give a zero balance, 5 a negative one and 85 a positive one, so the
        // filters on the balance's sign have rows to leave out. A zero balance takes no draw from
        // money.
        const int p = percent(rng);
        sqlite3_bind_double(acc, 5, p < 10 ? 0.0 : (p < 15 ? -money(rng) : money(rng)));
        // Every third account stands on the credit side. The literal outlives the statement, so
        // SQLITE_STATIC is enough, while the name above is a loop local and has to be copied.
        sqlite3_bind_text(acc, 6, i % 3 ? "Dr" : "Cr", -1, SQLITE_STATIC);
        step(db, acc);
    }
    sqlite3_finalize(acc);

    sqlite3_stmt* bill = prepare(db, "INSERT INTO transactions (type, account_id, date, invoice_no, subtotal, "
                                     "total_amount, amount_paid) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Saves one bill under the next number of its type: sale 0 is S-0 and purchase 0 is P-0. Sales
    // and purchases share the statement and the random engine.
    auto add = [&](const char* type, int n) {
        const double total = money(rng);
        const int p = percent(rng);
        // About 40 bills in 100 are paid in full, 30 by half and 30 not at all. A full payment is
        // the very same double as the total, so total less paid is exactly 0 and the "> 0" tests
        // drop the bill.
        const double paid = p < 40 ? total : (p < 70 ? total * 0.5 : 0.0);
        const std::string date = dateText(kStart.addDays(day(rng)));
        const std::string no = std::string(type).substr(0, 1) + "-" + std::to_string(n);
        sqlite3_bind_text(bill, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_int(bill, 2, account(rng));
        sqlite3_bind_text(bill, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 4, no.c_str(), -1, SQLITE_TRANSIENT);
        // The total is taken as 5% above the subtotal: a total of 105 gives a subtotal of 100.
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
        // Odd lines are debits and even ones credits. Just one side draws an amount, the other is
        // 0, so a line costs one draw from money.
        sqlite3_bind_double(line, 4, i % 2 ? money(rng) : 0.0);
        sqlite3_bind_double(line, 5, i % 2 ? 0.0 : money(rng));
        step(db, line);
    }
    sqlite3_finalize(line);

    sqlite3_stmt* stock = prepare(db, "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
                                      "VALUES (1, ?, ?, ?, ?)");
    for (int i = 0; i < kStockRows; ++i) {
        // Five branches, 0 to 4, for each of 10,000 products, so no pair of branch and product
        // repeats: row 7 is branch 2, product 2.
        sqlite3_bind_int(stock, 1, i % 5);
        sqlite3_bind_int(stock, 2, i / 5 + 1);
        // Quantities run from -10 to 89. The 11 values from -10 to 0 fail the "quantity > 0" test
        // of the closing stock, so about one row in nine is left out of it.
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
        // Every fourth advance is cleared, which leaves 1,500 of the 2,000 active for the
        // receivables.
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
            // The last three months, April to June 2025, stay pending: 60 employees give 180
            // payslips for the payables.
            sqlite3_bind_text(slip, 4, m < 21 ? "Paid" : "Pending", -1, SQLITE_STATIC);
            step(db, slip);
        }
    }
    sqlite3_finalize(employee);
    sqlite3_finalize(slip);
    // ANALYZE comes after the rows are in, so the query planner's statistics describe the filled
    // tables and not the nearly empty seeded ones.
    ok(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    // Closing succeeds only because every statement above was finalized; sqlite3_close refuses a
    // connection that still has one open.
    sqlite3_close(db);
}

// Owns the temporary folder with the filled database. The folder is removed when this object is
// destroyed, so the path is good only as long as it lives.
struct Business {
    QTemporaryDir dir;
    QString path;
    Business()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        // Has to come before the fill, which inserts into tables it does not create.
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fillBooks(path);
    }
};

const Business& business()
{
    // Built on the first call and shared by all the benchmarks after it. Callers take the path
    // before they start a comparison, so the fill is finished by then. The benchmarks must leave
    // the data as it is, since the next one reads the same file.
    static Business b;
    return b;
}

// The program's statement read beside the best plain SQL of the same rows
// in its own process (Bench::compareChecked): both give the figure checked.
template <typename Program, typename Sql>
void compare(benchmark::State& state, Program program, Sql sql)
{
    // The program side receives a DatabaseHandle and the bare side the raw connection. Each
    // returns one whole number, either paise or a count of rows.
    Bench::compareChecked(state, business().path, program, sql);
}

// A fixed time, two days after the last date that can be drawn, so the statements that take a
// current time get the same one on every run.
const QDateTime kNow(QDate(2025, 7, 1), QTime(10, 0));

// ------------------------------------------------------------ trial balance

// Every account shown, the debits and credits, and every cell (bench_trial_balance.h).
void BM_TrialBalance(benchmark::State& state)
{
    // Here the load and the working out of its figures are passed separately, where the other
    // benchmarks pass one function that returns a single number.
    Bench::compareRead(state, business().path, &Statements::loadTrialBalance, &Bench::trialBalanceFigures,
                       [](sqlite3* raw) { return Bench::bareTrialBalance(raw); });
}

// ---------------------------------------------------------- profit and loss

// The year's sales in paise; the other figures read beside them.
void BM_ProfitLossYear(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            // Both days are included, matching the ">=" and "<=" of the bare SQL, and the whole
            // year lies inside the filled period.
            const Statements::ProfitLoss pl = Statements::loadProfitLoss(db, QDate(2024, 4, 1), QDate(2025, 3, 31));
            benchmark::DoNotOptimize(pl.netProfit);
            return pl.salesTotal.paise();
        },
        [](sqlite3* raw) {
            // Binds the year to a statement that is kept between runs, and returns it ready to
            // step. The date literals outlive the statement, so they need no copy.
            const auto inYear = [raw](const char* sql) {
                sqlite3_stmt* st = Bench::kept(raw, sql);
                sqlite3_bind_text(st, 1, "2024-04-01", -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 2, "2025-03-31", -1, SQLITE_STATIC);
                return st;
            };
            sqlite3_stmt* sales = inYear("SELECT SUM(total_amount) FROM transactions WHERE type = 'Sale' "
                                         "AND date >= ? AND date <= ?");
            // SUM over no rows still returns one row, holding null, which SQLite reads as 0.0, so
            // a year without sales gives 0 paise.
            const qint64 salesPaise =
                sqlite3_step(sales) == SQLITE_ROW ? Money::fromRupees(sqlite3_column_double(sales, 0)).paise() : 0;
            // The statement is used again on the next run, and SQLite refuses new bindings on one
            // that has been stepped and not reset.
            sqlite3_reset(sales);
            int rows = Bench::readEveryRow(inYear("SELECT SUM(total_amount) FROM transactions WHERE type = 'Purchase' "
                                                  "AND date >= ? AND date <= ?"));
            // Reads the stock, expense and income rows only for their cost. The added groups Other
            // Expenses and Commission Income have the type Assets, so their accounts are found by
            // the group's name and not its type.
            for (const char* sql :
                 {"SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0",
                  "SELECT a.name, a.current_balance FROM accounts a LEFT JOIN account_groups g ON a.account_group_id = "
                  "g.id WHERE (g.type LIKE '%Expense%' OR g.name LIKE '%Expense%') AND a.current_balance > 0",
                  "SELECT a.name, a.current_balance FROM accounts a LEFT JOIN account_groups g ON a.account_group_id = "
                  "g.id WHERE (g.type LIKE '%Income%' OR g.name LIKE '%Income%') AND a.name NOT LIKE '%Sale%' "
                  "AND a.current_balance > 0"})
                rows += Bench::readEveryRow(Bench::kept(raw, sql));
            // Keeps the count in use so the compiler cannot drop it; the sales alone are returned
            // for the check.
            benchmark::DoNotOptimize(rows);
            return salesPaise;
        });
}

// ------------------------------------------------------------ balance sheet

// Assets and closing stock in paise, as the sheet adds them: each account's
// balance to the paisa on the side it stands (a side left empty is Dr).
qint64 bareAssetsPaise(sqlite3* raw)
{
    sqlite3_stmt* q = Bench::kept(raw, "SELECT a.name, a.current_balance, a.current_balance_type, g.name "
                                   "FROM accounts a LEFT JOIN account_groups g ON g.id = a.account_group_id "
                                   "WHERE a.current_balance <> 0 ORDER BY a.id DESC");
    // Each balance is rounded before it is added. Two balances of 10.004 give 1000 + 1000 = 2000
    // paise, where rounding their sum of 20.008 would give 2001.
    qint64 paise = 0;
    size_t bytes = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        // Fetches the account's and the group's name so that this side also pays for reading the
        // text. An account without a group yields null and 0 bytes.
        for (const int c : {0, 3}) {
            bytes += sqlite3_column_text(q, c) ? 1 : 0;
            bytes += size_t(sqlite3_column_bytes(q, c));
        }
        const double b = sqlite3_column_double(q, 1);
        const auto* side = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
        const bool dr = !side || std::strcmp(side, "Dr") == 0;
        // An asset is a positive debit or a negative credit: 500 Dr and -500 Cr both add 500,
        // while -500 Dr and 500 Cr are passed over.
        if ((b >= 0) == dr)
            paise += std::llround(std::abs(b) * 100);
    }
    sqlite3_reset(q);
    // Unlike the balances, the stock is summed in full and rounded once. With no stock the sum is
    // null and adds 0.
    q = Bench::kept(raw, "SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0");
    if (sqlite3_step(q) == SQLITE_ROW)
        paise += std::llround(sqlite3_column_double(q, 0) * 100);
    sqlite3_reset(q);
    benchmark::DoNotOptimize(bytes);
    return paise;
}

void BM_BalanceSheet(benchmark::State& state)
{
    compare(
        state, [](DatabaseHandle& db) { return Statements::loadBalanceSheet(db).assetsTotal.paise(); },
        [](sqlite3* raw) { return bareAssetsPaise(raw); });
}

// -------------------------------------------------------------- outstanding

// The accounts that owe, counted.
void BM_Outstanding(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) { return Statements::loadOutstanding(db, QStringLiteral("All"), kNow).accounts.size(); },
        [](sqlite3* raw) {
            // The join gives a row for each of an account's transactions, and GROUP BY brings them
            // back to one, dated by the latest or, with none, by the account's creation. The
            // balance test ignores the side, so credit accounts with a positive figure count too.
            return Bench::readEveryRow(Bench::kept(
                raw, "SELECT a.id, a.name, c.name AS city_name, a.phone, a.current_balance, a.current_balance_type, "
                     "COALESCE(MAX(t.date), a.created_at) AS last_tx_date FROM accounts a "
                     "LEFT JOIN cities c ON c.id = a.city_id LEFT JOIN transactions t ON t.account_id = a.id "
                     "WHERE a.current_balance > 0 GROUP BY a.id ORDER BY a.current_balance DESC"));
        });
}

// ------------------------------------------------- receivables and payables

// Each report's rows counted: bills with something owed, and active advances
// or pending payslips.
void BM_Receivables(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            return Statements::loadReceivables(db, QStringLiteral("All"), std::nullopt, kNow).rows.size();
        },
        [](sqlite3* raw) {
            // A bill of 1,000 paid by half appears with 500. The left joins keep a row whose
            // account is not found, so the count does not depend on the match. ORDER BY 2 sorts
            // both halves together by their date column.
            return Bench::readEveryRow(Bench::kept(
                raw, "SELECT a.name, t.date, 'Sales' AS source, t.total_amount - t.amount_paid AS amount "
                     "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                     "WHERE t.type = 'Sale' AND t.total_amount - t.amount_paid > 0 "
                     "UNION ALL SELECT a.name, f.advance_date, 'Advance', f.principal_amount "
                     "FROM farmer_advances f LEFT JOIN accounts a ON a.id = f.account_id "
                     "WHERE f.status = 'Active' ORDER BY 2 DESC"));
        });
}
// The same report limited to April to June 2024, both end days included, for bills and advances
// alike.
void BM_ReceivablesQuarter(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            return Statements::loadReceivables(db, QStringLiteral("All"),
                                               Statements::DateRange{QDate(2024, 4, 1), QDate(2024, 6, 30)}, kNow)
                .rows.size();
        },
        [](sqlite3* raw) {
            // The numbered parameters appear in both halves of the union, so two bindings serve
            // all four places.
            sqlite3_stmt* st =
                Bench::kept(raw, "SELECT a.name, t.date, 'Sales' AS source, t.total_amount - t.amount_paid AS amount "
                             "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                             "WHERE t.type = 'Sale' AND t.total_amount - t.amount_paid > 0 "
                             "AND t.date >= ?1 AND t.date <= ?2 "
                             "UNION ALL SELECT a.name, f.advance_date, 'Advance', f.principal_amount "
                             "FROM farmer_advances f LEFT JOIN accounts a ON a.id = f.account_id "
                             "WHERE f.status = 'Active' AND f.advance_date >= ?1 AND f.advance_date <= ?2 "
                             "ORDER BY 2 DESC");
            sqlite3_bind_text(st, 1, "2024-04-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, "2024-06-30", -1, SQLITE_STATIC);
            return Bench::readEveryRow(st);
        });
}
void BM_Payables(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) { return Statements::loadPayables(db, QStringLiteral("All"), std::nullopt).rows.size(); },
        [](sqlite3* raw) {
            // A payslip has only a year and a month, so printf builds a date on the first: 2025
            // and 4 become 2025-04-01, which sorts among the bills' dates as text.
            return Bench::readEveryRow(Bench::kept(
                raw, "SELECT a.name, t.date, 'Purchases' AS source, t.total_amount - t.amount_paid AS amount "
                     "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                     "WHERE t.type = 'Purchase' AND t.total_amount - t.amount_paid > 0 "
                     "UNION ALL SELECT e.name, printf('%04d-%02d-01', p.year, p.month), 'Salary', p.net_salary "
                     "FROM payroll p LEFT JOIN employees e ON e.id = p.employee_id "
                     "WHERE p.payment_status = 'Pending' ORDER BY 2 DESC"));
        });
}

// A set iteration count replaces the library's own search for one, so each benchmark makes the
// same number of passes on any machine.
BENCHMARK(BM_TrialBalance)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProfitLossYear)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BalanceSheet)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Outstanding)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Receivables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReceivablesQuarter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Payables)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
