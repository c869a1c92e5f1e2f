#pragma once

// A bare side whose SQL may take several forms (a join or two statements, a
// LIKE or a range, a sum in SQL or in C): every form must report the same
// figures, and the fastest, timed in the bare-SQL side's process, is the one
// the comparison runs.

#include "bench_fixture.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace Bench {

// The form of `side` (given `args` and the form's number last) that takes
// least CPU in `process`, each form keeping its fastest of `passes` passes.
// `prepared(form, pass)` sees each form's first run, untimed, where it
// prepares; with `scaled`, a pass then reads as many times as makes it long
// enough to time (readsPerPass), else once.
template <typename Prepared>
size_t fastestOf(SqlProcess& process, SqlFn side, const SqlArgs& args, size_t forms, int passes, bool scaled,
                 Prepared prepared)
{
    size_t form = 0;
    double fastest = std::numeric_limits<double>::infinity();
    for (size_t f = 0; f < forms; ++f) {
        SqlArgs formArgs = args;
        formArgs.push_back(std::to_string(f));
        int repeat = 1;
        if (scaled) {
            prepared(f, process.run(side, formArgs));
            repeat = readsPerPass(process.run(side, formArgs).ms);
        }
        double ms = std::numeric_limits<double>::infinity();
        for (int pass = 0; pass < passes; ++pass)
            ms = std::min(ms, process.run(side, formArgs, SqlClock::Cpu, repeat).ms);
        if (ms < fastest) {
            fastest = ms;
            form = f;
        }
    }
    return form;
}

// The arguments of the fastest form (`args` and the form's number last),
// or nothing when the benchmark was failed: a form reported other figures
// than form 0, or a pass failed. Each form keeps its fastest of five passes
// (each long enough to time, as compareOn's); the form lands in the counter
// sql_form.
inline std::optional<SqlArgs> fastestForm(benchmark::State& state, const QString& path, SqlFn side, const SqlArgs& args,
                                          size_t forms)
{
    size_t form = 0;
    try {
        SqlProcess process(path);
        Figures first;
        form = fastestOf(process, side, args, forms, 5, true, [&first](size_t f, const SqlProcess::Pass& once) {
            if (f == 0)
                first = once.figures;
            else if (!(once.figures == first))
                throw std::runtime_error("the SQL's forms differ: form 0 read " + first.text() + ", form "
                                         + std::to_string(f) + " " + once.figures.text());
        });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return std::nullopt;
    }
    state.counters["sql_form"] = double(form);
    SqlArgs chosen = args;
    chosen.push_back(std::to_string(form));
    return chosen;
}

} // namespace Bench
