#pragma once

// A comparison whose two sides must read the same figure.

#include "bench_fixture.h"
#include "services/database_handle.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include <string>
#include <type_traits>

namespace Bench {

// The one figure of a compareChecked side, as the figures every pass checks.
template <typename Sql>
struct OneFigure {
    Figures operator()(sqlite3* db, const SqlArgs& args) const
    {
        Figures f;
        if constexpr (std::is_invocable_v<Sql, sqlite3*, const SqlArgs&>)
            f.rows = sqlite3_int64(Sql{}(db, args));
        else
            f.rows = sqlite3_int64(Sql{}(db));
        return f;
    }
};

// Bench::compareOn of two sides that each answer one figure (a count or a
// total in paise, a whole number): the benchmark fails at the first pass
// where they differ, since a faster read of other rows proves nothing.
template <typename Program, typename Sql>
void compareChecked(benchmark::State& state, const QString& path, Program program, Sql, const SqlArgs& args = {})
{
    static_assert(std::is_empty_v<Sql>, "a bare-SQL side runs in another process: it may capture nothing");
    compareOn(
        state, path,
        [&](DatabaseHandle& db) {
            Figures f;
            f.rows = sqlite3_int64(program(db));
            return f;
        },
        OneFigure<Sql>{}, args);
}

// Steps every row of `st` (a statement kept by Bench::kept), reading every
// column as a reader of the rows must (texts as bytes, numbers as numbers),
// then resets it; returns the rows.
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
    sqlite3_reset(st);
    benchmark::DoNotOptimize(read);
    return rows;
}

} // namespace Bench
