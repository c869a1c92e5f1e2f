// The books over a long history: 10,000 accounts, 200,000 vouchers with
// 500,000 lines, 1,000,000 statement lines and 1,000,000 general-ledger
// lines. The party ledger of one account for a month and the day book of one
// day, each beside the bare SQL of the same figures; a voucher of 10 lines
// posted; and the voucher register's first rows painted after they arrive.
#include "bench_checked.h"
#include "bench_daybook.h"
#include "bench_statement_lines.h"
#include "bench_fixture.h"
#include "bench_raw_documents.h"
#include "services/books_service.h"
#include "services/money.h"
#include "services/local_db_service.h"
#include "services/voucher_service.h"
#include "support/voucher_oracle.h"
#include "views/accounting/vouchers_screen.h"
#include "widgets/register_frame.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace {

using Bench::check;
using Bench::prepare;
using Bench::step;

constexpr int kAccounts = 10000;
constexpr int kFunds = 10; // accounts 1-5 cash, 6-10 bank
constexpr int kVouchers = 200000;
constexpr int kPartyLines = 1000000;
constexpr int kLedgerLines = 1000000;
constexpr int kDays = 730; // two years of history from 2024-04-01
constexpr qint64 kLedgerAccount = 4242;
const QDate kFirstDay(2024, 4, 1);

std::string dayText(int offset)
{
    return kFirstDay.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void fill(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN; DELETE FROM accounts;", nullptr, nullptr, nullptr), db, "begin");
    std::vector<std::string> days;
    for (int d = 0; d < kDays; ++d)
        days.push_back(dayText(d));

    sqlite3_stmt* acc = prepare(db, "INSERT INTO accounts (id, tenant_id, name, type, opening_balance, "
                                    "opening_balance_type, current_balance) VALUES (?, 1, ?, ?, ?, ?, 0)");
    for (int i = 1; i <= kAccounts; ++i) {
        const std::string name = "Party " + std::to_string(i);
        const char* type = i <= kFunds / 2 ? "Cash" : i <= kFunds ? "Bank" : "Customer";
        sqlite3_bind_int(acc, 1, i);
        sqlite3_bind_text(acc, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(acc, 3, type, -1, SQLITE_STATIC);
        sqlite3_bind_double(acc, 4, 1000.0 + i);
        sqlite3_bind_text(acc, 5, i % 3 ? "Dr" : "Cr", -1, SQLITE_STATIC);
        step(db, acc);
    }
    sqlite3_finalize(acc);

    sqlite3_stmt* v = prepare(db, "INSERT INTO vouchers (id, tenant_id, financial_year_id, branch_id, type, date, ref_no, "
                                  "narration) VALUES (?, 1, 1, 0, ?, ?, ?, ?)");
    sqlite3_stmt* e = prepare(db, "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) VALUES (?, ?, ?, ?)");
    static const char* types[] = {"Journal", "Payment", "Receipt", "Contra"};
    int entries = 0;
    for (int i = 1; i <= kVouchers; ++i) {
        const std::string ref = "JV-" + std::to_string(i);
        const std::string narration = "Voucher narration number " + std::to_string(i);
        sqlite3_bind_int(v, 1, i);
        sqlite3_bind_text(v, 2, types[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(v, 3, days[i % kDays].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 4, ref.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(v, 5, narration.c_str(), -1, SQLITE_TRANSIENT);
        step(db, v);
        // 2 or 3 lines: 500,000 in all.
        const int lines = i % 2 ? 3 : 2;
        const double amount = 100.0 + i % 977;
        for (int k = 0; k < lines; ++k) {
            const bool dr = k == 0;
            sqlite3_bind_int(e, 1, i);
            sqlite3_bind_int(e, 2, 1 + (i * 7 + k) % kAccounts);
            sqlite3_bind_text(e, 3, dr ? "Dr" : "Cr", -1, SQLITE_STATIC);
            sqlite3_bind_double(e, 4, dr ? amount : amount / (lines - 1));
            step(db, e);
            ++entries;
        }
    }
    sqlite3_finalize(v);
    sqlite3_finalize(e);

    sqlite3_stmt* pl = prepare(db, "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, "
                                   "particulars, ref_type, ref_id, debit, credit, running_balance, balance_type) "
                                   "VALUES (1, 0, 1, ?, ?, ?, 'Receipt', ?, ?, ?, 0, 'Dr')");
    for (int i = 0; i < kPartyLines; ++i) {
        const std::string particulars = "Receipt against INV-" + std::to_string(i);
        sqlite3_bind_int(pl, 1, 1 + i % kAccounts);
        sqlite3_bind_text(pl, 2, days[(i / kAccounts * 7 + i) % kDays].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(pl, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(pl, 4, i);
        sqlite3_bind_double(pl, 5, i % 2 ? 250.0 : 0.0);
        sqlite3_bind_double(pl, 6, i % 2 ? 0.0 : 120.0);
        step(db, pl);
    }
    sqlite3_finalize(pl);

    sqlite3_stmt* gl = prepare(db, "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, "
                                   "credit, voucher_no) VALUES (1, ?, ?, ?, 'Journal', ?, ?, ?)");
    for (int i = 0; i < kLedgerLines; ++i) {
        const std::string particulars = "Ledger line " + std::to_string(i);
        const std::string no = "GL-" + std::to_string(i);
        // One line in twenty on a cash or bank account.
        sqlite3_bind_int(gl, 1, i % 20 == 0 ? 1 + i / 20 % kFunds : 1 + i % kAccounts);
        sqlite3_bind_text(gl, 2, days[i % kDays].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(gl, 3, particulars.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(gl, 4, i % 2 ? 75.0 : 0.0);
        sqlite3_bind_double(gl, 5, i % 2 ? 0.0 : 40.0);
        sqlite3_bind_text(gl, 6, no.c_str(), -1, SQLITE_TRANSIENT);
        step(db, gl);
    }
    sqlite3_finalize(gl);
    check(sqlite3_exec(db, "COMMIT; ANALYZE;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    if (entries != 500000)
        throw std::runtime_error("unexpected voucher line count");
}

struct Books {
    QTemporaryDir dir;
    QString path;
    Books()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("books_bench.db"));
        LocalDatabaseService::createSeededDatabase(QString::fromLatin1(LocalDatabaseService::kAssetPath), path);
        fill(path);
    }
};

// Opens the books on the database thread; each benchmark closes them again
// while the application lives (the file goes with the static fixture after main).
Books& books()
{
    static Books b;
    LocalDatabaseService& service = LocalDatabaseService::instance();
    service.close();
    service.setDatabasePath(b.path);
    return b;
}

void closeBooks()
{
    LocalDatabaseService::instance().close();
}

const QDate kMonthStart(2025, 1, 1);
const QDate kMonthEnd(2025, 1, 31);
const QDate kBookDay(2025, 2, 14);


// The party ledger of one account for a month beside the fastest plain SQL
// of the same figures (bench_statement_lines.h): every line, sum, the
// opening, the closing balance and every shown cell.
void BM_PartyLedgerMonthService(benchmark::State& state)
{
    Bench::compareRead(
        state, books().path,
        [](DatabaseHandle& db) { return BooksService::loadPartyLedger(db, kLedgerAccount, kMonthStart, kMonthEnd); },
        &Bench::partyLedgerFigures,
        [](sqlite3* raw, const Bench::SqlArgs& a) { return Bench::barePartyLedger(raw, a); },
        {std::to_string(kLedgerAccount), Bench::isoDay(kMonthStart), Bench::isoDay(kMonthEnd)});
    closeBooks();
}
BENCHMARK(BM_PartyLedgerMonthService)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The day book of one day beside the fastest plain SQL of the same figures
// (bench_daybook.h): every line, sum, the opening and every shown cell.
void BM_DaybookDayService(benchmark::State& state)
{
    Bench::compareRead(
        state, books().path, [](DatabaseHandle& db) { return BooksService::loadDaybook(db, kBookDay); },
        &Bench::daybookFigures,
        [](sqlite3* raw, const Bench::SqlArgs& args) { return Bench::bareDaybook(raw, args.at(0), args.at(1)); },
        {Bench::isoDay(kBookDay), Bench::isoDay(kBookDay.addDays(1))});
    closeBooks();
}
BENCHMARK(BM_DaybookDayService)->Unit(benchmark::kMicrosecond)->Iterations(100);

VoucherService::VoucherEntry tenLines(int round)
{
    VoucherService::VoucherEntry e;
    e.type = QStringLiteral("Journal");
    e.date = QDate(2025, 3, 1);
    e.refNo = QStringLiteral("B-%1").arg(round);
    e.narration = QStringLiteral("Benchmark voucher");
    for (int i = 0; i < 10; ++i) {
        VoucherService::VoucherLine l;
        l.accountId = 1 + (round * 10 + i) % kAccounts;
        l.accountName = QStringLiteral("Party");
        if (i < 5)
            l.debit = QStringLiteral("200");
        else
            l.credit = QStringLiteral("200");
        e.lines.append(l);
    }
    return e;
}

// The voucher's post on the database thread, its time there.
double postByService(benchmark::State& state, const VoucherService::VoucherEntry& e, double* cpuMs = nullptr)
{
    return Bench::savedByService(state, [&e](DatabaseHandle& db) { return VoucherService::postVoucher(db, e, 1); }, cpuMs);
}

void BM_PostVoucher10Lines(benchmark::State& state)
{
    books();
    int round = 0;
    for (auto _ : state)
        postByService(state, tenLines(round++));
    closeBooks();
}
BENCHMARK(BM_PostVoucher10Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same writes issued as bare SQL in one transaction, in the bare-SQL
// side's process; the round in args[0]. Its statements are prepared once and
// live as long as the side's process, as the program keeps its own.
double rawVoucher(sqlite3* raw, const Bench::SqlArgs& args)
{
    const int r = std::stoi(args.at(0));
    static Bench::RawPosting* books = new Bench::RawPosting(raw);
    check(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), raw, "begin");
    sqlite3_stmt* h = Bench::kept(raw, "INSERT INTO vouchers (tenant_id, financial_year_id, branch_id, type, date, "
                                       "ref_no, narration) VALUES (1, 1, 0, 'Journal', '2025-03-01', 'B', 'Bench')");
    step(raw, h);
    const sqlite3_int64 id = sqlite3_last_insert_rowid(raw);
    sqlite3_stmt* line = Bench::kept(raw, "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) "
                                          "VALUES (?, ?, ?, 200)");
    // Each line moves its account and writes its line in the khata and the general ledger.
    for (int i = 0; i < 10; ++i) {
        const int account = 1 + (r * 10 + i) % kAccounts;
        sqlite3_bind_int64(line, 1, id);
        sqlite3_bind_int(line, 2, account);
        sqlite3_bind_text(line, 3, i < 5 ? "Dr" : "Cr", -1, SQLITE_STATIC);
        step(raw, line);
        books->post(account, i < 5 ? 200.0 : 0.0, i < 5 ? 0.0 : 200.0, "Voucher", id, "Bench", "Journal", "B");
    }
    check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw, "commit");
    return 0;
}

void BM_PostVoucher10LinesRawSql(benchmark::State& state)
{
    Bench::rawSavesAlone(state, books().path, &rawVoucher);
    closeBooks();
}
BENCHMARK(BM_PostVoucher10LinesRawSql)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two posts in turns on the wall clock, so a busy spell slows both alike.
void BM_PostVoucher10LinesAlternating(benchmark::State& state)
{
    Bench::alternate(state, books().path, [&state](int n, double* cpu) { return postByService(state, tenLines(n), cpu); }, &rawVoucher);
    closeBooks();
}
BENCHMARK(BM_PostVoucher10LinesAlternating)->Unit(benchmark::kMillisecond)->Iterations(400);

// The register opened over 200,000 vouchers: the bare SQL of its rows (in
// the bare-SQL side's process), the whole open, and the first rows painted
// once the rows have arrived.
void BM_VoucherRegister(benchmark::State& state)
{
    const QString path = books().path;
    const QByteArray registerSql = VoucherOracle::registerSql().toUtf8();
    double sqlMs = 0, openMs = 0, showMs = 0;
    for (auto _ : state) {
        sqlMs = Bench::rawSqlMs(path, {registerSql.constData()});
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QElapsedTimer t;
        t.start();
        auto* screen = new VouchersScreen(&window);
        screen->resize(1280, 800);
        screen->show();
        RegisterFrame* frame = screen->frame();
        if (!Bench::waitLoaded(frame, 600000))
            state.SkipWithError("load did not finish");
        const double arrived = t.nsecsElapsed() / 1e6;
        auto* view = frame->findChild<QAbstractItemView*>(QStringLiteral("dataTable"));
        QApplication::processEvents();
        if (view)
            view->viewport()->grab();
        openMs = t.nsecsElapsed() / 1e6;
        showMs = openMs - arrived;
        delete screen;
        QApplication::processEvents();
    }
    state.counters["raw_sql_ms"] = sqlMs;
    state.counters["open_ms"] = openMs;
    state.counters["paint_after_arrival_ms"] = showMs;
    closeBooks();
}
BENCHMARK(BM_VoucherRegister)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
