#pragma once

// A comparison whose two sides must read the same figure.

#include "bench_fixture.h"
#include "services/database_handle.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// Steps every row of `st`, reading every column as a reader of the rows must
// (texts as bytes, numbers as numbers), then finalizes it; returns the rows.
inline int readEveryRow(sqlite3_stmt* st)
{
    int rows = 0;
    size_t read = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            read += sqlite3_column_type(st, c) == SQLITE_TEXT ? size_t(sqlite3_column_bytes(st, c))
                                                              : size_t(sqlite3_column_double(st, c) != 0);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(read);
    return rows;
}

} // namespace Bench
