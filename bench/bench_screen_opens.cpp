// Opening screens in the program's window on the seeded database: the
// dashboard (also on a book of a million sales), a register, a report and a
// form, each timed from the side menu's choice to the window painted with the
// new screen.
#include "bench_fixture.h"
#include "bench_window.h"

#include "ui/navigator.h"
#include "ui/screen_catalogue.h"
#include "views/core/home_screen.h"
#include "views/masters/product_form_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

namespace {

const Bench::SeededDatabase& seeded()
{
    static const Bench::SeededDatabase db(QStringLiteral("screens.db"), [](sqlite3*) {});
    return db;
}

void BM_ScreenOpensInWindow(benchmark::State& state, const char* title)
{
    seeded().use();
    Bench::ShellWindow shell;
    const QString t = QString::fromUtf8(title);
    shell.timeOpens(state, [t] { return ScreenCatalogue::make(t); });
}
BENCHMARK_CAPTURE(BM_ScreenOpensInWindow, sales_register, "Sales (Bikri)")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_ScreenOpensInWindow, products_register, "Items & Products")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_ScreenOpensInWindow, trial_balance, "Trial Balance")->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ProductFormOpensInWindow(benchmark::State& state)
{
    seeded().use();
    Bench::ShellWindow shell;
    shell.timeOpens(state, [] { return new ProductFormScreen; });
}
BENCHMARK(BM_ProductFormOpensInWindow)->Unit(benchmark::kMillisecond)->Iterations(30);

// A book of a million sales (a tenth as many counter sales between them) and
// as many ledger lines over 10,000 parties, written by SQL alone.
const Bench::SeededDatabase& millionBook()
{
    static const Bench::SeededDatabase db(QStringLiteral("million.db"), [](sqlite3* raw) {
        static const char* sql[] = {
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO accounts (id, tenant_id, name, phone, type, account_group_id) "
            "SELECT 100000 + i, 1, 'Party ' || i || ' Traders', '98' || (10000000 + i), 'Customer', 11 FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000), "
            "r(i, k) AS (SELECT i, 0 FROM n UNION ALL SELECT i, 1 FROM n WHERE i % 10 = 0) "
            "INSERT INTO transactions (tenant_id, type, is_pos, account_id, invoice_no, date, total_amount, "
            "amount_paid, payment_method) "
            "SELECT 1, 'Sale', k, CASE k WHEN 0 THEN 100001 + i % 10000 END, "
            "printf('%s-%07d', CASE k WHEN 0 THEN 'INV' ELSE 'POS' END, i), '2026-01-05', "
            "CASE k WHEN 0 THEN 1000.0 + i % 97 ELSE 50.0 END, "
            "CASE WHEN k = 1 THEN 50.0 WHEN i % 3 THEN 1000.0 ELSE 0.0 END, 'Credit' FROM r ORDER BY i, k",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit) "
            "SELECT 1, 100001 + i % 10000, '2026-01-05', 'Sale', 'Sales', 1000.0 + i % 97, 0 FROM n",
        };
        for (const char* one : sql)
            Bench::check(sqlite3_exec(raw, one, nullptr, nullptr, nullptr), raw, one);
    });
    return db;
}

// "Dashboard" from the menu: a fresh dashboard alone on the stack, timed to
// its first paint, on an empty book (range 0) and on the million-sale book.
// figures_ms: from the opening to the figures painted, which a large book
// delays while the dashboard is already up.
void BM_DashboardOpensInWindow(benchmark::State& state)
{
    (state.range(0) == 0 ? seeded() : millionBook()).use();
    Bench::ShellWindow shell;
    double figuresMs = 0;
    int opens = 0;
    QElapsedTimer sinceOpen;
    for (auto _ : state) {
        sinceOpen.start();
        shell.navigator()->openDashboard();
        QApplication::processEvents();
        shell.window()->repaint();
        state.PauseTiming();
        // The figures, then the next opening from a quiet window.
        auto* home = shell.window()->findChild<HomeScreen*>();
        while (home && home->state()->isLoading() && sinceOpen.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        shell.window()->repaint();
        figuresMs += sinceOpen.nsecsElapsed() / 1e6;
        ++opens;
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["figures_ms"] = opens ? figuresMs / opens : 0;
}
BENCHMARK(BM_DashboardOpensInWindow)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
