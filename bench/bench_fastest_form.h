#pragma once

// A read's plain SQL may be written more than one way (sorted by SQL or in
// C, a filter as a join or as a set): the comparison runs whichever is
// fastest on the file, so that the program is measured against the best.

#include "bench_fixture.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <exception>
#include <limits>
#include <optional>
#include <string>

namespace Bench {

// The fastest of `forms` ways of `side`, each given `args` and then its
// number as the last argument, timed three times in the bare-SQL side's
// process after an untimed pass that prepares it; the choice lands in the
// counter sql_form. Nothing when a form fails there (the benchmark is failed).
inline std::optional<int> fastestForm(benchmark::State& state, const QString& path, SqlFn side, const SqlArgs& args,
                                      int forms)
{
    int best = 0;
    try {
        SqlProcess process(path);
        double fastest = std::numeric_limits<double>::infinity();
        for (int form = 0; form < forms; ++form) {
            SqlArgs formArgs = args;
            formArgs.push_back(std::to_string(form));
            process.run(side, formArgs);
            for (int pass = 0; pass < 3; ++pass) {
                const double ms = process.run(side, formArgs).ms;
                if (ms < fastest) {
                    fastest = ms;
                    best = form;
                }
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return std::nullopt;
    }
    state.counters["sql_form"] = best;
    return best;
}

} // namespace Bench
