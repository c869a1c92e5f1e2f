// The reports read once per opening, each timed beside the best plain SQL of
// the same figures on the same file in the same run, at 100,000 and
// 1,000,000 lines: the trial balance (10,000 accounts), the day book (one day
// and thirty days of a general ledger), the party ledger of a busy party over
// a year, and GSTR-3B of one month. The program reads on a connection of this
// thread, the SQL in a process of its own (Bench::compareOn); each is timed in
// its thread's CPU time, keeping its fastest pass, so that other work on a
// busy machine counts against neither.
#include "bench_fixture.h"
#include "bench_gst.h"
#include "services/books_service.h"
#include "services/row_table.h"
#include "services/statements_service.h"
#include "services/tax_returns.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bench::check;
using Bench::Insert;
using Bench::prepare;

constexpr int kAccounts = 10000;
constexpr int kFunds = 10; // accounts 1-5 cash, 6-10 bank
constexpr int kGroups = 30;
constexpr int kDays = 730; // two years from 2024-04-01
constexpr qint64 kBusyParty = 42;
const QDate kFirstDay(2024, 4, 1);
const QDate kBookDay(2025, 2, 14);
const QDate kYearStart(2024, 10, 1);
const QDate kYearEnd(2025, 9, 30);

std::string day(int offset)
{
    return kFirstDay.addDays(offset % kDays).toString(Qt::ISODate).toStdString();
}

// `lines` general-ledger lines (one in twenty on a cash or bank account),
// as many statement lines (one in fifty on the busy party), and half as
// many sales and purchases.
void fillBook(sqlite3* db, int lines)
{
    check(sqlite3_exec(db, "DELETE FROM accounts", nullptr, nullptr, nullptr), db, "clear");
    Insert group(db, "INSERT INTO account_groups (id, tenant_id, name, type) VALUES (?, 1, ?, 'Assets')");
    for (int g = 1; g <= kGroups; ++g)
        group.row({sqlite3_int64(1000 + g), "Report group " + std::to_string(g)});
    Insert account(db, "INSERT INTO accounts (id, tenant_id, name, type, account_group_id, gst_no, opening_balance, "
                       "opening_balance_type, current_balance, current_balance_type) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= kAccounts; ++i) {
        const char* type = i <= kFunds / 2 ? "Cash" : i <= kFunds ? "Bank" : "Customer";
        const double balance = i % 10 == 0 ? 0.0 : (i % 7 == 0 ? -1.0 : 1.0) * (100.0 + (i * 37) % 90000 + 0.25);
        account.row({sqlite3_int64(i), "Party " + std::to_string(i), std::string(type),
                     sqlite3_int64(1001 + i % kGroups),
                     i % 3 == 0 ? Bench::Value{} : Bench::Value{i % 3 == 1 ? std::string("06ABCDE1234F1Z5") : std::string("  ")},
                     1000.0 + i, std::string(i % 3 ? "Dr" : "Cr"), balance, std::string(i % 4 ? "Dr" : "Cr")});
    }
    Insert ledger(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, "
                      "voucher_no) VALUES (1, ?, ?, ?, 'Journal', ?, ?, ?)");
    Insert party(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, "
                     "ref_type, ref_id, debit, credit, running_balance, balance_type) "
                     "VALUES (1, 0, 1, ?, ?, ?, 'Receipt', ?, ?, ?, 0, 'Dr')");
    for (int i = 0; i < lines; ++i) {
        const sqlite3_int64 fund = 1 + i / 20 % kFunds;
        const sqlite3_int64 other = 1 + (i * 7) % kAccounts;
        ledger.row({i % 20 == 0 ? fund : other, day(i * 13 / 7), "Ledger line " + std::to_string(i),
                    i % 2 ? 75.5 : 0.0, i % 2 ? 0.0 : 40.25, "GL-" + std::to_string(i)});
        party.row({i % 50 == 0 ? sqlite3_int64(kBusyParty) : other, day(i * 3), "Receipt against INV-" + std::to_string(i),
                   sqlite3_int64(i), i % 2 ? 250.0 : 0.0, i % 2 ? 0.0 : 120.5});
    }
    for (const char* table : {"sales", "purchases"}) {
        Insert doc(db, (std::string("INSERT INTO ") + table +
                        " (account_id, date, invoice_no, subtotal, cgst_amount, sgst_amount, igst_amount, "
                        "total_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                           .c_str());
        for (int i = 0; i < lines / 2; ++i) {
            const double subtotal = 100.0 + (i * 31) % 50000;
            const bool inter = i % 5 == 0;
            const double half = std::round(subtotal * 9) / 100;
            doc.row({sqlite3_int64(1 + (i * 11) % kAccounts), day(i * 17 / 11), "D-" + std::to_string(i), subtotal,
                     inter ? 0.0 : half, inter ? 0.0 : half, inter ? half * 2 : 0.0, subtotal + half * 2});
        }
    }
    check(sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr), db, "analyze");
}

Bench::SeededDatabase& book(int lines)
{
    static std::map<int, std::unique_ptr<Bench::SeededDatabase>> books;
    auto& made = books[lines];
    if (!made)
        made = std::make_unique<Bench::SeededDatabase>(QStringLiteral("reports_%1.db").arg(lines),
                                                       [lines](sqlite3* db) { fillBook(db, lines); });
    return *made;
}

// Times the program's report and the best SQL of its figures on the book,
// alternately, and keeps each side's fastest pass; both answer the report's
// figures, checked equal every pass.
template <typename Program, typename Sql>
void compare(benchmark::State& state, Program program, Sql sql)
{
    Bench::compareOn(state, book(int(state.range(0))).path(), program, sql);
}

// A statement of the bare side, prepared once in its process (Bench::kept).
struct Query {
    sqlite3_stmt* st;
    Query(sqlite3* db, const char* sql) : st(Bench::kept(db, sql)) {}
    ~Query() { sqlite3_reset(st); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    void bind(int i, const std::string& text) { sqlite3_bind_text(st, i, text.c_str(), -1, SQLITE_TRANSIENT); }
    bool next() { return sqlite3_step(st) == SQLITE_ROW; }
    double number(int c) { return sqlite3_column_double(st, c); }
    sqlite3_int64 id(int c) { return sqlite3_column_int64(st, c); }
    sqlite3_int64 paise(int c) { return Bench::paiseOf(sqlite3_column_double(st, c)); }
    bool is(int c, const char* text)
    {
        const unsigned char* t = sqlite3_column_text(st, c);
        return t && std::strcmp(reinterpret_cast<const char*>(t), text) == 0;
    }
    // Reads every column as the program must (texts as bytes, numbers as numbers).
    size_t touchRow()
    {
        size_t n = 0;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                n += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
            else
                n += size_t(sqlite3_column_double(st, c) != 0);
        }
        return n;
    }
};

std::string text(const QDate& d)
{
    return d.toString(Qt::ISODate).toStdString();
}

// Debits less credits in paise of a "SUM(debit), SUM(credit) ... date < ?"
// query, each sum taken to the paisa.
sqlite3_int64 netBefore(sqlite3* raw, const char* sql, const QDate& d)
{
    Query q(raw, sql);
    q.bind(1, text(d));
    return q.next() ? q.paise(0) - q.paise(1) : 0;
}

qint64 idAt(const RowTable& rows, qsizetype row)
{
    return rows.at(row, rows.columnOf(QStringLiteral("id"))).toLongLong();
}

// The first and last ids and the count of a table of rows.
Bench::Figures rowFigures(const RowTable& rows)
{
    Bench::Figures f;
    f.rows = rows.size();
    if (!rows.isEmpty()) {
        f.first = idAt(rows, 0);
        f.last = idAt(rows, rows.size() - 1);
    }
    return f;
}

// ------------------------------------------------------------ trial balance

// Accounts shown, debits and credits in paise, first and last account.
void BM_ReportTrialBalance(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            const Statements::TrialBalance tb = Statements::loadTrialBalance(db);
            Bench::Figures f;
            for (const Statements::TrialGroup& g : tb.groups)
                for (const Statements::TrialLine& line : g.accounts)
                    f.row(line.id);
            f.paise[0] = tb.totalDebit.paise();
            f.paise[1] = tb.totalCredit.paise();
            return f;
        },
        [](sqlite3* raw) {
            Query q(raw, "SELECT g.name, a.id, a.name, a.current_balance, a.current_balance_type FROM accounts a "
                         "JOIN account_groups g ON a.account_group_id = g.id WHERE a.current_balance <> 0 "
                         "ORDER BY g.name, a.name");
            Bench::Figures f;
            size_t n = 0;
            while (q.next()) {
                const sqlite3_int64 b = q.paise(3);
                if (b == 0)
                    continue;
                n += q.touchRow();
                f.row(q.id(1));
                f.paise[(b >= 0) == q.is(4, "Dr") ? 0 : 1] += b < 0 ? -b : b;
            }
            benchmark::DoNotOptimize(n);
            return f;
        });
}
BENCHMARK(BM_ReportTrialBalance)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ------------------------------------------------------------------ day book

// The cash and bank openings, their lines before the day, and the day's lines
// with their account names: the lines, their debits and credits, the opening.
Bench::Figures bareDaybook(sqlite3* raw, const QDate& d)
{
    Bench::Figures f;
    Query funds(raw, "SELECT opening_balance, opening_balance_type FROM accounts WHERE type IN ('Cash', 'Bank')");
    while (funds.next())
        f.paise[2] += funds.is(1, "Cr") ? -funds.paise(0) : funds.paise(0);
    f.paise[2] += netBefore(raw,
                            "SELECT SUM(debit), SUM(credit) FROM ledgers WHERE account_id IN "
                            "(SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < ?",
                            d);
    Query lines(raw, "SELECT l.*, a.name FROM ledgers l LEFT JOIN accounts a ON a.id = l.account_id "
                     "WHERE l.date >= ? AND l.date < ? ORDER BY l.id DESC");
    lines.bind(1, text(d));
    lines.bind(2, text(d.addDays(1)));
    size_t n = 0;
    while (lines.next()) {
        n += lines.touchRow();
        f.row(lines.id(0));
        f.paise[0] += lines.paise(6);
        f.paise[1] += lines.paise(7);
    }
    benchmark::DoNotOptimize(n);
    return f;
}

Bench::Figures programDaybook(DatabaseHandle& db, const QDate& d)
{
    const BooksService::Daybook b = BooksService::loadDaybook(db, d);
    Bench::Figures f = rowFigures(b.entries);
    f.paise[0] = b.totalDebit.paise();
    f.paise[1] = b.totalCredit.paise();
    f.paise[2] = b.openingBalance.paise();
    return f;
}

void BM_ReportDaybookDay(benchmark::State& state)
{
    compare(
        state, [](DatabaseHandle& db) { return programDaybook(db, kBookDay); },
        [](sqlite3* raw) { return bareDaybook(raw, kBookDay); });
}
BENCHMARK(BM_ReportDaybookDay)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ReportDaybook30Days(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            Bench::Figures f;
            for (int i = 0; i < 30; ++i)
                f.add(programDaybook(db, kBookDay.addDays(i)));
            return f;
        },
        [](sqlite3* raw) {
            Bench::Figures f;
            for (int i = 0; i < 30; ++i)
                f.add(bareDaybook(raw, kBookDay.addDays(i)));
            return f;
        });
}
BENCHMARK(BM_ReportDaybook30Days)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// -------------------------------------------------------------- party ledger

// The lines, their debits and credits, the opening and the closing balance
// (signed, debit above 0) as the ledger's last running balance shows it.
void BM_ReportPartyLedgerYear(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) {
            const BooksService::PartyLedger l = BooksService::loadPartyLedger(db, kBusyParty, kYearStart, kYearEnd);
            Bench::Figures f = rowFigures(l.entries);
            const int debit = l.entries.columnOf(QStringLiteral("debit"));
            const int credit = l.entries.columnOf(QStringLiteral("credit"));
            for (qsizetype r = 0; r < l.entries.size(); ++r) {
                f.paise[0] += Bench::paiseOf(l.entries.at(r, debit).toDouble());
                f.paise[1] += Bench::paiseOf(l.entries.at(r, credit).toDouble());
            }
            const sqlite3_int64 opening = l.openingBalance.paise();
            f.paise[2] = l.openingType == QLatin1String("Dr") ? opening : -opening;
            if (!l.entries.isEmpty()) {
                const qsizetype end = l.entries.size() - 1;
                const sqlite3_int64 closing = Bench::paiseOf(l.entries.value(end, QStringLiteral("running_balance")).toDouble());
                f.paise[3] = l.entries.value(end, QStringLiteral("balance_type")).toString() == QLatin1String("Dr")
                                 ? closing : -closing;
            }
            return f;
        },
        [](sqlite3* raw) {
            Bench::Figures f;
            Query a(raw, "SELECT * FROM accounts WHERE id = 42");
            while (a.next()) {
                a.touchRow();
                // A side left null is a debit, as the ledger reads it.
                const bool dr = sqlite3_column_type(a.st, 13) == SQLITE_NULL || a.is(13, "Dr");
                f.paise[2] = dr ? a.paise(12) : -a.paise(12);
            }
            f.paise[2] += netBefore(
                raw, "SELECT SUM(debit), SUM(credit) FROM party_ledgers WHERE account_id = 42 AND date < ?", kYearStart);
            // The columns the ledger shows.
            Query lines(raw, "SELECT id, date, particulars, ref_type, ref_id, debit, credit FROM party_ledgers "
                             "WHERE account_id = 42 AND date >= ? AND date <= ? ORDER BY date ASC, id ASC");
            lines.bind(1, text(kYearStart));
            lines.bind(2, text(kYearEnd));
            std::vector<sqlite3_int64> running;
            sqlite3_int64 balance = f.paise[2];
            while (lines.next()) {
                lines.touchRow();
                f.row(lines.id(0));
                const sqlite3_int64 dr = lines.paise(5), cr = lines.paise(6);
                f.paise[0] += dr;
                f.paise[1] += cr;
                balance += dr - cr;
                running.push_back(balance);
            }
            if (!running.empty())
                f.paise[3] = running.back();
            return f;
        });
}
BENCHMARK(BM_ReportPartyLedgerYear)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ------------------------------------------------------------------- GSTR-3B


// Outward taxable value and tax, input taxable value and tax, in paise.
void BM_ReportGstr3bMonth(benchmark::State& state)
{
    compare(
        state,
        [](DatabaseHandle& db) { return Bench::gstr3bFigures(TaxReturns::loadGstr3b(db, 11, 2024)); },
        [](sqlite3* raw) {
            Bench::Figures f;
            Query sales(raw, "SELECT " KESTRO_SUM_PAISE("subtotal") ", " KESTRO_SUM_PAISE("cgst_amount") " + " KESTRO_SUM_PAISE(
                                 "sgst_amount") " + " KESTRO_SUM_PAISE("igst_amount") " FROM sales "
                                                                                  "WHERE date >= '2024-11-01' AND date < '2024-12-01'");
            if (sales.next()) {
                f.paise[0] = sales.id(0);
                f.paise[1] = sales.id(1);
            }
            Query purchases(raw, "SELECT " KESTRO_SUM_PAISE("d.subtotal") ", " KESTRO_SUM_PAISE("d.cgst_amount") " + " KESTRO_SUM_PAISE(
                                     "d.sgst_amount") " + " KESTRO_SUM_PAISE("d.igst_amount") " FROM purchases d "
                                 "JOIN accounts a ON a.id = d.account_id "
                                 "WHERE d.date >= '2024-11-01' AND d.date < '2024-12-01' AND trim(a.gst_no) <> ''");
            if (purchases.next()) {
                f.paise[2] = purchases.id(0);
                f.paise[3] = purchases.id(1);
            }
            return f;
        });
}
BENCHMARK(BM_ReportGstr3bMonth)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
