#pragma once

// The pieces every benchmark's database is built from: a seeded copy of the
// program's database in a temporary folder, filled once over a raw
// connection, and the raw SQLite steps the fill and the bare-SQL sides use.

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

// One value bound by Insert::row: whole number, real, text or null.
using Value = std::variant<std::monostate, sqlite3_int64, double, std::string>;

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

private:
    sqlite3* m_db;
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

// This thread's CPU time, in milliseconds.
double cpuMs();

// The page cache every bare-SQL side reads with, in KiB: its own, whatever
// the program's connection is given.
constexpr int kSqlCacheKib = 65536;
// A connection for the bare-SQL side: one thread, no lock per call, a 64 MB
// page cache.
sqlite3* openSqlSide(const QString& path);
// A connection opened as the program opens its own (one thread, no lock per
// call, its page cache).
sqlite3* openProgramSide(const QString& path);
// The machine's load over the last minute (other builds and tests running).
double machineLoad();

// Times the program's read and the best SQL of the same figures on the file
// at `path`, each side on its own connection (the program's as the program
// opens it, the SQL's with its own 64 MB cache), alternately, each timed in
// this thread's CPU time and keeping its fastest pass, so that other work on
// a busy machine counts against neither. Reports sql_ms, program_ms, their
// ratio and the machine's load.
template <typename Program, typename Sql>
void compareOn(benchmark::State& state, const QString& path, Program program, Sql sql)
{
    sqlite3* programSide = openProgramSide(path);
    sqlite3* sqlSide = openSqlSide(path);
    double sqlMs = std::numeric_limits<double>::infinity(), programMs = sqlMs;
    const double load = machineLoad();
    {
        DatabaseHandle db(programSide);
        for (auto _ : state) {
            double start = cpuMs();
            benchmark::DoNotOptimize(sql(sqlSide));
            sqlMs = std::min(sqlMs, cpuMs() - start);
            start = cpuMs();
            benchmark::DoNotOptimize(program(db));
            programMs = std::min(programMs, cpuMs() - start);
        }
    }
    releaseStatements(programSide);
    releaseStatements(sqlSide);
    sqlite3_close(programSide);
    sqlite3_close(sqlSide);
    state.counters["sql_ms"] = sqlMs;
    state.counters["program_ms"] = programMs;
    state.counters["ratio"] = programMs / sqlMs;
    state.counters["load"] = std::max(load, machineLoad());
}

// Milliseconds the SELECTs take through the SQLite C API on a connection of
// their own (openSqlSide), every column of every row read.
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

// A save by the program and the same rows by raw SQL, in turns (which goes
// first alternates), so both meet the same disk and cache: the medians of
// each side's wall time and their ratio land in the counters. `program` and
// `raw` take the round's number.
template <typename Program, typename Raw>
void alternate(benchmark::State& state, Program&& program, Raw&& raw)
{
    std::vector<double> programMs, rawMs;
    int round = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        const int n = round++;
        for (int side = 0; side < 2; ++side) {
            clock.start();
            if ((side == 0) == (n % 2 == 1)) {
                program(n);
                programMs.push_back(clock.nsecsElapsed() / 1e6);
            } else {
                raw(n);
                rawMs.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["program_ms"] = median(programMs);
    state.counters["sql_ms"] = median(rawMs);
    state.counters["ratio"] = median(rawMs) > 0 ? median(programMs) / median(rawMs) : 0.0;
}

} // namespace Bench
