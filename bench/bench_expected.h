#pragma once

// What a round of an edit or a delete must leave, worked out by the
// benchmark itself from the rows before the round and what the round
// enters: every column of every row the round may change, read back after
// the round and compared value by value. Nothing here calls the program's
// own arithmetic, so a save that writes a figure wrong (an average cost a
// rupee off, a line a paisa off, a date or a reference mistaken) fails.

#include <sqlite3.h>

#include <QString>

#include <deque>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Bench {

// One value bound by Insert::row or read from a row: whole number, real, text or null.
using Value = std::variant<std::monostate, sqlite3_int64, double, std::string>;

// A row as column name to value. A row the round adds leaves out "id": its
// id is the file's to give.
using RowValues = std::map<std::string, Value>;

// The rows of `table` that `where` (with `args` bound to ?1, ?2, ...) picks,
// read in id order: before the round, and what they must be after it.
struct ExpectedScope {
    std::string table;
    std::string where;
    std::vector<Value> args;
    std::vector<RowValues> rows;   // what they must read after the round
    sqlite3_int64 before = 0;      // how many there were before it
};

// A round's expectation: its scopes, each table's count of rows before the
// round (so that a row added or dropped outside the scopes shows too).
struct Expected {
    std::deque<ExpectedScope> scopes; // a deque: a scope handed out stays where it is as more are added
    std::map<std::string, sqlite3_int64> counts;

    // Reads the scope's rows as they stand (before the round) into a new
    // scope, and returns it, for the caller to change into what they must be.
    ExpectedScope& scope(sqlite3* db, const std::string& table, const std::string& where, std::vector<Value> args = {});
    // The scope over the whole of a small table.
    ExpectedScope& whole(sqlite3* db, const std::string& table);
    // A table whose rows the round adds or drops without their values
    // being checked here (rows the schema's triggers keep): its count must
    // move by `delta`.
    void counted(sqlite3* db, const std::string& table, sqlite3_int64 delta);
};

// The rows `where` picks in `table`, read in rowid order, every column.
std::vector<RowValues> readRows(sqlite3* db, const std::string& table, const std::string& where,
                                const std::vector<Value>& args);

// Where the file at `path` differs from `expected` ("inventory.avg_cost of
// row 3 of product_id = ?1: 96.25 expected, 97.25 found"); empty when every
// row and column reads as it must and each table holds the count it must.
std::string expectedDifference(const QString& path, const Expected& expected);

// A value read as a number (a whole number or a real), or 0 when it holds none.
double number(const Value& v);
sqlite3_int64 whole(const Value& v);
std::string text(const Value& v);

// A balance moved by `amount` as the books keep balances: to the paisa.
double movedBalance(const Value& balance, double amount);

} // namespace Bench
