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
#include <cstdint>
#include <limits>
#include <map>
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

// A business of 100,000 sales, or as many as asked, made once and kept: the
// benchmarks run the same in any order, without filling one again.
TaxBusiness& taxBusiness(int sales = kSales)
{
    static std::map<int, std::unique_ptr<TaxBusiness>> made;
    auto& b = made[sales];
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    if (!b)
        b = std::make_unique<TaxBusiness>(sales);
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

// One document's shown cells folded: its number and date, its party's name
// and GSTIN, taxable value, tax and total (to the paisa).
struct ReturnRow {
    sqlite3_int64 id;
    std::uint64_t cells;
};

// What a return's two sides agree on: the month's documents (first and last
// id, highest first), their taxable value and tax, the totals of the
// registered and of the others, in paise, and every cell of both tables
// (the registered, then the others, each highest id first).
Bench::Figures programReturn(const TaxReturns::ReturnSummary& r)
{
    Bench::Figures f;
    Bench::Digest cells;
    sqlite3_int64 first = 0, last = std::numeric_limits<sqlite3_int64>::max();
    for (const RowTable* rows : {&r.registeredRows, &r.unregisteredRows}) {
        if (rows->isEmpty())
            continue;
        const int id = rows->columnOf(QStringLiteral("id"));
        const int invoice = rows->columnOf(QStringLiteral("invoice_no")), date = rows->columnOf(QStringLiteral("date"));
        const int party = rows->columnOf(QStringLiteral("party_name")), gstin = rows->columnOf(QStringLiteral("gstin"));
        const int subtotal = rows->columnOf(QStringLiteral("subtotal")), total = rows->columnOf(QStringLiteral("total_amount"));
        const int cgst = rows->columnOf(QStringLiteral("cgst_amount"));
        f.rows += rows->size();
        first = std::max(first, rows->at(0, id).toLongLong());
        last = std::min(last, rows->at(rows->size() - 1, id).toLongLong());
        for (qsizetype row = 0; row < rows->size(); ++row) {
            Bench::Digest d;
            for (const int c : {invoice, date, party, gstin})
                Bench::foldCell(d, *rows, row, c);
            Bench::foldMoney(d, rows->at(row, subtotal).toDouble());
            d.number(Bench::paiseOf(rows->at(row, cgst).toDouble()) + Bench::paiseOf(rows->at(row, cgst + 1).toDouble())
                     + Bench::paiseOf(rows->at(row, cgst + 2).toDouble()));
            Bench::foldMoney(d, rows->at(row, total).toDouble());
            cells.then(d.value());
        }
    }
    if (f.rows > 0) {
        f.first = first;
        f.last = last;
    }
    f.paise[0] = (r.registered.taxable + r.unregistered.taxable).paise();
    f.paise[1] = (r.registered.tax + r.unregistered.tax).paise();
    f.paise[2] = r.registered.total.paise();
    f.paise[3] = r.unregistered.total.paise();
    f.cells = cells.value();
    return f;
}

// The bare forms of a return's read: the month's documents with their party,
// found through the date index in three ways; the fastest on the file is run.
constexpr int kReturnForms = 3;
std::string returnFormSql(const std::string& table, int form)
{
    const std::string read = "SELECT d.id, d.invoice_no, d.voucher_no, d.date, a.name, a.gst_no, d.subtotal, "
                             "d.cgst_amount, d.sgst_amount, d.igst_amount, d.total_amount FROM " + table +
                             " d LEFT JOIN accounts a ON a.id = d.account_id WHERE ";
    switch (form) {
    case 0: return read + "d.date >= ? AND d.date < ?"; // read as the index gives them, the ids sorted in C
    case 1: return read + "d.date >= ? AND d.date < ? ORDER BY d.id DESC"; // sorted by SQL
    default: // the ids from the index alone, the documents then met in id order
        return read + "d.id IN (SELECT id FROM " + table + " WHERE date >= ? AND date < ?) ORDER BY d.id DESC";
    }
}

// The bare SQL of the screen's figures in the form args[1] names
// (returnFormSql), summed by whether the party has a GSTIN, each row's shown
// cells folded.
Bench::Figures bareReturn(sqlite3* db, const std::string& table, int form)
{
    const std::string sql = returnFormSql(table, form);
    Bench::Figures f;
    thread_local std::vector<ReturnRow> rows[2]; // the registered, the others
    rows[0].clear();
    rows[1].clear();
    stepMonth(db, sql.c_str(), [&](sqlite3_stmt* st) {
        const bool registered = holdsText(st, 5);
        const auto paise = [st](int c) { return Bench::paiseOf(sqlite3_column_double(st, c)); };
        Bench::Digest d;
        // The invoice number, else the voucher number, else "-".
        if (sqlite3_column_type(st, 1) == SQLITE_NULL && sqlite3_column_type(st, 2) == SQLITE_NULL)
            d.text("-");
        else
            Bench::foldCell(d, st, sqlite3_column_type(st, 1) == SQLITE_NULL ? 2 : 1);
        Bench::foldCell(d, st, 3);
        if (sqlite3_column_type(st, 4) == SQLITE_NULL)
            d.text("Unknown Party");
        else
            Bench::foldCell(d, st, 4);
        if (registered) {
            // The GSTIN trimmed, as shown.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
            size_t from = 0, to = size_t(sqlite3_column_bytes(st, 5));
            const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
            while (from < to && space(t[from]))
                ++from;
            while (to > from && space(t[to - 1]))
                --to;
            d.text(t + from, to - from);
        } else {
            d.text("", 0); // no GSTIN shows as an empty one
        }
        const sqlite3_int64 taxable = paise(6), tax = paise(7) + paise(8) + paise(9), total = paise(10);
        d.number(taxable);
        d.number(tax);
        d.number(total);
        f.paise[0] += taxable;
        f.paise[1] += tax;
        f.paise[registered ? 2 : 3] += total;
        rows[registered ? 0 : 1].push_back({sqlite3_column_int64(st, 0), d.value()});
    });
    Bench::Digest cells;
    sqlite3_int64 first = 0, last = std::numeric_limits<sqlite3_int64>::max();
    for (std::vector<ReturnRow>& side : rows) {
        if (side.empty())
            continue;
        if (form == 0)
            std::sort(side.begin(), side.end(), [](const ReturnRow& a, const ReturnRow& b) { return a.id > b.id; });
        f.rows += sqlite3_int64(side.size());
        first = std::max(first, side.front().id);
        last = std::min(last, side.back().id);
        for (const ReturnRow& r : side)
            cells.then(r.cells);
    }
    if (f.rows > 0) {
        f.first = first;
        f.last = last;
    }
    f.cells = cells.value();
    return f;
}

// The fastest of the bare forms on this file: each timed three times in the
// bare-SQL side's process.
int fastestReturnForm(const QString& path, const std::string& table, Bench::SqlFn side)
{
    Bench::SqlProcess process(path);
    int best = 0;
    double fastest = std::numeric_limits<double>::infinity();
    for (int form = 0; form < kReturnForms; ++form) {
        process.run(side, {table, std::to_string(form)}); // untimed: prepares
        for (int pass = 0; pass < 3; ++pass) {
            const double ms = process.run(side, {table, std::to_string(form)}).ms;
            if (ms < fastest) {
                fastest = ms;
                best = form;
            }
        }
    }
    return best;
}

// The program and the bare SQL of each screen alternate, each timed in its
// thread's CPU time (see Bench::compareOn); the bare SQL in its fastest form
// (the counter sql_form).
void returnMonth(benchmark::State& state, TaxReturns::Register which, const char* table, int sales = kSales)
{
    const QString path = taxBusiness(sales).path;
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) { return bareReturn(raw, args.at(0), std::stoi(args.at(1))); };
    int form = 0;
    try {
        form = fastestReturnForm(path, table, Bench::sqlSide(bare));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Bench::compareRead(
        state, path, [which](DatabaseHandle& db) { return TaxReturns::loadReturn(db, which, kMonth, kYear); },
        &programReturn, bare, {table, std::to_string(form)});
    state.counters["sql_form"] = form;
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
// The summary against the fastest plain SQL of its sums (outward supplies,
// and input tax on purchases from registered parties), in its own process:
// taxable value and tax of each, in paise (Bench::bareGstr3b).
void BM_Gstr3bMonth(benchmark::State& state)
{
    Bench::compareOn(
        state, taxBusiness().path,
        [](DatabaseHandle& db) { return Bench::gstr3bFigures(TaxReturns::loadGstr3b(db, kMonth, kYear)); },
        [](sqlite3* raw) { return Bench::bareGstr3b(raw, "2024-05-01", "2024-06-01"); });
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
BENCHMARK(BM_Gstr1Month)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
