// The sales register over a long book (n sales, a tenth as many counter
// sales between them, 10,000 customers): the first rows painted from the
// screen's opening, a search's first matches painted from the end of the
// pause, the next window on scrolling, and memory, beside the bare SQL of the
// same first window. BM_SalesRegisterWhole reads every sale before showing
// any, as the register did before it read windows.
#include "bench_fixture.h"
#include "services/local_db_service.h"
#include "services/sale_service.h"
#include "views/sales/sales_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <map>
#include <memory>

namespace {

using namespace Bench;

void fillSales(sqlite3* db, int n)
{
    // Party ids start at 100001, and the sales below choose their account with the same offset, so
    // i = 7 belongs to party 8 and i = 10000 wraps round to party 1.
    Insert account(db, "INSERT INTO accounts (id, tenant_id, name, type, account_group_id) VALUES (?, 1, ?, 'Customer', 11)");
    for (int i = 1; i <= 10000; ++i)
        account.row({sqlite3_int64(100000 + i), "Party " + std::to_string(i) + " Traders"});
    Insert sale(db, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, total_amount, "
                    "amount_paid, payment_method) VALUES (1, 'Sale', ?, ?, ?, '2026-01-05', ?, ?, 'Credit')");
    char invoice[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(invoice, sizeof invoice, "INV-%07d", i);
        // Totals run from 1000 to 1096, and every third sale has nothing paid. Sale 3 is 1003 with
        // all of it due, sale 4 is 1004 with 4 due, and sale 97 is 1000 and fully paid.
        sale.row({sqlite3_int64(0), sqlite3_int64(100001 + i % 10000), std::string(invoice), 1000.0 + i % 97,
                  double(i % 3 ? 1000 : 0)});
        // Counter sales are inserted among the others and have no account, so a register read in
        // id order has to step over them: about 20 on the way to its first 201 rows.
        if (i % 10 == 0) {
            std::snprintf(invoice, sizeof invoice, "POS-%07d", i);
            sale.row({sqlite3_int64(1), Value(), std::string(invoice), 50.0, 50.0});
        }
    }
}

SeededDatabase& book(int n)
{
    static std::map<int, std::unique_ptr<SeededDatabase>> made;
    // Looking up a new size adds an empty pointer, which the test below fills. Each book then
    // stays for the life of the process, so the benchmarks that ask for the same size share it.
    auto& b = made[n];
    if (!b)
        b = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"), [n](sqlite3* db) { fillSales(db, n); });
    b->use();
    // A trivial read waited for to its end, so the database thread has already answered once on
    // this book before a caller starts its clock.
    LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql(QStringLiteral("SELECT 1")).size(); }).result();
    return *b;
}

// The first window as the register reads it, and the whole book as it was read before.
const char* kFirstWindowSql =
    "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
    "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
    "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL) ORDER BY t.id DESC LIMIT 201";
// The plus before t.type keeps SQLite from using an index for that term, leaving it free to walk
// the table by id. searchSql() looks for " ORDER BY" in this text, so the clause must stay, with
// the space before it.
const char* kWholeSql =
    "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.amount_paid, t.account_id, t.payment_method, "
    "a.name AS party_name FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
    "WHERE +t.type = 'Sale' AND (t.is_pos = 0 OR t.is_pos IS NULL) ORDER BY t.id DESC";
// The best plain SQL of a search's first window (ASCII LIKE, the same scan).
std::string searchSql(const std::string& query)
{
    // Replacing zero characters inserts the filter just before the ORDER BY, so it joins the WHERE
    // clause, and the limit goes on at the end.
    return std::string(kWholeSql).replace(std::string(kWholeSql).find(" ORDER BY"), 0,
                                          " AND (a.name LIKE '%" + query + "%' OR t.invoice_no LIKE '%" + query + "%')") +
           " LIMIT 201";
}

double searchMs(RegisterFrame* frame, const QString& query, benchmark::State& state)
{
    // A negative time means the search did not finish. It marks the run as failed but is still
    // returned, so the caller carries on to its clean-up.
    const double ms = searchPaintedMs(frame, query);
    if (ms < 0)
        state.SkipWithError("search did not finish");
    return ms;
}

void BM_SalesRegister(benchmark::State& state)
{
    const int n = int(state.range(0));
    SeededDatabase& b = book(n);
    const std::string rare = "INV-0000007"; // among the oldest: the search reads the whole book
    // Matches parties 12, 120 to 129 and 1200 to 1299, 111 in all. With sales dealt evenly over
    // 10,000 parties that is 1,110 sales in a book of 100,000 and 11,100 in one of a million.
    const std::string common = "party 12";
    const double windowSql = rawSqlMs(b.path(), {kFirstWindowSql});
    const double wholeSql = rawSqlMs(b.path(), {kWholeSql});
    // The SQL text is a temporary that lives only to the end of this statement, so its pointer is
    // good for the call and no longer.
    const double rareSql = rawSqlMs(b.path(), {searchSql(rare).c_str()});
    const double commonSql = rawSqlMs(b.path(), {searchSql(common).c_str()});
    windowUp();
    // These are overwritten and not summed, which suits the single iteration registered below;
    // with more, the counters would show the last pass.
    double firstRows = 0, nextWindow = 0, rareMs = 0, commonMs = 0, rssGrowth = 0;
    for (auto _ : state) {
        const double rssBefore = memoryMb().first;
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QElapsedTimer t;
        // Started before the screen is constructed, so the first rows' time includes building it
        // as well as loading and painting.
        t.start();
        auto* screen = new SalesScreen(&window);
        screen->resize(1280, 800);
        screen->show();
        RegisterFrame* frame = screen->frame();
        if (!waitLoaded(frame, 600000))
            state.SkipWithError("load did not finish");
        paintTable(frame);
        firstRows = t.nsecsElapsed() / 1e6;

        QElapsedTimer more;
        more.start();
        // Taken before fetchMore(), because the loop below recognises the new window by the count
        // moving away from this value.
        const qsizetype shown = frame->rows().shownCount();
        frame->model()->fetchMore({});
        // Events must be processed while waiting, or the fetched rows could not reach the model.
        // The wait also ends when there is nothing more to fetch or after ten minutes.
        while (frame->rows().shownCount() == shown && frame->hasMoreRows() && more.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        paintTable(frame);
        nextWindow = more.nsecsElapsed() / 1e6;

        rareMs = searchMs(frame, QString::fromStdString(rare), state);
        commonMs = searchMs(frame, QString::fromStdString(common), state);
        // Measured while the screen is still alive, so the growth includes the rows it holds.
        rssGrowth = memoryMb().first - rssBefore;
        // Deleted ahead of the window that is its parent; a deleted child leaves its parent's
        // list, so the window does not delete it again.
        delete screen;
        QApplication::processEvents();
    }
    state.counters["sql_first_window_ms"] = windowSql;
    state.counters["sql_whole_ms"] = wholeSql;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["next_window_ms"] = nextWindow;
    state.counters["sql_search_rare_ms"] = rareSql;
    state.counters["search_rare_ms"] = rareMs;
    state.counters["sql_search_common_ms"] = commonSql;
    state.counters["search_common_ms"] = commonMs;
    state.counters["rss_growth_mb"] = rssGrowth;
    // A peak belongs to the whole process, so work done before this benchmark can have set it.
    state.counters["peak_rss_mb"] = memoryMb().second;
}
BENCHMARK(BM_SalesRegister)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every sale read into rows and handed to a frame before any is shown (the
// register's former road), for the before side of the figures above.
void BM_SalesRegisterWhole(benchmark::State& state)
{
    const int n = int(state.range(0));
    book(n);
    windowUp();
    double firstRows = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        auto* frame = new RegisterFrame(&window);
        frame->resize(1280, 800);
        // One column of invoice numbers is enough here, so painting costs less than on the full
        // screen and the figure is mostly the load.
        frame->setColumns({{QStringLiteral("Invoice")}}, [](const Row& r, int) {
            return RegisterCell::plain(r.value(QStringLiteral("invoice_no")).toString());
        });
        frame->setLoader(
            [] {
                // The return type is written out because the lambda would otherwise be deduced to
                // return plain Rows, not the optional. Reading and converting the sales both
                // happen on the database thread.
                return LocalDatabaseService::instance().run([](DatabaseHandle& db) -> std::optional<Rows> {
                    const QVector<SaleService::SaleListing> sales = SaleService::loadSalesRegister(db);
                    Rows rows;
                    rows.reserve(sales.size());
                    for (const SaleService::SaleListing& s : sales)
                        rows.append(SalesScreenState::rowOf(s));
                    return rows;
                });
            },
            QString());
        window.show();
        QElapsedTimer t;
        // Starts once the frame is built and the window shown, so unlike BM_SalesRegister this
        // figure leaves out construction.
        t.start();
        frame->reload();
        if (!waitLoaded(frame, 600000))
            state.SkipWithError("load did not finish");
        paintTable(frame);
        firstRows = t.nsecsElapsed() / 1e6;
        delete frame;
        QApplication::processEvents();
    }
    state.counters["first_rows_ms"] = firstRows;
    state.counters["peak_rss_mb"] = memoryMb().second;
}
// The same sizes as BM_SalesRegister, so first_rows_ms can be compared size by size over the same
// books.
BENCHMARK(BM_SalesRegisterWhole)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
