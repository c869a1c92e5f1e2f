#pragma once

// The best SQL of a read may take several forms (a filter the planner takes
// one way or another): each must read the program's rows, and the fastest,
// timed in the bare-SQL side's process, is the one a comparison runs.

#include "bench_fastest_form.h"
#include "bench_fixture.h"
#include "services/database_handle.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// The form to run, or nothing when the benchmark was failed: the program's
// ids (`program`, read once on a connection of this process) fewer than
// `leastRows`, or a form's first 200 ids (`formIds(raw, form)`, a window of
// up to 201) not theirs. Each form is then timed three times by `side` in
// the bare-SQL side's process, given `args` and the form's number, and keeps
// its fastest pass; the fastest form lands in the counter sql_form.
template <typename Program, typename FormIds>
std::optional<size_t> fastestSqlForm(benchmark::State& state, const QString& path, Program program, size_t leastRows,
                                     size_t forms, FormIds formIds, SqlFn side, const SqlArgs& args)
{
    sqlite3* raw = openSqlSide(path);
    std::vector<qint64> ids;
    {
        DatabaseHandle db(raw);
        ids = program(db);
    }
    releaseStatements(raw);
    bool same = ids.size() >= leastRows;
    for (size_t f = 0; same && f < forms; ++f) {
        std::vector<qint64> sql = formIds(raw, f);
        sql.resize(std::min<size_t>(sql.size(), 200));
        same = sql == ids;
    }
    releaseKept(raw);
    sqlite3_close(raw);
    if (!same) {
        state.SkipWithError("the program and the SQL read different rows");
        return std::nullopt;
    }
    size_t form = 0;
    try {
        SqlProcess process(path);
        form = fastestOf(process, side, args, forms, 3, false, [](size_t, const SqlProcess::Pass&) {});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return std::nullopt;
    }
    state.counters["sql_form"] = double(form);
    return form;
}

} // namespace Bench
