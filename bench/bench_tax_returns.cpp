// The month screens of tax and compliance over two years of a large
// business: 10,000 accounts, 100,000 sales (GSTR-1 also over 1,000,000) and 100,000 purchases (plus a
// month of 10,000 purchase bills for the J-form register). Each program path
// runs beside the bare SQL of the same figures in the same run: for GSTR-1,
// GSTR-2 and the e-way tracker, the month read through the date index,
// summed and its shown columns stepped.
#include "bench_fixture.h"
#include "bench_gst.h"
#include "services/local_db_service.h"
#include "services/tax_returns.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int kAccounts = 10000;
constexpr int kSales = 100000;
constexpr int kPurchases = 100000;
constexpr int kMandiMonthBills = 10000;
constexpr int kMonth = 5;
constexpr int kYear = 2024;

void ok(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Bills go into transactions, so sales and purchases fill through the
// triggers as the program's own saves fill them.
void fillTax(const QString& path, int sales)
{
    sqlite3* db = nullptr;
    ok(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    ok(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> money(100.0, 120000.0);
    std::uniform_int_distribution<int> account(1, kAccounts);
    std::uniform_int_distribution<int> day(0, 729);
    sqlite3_stmt* acc = nullptr;
    ok(sqlite3_prepare_v2(db, "INSERT INTO accounts (id, name, type, gst_no, city) VALUES (?, ?, 'Both', ?, ?)", -1,
                          &acc, nullptr),
       db, "accounts");
    for (int i = 1; i <= kAccounts; ++i) {
        const std::string name = "Party " + std::to_string(i);
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (i % 3)
            sqlite3_bind_text(acc, 3, "03ABCDE1234F1Z5", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(acc, 3);
        sqlite3_bind_text(acc, 4, "Khanna", -1, SQLITE_STATIC);
        ok(sqlite3_step(acc), db, "account");
        sqlite3_reset(acc);
    }
    sqlite3_finalize(acc);
    sqlite3_stmt* bill = nullptr;
    ok(sqlite3_prepare_v2(db,
                          "INSERT INTO transactions (type, account_id, date, invoice_no, subtotal, cgst_amount, "
                          "sgst_amount, igst_amount, total_amount) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
                          -1, &bill, nullptr),
       db, "bills");
    auto add = [&](const char* type, const QDate& date, int n) {
        const double subtotal = money(rng);
        const std::string dateText = date.toString(Qt::ISODate).toStdString();
        const std::string no = std::string(type).substr(0, 1) + "-" + std::to_string(n);
        sqlite3_bind_text(bill, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_int(bill, 2, account(rng));
        sqlite3_bind_text(bill, 3, dateText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(bill, 4, no.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(bill, 5, subtotal);
        sqlite3_bind_double(bill, 6, subtotal * 0.025);
        sqlite3_bind_double(bill, 7, subtotal * 0.025);
        sqlite3_bind_double(bill, 8, subtotal * 1.05);
        ok(sqlite3_step(bill), db, "bill");
        sqlite3_reset(bill);
    };
    const QDate start(2023, 7, 1);
    for (int i = 0; i < sales; ++i)
        add("Sale", start.addDays(day(rng)), i);
    for (int i = 0; i < kPurchases; ++i)
        add("Purchase", start.addDays(day(rng)), i);
    for (int i = 0; i < kMandiMonthBills; ++i)
        add("Purchase", QDate(2025, 3, 1 + i % 31), kPurchases + i);
    sqlite3_finalize(bill);
    ok(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct TaxBusiness {
    QTemporaryDir dir;
    QString path;
    explicit TaxBusiness(int sales)
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fillTax(path, sales);
    }
};

// One business at a time: of 100,000 sales, or as many as asked.
TaxBusiness& taxBusiness(int sales = kSales)
{
    static std::unique_ptr<TaxBusiness> b;
    static int madeSales = 0;
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    if (!b || madeSales != sales) {
        b.reset();
        b = std::make_unique<TaxBusiness>(sales);
        madeSales = sales;
    }
    service.setDatabasePath(b->path);
    return *b;
}

// Steps `sql`, prepared once in the side's process, over the month's range
// and hands each row to `each`.
template <typename Each>
void stepMonth(sqlite3* db, const char* sql, Each each)
{
    sqlite3_stmt* st = Bench::kept(db, sql);
    sqlite3_bind_text(st, 1, "2024-05-01", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "2024-06-01", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        each(st);
    sqlite3_reset(st);
}

size_t textBytes(sqlite3_stmt* st, int column)
{
    return sqlite3_column_text(st, column) ? size_t(sqlite3_column_bytes(st, column)) : 0;
}

// Whether a text cell (a GSTIN, an e-way bill number) holds more than blanks.
bool holdsText(sqlite3_stmt* st, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    for (int i = 0, n = t ? sqlite3_column_bytes(st, column) : 0; i < n; ++i)
        if (t[i] != ' ' && (t[i] < '\t' || t[i] > '\r'))
            return true;
    return false;
}

// What a return's two sides agree on: the month's documents (first and last
// id, highest first), their taxable value and tax, and the totals of the
// registered and of the others, in paise.
Bench::Figures programReturn(const TaxReturns::ReturnSummary& r)
{
    Bench::Figures f;
    sqlite3_int64 first = 0, last = std::numeric_limits<sqlite3_int64>::max();
    for (const RowTable* rows : {&r.registeredRows, &r.unregisteredRows}) {
        if (rows->isEmpty())
            continue;
        const int id = rows->columnOf(QStringLiteral("id"));
        f.rows += rows->size();
        first = std::max(first, rows->at(0, id).toLongLong());
        last = std::min(last, rows->at(rows->size() - 1, id).toLongLong());
    }
    if (f.rows > 0) {
        f.first = first;
        f.last = last;
    }
    f.paise[0] = (r.registered.taxable + r.unregistered.taxable).paise();
    f.paise[1] = (r.registered.tax + r.unregistered.tax).paise();
    f.paise[2] = r.registered.total.paise();
    f.paise[3] = r.unregistered.total.paise();
    return f;
}

// The bare SQL of the screen's figures: the month's documents with their
// party, newest first, summed by whether the party has a GSTIN, each row's
// shown columns read.
Bench::Figures bareReturn(sqlite3* db, const std::string& table)
{
    static const std::string sales = "SELECT d.id, d.invoice_no, d.date, a.name, a.gst_no, d.subtotal, d.cgst_amount, "
                                     "d.sgst_amount, d.igst_amount, d.total_amount FROM sales d "
                                     "LEFT JOIN accounts a ON a.id = d.account_id "
                                     "WHERE d.date >= ? AND d.date < ? ORDER BY d.id DESC";
    static const std::string purchases = [] {
        std::string sql = sales;
        sql.replace(sql.find("sales"), 5, "purchases");
        return sql;
    }();
    Bench::Figures f;
    size_t shown = 0;
    stepMonth(db, (table == "sales" ? sales : purchases).c_str(), [&](sqlite3_stmt* st) {
        f.row(sqlite3_column_int64(st, 0));
        shown += textBytes(st, 1) + textBytes(st, 2) + textBytes(st, 3);
        const bool registered = holdsText(st, 4);
        const auto paise = [st](int c) { return Bench::paiseOf(sqlite3_column_double(st, c)); };
        f.paise[0] += paise(5);
        f.paise[1] += paise(6) + paise(7) + paise(8);
        f.paise[registered ? 2 : 3] += paise(9);
    });
    benchmark::DoNotOptimize(shown);
    return f;
}

// The program and the bare SQL of each screen alternate, each timed in its
// thread's CPU time (see Bench::compareOn).
void returnMonth(benchmark::State& state, TaxReturns::Register which, const char* table, int sales = kSales)
{
    Bench::compareOn(
        state, taxBusiness(sales).path,
        [which](DatabaseHandle& db) { return programReturn(TaxReturns::loadReturn(db, which, kMonth, kYear)); },
        [](sqlite3* raw, const Bench::SqlArgs& args) { return bareReturn(raw, args.at(0)); }, {table});
    LocalDatabaseService::instance().close();
}
void BM_Gstr1Month(benchmark::State& state)
{
    returnMonth(state, TaxReturns::Register::Sales, "sales", int(state.range(0)));
}
void BM_Gstr2Month(benchmark::State& state)
{
    returnMonth(state, TaxReturns::Register::Purchases, "purchases");
}
// The summary against the sums of its bare SQL (outward supplies, and input
// tax on purchases from registered parties), in its own process: taxable
// value and tax of each, in paise.
void BM_Gstr3bMonth(benchmark::State& state)
{
    Bench::compareOn(
        state, taxBusiness().path,
        [](DatabaseHandle& db) { return Bench::gstr3bFigures(TaxReturns::loadGstr3b(db, kMonth, kYear)); },
        [](sqlite3* raw) {
            Bench::Figures f;
            int at = 0;
            for (const char* sql :
                 {"SELECT " KESTRO_SUM_PAISE("subtotal") ", " KESTRO_SUM_PAISE("cgst_amount") " + " KESTRO_SUM_PAISE(
                      "sgst_amount") " + " KESTRO_SUM_PAISE("igst_amount") " FROM sales WHERE date >= ? AND date < ?",
                  "SELECT " KESTRO_SUM_PAISE("p.subtotal") ", " KESTRO_SUM_PAISE("p.cgst_amount") " + " KESTRO_SUM_PAISE(
                      "p.sgst_amount") " + " KESTRO_SUM_PAISE("p.igst_amount") " FROM purchases p "
                                                                           "JOIN accounts a ON a.id = p.account_id "
                                                                           "WHERE TRIM(IFNULL(a.gst_no, '')) <> '' AND "
                                                                           "p.date >= ? AND p.date < ?"}) {
                stepMonth(raw, sql, [&](sqlite3_stmt* st) {
                    f.paise[at] = sqlite3_column_int64(st, 0);
                    f.paise[at + 1] = sqlite3_column_int64(st, 1);
                });
                at += 2;
            }
            return f;
        });
    LocalDatabaseService::instance().close();
}
// The sales that need a bill, the pending among them (as rows), the first
// and last, and their totals in paise.
void BM_EwayTrackerMonth(benchmark::State& state)
{
    Bench::compareOn(
        state, taxBusiness().path,
        [](DatabaseHandle& db) {
            const TaxReturns::EwayTracker t = TaxReturns::loadEwayTracker(db, kMonth, kYear);
            Bench::Figures f;
            const int id = t.rows.columnOf(QStringLiteral("id"));
            const int total = t.rows.columnOf(QStringLiteral("total_amount"));
            for (qsizetype r = 0; r < t.rows.size(); ++r) {
                f.row(t.rows.at(r, id).toLongLong());
                f.paise[0] += Bench::paiseOf(t.rows.at(r, total).toDouble());
            }
            f.paise[1] = t.required;
            f.paise[2] = t.pending;
            return f;
        },
        [](sqlite3* raw) {
            Bench::Figures f;
            size_t shown = 0;
            stepMonth(raw,
                      "SELECT s.id, s.invoice_no, s.total_amount, s.eway_bill_no, a.name, st.name "
                      "FROM sales s LEFT JOIN accounts a ON a.id = s.account_id "
                      "LEFT JOIN states st ON st.id = a.state_id "
                      "WHERE s.date >= ? AND s.date < ? AND s.total_amount >= 50000 ORDER BY s.id DESC",
                      [&](sqlite3_stmt* st) {
                          f.row(sqlite3_column_int64(st, 0));
                          f.paise[0] += Bench::paiseOf(sqlite3_column_double(st, 2));
                          f.paise[2] += !holdsText(st, 3);
                          shown += textBytes(st, 1) + textBytes(st, 4) + textBytes(st, 5);
                      });
            f.paise[1] = f.rows;
            benchmark::DoNotOptimize(shown);
            return f;
        });
    LocalDatabaseService::instance().close();
}
// The mandi return of a month against its bare SQL in its own process: the
// bills, first and last, gross, mandi tax and net payable in paise.
void BM_MandiReturnsMonth(benchmark::State& state)
{
    Bench::compareOn(
        state, taxBusiness().path,
        [](DatabaseHandle& db) {
            const TaxReturns::MandiReturns m = TaxReturns::loadMandiReturns(db, 3, 2025);
            Bench::Figures f;
            const int id = m.rows.columnOf(QStringLiteral("id"));
            for (qsizetype r = 0; r < m.rows.size(); ++r)
                f.row(m.rows.at(r, id).toLongLong());
            f.paise[0] = m.totalGross.paise();
            f.paise[1] = m.totalMandiTax.paise();
            f.paise[2] = m.totalNetPayable.paise();
            return f;
        },
        [](sqlite3* raw) {
            size_t read = 0;
            const char* sql = "SELECT t.id, t.invoice_no, t.date, t.subtotal, t.mandi_tax_amount, t.cgst_amount, "
                              "t.sgst_amount, t.igst_amount, t.total_amount, a.name AS farmer_name, a.city AS city_name "
                              "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                              "WHERE t.type = 'Purchase' AND t.date >= ?1 AND t.date < ?2 ORDER BY t.date DESC, t.id DESC";
            sqlite3_stmt* st = Bench::kept(raw, sql);
            sqlite3_bind_text(st, 1, "2025-03-", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, "2025-03.", -1, SQLITE_STATIC);
            Bench::Figures f;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    read += size_t(sqlite3_column_bytes(st, c));
                f.row(sqlite3_column_int64(st, 0));
                f.paise[0] += Bench::paiseOf(sqlite3_column_double(st, 3));
                f.paise[1] += Bench::paiseOf(sqlite3_column_double(st, 4));
                f.paise[2] += Bench::paiseOf(sqlite3_column_double(st, 8));
            }
            sqlite3_reset(st);
            benchmark::DoNotOptimize(read);
            return f;
        });
    LocalDatabaseService::instance().close();
}

BENCHMARK(BM_Gstr1Month)->Arg(kSales)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Gstr2Month)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Gstr3bMonth)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EwayTrackerMonth)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MandiReturnsMonth)->Unit(benchmark::kMillisecond)->Iterations(20);
// Last: its business of a million sales replaces the others'.
BENCHMARK(BM_Gstr1Month)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
