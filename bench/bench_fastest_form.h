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
#include <string>

namespace Bench {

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
        double fastest = std::numeric_limits<double>::infinity();
        Figures first;
        for (size_t f = 0; f < forms; ++f) {
            SqlArgs formArgs = args;
            formArgs.push_back(std::to_string(f));
            const SqlProcess::Pass once = process.run(side, formArgs); // prepares
            if (f == 0)
                first = once.figures;
            else if (!(once.figures == first)) {
                state.SkipWithError(("the SQL's forms differ: form 0 read " + first.text() + ", form " +
                                     std::to_string(f) + " " + once.figures.text())
                                        .c_str());
                return std::nullopt;
            }
            const int repeat = readsPerPass(process.run(side, formArgs).ms);
            double ms = std::numeric_limits<double>::infinity();
            for (int pass = 0; pass < 5; ++pass)
                ms = std::min(ms, process.run(side, formArgs, SqlClock::Cpu, repeat).ms);
            if (ms < fastest) {
                fastest = ms;
                form = f;
            }
        }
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
