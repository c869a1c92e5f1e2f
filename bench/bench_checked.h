#pragma once

// A comparison whose two sides must read the same figure.

#include "bench_fixture.h"
#include "services/database_handle.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <string>

namespace Bench {

// Bench::compareOn, and then the program's last figure checked against the
// SQL side's last: the benchmark fails when they differ, since a faster read
// of other rows proves nothing. `program` and `sql` each return the figure
// (a count or a total in paise, exact as a double).
template <typename Program, typename Sql>
void compareChecked(benchmark::State& state, const QString& path, Program program, Sql sql, const SqlArgs& args = {})
{
    double programFigure = 0, sqlFigure = 0;
    compareOn(
        state, path, [&](DatabaseHandle& db) { return programFigure = double(program(db)); }, sql, args, &sqlFigure);
    if (!state.error_occurred() && programFigure != sqlFigure)
        state.SkipWithError(("the program read " + std::to_string(programFigure) + ", the SQL "
                             + std::to_string(sqlFigure))
                                .c_str());
}

} // namespace Bench
