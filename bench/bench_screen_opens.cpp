// Opening screens in the program's window on the seeded database: the
// dashboard, a register, a report and a form, each timed from the side
// menu's choice to the window painted with the new screen.
#include "bench_fixture.h"
#include "bench_window.h"

#include "ui/navigator.h"
#include "ui/screen_catalogue.h"
#include "views/masters/product_form_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>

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

// "Dashboard" from the menu: a fresh dashboard alone on the stack.
void BM_DashboardOpensInWindow(benchmark::State& state)
{
    seeded().use();
    Bench::ShellWindow shell;
    for (auto _ : state) {
        shell.navigator()->openDashboard();
        QApplication::processEvents();
        shell.window()->repaint();
        state.PauseTiming();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DashboardOpensInWindow)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
