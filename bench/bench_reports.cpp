// The reports read once per opening, each timed beside the best plain SQL of
// the same figures on the same file in the same run, at 100,000 and
// 1,000,000 lines: the trial balance (10,000 accounts), the day book (one day
// and thirty days of a general ledger), the party ledger of a busy party over
// a year, and GSTR-3B of one month. The program reads on a connection of this
// thread, the SQL in a process of its own (Bench::compareOn); each is timed in
// its thread's CPU time, keeping its fastest pass, so that other work on a
// busy machine counts against neither.
#include "bench_daybook.h"
#include "bench_fixture.h"
#include "bench_gst.h"
#include "bench_statement_lines.h"
#include "bench_trial_balance.h"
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
#include <utility>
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



// ------------------------------------------------------------ trial balance

// The trial balance of 10,000 accounts (bench_trial_balance.h).
void BM_ReportTrialBalance(benchmark::State& state)
{
    Bench::compareRead(state, book(int(state.range(0))).path(), &Statements::loadTrialBalance, &Bench::trialBalanceFigures,
                       [](sqlite3* raw) { return Bench::bareTrialBalance(raw); });
}
BENCHMARK(BM_ReportTrialBalance)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ------------------------------------------------------------------ day book

// The day book of one day (bench_daybook.h).
void BM_ReportDaybookDay(benchmark::State& state)
{
    Bench::compareRead(
        state, book(int(state.range(0))).path(), [](DatabaseHandle& db) { return BooksService::loadDaybook(db, kBookDay); },
        &Bench::daybookFigures,
        [](sqlite3* raw, const Bench::SqlArgs& args) { return Bench::bareDaybook(raw, args.at(0), args.at(1)); },
        {Bench::isoDay(kBookDay), Bench::isoDay(kBookDay.addDays(1))});
}
BENCHMARK(BM_ReportDaybookDay)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ReportDaybook30Days(benchmark::State& state)
{
    Bench::compareRead(
        state, book(int(state.range(0))).path(),
        [](DatabaseHandle& db) {
            std::vector<BooksService::Daybook> days;
            for (int i = 0; i < 30; ++i)
                days.push_back(BooksService::loadDaybook(db, kBookDay.addDays(i)));
            return days;
        },
        [](const std::vector<BooksService::Daybook>& days) {
            Bench::Figures f;
            for (const BooksService::Daybook& d : days)
                f.add(Bench::daybookFigures(d));
            return f;
        },
        [](sqlite3* raw) {
            Bench::Figures f;
            for (int i = 0; i < 30; ++i)
                f.add(Bench::bareDaybook(raw, Bench::isoDay(kBookDay.addDays(i)), Bench::isoDay(kBookDay.addDays(i + 1))));
            return f;
        });
}
BENCHMARK(BM_ReportDaybook30Days)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// -------------------------------------------------------------- party ledger

// The party ledger of a busy party over a year (bench_statement_lines.h).
void BM_ReportPartyLedgerYear(benchmark::State& state)
{
    Bench::compareRead(
        state, book(int(state.range(0))).path(),
        [](DatabaseHandle& db) { return BooksService::loadPartyLedger(db, kBusyParty, kYearStart, kYearEnd); },
        &Bench::partyLedgerFigures,
        [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::barePartyLedger(raw, a); }, {std::to_string(kBusyParty), Bench::isoDay(kYearStart), Bench::isoDay(kYearEnd)});
}
BENCHMARK(BM_ReportPartyLedgerYear)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// ------------------------------------------------------------------- GSTR-3B


// Outward taxable value and tax, input taxable value and tax, in paise,
// against the fastest plain SQL of them (Bench::bareGstr3b).
void BM_ReportGstr3bMonth(benchmark::State& state)
{
    compare(
        state, [](DatabaseHandle& db) { return Bench::gstr3bFigures(TaxReturns::loadGstr3b(db, 11, 2024)); },
        [](sqlite3* raw) { return Bench::bareGstr3b(raw, "2024-11-01", "2024-12-01"); });
}
BENCHMARK(BM_ReportGstr3bMonth)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
