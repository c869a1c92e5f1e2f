#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

struct sqlite3_stmt;

// A register read a window at a time, newest first: the window's rows and
// its search answered in SQL, so a book of a million documents opens as
// fast as an empty one.
namespace RegisterPage {

// Prepares `sql` on `db`. kestro_contains(text, lowered query), the
// registers' search rule (Qt's case folding, an untrimmed substring, an
// empty query matching every text and a null text none), is registered on
// the connection the first time a statement uses it. Throws DatabaseError.
sqlite3_stmt* prepare(DatabaseHandle& db, const QByteArray& sql);

// Steps `st` to its end, calling `each` on every row, then finalizes it
// (also when `each` throws). Throws DatabaseError on a failed step.
template <typename Each>
void stepAll(DatabaseHandle& db, sqlite3_stmt* st, Each&& each);

// A search text as every register matches it: its control characters
// dropped (a NUL would end it where SQLite reads it and cut an FTS phrase).
QString searchText(const QString& query);
// The query as the search compares it: searchText lower-cased as Qt lowers.
QByteArray loweredQuery(const QString& query);

// A register's listing: `select` is a SELECT ending in its WHERE clause
// ("... WHERE 1" when it keeps every row), `key` the integer column it is
// ordered by, highest first (the keyset cursor), and `searched` the SQL
// expressions the search looks in. A filter's own parameters follow the
// window's: ?4, ?5, ... in `select`.
//
// `candidates`, when given, are queries whose keys together hold every row
// any searched expression may match, answered by the trigram indexes:
// `:match` is the FTS5 query (see kMatch) and ?2 the lowered search. A search
// they can answer reads those few rows and checks them with the same rule;
// any other search reads the listing through.
//
// `scan`, when given, is `select` with no index named: the same rows read
// along the table's own key. A window with no search reads the newest keys
// (twice the window) that way first, which costs no index seek per row; only
// when they do not fill the window (other rows lie above it) does `select`
// read it.
struct Listing {
    QByteArray select;
    QByteArray key;
    QList<QByteArray> searched;
    QList<QByteArray> candidates = {};
    QByteArray scan = {};
};

// The FTS5 query text as candidate queries place it after a column filter:
// "... MATCH '{invoice_no} : ' || :match".
inline constexpr char kMatch[] = ":match";

// Candidate queries over the trigram indexes: documents whose number (or
// number or payment method) may match, and the documents of the parties
// whose name may match.
inline constexpr char kDocumentNumbers[] =
    "SELECT rowid FROM transaction_search WHERE transaction_search MATCH '{invoice_no} : ' || :match";
inline constexpr char kDocumentNumbersOrPayments[] =
    "SELECT rowid FROM transaction_search WHERE transaction_search MATCH '{invoice_no payment_method} : ' || :match";
inline constexpr char kDocumentsOfParties[] =
    "SELECT id FROM transactions WHERE account_id IN "
    "(SELECT rowid FROM account_search WHERE account_search MATCH '{name} : ' || :match)";

// Candidate queries of the other registers: the rows whose `columns` (space
// separated) may match in the trigram index `index` of their table, the rows
// of `table` whose `column` names a row whose `columns` may match in `index`
// (a product, user, godown, BOM), and the rows whose account's name may match.
QByteArray textsMatching(const char* index, const char* columns);
QByteArray rowsNaming(const char* table, const char* column, const char* index, const char* columns);
QByteArray rowsOfParties(const char* table);
// The rows of `table` a register shows as `shown` because the row of
// `masters` its `column` names is missing or unnamed (`named`, over that row
// as `a`, true when it names it), when the search may be in that word.
QByteArray rowsShownUnnamed(const char* shown, const char* table, const char* masters, const char* column,
                            const char* named);
// Those a register names "Unknown Party" (`named` over the account `a`).
QByteArray rowsOfUnknownParties(const char* table, const char* named);

// A search the indexes answer reads the listing's newest keys through, then
// below them its candidates (at most candidateLimit(), 100,000), unless
// there are more, when it reads through; when the candidates are fewer than
// its window, they are every row it may match and it reads those alone.
// Benchmarks set -1 to time every search as a full read.
int candidateLimit();
void setCandidateLimit(int limit);
// The newest keys read through: candidateLimit() / 20, at most 1,000.
int newestWidth();

// The FTS5 query whose trigram matches hold every text that Qt's lowering
// makes contain `lowered` (itself lowered); empty when the index cannot
// promise that: under three characters, or a character whose case the
// index folds differently from Qt.
QByteArray matchQuery(const QString& lowered);

// How a search reads the listing: every row, or through the indexes (either
// of the other two: the newest keys, then the candidates below them).
enum class Road { Through, Candidates, NewestThenCandidates };

// The window's SQL: ?1 the key to read below (when `after`), ?2 the lowered
// search (when `search`), ?3 the row limit; the candidates' FTS5 query
// (:match) and the indexed road's bounds are bound by bindWindow.
QByteArray windowSql(const Listing& listing, bool after, bool search, Road road = Road::Through);
// Binds the window's parameters (and `args` from ?4 on) to a statement of
// windowSql; the last parameter is no longer used.
void bindWindow(sqlite3_stmt* st, const QByteArray& lowered, std::optional<qint64> beforeKey, int limit,
                const QVariantList& args = {}, const QByteArray& match = {}, std::optional<qint64> floorKey = {});

// The window's statement, prepared and bound, for a caller that steps one
// statement itself: at most `limit` rows of `search` below `beforeKey`, read
// through the candidates when few enough. It asks the indexes before it reads
// the newest keys (readWindow after), the same rows while the indexes hold
// their tables' texts.
sqlite3_stmt* prepareWindow(DatabaseHandle& db, const Listing& listing, const QString& search,
                            std::optional<qint64> beforeKey, int limit, const QVariantList& args = {});

// Where a window's rows go, over the one or more statements its search
// reads: `row` and `restart` are called, `begin` when given.
struct WindowSink {
    std::function<void(sqlite3_stmt*)> begin; // the first statement, before its first step (its columns)
    std::function<void(sqlite3_stmt*)> row;
    std::function<void()> restart; // forget the rows handed so far
};
// Up to `limit` rows of `search` below `beforeKey`, newest first, handed to
// `sink`. A search the indexes answer reads the newest keys through, twice
// `limit` of them: a window they fill asks nothing of the indexes. Else one
// query over the indexes gives its candidates, at most candidateLimit() + 1:
// fewer than `limit`, it restarts with those rows alone. Else it reads the
// rest of the newest keys (newestWidth() of them), then below them the
// candidates, newest first, or past candidateLimit() the listing through.
void readWindow(DatabaseHandle& db, const Listing& listing, const QString& search, std::optional<qint64> beforeKey,
                int limit, const QVariantList& args, const WindowSink& sink);

struct Window {
    RowTable rows;
    bool more = false; // rows follow the window
};
// A window whose rows are finished in C++ (figures SQL does not give).
struct RowsWindow {
    Rows rows;
    bool more = false; // rows follow the window
    // Or the rows held compactly (then `rows` is empty): a register frame
    // keeps them as they are, with no map per row.
    RowTable table = {};
    // The window's rows as Rows, whichever way they are held.
    Rows allRows() const { return rows.isEmpty() ? table.toRows() : rows; }
    qsizetype size() const { return rows.isEmpty() ? table.size() : rows.size(); }
};
// Up to `limit` rows matching `search`, those below `beforeKey` when given.
// One row past the window is read to tell whether more follow. The texts of
// the columns `heldAsMet` names seldom repeat: the window holds them as met
// (RowTable::holdTextsAsMet).
Window read(DatabaseHandle& db, const Listing& listing, const QString& search, std::optional<qint64> beforeKey,
            int limit, const QVariantList& args = {}, const QStringList& heldAsMet = {});
// Drops the row read past a window of `limit` rows; true when there was one.
template <typename List>
bool trimToWindow(List& rows, int limit)
{
    if (rows.size() <= limit)
        return false;
    rows.resize(limit);
    return true;
}

// ---- implementation

// Finalizes the statement and throws when the last step failed.
void finish(DatabaseHandle& db, sqlite3_stmt* st, int lastStep);
int step(sqlite3_stmt* st);

template <typename Each>
void stepAll(DatabaseHandle& db, sqlite3_stmt* st, Each&& each)
{
    int rc = 0;
    try {
        while ((rc = step(st)) == 100 /* SQLITE_ROW */)
            each(st);
    } catch (...) {
        finish(db, st, 101 /* SQLITE_DONE */);
        throw;
    }
    finish(db, st, rc);
}

} // namespace RegisterPage
