#pragma once

// Pieces the document-save benchmarks share: the program's save timed on the
// database thread, and the raw side's steps that several saves write alike.

#include "bench_fixture.h"
#include "services/money.h"
#include "services/outcome.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QByteArray>

#include <map>
#include <memory>

namespace Bench {

// Runs `save` (DatabaseHandle& -> Outcome) as a job of the database service
// and returns its wall time there (its CPU time to `cpuMs` when given); a
// save that is not done skips the benchmark with its message.
template <typename Save>
double savedByService(benchmark::State& state, Save save, double* cpuMs = nullptr)
{
    Outcome out;
    const double ms = timedSave([&](DatabaseHandle& db) { out = save(db); }, cpuMs);
    if (!out.isDone())
        state.SkipWithError(out.message.toUtf8().constData());
    return ms;
}

// The figures of a document's header a raw save binds first.
struct HeaderFigures {
    sqlite3_int64 party;
    const QByteArray& number;
    Money subtotal;
    Money cgst;
    Money sgst;
    Money total;
    Money paid;
};

// Binds the party to ?1, the number to ?2, then subtotal, CGST, SGST, total
// and the money paid at save to ?3..?7; a statement's own columns follow.
void bindHeader(sqlite3_stmt* header, const HeaderFigures& f);

// Sets each account's balance, in rupees, to the paisa: what a fill's
// lines moved it by, added up while they were written.
void setBalances(sqlite3* db, const std::map<sqlite3_int64, double>& balances);

// A book's size as a bare side reads it: the newest id of `table`, a row no
// round of an edit or delete benchmark touches.
sqlite3_int64 newestId(sqlite3* db, const char* table);

// The first round of a run of `rounds` on the book of `size` rows: each run on
// a book goes on from the rounds of the runs before it, so it never meets a
// row they edited or deleted.
int firstRoundOn(std::map<sqlite3_int64, int>& used, sqlite3_int64 size, int rounds);

// A product's stock in the main godown moved by a raw save: its first stock
// row found and its quantity moved in place.
class RawStockMove {
public:
    explicit RawStockMove(sqlite3* db);
    void move(sqlite3_int64 product, double quantity);

private:
    struct Finalize {
        void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_find;
    std::unique_ptr<sqlite3_stmt, Finalize> m_move;
};

} // namespace Bench
