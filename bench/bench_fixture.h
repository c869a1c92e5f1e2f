#pragma once

// The pieces every benchmark's database is built from: a seeded copy of the
// program's database in a temporary folder, filled once over a raw
// connection, and the raw SQLite steps the fill and the bare-SQL sides use.

#include "bench_expected.h"
#include "services/register_page.h"
#include "services/row_table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class RegisterFrame;
class DatabaseHandle;
namespace SaleService {
struct SaleListing;
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <exception>
#include <stdexcept>
#include <functional>
#include <limits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include <variant>

namespace Bench {

// Throws with SQLite's message unless rc is OK, ROW or DONE.
void check(int rc, sqlite3* db, const char* what);
sqlite3_stmt* prepare(sqlite3* db, const char* sql);
// Steps once, checks, and resets the statement for the next row.
void step(sqlite3* db, sqlite3_stmt* st);

// Binds `v` to the statement's parameter `index` (from 1).
void bindValue(sqlite3_stmt* st, int index, const Value& v);

// A prepared INSERT run once per row.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) : m_db(db), m_st(prepare(db, sql)) {}
    ~Insert() { sqlite3_finalize(m_st); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;
    // Binds the values to ?1, ?2, ... and steps.
    void row(std::initializer_list<Value> values);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st;
};

// One movement of a balance as raw SQL, the rows the program writes for it:
// the account's type read for its side, the balance moved, and the line in
// the khata and in the general ledger. Made and used on the database thread.
class RawPosting {
public:
    explicit RawPosting(sqlite3* db);
    ~RawPosting();
    RawPosting(const RawPosting&) = delete;
    RawPosting& operator=(const RawPosting&) = delete;
    void post(sqlite3_int64 account, double debit, double credit, const char* refType, sqlite3_int64 refId,
              const std::string& particulars, const std::string& voucherType, const std::string& voucherNo);
    // The account that holds cash, read at each save (and made, the first
    // time, as the program makes it): where money paid at a save goes.
    sqlite3_int64 cashAccount();
    // Makes that account in a book being filled, so that neither side of a
    // comparison makes it at its first save.
    static void addCashAccount(sqlite3* db);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_cash;
    sqlite3_stmt* m_type;
    sqlite3_stmt* m_balance;
    Insert m_khata;
    Insert m_ledger;
};

// A seeded database in its own temporary folder, filled once by `fill`
// inside one transaction with syncing off (a benchmark's fixture, not data
// to keep).
class SeededDatabase {
public:
    SeededDatabase(const QString& fileName, const std::function<void(sqlite3*)>& fill);
    ~SeededDatabase();
    SeededDatabase(const SeededDatabase&) = delete;
    SeededDatabase& operator=(const SeededDatabase&) = delete;

    const QString& path() const { return m_path; }
    // Points the database service at this file (closing what it had open).
    void use() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The allocator as a long-lived process has it: glibc raises its thresholds
// there as large blocks come and go, while a fresh process keeps the defaults
// and would hand the memory of each statement back to the kernel, to fault it
// in again at the next (half of a small read's or save's time spent in the
// kernel). Both sides of a benchmark run with it.
void keepAllocatorLongLived();
// Touches and frees the memory a long-running thread's page cache and
// statements come and go in, so that a fresh one does not fault in every page
// as its cache fills (a tenth to a fifth of each save's CPU time).
void warmThisThreadsHeap();

// This thread's CPU time, in milliseconds.
double cpuMs();
// The minor page faults this thread has taken: fresh memory touched. (The
// kernel's part of the CPU time is no measure of one save: with tick-based
// accounting it is sampled every 4 ms and spread over the thread's life.)
double minorFaults();
// The minor page faults of the last timedSave.
double lastSaveFaults();

// The page cache every bare-SQL side reads with, in KiB: its own, whatever
// the program's connection is given.
constexpr int kSqlCacheKib = 65536;
// A connection for the bare-SQL side: one thread, no lock per call, a 64 MB
// page cache, every commit synced as the program syncs its own.
sqlite3* openSqlSide(const QString& path);
// A connection opened as the program opens its own (one thread, no lock per
// call, its page cache).
sqlite3* openProgramSide(const QString& path);
// The machine's load over the last minute (other builds and tests running).
double machineLoad();

// ------------------------------------------------ the bare-SQL side's process
//
// The bare SQL a figure is compared with runs in a process of its own: this
// executable started again with only the database's path, before any
// QApplication, database service or allocator setting of the program exists,
// on its own 64 MB-cache connection. Nothing the program does to its process
// (its heap, its threads, its caches) reaches the baseline. A read's two
// sides take turns on one core (OneCore).
//
// A side is a plain function of this executable (a lambda that captures
// nothing converts to one), found in the other process by its offset in the
// executable; what a pass needs beyond the connection travels as texts.
using SqlArgs = std::vector<std::string>;
using SqlFn = double (*)(sqlite3*, const SqlArgs&);
enum class SqlClock { Cpu, Wall };

// What a read's two sides must agree on every pass, or the benchmark fails:
// a faster read of other rows, or of other sums, proves nothing. Each side
// works them out its own way: the program from what its read answers, the
// bare SQL from its rows.
// Every cell a screen shows, folded in the screen's order into one 64-bit
// number, each side its own way: a text as its bytes, a number as a whole
// number (an amount in paise, a quantity in thousandths: whatever the screen
// shows it to), a blank cell apart. One cell changed, dropped or moved
// changes it.
class Digest {
public:
    void text(const char* bytes, size_t size)
    {
        // Eight bytes a step: the fold costs a reader next to nothing.
        word(0x100000000ULL | size);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            word(w);
        }
        std::uint64_t tail = 0;
        if (size > i)
            std::memcpy(&tail, bytes + i, size - i);
        word(tail);
    }
    void text(const std::string& t) { text(t.data(), t.size()); }
    void number(sqlite3_int64 v)
    {
        word(2);
        word(static_cast<std::uint64_t>(v));
    }
    // A cell that shows nothing (a null, a missing party).
    void blank() { word(3); }
    // The digest of a row (or of another read) after these.
    void then(std::uint64_t other)
    {
        word(4);
        word(other);
    }
    std::uint64_t value() const { return m_hash; }

private:
    void word(std::uint64_t w)
    {
        m_hash = (m_hash ^ w) * 0x100000001B3ULL; // FNV's prime, a word at a time
        m_hash ^= m_hash >> 29;
    }
    std::uint64_t m_hash = 14695981039346656037ULL;
};

struct Figures {
    sqlite3_int64 rows = 0;     // the rows (documents, accounts, lines, movements) read
    sqlite3_int64 paise[4] = {}; // up to four sums in paise (debits, credits, an opening, a tax...)
    sqlite3_int64 first = 0;    // the first row's id (or key) in the read's order
    sqlite3_int64 last = 0;     // the last row's
    std::uint64_t cells = 0;    // Digest::value() of every cell shown, or 0 where a read folds none
    bool operator==(const Figures&) const = default;
    // Another read's figures after these: counts and sums added, the first
    // row kept, the last taken from `next` when it read any, the cells
    // folded after these.
    void add(const Figures& next)
    {
        if (rows == 0)
            first = next.first;
        if (next.rows > 0)
            last = next.last;
        rows += next.rows;
        for (int i = 0; i < 4; ++i)
            paise[i] += next.paise[i];
        if (next.cells != 0) {
            Digest d;
            d.then(cells);
            d.then(next.cells);
            cells = d.value();
        }
    }
    // A row of id `id` read, in the read's order.
    void row(sqlite3_int64 id)
    {
        if (rows++ == 0)
            first = id;
        last = id;
    }
    std::string text() const;
};

// The figures of a read that answers ids in its order: their count, first
// and last, of the first `most` (a window read one row past its end).
template <typename Ids>
Figures idFigures(const Ids& ids, size_t most = std::numeric_limits<size_t>::max())
{
    Figures f;
    size_t n = 0;
    for (const auto id : ids) {
        if (n++ == most)
            break;
        f.row(sqlite3_int64(id));
    }
    return f;
}

// Rupees to paise as the program takes them: to six places first, then half
// away from zero (a residue of binary arithmetic is not half a paisa).
sqlite3_int64 paiseOf(double rupees);

// One shown cell folded into `d` as both sides fold it: a text as its bytes,
// a whole number as its decimal text, a real to the paisa, a null as a blank.
// The bare side folds the column of the statement's current row, the
// program the cell of its table.
void foldCell(Digest& d, sqlite3_stmt* st, int column);
void foldCell(Digest& d, const RowTable& rows, qsizetype row, int column);
// An amount folded to the paisa (a shown amount, whatever it was read from).
inline void foldMoney(Digest& d, double rupees)
{
    d.number(paiseOf(rupees));
}

// SQL's sum of a column, each value taken to the paisa as paiseOf takes it
// (to six places, then half away from zero), added as whole paise.
#define KESTRO_SUM_PAISE(column) "SUM(CAST(round(round(" column " * 1000000) / 10000) AS INTEGER))"

// A bare-SQL side's figures for this pass, sent back with its number
// (sqlSide does it for a side that answers Figures).
void reportFigures(const Figures& figures);

// `sql` prepared on `db` once in this process and kept: each call answers it
// reset with its bindings cleared, as the program's kept statements are. A
// side's statements are made at its first, untimed pass (compareOn).
sqlite3_stmt* kept(sqlite3* db, const char* sql);
// Finalizes the statements kept for `db`, before it closes.
void releaseKept(sqlite3* db);

// A side made from a lambda (or function) of (sqlite3*) or (sqlite3*, const
// SqlArgs&) that captures nothing; its result, a number, comes back.
template <typename Sql>
SqlFn sqlSide(Sql)
{
    static_assert(std::is_empty_v<Sql> && std::is_default_constructible_v<Sql>,
                  "a bare-SQL side runs in another process: it may capture nothing (pass SqlArgs)");
    return [](sqlite3* db, const SqlArgs& args) -> double {
        const auto answer = [&] {
            if constexpr (std::is_invocable_v<Sql, sqlite3*, const SqlArgs&>)
                return Sql{}(db, args);
            else {
                (void)args;
                return Sql{}(db);
            }
        }();
        if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, Figures>) {
            reportFigures(answer);
            return double(answer.rows);
        } else {
            return double(answer);
        }
    };
}

// The process of one file's bare-SQL side, started when made and ended when
// it goes. Throws std::runtime_error when a pass fails there.
class SqlProcess {
public:
    explicit SqlProcess(const QString& path);
    ~SqlProcess();
    SqlProcess(const SqlProcess&) = delete;
    SqlProcess& operator=(const SqlProcess&) = delete;
    struct Pass {
        double ms;    // the side's own time: its thread's CPU time or the wall clock
        double value; // what the side returned
        double cpuMs; // its thread's CPU time, whichever clock `ms` is
        double faults; // the minor page faults the side took, per run
        Figures figures; // what it reported (reportFigures), else zeros
    };
    // Runs the side `repeat` times back to back (each must report the same
    // figures, or the pass fails) and answers the time of one run.
    Pass run(SqlFn side, const SqlArgs& args = {}, SqlClock clock = SqlClock::Cpu, int repeat = 1);
    int pid() const { return m_pid; }

private:
    int m_pid = -1;
    int m_to = -1;
    int m_from = -1;
};

// This thread and the process `pid` held on the one core this thread runs
// on, while it lives (then this thread's cores are given back). The two sides
// of a comparison take turns there: the cores of a virtual machine do not all
// run at one speed, and a side on a slower one would tilt the ratio.
class OneCore {
public:
    explicit OneCore(int pid);
    ~OneCore();
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    std::vector<unsigned char> m_mask; // this thread's cores before
};

// The database service's thread and the process `pid` held on the one core
// this thread runs on while it lives (then the service's thread gets its
// cores back): a save's two sides take turns there, as a read's do
// (OneCore), whatever core earlier benchmarks left either on.
class OneCoreForSaves {
public:
    explicit OneCoreForSaves(int pid);
    ~OneCoreForSaves();
    OneCoreForSaves(const OneCoreForSaves&) = delete;
    OneCoreForSaves& operator=(const OneCoreForSaves&) = delete;

private:
    std::vector<unsigned char> m_mask; // the service thread's cores before
};

// Called first in main: true when this process was started as a bare-SQL
// side, which it then served until the benchmark let it go (`exitCode` set).
bool serveSqlSide(int argc, char** argv, int& exitCode);

// A pass of either side lasts at least this long: a read shorter than this
// is run several times back to back in each pass (the same number of times
// on both sides), and its time is that of one read. A clock reading of a
// pass much shorter says little.
constexpr double kLeastPassMs = 5.0;

// How many reads make a pass of a read that took `ms` at most once.
inline int readsPerPass(double ms)
{
    if (!(ms > 0))
        return 1000;
    return int(std::clamp(std::ceil(kLeastPassMs / ms), 1.0, 1000.0));
}

// Times the program's read and the best SQL of the same figures on the file
// at `path`, alternately: the program's on a connection as the program opens
// it, in this thread's CPU time; the SQL's in its own process (SqlProcess), in
// that thread's CPU time. One untimed pass of each comes first, so that each
// side prepares its statements once, outside the timing (the program keeps
// its own; a side keeps its with Bench::kept), and a second untimed pass
// sets how many reads make a pass (kLeastPassMs, the counter
// reads_per_pass). Each side keeps its fastest pass, so that other work on a
// busy machine counts against neither. Reports program_ms, sql_ms, their
// ratio and the machine's load; `value` gets the SQL side's last result.
// When `program` answers Figures, the SQL side must report the same figures
// at every read, or the benchmark fails; so does a pass that measures no
// time at all.
// A read's answer as it stands (the figures of compareOn's plain form).
struct AsAnswered {
    template <typename T>
    const T& operator()(const T& answer) const
    {
        return answer;
    }
};

template <typename Program, typename Sql>
void compareOn(benchmark::State& state, const QString& path, Program program, Sql sql, const SqlArgs& args = {},
               double* value = nullptr);

// compareOn of a read whose figures are worked out from its answer after
// the timing: `program` is the read alone (what the screen waits for), and
// `figuresOf(answer)` gives its Figures, untimed (reading a compact table
// back cell by cell is the benchmark's work, not the screen's).
template <typename Program, typename FiguresOf, typename Sql>
void compareRead(benchmark::State& state, const QString& path, Program program, FiguresOf figuresOf, Sql sql,
                 const SqlArgs& args = {}, double* value = nullptr);

template <typename Program, typename Sql>
void compareOn(benchmark::State& state, const QString& path, Program program, Sql sql, const SqlArgs& args,
               double* value)
{
    compareRead(state, path, program, AsAnswered{}, sql, args, value);
}

template <typename Program, typename FiguresOf, typename Sql>
void compareRead(benchmark::State& state, const QString& path, Program program, FiguresOf figuresOf, Sql sql,
                 const SqlArgs& args, double* value)
{
    const SqlFn side = sqlSide(sql);
    sqlite3* programSide = openProgramSide(path);
    double sqlMs = std::numeric_limits<double>::infinity(), programMs = sqlMs;
    const double load = machineLoad();
    std::string failure;
    int reads = 1;
    try {
        SqlProcess sqlProcess(path);
        const OneCore core(sqlProcess.pid());
        DatabaseHandle db(programSide);
        // Both sides agree, or the pass's figures name the difference.
        const auto agree = [&](const auto& programAnswer, const SqlProcess::Pass& pass) {
            if constexpr (std::is_same_v<std::decay_t<decltype(programAnswer)>, Figures>) {
                if (!(programAnswer == pass.figures))
                    failure = "the program read " + programAnswer.text() + ", the SQL " + pass.figures.text();
            }
            return failure.empty();
        };
        agree(figuresOf(program(db)), sqlProcess.run(side, args)); // untimed: each side prepares here
        {
            // Untimed: how long one read takes on each side.
            const double start = cpuMs();
            const auto answer = program(db);
            const double once = cpuMs() - start;
            benchmark::DoNotOptimize(answer);
            reads = readsPerPass(std::min(once, sqlProcess.run(side, args).ms));
        }
        for (auto _ : state) {
            if (!failure.empty())
                continue;
            const SqlProcess::Pass pass = sqlProcess.run(side, args, SqlClock::Cpu, reads);
            if (value)
                *value = pass.value;
            // Each read's answer is kept until the pass is timed, its figures worked out after.
            using Answer = std::decay_t<decltype(program(db))>;
            std::vector<Answer> answers;
            answers.reserve(size_t(reads));
            const double start = cpuMs();
            for (int r = 0; r < reads; ++r)
                answers.push_back(program(db));
            const double ms = (cpuMs() - start) / reads;
            benchmark::DoNotOptimize(answers.data());
            const auto answer = figuresOf(answers.front());
            for (size_t r = 1; r < answers.size() && failure.empty(); ++r) {
                if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, Figures>) {
                    const Figures again = figuresOf(answers[r]);
                    if (!(again == answer))
                        failure = "the program's reads of one pass differ: " + answer.text() + " and " + again.text();
                }
            }
            if (!failure.empty())
                continue;
            if (!(pass.ms > 0) || !(ms > 0))
                failure = "a pass measured no time (program " + std::to_string(ms) + " ms, SQL "
                          + std::to_string(pass.ms) + " ms)";
            else if (agree(answer, pass)) {
                sqlMs = std::min(sqlMs, pass.ms);
                programMs = std::min(programMs, ms);
            }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty() && !(std::isfinite(sqlMs) && std::isfinite(programMs)))
        failure = "no pass was timed";
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    releaseKept(programSide);
    releaseStatements(programSide);
    sqlite3_close(programSide);
    state.counters["sql_ms"] = sqlMs;
    state.counters["program_ms"] = programMs;
    state.counters["ratio"] = programMs / sqlMs;
    state.counters["reads_per_pass"] = reads;
    state.counters["load"] = std::max(load, machineLoad());
}

// Milliseconds the SELECTs take through the SQLite C API in the bare-SQL
// side's process (its connection open and its statements prepared at an
// untimed first pass, as the program keeps its own), every column of every
// row read: the fastest of three passes on the wall clock.
double rawSqlMs(const QString& path, const QList<const char*>& sqls);

// Resident memory now and at its peak, in MB.
std::pair<double, double> memoryMb();
// Paints the register's table once, as the window would when it next answers.
void paintTable(RegisterFrame* frame);
// A register opens from the program's window, which is already up: its
// fonts, icon font and style are loaded by then.
void windowUp();
// Runs the event loop until the register has answered its search; false when `ms` passed first.
bool waitSearched(RegisterFrame* frame, int ms);
// Milliseconds from the end of the pause after typing `query` to the
// register's answer painted; negative when no answer came within ten minutes.
double searchPaintedMs(RegisterFrame* frame, const QString& query);

// Runs the event loop until the register's rows have arrived (at once when it
// is not loading); false when `ms` passed first.
bool waitLoaded(RegisterFrame* frame, int ms);

// Every row of a register read as its screen reads it scrolled to the end:
// windows one after another, each below the last row read, each of the
// frame's longest size (25,600 rows).
using WindowReader =
    std::function<RegisterPage::Window(DatabaseHandle&, const QString& search, std::optional<qint64> beforeId, int limit)>;
RowTable everyWindow(DatabaseHandle& db, const WindowReader& read);
QList<SaleService::SaleListing> everySale(DatabaseHandle& db);

// Opens the file as the program opens it (write-ahead log, its syncing), the
// database service being pointed at it: the raw side then writes to the same
// kind of file.
void programOpened(const QString& path);

// The tables a document, voucher or checkout writes rows to.
inline const std::vector<std::string> kWrittenTables{
    "transactions", "transaction_items", "transaction_charges", "ledgers", "party_ledgers",
    "inventory",    "accounts",          "vouchers",            "voucher_entries", "pos_registers"};

// What the saves leave on a file: each written table's highest rowid (a save
// only adds rows, so two reads of it give the rows added to each table), and
// a digest of the money and the stock: every account's balance and side,
// every stock row's quantity and every counter's takings, each weighted by
// its row, so that an UPDATE of the wrong row or by the wrong amount shows.
// Read after a save (`since`, the state before it), it also holds every
// number stored in the rows the save added: each whole number as it is, each
// real in ten-thousandths of a rupee (or of a unit), so that one paisa more
// on a line, a charge or a ledger line shows.
struct AddedRows {
    std::vector<std::string> columns; // the table's columns of whole numbers and reals
    std::vector<sqlite3_int64> values; // row after row, in rowid order
};
struct SavedState {
    std::vector<sqlite3_int64> highest; // per table of `tables`
    sqlite3_int64 balances = 0;
    sqlite3_int64 stock = 0;
    sqlite3_int64 takings = 0;
    std::vector<AddedRows> added; // per table of `tables`, when read with `since`
};
SavedState savedState(const QString& file, const std::vector<std::string>& tables, const SavedState* since = nullptr);
// Where the rows two saves added differ ("transaction_items.amount of the
// 3rd row added: 1180000 and 1180100"), empty when they are the same.
std::string addedDifference(const std::vector<std::string>& tables, const SavedState& a, const SavedState& b);

// The rows an edit or a delete changes or takes away, beside those it adds
// (which SavedState compares): each select, its one parameter the round's
// document, is read on both files after the round and compared value by
// value (a text by its digest), and the two files' counts of rows in each
// written table must agree. The files start as twins, so equal counts and
// equal rows of the document show that both sides removed the same rows.
// `expect`, when given, works out from the file before each side's round
// (read on `db`) every row the round may change as it must be after it
// (bench_expected.h): each side's file is checked against it, so a figure
// both sides write alike but wrong fails as well.
struct Touched {
    sqlite3_int64 (*document)(int round);
    std::vector<std::string> selects;
    Expected (*expect)(sqlite3* db, sqlite3_int64 document) = nullptr;
};
// What `touched` expects of the round on the file at `path`, read before the round.
Expected expectedOn(const QString& path, const Touched& touched, int round);
// Where the files at `a` and `b` differ in the rows `touched` reads for the
// round's document or in their counts of rows of `tables`; empty when they agree.
std::string touchedDifference(const QString& a, const QString& b, const std::vector<std::string>& tables,
                              const Touched& touched, int round);

// A page-for-page copy of the database at `path`, beside it (its name and
// ".twin"), made when constructed and removed (with its journal files) when
// it goes.
class TwinFile {
public:
    explicit TwinFile(const QString& path);
    ~TwinFile();
    TwinFile(const TwinFile&) = delete;
    TwinFile& operator=(const TwinFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// A save by the program and the same rows by raw SQL in its own process, in
// turns (which goes first alternates), so both meet the same disk. Each side
// writes to a file of its own: a commit through one connection empties the
// page cache of every other connection to that file, so sharing it would
// make each side read back the pages the other wrote (the raw side writes
// to a TwinFile of `path`). `program` takes the round's number and a
// place for its CPU time, and returns its save's wall time on the database
// thread, from the job's start to its end (Bench::timedSave); `raw` gets the round's number as its one argument and is timed
// on the wall clock in its process. The medians of each side and their ratio
// land in the counters, with program_wait_ms: the program's save as its caller
// waits for it (the hand-over to the database thread and back included), and
// each side's median CPU time on its thread and their ratio (cpu_ratio): the
// work each does, which a busy disk or scheduler does not tilt; and each
// side's median minor page faults per save (program_faults, sql_faults): a
// side whose memory is not yet warm shows there.
// Read around every save, outside the timing: each round's two saves must
// add the same rows to each of `tables`, store the same numbers in them, and
// leave the two files the same balances, stock and takings (SavedState), or
// the benchmark fails; so does a save that measures no time.
// An edit or a delete names the rows it changes or removes (`touched`): they
// and the tables' counts are compared after every round too. Its rounds are
// numbered from `firstRound`, so that a benchmark run again on the same book
// changes documents the runs before left alone.
template <typename Program>
void alternate(benchmark::State& state, const QString& path, Program&& program, SqlFn raw,
               const std::vector<std::string>& tables = kWrittenTables, const Touched* touched = nullptr,
               int firstRound = 0)
{
    std::vector<double> programMs, waitMs, rawMs, programCpu, rawCpu, programFaults, rawFaults;
    const double load = machineLoad();
    int round = firstRound;
    QElapsedTimer clock;
    sqlite3_int64 programRows = 0;
    std::string failure;
    try {
        programOpened(path);
        const TwinFile twin(path);
        SqlProcess sql(twin.path());
        const OneCoreForSaves core(sql.pid());
        for (auto _ : state) {
            if (!failure.empty())
                continue;
            const int n = round++;
            SavedState after[2]; // the program's file, the twin
            std::vector<sqlite3_int64> added[2];
            for (int side = 0; side < 2; ++side) {
                const bool programSide = (side == 0) == (n % 2 == 1);
                const QString& file = programSide ? path : twin.path();
                state.PauseTiming();
                const SavedState before = savedState(file, tables);
                const bool expecting = touched && touched->expect;
                const Expected expected = expecting ? expectedOn(file, *touched, n) : Expected{};
                state.ResumeTiming();
                double ms = 0;
                if (programSide) {
                    clock.start();
                    double cpu = 0;
                    ms = program(n, &cpu);
                    programMs.push_back(ms);
                    programCpu.push_back(cpu);
                    programFaults.push_back(lastSaveFaults());
                    waitMs.push_back(clock.nsecsElapsed() / 1e6);
                } else {
                    const SqlProcess::Pass pass = sql.run(raw, {std::to_string(n)}, SqlClock::Wall);
                    ms = pass.ms;
                    rawMs.push_back(pass.ms);
                    rawCpu.push_back(pass.cpuMs);
                    rawFaults.push_back(pass.faults);
                }
                state.PauseTiming();
                SavedState& left = after[programSide ? 0 : 1];
                left = savedState(file, tables, &before);
                for (size_t t = 0; t < tables.size(); ++t)
                    added[programSide ? 0 : 1].push_back(left.highest[t] - before.highest[t]);
                if (!(ms > 0))
                    failure = std::string(programSide ? "the program's" : "the raw") + " save measured no time";
                if (failure.empty() && expecting) {
                    const std::string d = expectedDifference(file, expected);
                    if (!d.empty())
                        failure = "round " + std::to_string(n) + ": " + (programSide ? "the program's" : "the raw SQL's")
                                  + " file does not hold what the round must leave: " + d;
                }
                state.ResumeTiming();
            }
            for (size_t t = 0; failure.empty() && t < tables.size(); ++t) {
                programRows += added[0][t];
                if (added[0][t] != added[1][t])
                    failure = "round " + std::to_string(n) + ": the program added " + std::to_string(added[0][t])
                              + " rows to " + tables[t] + ", the raw SQL " + std::to_string(added[1][t]);
            }
            const auto differs = [&](const char* what, sqlite3_int64 a, sqlite3_int64 b) {
                if (failure.empty() && a != b)
                    failure = "round " + std::to_string(n) + ": the two files' " + what + " differ (" + std::to_string(a)
                              + " and " + std::to_string(b) + ")";
            };
            differs("balances", after[0].balances, after[1].balances);
            differs("stock", after[0].stock, after[1].stock);
            differs("takings", after[0].takings, after[1].takings);
            if (failure.empty()) {
                const std::string d = addedDifference(tables, after[0], after[1]);
                if (!d.empty())
                    failure = "round " + std::to_string(n) + ": the rows the program and the raw SQL added differ: " + d
                              + " (the program's first)";
            }
            if (failure.empty() && touched) {
                state.PauseTiming();
                const std::string d = touchedDifference(path, twin.path(), tables, *touched, n);
                state.ResumeTiming();
                if (!d.empty())
                    failure = "round " + std::to_string(n) + ": the program's file and the raw SQL's differ: " + d
                              + " (the program's first)";
            }
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["program_ms"] = median(programMs);
    state.counters["program_wait_ms"] = median(waitMs);
    state.counters["sql_ms"] = median(rawMs);
    state.counters["ratio"] = median(rawMs) > 0 ? median(programMs) / median(rawMs) : 0.0;
    state.counters["program_cpu_ms"] = median(programCpu);
    state.counters["sql_cpu_ms"] = median(rawCpu);
    state.counters["cpu_ratio"] = median(rawCpu) > 0 ? median(programCpu) / median(rawCpu) : 0.0;
    state.counters["program_faults"] = median(programFaults);
    state.counters["sql_faults"] = median(rawFaults);
    state.counters["rows_per_save"] = round > firstRound ? double(programRows) / (round - firstRound) : 0.0;
    state.counters["load"] = std::max(load, machineLoad());
}

// A raw-SQL save alone, one pass per iteration in its own process, each
// iteration's time its wall time there (register with UseManualTime()); its
// median CPU time (sql_cpu_ms) and page faults (sql_faults) land in the
// counters, to set beside an interleaved save's.
void rawSavesAlone(benchmark::State& state, const QString& path, SqlFn raw);

// Runs `save` as a job of the database service and returns the job's wall
// time in milliseconds (how long the save held the database thread); its CPU
// time there goes to `cpuMs` when given.
double timedSave(const std::function<void(DatabaseHandle&)>& save, double* cpuMs = nullptr);

} // namespace Bench
