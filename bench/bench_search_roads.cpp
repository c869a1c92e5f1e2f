// A search's first window of the sales register over a million sales, by the
// road it takes: every row read through (formerly the road of any search
// with more than 10,000 candidates) and the program as it is. The queries: common (every sale), a party's
// (about 11,000 sales spread over the book), rare (one old sale), rare but
// many (20,000 sales, all older than the newest 930,000) and many, all old
// (80,000 among the oldest 100,000). Times are this thread's CPU, the
// fastest of the passes. BM_SalesAmongOthers: the register's reads over
// 10,000 invoice sales, alone and under a million rows of other kinds.
//
// BM_SearchRead times the sales register's first window (alone and of a search) beside
// the best plain SQL of the same rows (checked equal), alternately, over
// 100,000 and 1,000,000 sales (the first window also over books whose sales
// are each of another day, no date met twice in a window): the search index joined to the table where it
// answers best (a rare number, a party's sales), the table read through
// where every row matches or, for a party's sales, where that is faster.
#include "bench_fixture.h"
#include "bench_sql_forms.h"
#include "services/register_page.h"
#include "services/sale_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace Bench;

constexpr int kSales = 1000000;
constexpr int kOldFirst = 50001;
constexpr int kOldLast = 70000;

struct Query {
    const char* name;
    const char* text;
};
const Query kQueries[] = {
    {"common", "inv-0"},
    {"party", "party 12"},
    {"rare", "INV-0000007"},
    {"rare but many", "old-"},
    {"many, all old", "inv-00"},
};

struct RoadSetting {
    const char* name;
    int limit;
};
const RoadSetting kRoads[] = {
    {"read through", -1},
    {"program", 0}, // as shipped
};

// The sales among the oldest that carry OLD- numbers, in a book of `sales`:
// all of one day, or (`manyDates`) each sale of a day of its own over ten
// years, as a book whose bills were entered late and out of order keeps them.
void fillSales(sqlite3* raw, int sales, bool manyDates = false)
{
    Insert account(raw, "INSERT INTO accounts (id, tenant_id, name, type, account_group_id) "
                        "VALUES (?, 1, ?, 'Customer', 11)");
    for (int i = 1; i <= 10000; ++i)
        account.row({sqlite3_int64(100000 + i), "Party " + std::to_string(i) + " Traders"});
    Insert sale(raw, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, "
                     "total_amount, amount_paid, payment_method) VALUES (1, 'Sale', 0, ?, ?, ?, 100, 0, 'Credit')");
    char number[32];
    const QDate last(2026, 1, 5);
    for (int i = 1; i <= sales; ++i) {
        std::snprintf(number, sizeof number, "%s-%07d", i >= kOldFirst && i <= kOldLast ? "OLD" : "INV", i);
        const QDate day = manyDates ? last.addDays(-(qint64(i) * 7919 % 3650)) : last;
        sale.row({sqlite3_int64(100001 + i % 10000), std::string(number), day.toString(Qt::ISODate).toStdString()});
    }
}

SeededDatabase& book()
{
    static SeededDatabase db(QStringLiteral("kestro_offline_erp.db"), [](sqlite3* raw) { fillSales(raw, kSales); });
    return db;
}

// The sales register's first window of `query` on the book at `path`, read
// on a connection opened as the program's: the fastest pass in this
// thread's CPU time, and the rows read.
std::pair<double, qsizetype> fastestFirstWindow(benchmark::State& state, const QString& path, const char* query)
{
    sqlite3* raw = openProgramSide(path);
    double best = std::numeric_limits<double>::infinity();
    qsizetype rows = 0;
    {
        DatabaseHandle db(raw);
        for (auto _ : state) {
            const double start = cpuMs();
            rows = SaleService::loadSalesPage(db, QString::fromLatin1(query), std::nullopt, 200).sales.size();
            best = std::min(best, cpuMs() - start);
        }
    }
    releaseStatements(raw);
    sqlite3_close(raw);
    return {best, rows};
}

void BM_SearchRoad(benchmark::State& state)
{
    const Query& query = kQueries[state.range(0)];
    const RoadSetting& road = kRoads[state.range(1)];
    state.SetLabel(std::string(query.name) + ", " + road.name);
    const int defaultLimit = RegisterPage::candidateLimit();
    RegisterPage::setCandidateLimit(road.limit ? road.limit : defaultLimit);
    const auto [best, rows] = fastestFirstWindow(state, book().path(), query.text);
    RegisterPage::setCandidateLimit(defaultLimit);
    if (rows < 1)
        state.SkipWithError("the search found nothing");
    state.counters["first_window_ms"] = best;
    state.counters["rows"] = double(rows);
}

// A book of each size and dating, kept: benchmarks taken in random order
// would otherwise fill a million sales again at every turn of size.
SeededDatabase& bookOf(int sales, bool manyDates)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<SeededDatabase>> made;
    std::unique_ptr<SeededDatabase>& book = made[{sales, manyDates}];
    if (!book)
        book = std::make_unique<SeededDatabase>(QStringLiteral("sales_%1%2.db").arg(sales).arg(manyDates ? "_dated" : ""),
                                                [sales, manyDates](sqlite3* raw) { fillSales(raw, sales, manyDates); });
    return *book;
}

// The sales register's columns, newest first, a window and one past it.
constexpr char kSaleColumns[] =
    "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
    "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
    "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL) ";

struct ReadQuery {
    const char* name;
    const char* text;
    // The best SQL's filters, the faster of them timed: ?1 the LIKE pattern,
    // ?2 the index's query.
    std::vector<const char*> wheres;
};
const ReadQuery kReads[] = {
    // The register's first window, no search: the sales newest first.
    {"first window", "", {""}},
    {"rare number", "INV-0000123",
     {"AND t.id IN (SELECT rowid FROM transaction_search WHERE transaction_search MATCH '{invoice_no} : ' || ?2) "
      "AND t.invoice_no LIKE ?1 "}},
    // The party's sales by its index and sorted, or the sales read newest
    // first keeping the party's (faster once its sales are many).
    {"party", "party 12",
     {"AND t.account_id IN (SELECT rowid FROM account_search WHERE account_search MATCH '{name} : ' || ?2) "
      "AND a.name LIKE ?1 ",
      "AND +t.account_id IN (SELECT rowid FROM account_search WHERE account_search MATCH '{name} : ' || ?2) "
      "AND a.name LIKE ?1 "}},
    {"common", "inv-0", {"AND (a.name LIKE ?1 OR t.invoice_no LIKE ?1) "}},
};

// A sales window's cells as both sides fold them, by what each column
// shows: the id and the party's id as numbers (a sale with no customer a
// blank), the amounts to the paisa, the texts as their bytes (an empty or
// missing one a blank).
void foldText(Digest& d, const char* bytes, size_t size)
{
    if (size == 0)
        d.blank();
    else
        d.text(bytes, size);
}
enum class Shown { Number, Text, Money };
constexpr Shown kSaleCells[] = {Shown::Number, Shown::Text, Shown::Text,  Shown::Money,
                                Shown::Money,  Shown::Number, Shown::Text, Shown::Text};

// The window by the best SQL's form `form`: its ids when asked, and the
// figures of its first 200 rows, each cell read as its kind and folded.
Figures bestSqlWindow(sqlite3* raw, const ReadQuery& q, size_t form, std::vector<qint64>* ids = nullptr)
{
    const std::string sql = std::string(kSaleColumns) + q.wheres.at(form) + "ORDER BY t.id DESC LIMIT 201";
    sqlite3_stmt* st = kept(raw, sql.c_str());
    const std::string like = std::string("%") + q.text + "%";
    const std::string match = "(\"" + QString::fromLatin1(q.text).toLower().toStdString() + "\")";
    sqlite3_bind_text(st, 1, like.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, match.c_str(), -1, SQLITE_TRANSIENT);
    Figures f;
    Digest cells;
    while (sqlite3_step(st) == SQLITE_ROW && f.rows < 200) {
        const sqlite3_int64 id = sqlite3_column_int64(st, 0);
        if (ids)
            ids->push_back(id);
        f.row(id);
        for (int c = 0; c < int(std::size(kSaleCells)); ++c) {
            switch (kSaleCells[c]) {
            case Shown::Number:
                if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    cells.blank();
                else
                    cells.number(sqlite3_column_int64(st, c));
                break;
            case Shown::Money: foldMoney(cells, sqlite3_column_double(st, c)); break;
            case Shown::Text: {
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                foldText(cells, bytes, bytes ? size_t(sqlite3_column_bytes(st, c)) : 0);
            }
            }
        }
    }
    sqlite3_reset(st);
    f.cells = cells.value();
    return f;
}

std::vector<qint64> bestSqlIds(sqlite3* raw, const ReadQuery& q, size_t form)
{
    std::vector<qint64> ids;
    bestSqlWindow(raw, q, form, &ids);
    return ids;
}

// The window as the sales register reads it.
RegisterPage::Window programWindow(DatabaseHandle& db, const ReadQuery& q)
{
    return SaleService::loadSalesWindow(db, QString::fromLatin1(q.text), std::nullopt, 200);
}

std::vector<qint64> programIds(DatabaseHandle& db, const ReadQuery& q)
{
    const RowTable rows = programWindow(db, q).rows;
    std::vector<qint64> ids;
    for (qsizetype r = 0; r < rows.size(); ++r)
        ids.push_back(rows.at(r, 0).toLongLong());
    return ids;
}

// The program's window folded as the SQL's is.
Figures programFigures(const RegisterPage::Window& window)
{
    const RowTable& rows = window.rows;
    Figures f;
    Digest cells;
    for (qsizetype r = 0; r < rows.size() && f.rows < 200; ++r) {
        f.row(rows.at(r, 0).toLongLong());
        for (int c = 0; c < int(std::size(kSaleCells)); ++c) {
            const bool null = rows.kindAt(r, c) == RowTable::Kind::Null;
            switch (kSaleCells[c]) {
            case Shown::Number:
                if (null)
                    cells.blank();
                else
                    cells.number(rows.at(r, c).toLongLong());
                break;
            case Shown::Money: foldMoney(cells, rows.at(r, c).toDouble()); break;
            case Shown::Text: {
                const QByteArray utf8 = null ? QByteArray() : rows.at(r, c).toString().toUtf8();
                foldText(cells, utf8.constData(), size_t(utf8.size()));
            }
            }
        }
    }
    f.cells = cells.value();
    return f;
}

// The query in args[0] by its form in args[1], in the bare-SQL side's process.
double bestSqlSide(sqlite3* raw, const SqlArgs& args)
{
    return double(bestSqlWindow(raw, kReads[std::stoul(args.at(0))], std::stoul(args.at(1))).rows);
}

void BM_SearchRead(benchmark::State& state)
{
    const ReadQuery& q = kReads[state.range(0)];
    const int sales = int(state.range(1));
    const bool manyDates = state.range(2) != 0;
    state.SetLabel(std::string(q.name) + (manyDates ? ", a day per sale" : ""));
    const QString path = bookOf(sales, manyDates).path();
    // The same rows first (the program reads one past its window too, then
    // drops it), and the fastest form of the best SQL on this book.
    const std::optional<size_t> form = fastestSqlForm(
        state, path, [&q](DatabaseHandle& db) { return programIds(db, q); }, 1, q.wheres.size(),
        [&q](sqlite3* raw, size_t f) { return bestSqlIds(raw, q, f); }, &bestSqlSide, {std::to_string(state.range(0))});
    if (!form)
        return;
    // Both sides fold every cell of the window.
    compareRead(
        state, path, [&q](DatabaseHandle& db) { return programWindow(db, q); }, &programFigures,
        [](sqlite3* raw, const SqlArgs& a) {
            return bestSqlWindow(raw, kReads[std::stoul(a.at(0))], std::stoul(a.at(1)));
        },
        {std::to_string(state.range(0)), std::to_string(*form)});
}

// The sales register over 10,000 invoice sales, alone and with 1,000,000
// POS sales (walk-in) and purchases (from suppliers of their own) saved
// after them: its first window and a search's, each the fastest of its
// passes in this thread's CPU time. The register reads its own rows alone,
// so both books give the same figures.
constexpr int kInvoiceSales = 10000;

void fillSalesUnderOthers(sqlite3* raw, int others)
{
    fillSales(raw, kInvoiceSales);
    Insert supplier(raw, "INSERT INTO accounts (id, tenant_id, name, type, account_group_id) "
                         "VALUES (?, 1, ?, 'Supplier', 12)");
    for (int i = 1; i <= 100; ++i)
        supplier.row({sqlite3_int64(200000 + i), "Mill " + std::to_string(i)});
    Insert other(raw, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, "
                      "total_amount, amount_paid, payment_method) VALUES (1, ?, ?, ?, ?, '2026-01-06', 50, 50, 'Cash')");
    char number[32];
    for (int i = 1; i <= others; ++i) {
        const bool pos = i % 2;
        std::snprintf(number, sizeof number, "%s-%07d", pos ? "POS" : "PUR", i);
        other.row({std::string(pos ? "Sale" : "Purchase"), sqlite3_int64(pos ? 1 : 0),
                   pos ? Value{} : Value{sqlite3_int64(200001 + i % 100)}, std::string(number)});
    }
    check(sqlite3_exec(raw, "ANALYZE", nullptr, nullptr, nullptr), raw, "analyze");
}

const Query kAmongOthers[] = {
    {"first window", ""},
    {"rare number", "INV-0000123"},
    {"party", "party 12"},
    {"common", "inv-0"},
};

void BM_SalesAmongOthers(benchmark::State& state)
{
    const Query& q = kAmongOthers[state.range(0)];
    const int others = int(state.range(1));
    state.SetLabel(std::string(q.name) + (others ? ", under 1,000,000 POS sales and purchases" : ", alone"));
    // A book of each kind, kept, as bookOf keeps its.
    static std::map<int, std::unique_ptr<SeededDatabase>> books;
    std::unique_ptr<SeededDatabase>& made = books[others];
    if (!made)
        made = std::make_unique<SeededDatabase>(QStringLiteral("among_%1.db").arg(others),
                                                [others](sqlite3* raw) { fillSalesUnderOthers(raw, others); });
    const auto [best, rows] = fastestFirstWindow(state, made->path(), q.text);
    if (rows < 1)
        state.SkipWithError("the register read nothing");
    state.counters["program_ms"] = best;
    state.counters["rows"] = double(rows);
    state.counters["load"] = machineLoad();
}

const bool registered = [] {
    for (int others : {0, 1000000}) {
        for (int q = 0; q < int(std::size(kAmongOthers)); ++q)
            benchmark::RegisterBenchmark("BM_SalesAmongOthers", BM_SalesAmongOthers)
                ->Args({q, others})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
    }
    // One book of each size: every query of a size before the next size;
    // then the first window of a book whose newest sales are each of another day.
    for (int sales : {100000, 1000000}) {
        for (int q = 0; q < int(std::size(kReads)); ++q)
            benchmark::RegisterBenchmark("BM_SearchRead", BM_SearchRead)
                ->Args({q, sales, 0})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(7);
    }
    for (int sales : {100000, 1000000})
        benchmark::RegisterBenchmark("BM_SearchRead", BM_SearchRead)
            ->Args({0, sales, 1})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    for (int q = 0; q < int(std::size(kQueries)); ++q) {
        for (int r = 0; r < int(std::size(kRoads)); ++r)
            benchmark::RegisterBenchmark("BM_SearchRoad", BM_SearchRoad)
                ->Args({q, r})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }
    return true;
}();

} // namespace
