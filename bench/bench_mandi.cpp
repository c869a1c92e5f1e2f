// Mandi registers over a long history: the advances register with 5,000
// open advances (interest worked out per row) and the bardana ledger with
// 100,000 movements (running balance over all of them). Each opens the real
// screen and compares with the bare SQL of the same rows in the same run;
// the first rows painted are timed from the arrival of the data.
#include "bench_fixture.h"
#include "services/local_db_service.h"
#include "views/mandi/arhtiya_advances_list_screen.h"
#include "views/mandi/bardana_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <map>
#include <memory>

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
    if (!m)
        m = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"), [n](sqlite3* db) { fillMandi(db, n); });
    m->use();
    return *m;
}

bool waitLoaded(RegisterFrame* frame, int ms)
{
    if (!frame->isLoading())
        return true;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(1); });
    QObject::connect(frame, &RegisterFrame::loadFinished, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

void paintTable(RegisterFrame* frame)
{
    auto* view = frame->findChild<QAbstractItemView*>(QStringLiteral("dataTable"));
    QApplication::processEvents();
    if (view)
        view->viewport()->grab();
}

template <typename Screen>
void mandiBench(benchmark::State& state, const QList<const char*>& sqls, RegisterFrame* (*frameOf)(Screen*))
{
    const int n = int(state.range(0));
    SeededDatabase& m = mandi(n);
    double sqlMs = 0, openMs = 0, showMs = 0;
    for (auto _ : state) {
        sqlMs = rawSqlMs(m.path(), sqls);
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
        const double arrived = t.nsecsElapsed() / 1e6;
        paintTable(frame);
        openMs = t.nsecsElapsed() / 1e6;
        showMs = openMs - arrived;
        delete screen;
        QApplication::processEvents();
    }
    state.counters["raw_sql_ms"] = sqlMs;
    state.counters["open_ms"] = openMs;
    state.counters["ratio_to_sql"] = sqlMs > 0 ? openMs / sqlMs : 0;
    state.counters["paint_after_arrival_ms"] = showMs;
}

void BM_AdvancesRegister(benchmark::State& state)
{
    mandiBench<ArhtiyaAdvancesListScreen>(
        state,
        {"SELECT id, account_id, advance_date, principal_amount, interest_rate_monthly, notes, status "
         "FROM farmer_advances ORDER BY id DESC",
         "SELECT id, name, phone FROM accounts ORDER BY id DESC"},
        [](ArhtiyaAdvancesListScreen* s) { return s->frame(); });
}
BENCHMARK(BM_AdvancesRegister)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BardanaLedger(benchmark::State& state)
{
    mandiBench<BardanaScreen>(
        state,
        {"SELECT id, date, bag_type_id, received_account_id, received_qty, given_account_id, given_qty, "
         "is_commissionable, commission_rate, bag_type FROM bardana_tracking ORDER BY id DESC",
         "SELECT * FROM bag_types ORDER BY id DESC", "SELECT id, name, phone FROM accounts ORDER BY id DESC"},
        [](BardanaScreen* s) { return s->ledgerFrame(); });
}
BENCHMARK(BM_BardanaLedger)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
