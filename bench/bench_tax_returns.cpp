// The month screens of tax and compliance over two years of a large
// business: 10,000 accounts, 100,000 sales (GSTR-1 also over 1,000,000) and 100,000 purchases (plus a
// month of 10,000 purchase bills for the J-form register). GSTR-1 reads a
// book whose bills are saved in date order, as a business saves them, so
// that a month's sales lie together; the other screens read one whose
// bills carry dates drawn at random. Each program path
// runs beside the bare SQL of the same figures in the same run: for GSTR-1,
// GSTR-2, the e-way tracker and the J-forms, the month read through the date
// index, summed and every shown cell folded; each in the fastest form of its
// SQL where it can be written more than one way.
#include "bench_fastest_form.h"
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
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
// triggers as the program's own saves fill them. `inDateOrder` saves the
// sales and purchases by date (a day's in the order drawn), so a month's
// bills follow one another; else each bill gets a day at random.
void fillTax(const QString& path, int sales, bool inDateOrder)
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
    if (inDateOrder) {
        // Each bill's day drawn first; the bills then saved day by day.
        struct Bill {
            int day;
            bool sale;
            int n;
        };
        std::vector<Bill> bills;
        bills.reserve(size_t(sales + kPurchases));
        for (int i = 0; i < sales; ++i)
            bills.push_back({day(rng), true, i});
        for (int i = 0; i < kPurchases; ++i)
            bills.push_back({day(rng), false, i});
        std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.day < b.day; });
        for (const Bill& b : bills)
            add(b.sale ? "Sale" : "Purchase", start.addDays(b.day), b.n);
    } else {
        for (int i = 0; i < sales; ++i)
            add("Sale", start.addDays(day(rng)), i);
        for (int i = 0; i < kPurchases; ++i)
            add("Purchase", start.addDays(day(rng)), i);
    }
    for (int i = 0; i < kMandiMonthBills; ++i)
        add("Purchase", QDate(2025, 3, 1 + i % 31), kPurchases + i);
    sqlite3_finalize(bill);
    ok(sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

struct TaxBusiness {
    QTemporaryDir dir;
    QString path;
    TaxBusiness(int sales, bool inDateOrder)
    {
        path = QDir(dir.path()).filePath(QStringLiteral("kestro_offline_erp.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fillTax(path, sales, inDateOrder);
    }
};

// A business of 100,000 sales, or as many as asked, saved in date order or
// not, made once and kept: the benchmarks run the same in any order,
// without filling one again.
TaxBusiness& taxBusiness(int sales = kSales, bool inDateOrder = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<TaxBusiness>> made;
    auto& b = made[{sales, inDateOrder}];
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    if (!b)
        b = std::make_unique<TaxBusiness>(sales, inDateOrder);
    service.setDatabasePath(b->path);
    return *b;
}

// Steps `sql`, prepared once in the side's process (or `st`, a kept
// statement bound past ?2), over the month's range as ?1 and ?2 and hands
// each row to `each`.
template <typename Each>
void stepMonth(sqlite3* db, const char* sql, Each each, sqlite3_stmt* st = nullptr)
{
    if (!st)
        st = Bench::kept(db, sql);
    sqlite3_bind_text(st, 1, "2024-05-01", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "2024-06-01", -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
        each(st);
    sqlite3_reset(st);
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

// The bare forms of a return's read: the month's documents with their
// party, found through the date index in five ways; the fastest on the file
// is run.
constexpr int kReturnForms = 5;
enum ReturnForm {
    kIndexOrder,  // read as the index gives them, sorted in C
    kSqlSorted,   // sorted by SQL
    kIdsFirst,    // the ids from the index alone, the documents then met in id order
    kIdsSortedInC, // the ids from the index alone sorted in C, each document then read by its id
    kIdRange,     // the ids' span from the index alone, the table then walked down it
};
std::string returnColumnsSql(const std::string& table)
{
    return "SELECT d.id, d.invoice_no, d.voucher_no, d.date, a.name, a.gst_no, d.subtotal, d.cgst_amount, "
           "d.sgst_amount, d.igst_amount, d.total_amount FROM " + table + " d LEFT JOIN accounts a ON a.id = d.account_id "
           "WHERE ";
}
std::string returnFormSql(const std::string& table, int form)
{
    const std::string read = returnColumnsSql(table);
    switch (form) {
    case kIndexOrder: return read + "d.date >= ? AND d.date < ?";
    case kSqlSorted: return read + "d.date >= ? AND d.date < ? ORDER BY d.id DESC";
    case kIdsFirst:
        return read + "d.id IN (SELECT id FROM " + table + " WHERE date >= ? AND date < ?) ORDER BY d.id DESC";
    case kIdsSortedInC: return "SELECT id FROM " + table + " WHERE date >= ? AND date < ?";
    default: return "SELECT min(id), max(id) FROM " + table + " WHERE date >= ? AND date < ?";
    }
}

// The bare SQL of the screen's figures in the form args[1] names
// (ReturnForm), summed by whether the party has a GSTIN, each row's shown
// cells folded.
Bench::Figures bareReturn(sqlite3* db, const std::string& table, int form)
{
    const std::string sql = returnFormSql(table, form);
    Bench::Figures f;
    thread_local std::vector<ReturnRow> rows[2]; // the registered, the others
    rows[0].clear();
    rows[1].clear();
    const auto fold = [&](sqlite3_stmt* st) {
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
    };
    if (form == kIdsSortedInC) {
        thread_local std::vector<sqlite3_int64> ids;
        ids.clear();
        stepMonth(db, sql.c_str(), [](sqlite3_stmt* st) { ids.push_back(sqlite3_column_int64(st, 0)); });
        std::sort(ids.begin(), ids.end(), std::greater<>());
        sqlite3_stmt* one = Bench::kept(db, (returnColumnsSql(table) + "d.id = ?").c_str());
        for (const sqlite3_int64 id : ids) {
            sqlite3_bind_int64(one, 1, id);
            if (sqlite3_step(one) == SQLITE_ROW)
                fold(one);
            sqlite3_reset(one);
        }
    } else if (form == kIdRange) {
        sqlite3_int64 lowest = 0, highest = -1;
        stepMonth(db, sql.c_str(), [&](sqlite3_stmt* st) {
            if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
                lowest = sqlite3_column_int64(st, 0);
                highest = sqlite3_column_int64(st, 1);
            }
        });
        sqlite3_stmt* walk = Bench::kept(
            db, (returnColumnsSql(table) + "d.id <= ?3 AND d.id >= ?4 AND d.date >= ?1 AND d.date < ?2 ORDER BY d.id DESC")
                    .c_str());
        sqlite3_bind_int64(walk, 3, highest);
        sqlite3_bind_int64(walk, 4, lowest);
        stepMonth(db, nullptr, fold, walk);
    } else {
        stepMonth(db, sql.c_str(), fold);
    }
    Bench::Digest cells;
    sqlite3_int64 first = 0, last = std::numeric_limits<sqlite3_int64>::max();
    for (std::vector<ReturnRow>& side : rows) {
        if (side.empty())
            continue;
        if (form == kIndexOrder)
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

// The program and the bare SQL of each screen alternate, each timed in its
// thread's CPU time (see Bench::compareOn); the bare SQL in its fastest form
// (the counter sql_form).
void returnMonth(benchmark::State& state, TaxReturns::Register which, const char* table, const TaxBusiness& book)
{
    const QString path = book.path;
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) { return bareReturn(raw, args.at(0), std::stoi(args.at(1))); };
    const std::optional<Bench::SqlArgs> form = Bench::fastestForm(state, path, Bench::sqlSide(bare), {table}, kReturnForms);
    if (!form)
        return;
    Bench::compareRead(
        state, path, [which](DatabaseHandle& db) { return TaxReturns::loadReturn(db, which, kMonth, kYear); },
        &programReturn, bare, *form);
    LocalDatabaseService::instance().close();
}
void BM_Gstr1Month(benchmark::State& state)
{
    returnMonth(state, TaxReturns::Register::Sales, "sales", taxBusiness(int(state.range(0)), true));
}
void BM_Gstr2Month(benchmark::State& state)
{
    returnMonth(state, TaxReturns::Register::Purchases, "purchases", taxBusiness());
}
// The summary against the fastest plain SQL of its sums (outward supplies,
// and input tax on purchases from registered parties), in its own process:
// taxable value and tax of each, in paise (Bench::bareGstr3b).
void BM_Gstr3bMonth(benchmark::State& state)
{
    const QString path = taxBusiness().path;
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) {
        return Bench::bareGstr3b(raw, "2024-05-01", "2024-06-01", std::stoi(args.at(0)));
    };
    const std::optional<Bench::SqlArgs> form = Bench::fastestForm(state, path, Bench::sqlSide(bare), {}, Bench::kGstr3bForms);
    if (!form)
        return;
    Bench::compareOn(
        state, path, [](DatabaseHandle& db) { return Bench::gstr3bFigures(TaxReturns::loadGstr3b(db, kMonth, kYear)); },
        bare, *form);
    LocalDatabaseService::instance().close();
}
// A cell shown as `dash` when it holds nothing (null or empty), else as stored.
void foldOr(Bench::Digest& d, const RowTable& rows, qsizetype row, int column, const char* dash)
{
    const bool empty = rows.kindAt(row, column) == RowTable::Kind::Null
                       || (rows.kindAt(row, column) == RowTable::Kind::Text && rows.bytesAt(row, column).isEmpty());
    if (empty)
        d.text(dash);
    else
        Bench::foldCell(d, rows, row, column);
}

void foldOr(Bench::Digest& d, sqlite3_stmt* st, int column, const char* dash)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL
        || (sqlite3_column_type(st, column) == SQLITE_TEXT && sqlite3_column_bytes(st, column) == 0))
        d.text(dash);
    else
        Bench::foldCell(d, st, column);
}

// A row's id and its shown cells, for a side that sorts in C.
using ShownRows = std::vector<ReturnRow>;

// The month's rows highest id first (sorted here when the SQL did not sort
// them) folded one after another.
std::uint64_t foldRows(ShownRows& rows, bool sort, Bench::Figures& f)
{
    if (sort)
        std::sort(rows.begin(), rows.end(), [](const ReturnRow& a, const ReturnRow& b) { return a.id > b.id; });
    Bench::Digest cells;
    for (const ReturnRow& r : rows) {
        f.row(r.id);
        cells.then(r.cells);
    }
    return cells.value();
}

// The tracker's figures: the sales that need a bill (first and last,
// highest id first), their totals in paise, the required, pending and
// generated counts, and every cell of the table: invoice and date, party and
// state, amount, and the bill's number and vehicle (or the mark of a missing
// bill).
Bench::Figures programEway(const TaxReturns::EwayTracker& t)
{
    Bench::Figures f;
    Bench::Digest cells;
    const RowTable& rows = t.rows;
    const int id = rows.columnOf(QStringLiteral("id")), date = rows.columnOf(QStringLiteral("date"));
    const int invoice = rows.columnOf(QStringLiteral("invoice_no")), total = rows.columnOf(QStringLiteral("total_amount"));
    const int party = rows.columnOf(QStringLiteral("party_name")), state = rows.columnOf(QStringLiteral("state_name"));
    const int eway = rows.columnOf(QStringLiteral("eway_bill_no")), vehicle = rows.columnOf(QStringLiteral("vehicle_no"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        f.row(rows.at(r, id).toLongLong());
        Bench::Digest d;
        Bench::foldCell(d, rows, r, invoice);
        foldOr(d, rows, r, date, "-");
        Bench::foldCell(d, rows, r, party);
        Bench::foldCell(d, rows, r, state);
        const sqlite3_int64 amount = Bench::paiseOf(rows.at(r, total).toDouble());
        d.number(amount);
        f.paise[0] += amount;
        if (TaxReturns::hasEwayBill(rows.row(r))) {
            Bench::foldCell(d, rows, r, eway);
            foldOr(d, rows, r, vehicle, "N/A");
        } else {
            d.blank();
        }
        cells.then(d.value());
    }
    f.paise[1] = t.required;
    f.paise[2] = t.pending;
    f.paise[3] = t.completed;
    f.cells = cells.value();
    return f;
}

// The tracker by plain SQL over the month through the date index: args[0]
// "0" leaves the rows in the index's order and sorts them here, "1" sorts
// them by SQL.
Bench::Figures bareEway(sqlite3* raw, const Bench::SqlArgs& args)
{
    const bool sqlSorts = args.at(0) == "1";
    thread_local ShownRows rows;
    rows.clear();
    Bench::Figures f;
    stepMonth(raw,
              sqlSorts ? "SELECT s.id, s.invoice_no, s.voucher_no, s.date, s.total_amount, s.eway_bill_no, s.vehicle_no, "
                         "a.name, st.name FROM sales s LEFT JOIN accounts a ON a.id = s.account_id "
                         "LEFT JOIN states st ON st.id = a.state_id "
                         "WHERE s.date >= ? AND s.date < ? AND s.total_amount >= 50000 ORDER BY s.id DESC"
                       : "SELECT s.id, s.invoice_no, s.voucher_no, s.date, s.total_amount, s.eway_bill_no, s.vehicle_no, "
                         "a.name, st.name FROM sales s LEFT JOIN accounts a ON a.id = s.account_id "
                         "LEFT JOIN states st ON st.id = a.state_id "
                         "WHERE s.date >= ? AND s.date < ? AND s.total_amount >= 50000",
              [&](sqlite3_stmt* st) {
                  Bench::Digest d;
                  // The invoice number, else the voucher number, else "-".
                  if (sqlite3_column_type(st, 1) == SQLITE_NULL && sqlite3_column_type(st, 2) == SQLITE_NULL)
                      d.text("-");
                  else
                      Bench::foldCell(d, st, sqlite3_column_type(st, 1) == SQLITE_NULL ? 2 : 1);
                  foldOr(d, st, 3, "-");
                  if (sqlite3_column_type(st, 7) == SQLITE_NULL)
                      d.text("Unknown Party");
                  else
                      Bench::foldCell(d, st, 7);
                  if (sqlite3_column_type(st, 8) == SQLITE_NULL)
                      d.text("Unknown State");
                  else
                      Bench::foldCell(d, st, 8);
                  const sqlite3_int64 amount = Bench::paiseOf(sqlite3_column_double(st, 4));
                  d.number(amount);
                  f.paise[0] += amount;
                  if (holdsText(st, 5)) {
                      Bench::foldCell(d, st, 5);
                      foldOr(d, st, 6, "N/A");
                      ++f.paise[3];
                  } else {
                      d.blank();
                      ++f.paise[2];
                  }
                  rows.push_back({sqlite3_column_int64(st, 0), d.value()});
              });
    f.cells = foldRows(rows, !sqlSorts, f);
    f.paise[1] = f.rows;
    return f;
}

void BM_EwayTrackerMonth(benchmark::State& state)
{
    const QString path = taxBusiness().path;
    const auto bare = [](sqlite3* raw, const Bench::SqlArgs& args) { return bareEway(raw, args); };
    const std::optional<Bench::SqlArgs> form = Bench::fastestForm(state, path, Bench::sqlSide(bare), {}, 2);
    if (!form)
        return;
    Bench::compareRead(
        state, path, [](DatabaseHandle& db) { return TaxReturns::loadEwayTracker(db, kMonth, kYear); }, &programEway, bare,
        *form);
    LocalDatabaseService::instance().close();
}

// The J-form register's figures: the month's bills (first and last, newest
// first), gross, mandi tax and net payable in paise as the summary shows
// them, and every cell of the table: bill number and date, farmer and city,
// gross, tax (CGST + SGST + IGST) and net total.
Bench::Figures programMandi(const TaxReturns::MandiReturns& m)
{
    Bench::Figures f;
    Bench::Digest cells;
    const RowTable& rows = m.rows;
    const int id = rows.columnOf(QStringLiteral("id")), invoice = rows.columnOf(QStringLiteral("invoice_no"));
    const int date = rows.columnOf(QStringLiteral("date")), subtotal = rows.columnOf(QStringLiteral("subtotal"));
    const int cgst = rows.columnOf(QStringLiteral("cgst_amount")), total = rows.columnOf(QStringLiteral("total_amount"));
    const int farmer = rows.columnOf(QStringLiteral("farmer_name")), city = rows.columnOf(QStringLiteral("city_name"));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        f.row(rows.at(r, id).toLongLong());
        const bool noInvoice = rows.kindAt(r, invoice) == RowTable::Kind::Null;
        if (noInvoice)
            cells.text("-");
        else
            Bench::foldCell(cells, rows, r, invoice);
        if (rows.kindAt(r, date) == RowTable::Kind::Null)
            cells.text("-");
        else
            Bench::foldCell(cells, rows, r, date);
        if (rows.kindAt(r, farmer) == RowTable::Kind::Null)
            cells.text("Unknown Farmer");
        else
            Bench::foldCell(cells, rows, r, farmer);
        if (rows.kindAt(r, city) == RowTable::Kind::Null)
            cells.text("Unknown City");
        else
            Bench::foldCell(cells, rows, r, city);
        Bench::foldMoney(cells, rows.at(r, subtotal).toDouble());
        Bench::foldMoney(cells, rows.at(r, cgst).toDouble() + rows.at(r, cgst + 1).toDouble()
                                    + rows.at(r, cgst + 2).toDouble());
        Bench::foldMoney(cells, rows.at(r, total).toDouble());
    }
    f.paise[0] = m.totalGross.paise();
    f.paise[1] = m.totalMandiTax.paise();
    f.paise[2] = m.totalNetPayable.paise();
    f.cells = cells.value();
    return f;
}

// The mandi return of a month against its bare SQL in its own process: the
// (type, date) index read backwards gives the bills newest first with no sort.
void BM_MandiReturnsMonth(benchmark::State& state)
{
    Bench::compareRead(
        state, taxBusiness().path, [](DatabaseHandle& db) { return TaxReturns::loadMandiReturns(db, 3, 2025); },
        &programMandi,
        [](sqlite3* raw) {
            const char* sql = "SELECT t.id, t.invoice_no, t.date, t.subtotal, t.mandi_tax_amount, t.cgst_amount, "
                              "t.sgst_amount, t.igst_amount, t.total_amount, a.name, a.city "
                              "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                              "WHERE t.type = 'Purchase' AND t.date >= ?1 AND t.date < ?2 ORDER BY t.date DESC, t.id DESC";
            sqlite3_stmt* st = Bench::kept(raw, sql);
            sqlite3_bind_text(st, 1, "2025-03-", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, "2025-03.", -1, SQLITE_STATIC);
            Bench::Figures f;
            Bench::Digest cells;
            const auto orText = [&](int column, const char* absent) {
                if (sqlite3_column_type(st, column) == SQLITE_NULL)
                    cells.text(absent);
                else
                    Bench::foldCell(cells, st, column);
            };
            while (sqlite3_step(st) == SQLITE_ROW) {
                f.row(sqlite3_column_int64(st, 0));
                orText(1, "-");
                orText(2, "-");
                orText(9, "Unknown Farmer");
                orText(10, "Unknown City");
                const sqlite3_int64 gross = Bench::paiseOf(sqlite3_column_double(st, 3));
                const sqlite3_int64 net = Bench::paiseOf(sqlite3_column_double(st, 8));
                cells.number(gross);
                Bench::foldMoney(cells, sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6)
                                            + sqlite3_column_double(st, 7));
                cells.number(net);
                f.paise[0] += gross;
                f.paise[1] += Bench::paiseOf(sqlite3_column_double(st, 4));
                f.paise[2] += net;
            }
            sqlite3_reset(st);
            f.cells = cells.value();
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
