// Mandi registers over a long history: the advances register with 5,000
// open advances (interest worked out per row), timed from the arrival of
// its data against the bare SQL of the same rows, and the bardana ledger
// with 100,000 and 1,000,000 movements (running balance over all of them),
// read a window at a time, against the best plain SQL of its first window.
#include "bench_fixture.h"
#include "bench_ledger_window.h"
#include "services/local_db_service.h"
#include "services/mandi_service.h"
#include "support/mandi_oracle.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/bardana_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace Bench;

// 500 parties, n advances and n bag movements over two bag types.
void fillMandi(sqlite3* db, int n)
{
    check(sqlite3_exec(db, "DELETE FROM accounts;"
                           "INSERT INTO bag_types (id, name, commission_rate) VALUES (1, 'Jute 50 kg', 2.5), (2, 'Plastic', 1);",
                       nullptr, nullptr, nullptr),
          db, "clear");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO accounts (id, name, type, phone) VALUES (?, ?, 'Supplier', ?)", -1, &st,
                             nullptr),
          db, "account");
    for (int i = 1; i <= 500; ++i) {
        const std::string name = "Farmer " + std::to_string(i);
        const std::string phone = "98" + std::to_string(10000000 + i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, phone.c_str(), -1, SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "account");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO farmer_advances (account_id, advance_date, principal_amount, "
                             "interest_rate_monthly, status) VALUES (?, date('now', ?), ?, 1.5, 'Active')",
                             -1, &st, nullptr),
          db, "advance");
    for (int i = 1; i <= n; ++i) {
        const std::string ago = "-" + std::to_string(i % 400) + " days";
        sqlite3_bind_int(st, 1, 1 + i % 500);
        sqlite3_bind_text(st, 2, ago.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, 1000.0 + i);
        check(sqlite3_step(st), db, "advance");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO bardana_tracking (date, bag_type_id, received_account_id, received_qty, "
                             "given_account_id, given_qty, is_commissionable, commission_rate) "
                             "VALUES (date('now', ?), ?, ?, ?, ?, ?, 1, 2.5)",
                             -1, &st, nullptr),
          db, "movement");
    for (int i = 1; i <= n; ++i) {
        const std::string ago = "-" + std::to_string(i % 700) + " days";
        sqlite3_bind_text(st, 1, ago.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 1 + i % 2);
        sqlite3_bind_int(st, 3, 1 + i % 500);
        sqlite3_bind_int(st, 4, i % 3 ? 0 : 12);
        if (i % 3)
            sqlite3_bind_int(st, 5, 1 + (i * 7) % 500);
        else
            sqlite3_bind_null(st, 5);
        sqlite3_bind_int(st, 6, i % 3 ? 10 : 0);
        check(sqlite3_step(st), db, "movement");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

SeededDatabase& mandi(int n)
{
    static std::map<int, std::unique_ptr<SeededDatabase>> made;
    auto& m = made[n];
    if (!m) {
        m = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"), [n](sqlite3* db) { fillMandi(db, n); });
        // Seeded with syncing off, the file sits unwritten in the page cache:
        // the first sync of the program (switching to its log) would write
        // it all inside the timed opening, which a book on disk never pays.
        QFile file(m->path());
        if (file.open(QIODevice::ReadOnly))
            ::fsync(file.handle());
    }
    m->use();
    return *m;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// The screen is opened once (its first open, layout and all, is reported
// apart); the load is then timed as reloads of the register, the way it
// refreshes after a form returns, from the request to the rows arriving,
// beside the bare SQL run as many times (its statement prepared before its
// timing); medians of five. Two plain figures, not a ratio: the reload also
// hands the work to the database thread and back and fills the screen.
template <typename Screen>
void mandiBench(benchmark::State& state, const QList<const char*>& sqls, RegisterFrame* (*frameOf)(Screen*))
{
    constexpr int kRounds = 5;
    const int n = int(state.range(0));
    SeededDatabase& m = mandi(n);
    QList<double> sql, load, show;
    double firstOpenMs = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QElapsedTimer t;
        t.start();
        auto* screen = new Screen(&window);
        screen->resize(1280, 800);
        screen->show();
        RegisterFrame* frame = frameOf(screen);
        if (!waitLoaded(frame, 600000))
            state.SkipWithError("load did not finish");
        paintTable(frame);
        firstOpenMs = t.nsecsElapsed() / 1e6;

        for (int round = 0; round < kRounds; ++round) {
            sql << rawSqlMs(m.path(), sqls);
            t.restart();
            frame->reload();
            if (!waitLoaded(frame, 600000))
                state.SkipWithError("reload did not finish");
            const double arrived = t.nsecsElapsed() / 1e6;
            paintTable(frame);
            load << arrived;
            show << t.nsecsElapsed() / 1e6 - arrived;
        }
        delete screen;
        QApplication::processEvents();
    }
    const double sqlMs = median(sql);
    const double loadMs = median(load);
    state.counters["raw_sql_ms"] = sqlMs;
    state.counters["load_ms"] = loadMs;
    state.counters["paint_after_arrival_ms"] = median(show);
    state.counters["first_open_ms"] = firstOpenMs;
}

void BM_AdvancesRegister(benchmark::State& state)
{
    mandiBench<ArhtiyaAdvancesListScreen>(
        state,
        {"SELECT a.id, a.advance_date, a.principal_amount, a.interest_rate_monthly, "
         "CASE WHEN p.id IS NULL THEN 'Unknown Farmer' ELSE IFNULL(p.name, '') END, "
         "CASE WHEN p.id IS NULL THEN '' ELSE IFNULL(p.phone, '') END FROM farmer_advances a "
         "LEFT JOIN accounts p ON p.id = a.account_id "
         "WHERE a.status IS NOT 'Cleared' ORDER BY a.id DESC"},
        [](ArhtiyaAdvancesListScreen* s) { return s->frame(); });
}
BENCHMARK(BM_AdvancesRegister)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The best plain SQL of the ledger's first window, on clean data (whole
// counts, rates in paise): the totals, whose balance the newest row shows,
// the parties the form offers and the newest 200 movements with their
// balances. The totals are the row the triggers keep; summing every movement
// is what the program did before it was kept.
const char* kBardanaTotalsSql = "SELECT bags_out, bags_in, commission_paise FROM bardana_totals WHERE id = 1";
const char* kBardanaSummedTotalsSql =
    "SELECT SUM(given_qty), SUM(received_qty), SUM(IIF(is_commissionable = 1, given_qty * commission_rate, 0.0)) "
    "FROM bardana_tracking";
const char* kBardanaWindowSql =
    "SELECT t.id, t.date, "
    "CASE WHEN t.given_account_id IS NOT NULL THEN IFNULL(g.name, CASE WHEN g.id IS NULL THEN 'Unknown Party' ELSE '' END) "
    "WHEN r.id IS NOT NULL THEN IFNULL(r.name, '') ELSE 'Unknown Party' END, "
    "CASE WHEN b.id IS NULL THEN 'Unknown Bag' ELSE IFNULL(b.name, '') END, t.bag_type, t.given_qty, t.received_qty, "
    "t.is_commissionable, IIF(t.is_commissionable = 1, t.given_qty * t.commission_rate, 0.0), "
    "?1 - IFNULL(SUM(t.given_qty - t.received_qty) OVER (ORDER BY t.id DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) "
    "FROM bardana_tracking t LEFT JOIN accounts g ON g.id = t.given_account_id "
    "LEFT JOIN accounts r ON r.id = t.received_account_id LEFT JOIN bag_types b ON b.id = t.bag_type_id LIMIT 201";

// What the first window's two sides agree on: its movements (first and
// last id), the bags given and received, and the running balance of its
// first and last rows.
struct BardanaFigures {
    Figures f;
    void add(sqlite3_int64 id, sqlite3_int64 given, sqlite3_int64 received, sqlite3_int64 balance)
    {
        f.row(id);
        f.paise[0] += given;
        f.paise[1] += received;
        if (f.rows == 1)
            f.paise[2] = balance;
        f.paise[3] = balance;
    }
};

Figures bardanaFirstWindowSql(sqlite3* db, const char* totalsSql)
{
    sqlite3_stmt* st = kept(db, totalsSql);
    check(sqlite3_step(st), db, totalsSql);
    const qint64 balance = sqlite3_column_int64(st, 0) - sqlite3_column_int64(st, 1);
    sqlite3_reset(st);
    st = kept(db, kBardanaWindowSql);
    sqlite3_bind_int64(st, 1, balance);
    BardanaFigures figures;
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            bytes += sqlite3_column_bytes(st, c);
        if (figures.f.rows < 200)
            figures.add(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 5), sqlite3_column_int64(st, 6),
                        sqlite3_column_int64(st, 9));
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(bytes);
    return figures.f;
}

Figures bardanaBestSql(sqlite3* db)
{
    return bardanaFirstWindowSql(db, kBardanaTotalsSql);
}

Figures bardanaSummedSql(sqlite3* db)
{
    return bardanaFirstWindowSql(db, kBardanaSummedTotalsSql);
}

// What the screen's first window reads.
Figures bardanaFirstWindow(DatabaseHandle& db)
{
    const Bardana::Totals totals = Bardana::readTotals(db);
    const RegisterPage::RowsWindow w = Bardana::readLedgerWindow(db, QString(), {std::nullopt, totals.balance()}, 200);
    const RowTable& t = w.table;
    BardanaFigures figures;
    const int id = t.columnOf(QStringLiteral("id")), given = t.columnOf(QStringLiteral("given_qty"));
    const int received = t.columnOf(QStringLiteral("received_qty")), balance = t.columnOf(QStringLiteral("running_balance"));
    for (qsizetype r = 0; r < t.size(); ++r)
        figures.add(t.at(r, id).toLongLong(), t.at(r, given).toLongLong(), t.at(r, received).toLongLong(),
                    t.at(r, balance).toLongLong());
    return figures.f;
}

// The ledger screen opened over n movements: its first rows painted from the
// opening, the next window as the table reaches its end, a search's first
// matches painted from the end of the pause, memory; beside it the first
// window's read against the best plain SQL of the same figures.
void BM_BardanaLedger(benchmark::State& state)
{
    mandi(int(state.range(0)));
    windowUp();
    ScreenTimes times;
    double searchMs = 0;
    for (auto _ : state) {
        times = openAndScroll<BardanaScreen>(
            state, [](QWidget* parent) { return new BardanaScreen(parent); },
            [](BardanaScreen* s) { return s->ledgerFrame(); },
            [&](BardanaScreen*, RegisterFrame* frame) {
                searchMs = searchPaintedMs(frame, QStringLiteral("farmer 17"));
                if (searchMs < 0 || frame->rows().shownCount() == 0)
                    state.SkipWithError("search found nothing");
            });
    }
    state.counters["first_rows_ms"] = times.firstRowsMs;
    state.counters["next_window_ms"] = times.nextWindowMs;
    state.counters["search_ms"] = searchMs;
    state.counters["rss_growth_mb"] = times.rssGrowthMb;
    state.counters["peak_rss_mb"] = memoryMb().second;
}
BENCHMARK(BM_BardanaLedger)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first window's read against the best plain SQL of the same figures, in CPU time.
void BM_BardanaFirstWindowRead(benchmark::State& state)
{
    compareOn(state, mandi(int(state.range(0))).path(), &bardanaFirstWindow,
              [](sqlite3* raw) { return bardanaBestSql(raw); });
}
BENCHMARK(BM_BardanaFirstWindowRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same read beside the plain SQL that sums every movement for the
// totals, as the program did before the totals were kept: two plain figures
// (the SQL does other work on purpose), not a ratio of like to like.
void BM_BardanaFirstWindowVsSummedSql(benchmark::State& state)
{
    compareOn(state, mandi(int(state.range(0))).path(), &bardanaFirstWindow,
              [](sqlite3* raw) { return bardanaSummedSql(raw); });
    state.counters["summed_sql_ms"] = state.counters["sql_ms"];
    state.counters.erase("sql_ms");
    state.counters.erase("ratio");
}
BENCHMARK(BM_BardanaFirstWindowVsSummedSql)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every movement read before any is shown, as the screen read it before it
// read windows (the before side of the figures); run it alone for its peak.
void BM_BardanaLedgerWhole(benchmark::State& state)
{
    mandi(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = LocalDatabaseService::instance()
                   .run([](DatabaseHandle& db) { return BardanaOracle::loadLedger(db).ledger.rows.size(); })
                   .result();
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_rss_mb"] = memoryMb().second;
}
BENCHMARK(BM_BardanaLedgerWhole)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
