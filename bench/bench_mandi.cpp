// Mandi registers over a long history: the advances register with 5,000
// open advances (interest worked out per row), its reload against the
// fastest plain SQL of every figure and cell it shows, and the bardana ledger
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
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <ctime>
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
// refreshes after a form returns, from the request to the rows arriving and
// then to their painting; medians of five. Plain figures of the screen: the
// read itself is compared with its SQL in BM_AdvancesRegister.
template <typename Screen>
void mandiScreenBench(benchmark::State& state, RegisterFrame* (*frameOf)(Screen*))
{
    constexpr int kRounds = 5;
    mandi(int(state.range(0)));
    QList<double> load, show;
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
    state.counters["load_ms"] = median(load);
    state.counters["paint_after_arrival_ms"] = median(show);
    state.counters["first_open_ms"] = firstOpenMs;
}

void BM_AdvancesRegisterScreen(benchmark::State& state)
{
    mandiScreenBench<ArhtiyaAdvancesListScreen>(state, [](ArhtiyaAdvancesListScreen* s) { return s->frame(); });
}
BENCHMARK(BM_AdvancesRegisterScreen)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What a reload of the advances register reads: its first window (200 rows,
// one more asked for to know whether more follow) and the totals beside the
// search, as of one moment.
struct AdvancesReload {
    RegisterPage::Window window;
    Advances::Totals totals;
};

constexpr int kAdvancesWindow = 200;

// The reload's figures: the window's advances (first and last, highest id
// first), whether more follow, the principal, interest and total due of
// every open advance in paise, and every cell of the window: farmer and
// phone, date and days elapsed, principal, rate (in hundredths of a percent),
// interest and total due.
Figures advancesFigures(const AdvancesReload& r)
{
    Figures f;
    Digest cells;
    const RowTable& t = r.window.rows;
    enum { Id, Date, Principal, Rate, Farmer, Phone, Days, Interest, Due };
    for (qsizetype row = 0; row < t.size(); ++row) {
        f.row(t.at(row, Id).toLongLong());
        if (t.kindAt(row, Farmer) == RowTable::Kind::Null)
            cells.text("Unknown");
        else
            foldCell(cells, t, row, Farmer);
        if (t.kindAt(row, Phone) == RowTable::Kind::Null || t.at(row, Phone).toString().isEmpty())
            cells.blank();
        else
            foldCell(cells, t, row, Phone);
        if (t.kindAt(row, Date) == RowTable::Kind::Null)
            cells.blank();
        else
            cells.text(t.at(row, Date).toString().left(10).toStdString());
        cells.number(t.at(row, Days).toLongLong());
        for (const int c : {Principal, Rate, Interest, Due})
            foldMoney(cells, t.at(row, c).toDouble());
    }
    f.paise[0] = paiseOf(r.totals.principal);
    f.paise[1] = paiseOf(r.totals.interest);
    f.paise[2] = paiseOf(r.totals.due());
    f.paise[3] = r.window.more;
    f.cells = cells.value();
    return f;
}

// Milliseconds since the epoch of a plain date's local midnight (a longer
// text: its date's), or none for a text that is no date.
std::optional<sqlite3_int64> localMidnightMs(const unsigned char* text, int size)
{
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int digits[8];
    for (int i = 0, d = 0; i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        digits[d++] = text[i] - '0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const unsigned m = unsigned(digits[4] * 10 + digits[5]), d = unsigned(digits[6] * 10 + digits[7]);
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    // Days from the civil date (Howard Hinnant's algorithm).
    const int yy = y - (m <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = unsigned(yy - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const sqlite3_int64 utc = (sqlite3_int64(era) * 146097 + sqlite3_int64(doe) - 719468) * 86400;
    // The zone's offset at that midnight, taken twice so that a change of
    // offset on the day is met.
    const auto offset = [](sqlite3_int64 at) {
        const time_t t = time_t(at);
        tm local{};
        localtime_r(&t, &local);
        return sqlite3_int64(local.tm_gmtoff);
    };
    const sqlite3_int64 first = utc - offset(utc);
    return (utc - offset(first)) * 1000;
}

// The reload by plain SQL: the window's rows with their party, the interest
// worked out here as of args[0] (milliseconds since the epoch), then the
// totals summed in SQL by advance date.
Figures bareAdvances(sqlite3* raw, const SqlArgs& args)
{
    const sqlite3_int64 nowMs = std::stoll(args.at(0));
    constexpr sqlite3_int64 kDayMs = 86400000;
    const auto daysTo = [nowMs](sqlite3_stmt* st, int column) -> sqlite3_int64 {
        const std::optional<sqlite3_int64> start =
            localMidnightMs(sqlite3_column_text(st, column), sqlite3_column_bytes(st, column));
        return start && nowMs > *start ? (nowMs - *start) / kDayMs : 0;
    };
    Figures f;
    Digest cells;
    sqlite3_stmt* st = kept(raw, "SELECT a.id, a.advance_date, a.principal_amount, a.interest_rate_monthly, p.id, "
                                 "p.name, p.phone FROM farmer_advances a LEFT JOIN accounts p ON p.id = a.account_id "
                                 "WHERE a.status IS NOT 'Cleared' ORDER BY a.id DESC LIMIT 201");
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (f.rows == kAdvancesWindow) {
            f.paise[3] = 1;
            break;
        }
        f.row(sqlite3_column_int64(st, 0));
        const bool party = sqlite3_column_type(st, 4) != SQLITE_NULL;
        if (!party)
            cells.text("Unknown Farmer");
        else if (sqlite3_column_type(st, 5) == SQLITE_NULL)
            cells.text("");
        else
            foldCell(cells, st, 5);
        if (!party || sqlite3_column_bytes(st, 6) == 0)
            cells.blank();
        else
            foldCell(cells, st, 6);
        if (sqlite3_column_type(st, 1) == SQLITE_NULL)
            cells.blank();
        else
            cells.text(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                       size_t(std::min(sqlite3_column_bytes(st, 1), 10)));
        const sqlite3_int64 days = daysTo(st, 1);
        const double principal = sqlite3_column_double(st, 2), rate = sqlite3_column_double(st, 3);
        const double interest = (rate / 100.0) * principal * (double(days) / 30.0);
        cells.number(days);
        foldMoney(cells, principal);
        foldMoney(cells, rate);
        foldMoney(cells, interest);
        foldMoney(cells, principal + interest);
    }
    sqlite3_reset(st);
    // Interest is linear in principal x rate for one date.
    st = kept(raw, "SELECT advance_date, TOTAL(principal_amount), TOTAL(principal_amount * interest_rate_monthly) "
                   "FROM farmer_advances WHERE status IS NOT 'Cleared' GROUP BY status, advance_date");
    double principal = 0, interest = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        principal += sqlite3_column_double(st, 1);
        interest += (sqlite3_column_double(st, 2) / 100.0) * 1.0 * (double(daysTo(st, 0)) / 30.0);
    }
    sqlite3_reset(st);
    f.paise[0] = paiseOf(principal);
    f.paise[1] = paiseOf(interest);
    f.paise[2] = paiseOf(principal + interest);
    f.cells = cells.value();
    return f;
}

// The register's reload (its first window and its totals) against the
// fastest plain SQL of the same figures, in CPU time (Bench::compareRead).
void BM_AdvancesRegister(benchmark::State& state)
{
    const QString path = mandi(int(state.range(0))).path();
    const QDateTime now = QDateTime::currentDateTime();
    compareRead(
        state, path,
        [now](DatabaseHandle& db) {
            return AdvancesReload{Advances::loadRegisterPage(db, now, QString(), std::nullopt, kAdvancesWindow),
                                  Advances::loadTotals(db, now)};
        },
        &advancesFigures, [](sqlite3* raw, const SqlArgs& args) { return bareAdvances(raw, args); },
        {std::to_string(now.toMSecsSinceEpoch())});
}
BENCHMARK(BM_AdvancesRegister)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(100);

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
