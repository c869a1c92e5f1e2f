// The benchmarks run inside a QApplication (screens are built headless).
#include <benchmark/benchmark.h>

#include "app/app_routes.h"
#include "bench_fixture.h"
#include "services/local_db_service.h"
#include "ui/theme.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A bare-SQL side started by a benchmark serves it before anything of
    // the program exists in its process.
    if (int exitCode = 0; Bench::serveSqlSide(argc, argv, exitCode))
        return exitCode;
    Bench::keepAllocatorLongLived();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppRoutes::install();
    // Screens are measured in the program's own style, as its window shows them.
    Theme::apply();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed while the application lives: the fixtures' files go after main,
    // when the database thread is gone.
    LocalDatabaseService::instance().setDatabasePath(QString());
    return 0;
}
