// The party ledger screen in a book of 10,000 accounts: choosing another
// range reads the ledger of a month (300 lines of a busy party); the list of
// every account its picker offers is read once, when the screen opens. The
// list's own read is timed beside it: what each choice no longer pays.
#include "bench_fixture.h"
#include "bench_ledger_window.h"
#include "services/books_service.h"
#include "services/local_db_service.h"
#include "views/accounting/party_ledger_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Bench;

void fillParties(sqlite3* db)
{
    check(sqlite3_exec(db,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                       "INSERT INTO accounts (name, type, phone, gst_no, address, city) SELECT 'Party ' || i, 'Customer', "
                       "'98' || (10000000 + i), '27ABCDE1234F1Z5', 'Shop 4, Market Yard', 'Pune' FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3600) "
                       "INSERT INTO party_ledgers (account_id, date, particulars, ref_type, ref_id, debit, credit) "
                       "SELECT (SELECT MIN(id) FROM accounts WHERE name = 'Party 1'), "
                       "date('2025-01-01', '+' || (i / 10) || ' days'), 'Bill ' || i, 'Receipt', i, "
                       "IIF(i % 2, 100 + i, 0), IIF(i % 2, 0, 50 + i) FROM n",
                       nullptr, nullptr, nullptr),
          db, "parties");
}

SeededDatabase& parties()
{
    // Built on the first call and kept until the program exits, so the rows are inserted once
    // however often this is called.
    static std::unique_ptr<SeededDatabase> made;
    if (!made)
        made = std::make_unique<SeededDatabase>(QStringLiteral("kestro_offline_erp.db"), &fillParties);
    // Stands outside the if so that it runs on every call, not only on the one that builds the
    // database.
    made->use();
    return *made;
}

void BM_PartyLedgerRangeChange(benchmark::State& state)
{
    parties();
    windowUp();
    // The id is looked up because the fill leaves SQLite to assign it; result() waits for the
    // answer before anything is timed.
    const qint64 party = LocalDatabaseService::instance()
                             .run([](DatabaseHandle& db) {
                                 return db.querySql(QStringLiteral("SELECT id FROM accounts WHERE name = 'Party 1'"))
                                     .first()
                                     .value(QStringLiteral("id"))
                                     .toLongLong();
                             })
                             .result();
    std::vector<double> change;
    ScreenTimes times;
    for (auto _ : state) {
        times = openAndScroll<PartyLedgerScreen>(
            state, [party](QWidget* parent) { return new PartyLedgerScreen(party, parent); },
            [](PartyLedgerScreen* s) { return s->frame(); },
            [&](PartyLedgerScreen* screen, RegisterFrame* frame) {
                // Days 1 to 28 exist in every month, and each step asks for a range not yet shown.
                // February's holds 28 × 10 = 280 lines.
                for (int month = 1; month <= 9; ++month) {
                    QElapsedTimer t;
                    t.start();
                    screen->setRange(QDate(2025, month, 1), QDate(2025, month, 28));
                    // The clock started before setRange, so the figure covers the whole wait until
                    // the frame has loaded.
                    if (!waitLoaded(frame, 600000))
                        state.SkipWithError("reload did not finish");
                    change.push_back(t.nsecsElapsed() / 1e6);
                }
            });
    }
    std::vector<double> list;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the row count is returned, and result() blocks until the read is over, so the time
        // includes the trip through the database service.
        LocalDatabaseService::instance()
            .run([](DatabaseHandle& db) { return BooksService::loadAccountsByName(db).size(); })
            .result();
        list.push_back(t.nsecsElapsed() / 1e6);
    }
    // Takes its vector by value because nth_element reorders it. Nine samples give index 4, the
    // fifth smallest.
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    state.counters["open_ms"] = times.firstRowsMs;
    state.counters["range_change_ms"] = median(change);
    state.counters["picker_list_read_ms"] = median(list);
}
BENCHMARK(BM_PartyLedgerRangeChange)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
