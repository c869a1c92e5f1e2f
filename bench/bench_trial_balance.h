#pragma once

// The trial balance as its screen reads it and as the fastest plain SQL of
// the same figures: the accounts shown (first and last), debits and credits
// in paise, and every cell: each group's name (at its first account shown),
// each account's name, debit and credit.

#include "bench_fixture.h"
#include "services/statements_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <utility>

namespace Bench {

// The figures of the program's trial balance, worked out after its read.
inline Figures trialBalanceFigures(const Statements::TrialBalance& tb)
{
    Figures f;
    Digest cells;
    for (const Statements::TrialGroup& g : tb.groups) {
        bool named = false;
        for (const Statements::TrialLine& line : g.accounts) {
            if (!std::exchange(named, true))
                cells.text(g.name.toStdString());
            f.row(line.id);
            cells.text(line.name.toStdString());
            cells.number(line.debit.paise());
            cells.number(line.credit.paise());
        }
    }
    f.paise[0] = tb.totalDebit.paise();
    f.paise[1] = tb.totalCredit.paise();
    f.cells = cells.value();
    return f;
}

inline Figures bareTrialBalance(sqlite3* raw)
{
    sqlite3_stmt* q = kept(raw, "SELECT g.name, a.id, a.name, a.current_balance, a.current_balance_type FROM accounts a "
                                "JOIN account_groups g ON a.account_group_id = g.id WHERE a.current_balance <> 0 "
                                "ORDER BY g.name, a.name");
    Figures f;
    Digest cells;
    std::string group;
    bool first = true;
    while (sqlite3_step(q) == SQLITE_ROW) {
        const sqlite3_int64 b = paiseOf(sqlite3_column_double(q, 3));
        if (b == 0)
            continue;
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        const size_t size = size_t(sqlite3_column_bytes(q, 0));
        if (first || group.compare(0, std::string::npos, name, size) != 0) {
            group.assign(name, size);
            cells.text(group);
            first = false;
        }
        f.row(sqlite3_column_int64(q, 1));
        foldCell(cells, q, 2);
        // A side left null is a debit.
        const auto* side = reinterpret_cast<const char*>(sqlite3_column_text(q, 4));
        const bool debit = (b >= 0) == (!side || std::strcmp(side, "Dr") == 0);
        const sqlite3_int64 amount = b < 0 ? -b : b;
        cells.number(debit ? amount : 0);
        cells.number(debit ? 0 : amount);
        f.paise[debit ? 0 : 1] += amount;
    }
    sqlite3_reset(q);
    f.cells = cells.value();
    return f;
}

} // namespace Bench
