#pragma once

#include "bench_fixture.h"
#include "services/tax_returns.h"

#include <sqlite3.h>

#include <cmath>

namespace Bench {

// GSTR-3B as the program reads it: outward taxable value and tax, then
// eligible input taxable value and tax, in paise.
inline Figures gstr3bFigures(const TaxReturns::Gstr3b& g)
{
    Figures f;
    f.paise[0] = g.outward.taxable.paise();
    f.paise[1] = (g.outward.cgst + g.outward.sgst + g.outward.igst).paise();
    f.paise[2] = g.eligibleItc.taxable.paise();
    f.paise[3] = (g.eligibleItc.cgst + g.eligibleItc.sgst + g.eligibleItc.igst).paise();
    return f;
}

// The fastest plain SQL of GSTR-3B's heads over a month of `table` (sales or
// purchases, as `d`, after any join in `from`): the taxable value and the tax,
// each stored figure taken to the paisa by one round() and added as whole
// paise, in one pass over the month's rows through the date index. ?1 and ?2
// bound the month's dates; `where` adds to the filter.
#define KESTRO_GSTR3B_HEADS_SQL(from, where)                                                                    \
    "SELECT SUM(round(d.subtotal * 100)), SUM(round(d.cgst_amount * 100) + round(d.sgst_amount * 100) + "      \
    "round(d.igst_amount * 100)) FROM " from " WHERE d.date >= ?1 AND d.date < ?2" where

// The two sums of a kept KESTRO_GSTR3B_HEADS_SQL statement over [from, to), in paise.
inline void gstr3bHeads(sqlite3* db, const char* sql, const char* from, const char* to, sqlite3_int64* taxable,
                        sqlite3_int64* tax)
{
    sqlite3_stmt* st = kept(db, sql);
    sqlite3_bind_text(st, 1, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, to, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
        *taxable = std::llround(sqlite3_column_double(st, 0));
        *tax = std::llround(sqlite3_column_double(st, 1));
    }
    sqlite3_reset(st);
}

// GSTR-3B's four figures by that SQL: outward supplies, then the purchases
// of parties with a GSTIN.
inline Figures bareGstr3b(sqlite3* db, const char* from, const char* to)
{
    Figures f;
    gstr3bHeads(db, KESTRO_GSTR3B_HEADS_SQL("sales d", ""), from, to, &f.paise[0], &f.paise[1]);
    gstr3bHeads(db, KESTRO_GSTR3B_HEADS_SQL("purchases d JOIN accounts a ON a.id = d.account_id", " AND trim(a.gst_no) <> ''"),
                from, to, &f.paise[2], &f.paise[3]);
    return f;
}

} // namespace Bench
