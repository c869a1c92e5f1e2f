#pragma once

// The day book of one day, as its screen reads it and as the fastest plain
// SQL of the same figures: the cash and bank openings and their lines before
// the day summed, then the day's lines with their account names. Both give
// the lines (first and last id), their debits and credits, the opening, and
// every cell the screen shows: account, particulars, reference and number,
// debit and credit.

#include "bench_fixture.h"
#include "services/books_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <string>

namespace Bench {

// The figures of the program's day book, worked out after its read.
inline Figures daybookFigures(const BooksService::Daybook& b)
{
    const RowTable& t = b.entries;
    Figures f;
    Digest cells;
    const int id = t.columnOf(QStringLiteral("id"));
    const int shown[] = {t.columnOf(QStringLiteral("account_name")), t.columnOf(QStringLiteral("particulars")),
                         t.columnOf(QStringLiteral("ref_type")), t.columnOf(QStringLiteral("ref_id"))};
    const int debit = t.columnOf(QStringLiteral("debit")), credit = t.columnOf(QStringLiteral("credit"));
    for (qsizetype r = 0; r < t.size(); ++r) {
        f.row(t.at(r, id).toLongLong());
        for (const int c : shown)
            foldCell(cells, t, r, c);
        foldMoney(cells, t.at(r, debit).toDouble());
        foldMoney(cells, t.at(r, credit).toDouble());
    }
    f.paise[0] = b.totalDebit.paise();
    f.paise[1] = b.totalCredit.paise();
    f.paise[2] = b.openingBalance.paise();
    f.cells = cells.value();
    return f;
}

namespace DaybookSql {
// Whether a text cell holds nothing but blanks (or is null): the screen then
// shows the column it falls back on.
inline bool blank(sqlite3_stmt* st, int c)
{
    if (sqlite3_column_type(st, c) == SQLITE_NULL)
        return true;
    if (sqlite3_column_type(st, c) != SQLITE_TEXT)
        return false;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    for (int i = 0, n = sqlite3_column_bytes(st, c); i < n; ++i)
        if (t[i] != ' ' && (t[i] < '\t' || t[i] > '\r'))
            return false;
    return true;
}
} // namespace DaybookSql

// `day` as yyyy-MM-dd and the day after it.
inline Figures bareDaybook(sqlite3* raw, const std::string& day, const std::string& next)
{
    Figures f;
    // The few cash and bank accounts found through the index of types, which
    // the planner passes over for a scan once the books are analysed.
    sqlite3_stmt* funds = kept(raw, "SELECT opening_balance, opening_balance_type FROM accounts INDEXED BY "
                                    "idx_accounts_type WHERE type IN ('Cash', 'Bank')");
    while (sqlite3_step(funds) == SQLITE_ROW) {
        const sqlite3_int64 o = paiseOf(sqlite3_column_double(funds, 0));
        const auto* side = reinterpret_cast<const char*>(sqlite3_column_text(funds, 1));
        f.paise[2] += side && std::string(side) == "Cr" ? -o : o;
    }
    sqlite3_reset(funds);
    sqlite3_stmt* before = kept(raw, "SELECT SUM(debit), SUM(credit) FROM ledgers WHERE account_id IN "
                                     "(SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < ?");
    sqlite3_bind_text(before, 1, day.c_str(), int(day.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(before) == SQLITE_ROW)
        f.paise[2] += paiseOf(sqlite3_column_double(before, 0)) - paiseOf(sqlite3_column_double(before, 1));
    sqlite3_reset(before);
    // The columns the screen shows, and those each falls back on.
    sqlite3_stmt* lines = kept(raw, "SELECT l.id, a.name, l.particulars, l.notes, l.voucher_type, l.ref_type, "
                                    "l.voucher_no, l.ref_id, l.debit, l.credit FROM ledgers l "
                                    "LEFT JOIN accounts a ON a.id = l.account_id "
                                    "WHERE l.date >= ? AND l.date < ? ORDER BY l.id DESC");
    sqlite3_bind_text(lines, 1, day.c_str(), int(day.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(lines, 2, next.c_str(), int(next.size()), SQLITE_TRANSIENT);
    Digest cells;
    while (sqlite3_step(lines) == SQLITE_ROW) {
        f.row(sqlite3_column_int64(lines, 0));
        if (sqlite3_column_type(lines, 1) == SQLITE_NULL)
            cells.text("Unknown Account");
        else
            foldCell(cells, lines, 1);
        for (const int first : {2, 4, 6})
            foldCell(cells, lines, DaybookSql::blank(lines, first) ? first + 1 : first);
        const double dr = sqlite3_column_double(lines, 8), cr = sqlite3_column_double(lines, 9);
        foldMoney(cells, dr);
        foldMoney(cells, cr);
        f.paise[0] += paiseOf(dr);
        f.paise[1] += paiseOf(cr);
    }
    sqlite3_reset(lines);
    f.cells = cells.value();
    return f;
}

inline std::string isoDay(const QDate& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

} // namespace Bench
