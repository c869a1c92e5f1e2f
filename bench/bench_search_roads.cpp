// A search's first window of the sales register over a million sales, by the
// road it takes: every row read through (formerly the road of any search
// with more than 10,000 candidates) and the program as it is. The queries: common (every sale), a party's
// (about 11,000 sales spread over the book), rare (one old sale), rare but
// many (20,000 sales, all older than the newest 930,000) and many, all old
// (80,000 among the oldest 100,000). Times are this thread's CPU, the
// fastest of the passes.
#include "bench_fixture.h"
#include "services/register_page.h"
#include "services/sale_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <limits>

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

SeededDatabase& book()
{
    static SeededDatabase db(QStringLiteral("kestro_offline_erp.db"), [](sqlite3* raw) {
        Insert account(raw, "INSERT INTO accounts (id, tenant_id, name, type, account_group_id) "
                            "VALUES (?, 1, ?, 'Customer', 11)");
        for (int i = 1; i <= 10000; ++i)
            account.row({sqlite3_int64(100000 + i), "Party " + std::to_string(i) + " Traders"});
        Insert sale(raw, "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, "
                         "total_amount, amount_paid, payment_method) VALUES (1, 'Sale', 0, ?, ?, '2026-01-05', 100, 0, 'Credit')");
        char number[32];
        for (int i = 1; i <= kSales; ++i) {
            std::snprintf(number, sizeof number, "%s-%07d", i >= kOldFirst && i <= kOldLast ? "OLD" : "INV", i);
            sale.row({sqlite3_int64(100001 + i % 10000), std::string(number)});
        }
    });
    return db;
}

void BM_SearchRoad(benchmark::State& state)
{
    const Query& query = kQueries[state.range(0)];
    const RoadSetting& road = kRoads[state.range(1)];
    state.SetLabel(std::string(query.name) + ", " + road.name);
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(book().path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
          raw, "open");
    const int defaultLimit = RegisterPage::candidateLimit();
    RegisterPage::setCandidateLimit(road.limit ? road.limit : defaultLimit);
    double best = std::numeric_limits<double>::infinity();
    qsizetype rows = 0;
    {
        DatabaseHandle db(raw);
        for (auto _ : state) {
            const double start = cpuMs();
            rows = SaleService::loadSalesPage(db, QString::fromLatin1(query.text), std::nullopt, 200).sales.size();
            best = std::min(best, cpuMs() - start);
        }
    }
    RegisterPage::setCandidateLimit(defaultLimit);
    releaseStatements(raw);
    sqlite3_close(raw);
    if (rows < 1)
        state.SkipWithError("the search found nothing");
    state.counters["first_window_ms"] = best;
    state.counters["rows"] = double(rows);
}

const bool registered = [] {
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
