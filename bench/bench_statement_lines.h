#pragma once

// The party ledger of one account over a range, as its screen reads it and
// as the fastest plain SQL of the same figures: the account's opening and
// its lines before the range summed, then the range's lines by date with the
// running balance worked out in C as they are stepped. Both give the lines
// (first and last id), their debits and credits, the opening and the closing
// balance (signed, debit above 0), and every cell the screen shows: date,
// particulars, reference and its number, debit, credit and the running
// balance with its side.

#include "bench_fixture.h"
#include "services/books_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <string>

namespace Bench {

// The figures of the program's ledger, worked out after its read.
inline Figures partyLedgerFigures(const BooksService::PartyLedger& l)
{
    const RowTable& t = l.entries;
    Figures f;
    Digest cells;
    const sqlite3_int64 opening = l.openingBalance.paise();
    f.paise[2] = l.openingType == QLatin1String("Dr") ? opening : -opening;
    const int id = t.columnOf(QStringLiteral("id"));
    const int shown[] = {t.columnOf(QStringLiteral("date")), t.columnOf(QStringLiteral("particulars")),
                         t.columnOf(QStringLiteral("ref_type")), t.columnOf(QStringLiteral("ref_id"))};
    const int debit = t.columnOf(QStringLiteral("debit")), credit = t.columnOf(QStringLiteral("credit"));
    const int running = t.columnOf(QStringLiteral("running_balance")), side = t.columnOf(QStringLiteral("balance_type"));
    for (qsizetype r = 0; r < t.size(); ++r) {
        f.row(t.at(r, id).toLongLong());
        for (const int c : shown)
            foldCell(cells, t, r, c);
        const sqlite3_int64 dr = paiseOf(t.at(r, debit).toDouble()), cr = paiseOf(t.at(r, credit).toDouble());
        cells.number(dr);
        cells.number(cr);
        f.paise[0] += dr;
        f.paise[1] += cr;
        const sqlite3_int64 balance = paiseOf(t.at(r, running).toDouble());
        const bool debitSide = t.bytesAt(r, side) == "Dr";
        cells.number(balance);
        cells.text(debitSide ? "Dr" : "Cr");
        f.paise[3] = debitSide ? balance : -balance;
    }
    f.cells = cells.value();
    return f;
}

// args: the account, the first and the last day (yyyy-MM-dd).
inline Figures barePartyLedger(sqlite3* raw, const SqlArgs& args)
{
    const sqlite3_int64 account = std::stoll(args.at(0));
    const std::string& start = args.at(1);
    const std::string& end = args.at(2);
    Figures f;
    sqlite3_stmt* a = kept(raw, "SELECT opening_balance, opening_balance_type FROM accounts WHERE id = ?");
    sqlite3_bind_int64(a, 1, account);
    if (sqlite3_step(a) == SQLITE_ROW) {
        // A side left null is a debit, as the ledger reads it.
        const auto* side = reinterpret_cast<const char*>(sqlite3_column_text(a, 1));
        const sqlite3_int64 o = paiseOf(sqlite3_column_double(a, 0));
        f.paise[2] = !side || std::string(side) == "Dr" ? o : -o;
    }
    sqlite3_reset(a);
    sqlite3_stmt* before = kept(raw, "SELECT SUM(debit), SUM(credit) FROM party_ledgers WHERE account_id = ? AND date < ?");
    sqlite3_bind_int64(before, 1, account);
    sqlite3_bind_text(before, 2, start.c_str(), int(start.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(before) == SQLITE_ROW)
        f.paise[2] += paiseOf(sqlite3_column_double(before, 0)) - paiseOf(sqlite3_column_double(before, 1));
    sqlite3_reset(before);
    sqlite3_stmt* lines = kept(raw, "SELECT id, date, particulars, ref_type, ref_id, debit, credit FROM party_ledgers "
                                    "WHERE account_id = ? AND date >= ? AND date <= ? ORDER BY date ASC, id ASC");
    sqlite3_bind_int64(lines, 1, account);
    sqlite3_bind_text(lines, 2, start.c_str(), int(start.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(lines, 3, end.c_str(), int(end.size()), SQLITE_TRANSIENT);
    Digest cells;
    sqlite3_int64 balance = f.paise[2];
    while (sqlite3_step(lines) == SQLITE_ROW) {
        f.row(sqlite3_column_int64(lines, 0));
        for (int c = 1; c <= 4; ++c)
            foldCell(cells, lines, c);
        const sqlite3_int64 dr = paiseOf(sqlite3_column_double(lines, 5)), cr = paiseOf(sqlite3_column_double(lines, 6));
        cells.number(dr);
        cells.number(cr);
        f.paise[0] += dr;
        f.paise[1] += cr;
        balance += dr - cr;
        cells.number(balance < 0 ? -balance : balance);
        cells.text(balance >= 0 ? "Dr" : "Cr");
        f.paise[3] = balance;
    }
    sqlite3_reset(lines);
    f.cells = cells.value();
    return f;
}

} // namespace Bench
