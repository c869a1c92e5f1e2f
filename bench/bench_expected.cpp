/*
 * Takes the rows and counts of a database before a round and later compares the file with what the
 * caller has made of them. A scope is read first, then edited in place by the caller, and after
 * the round the same condition is run again and the rows are matched by position. Row counts per
 * table are checked last, which catches changes outside the scopes. The comparison stops at the
 * first difference and returns it as text.
 */
#include "bench_expected.h"

#include "bench_fixture.h"

#include <cmath>
#include <sstream>

namespace Bench {

namespace {

// The table name is quoted, but `where` goes in as raw SQL with its own placeholders. Ordering by
// rowid is what lets expected and found rows be paired by position.
std::string selectOf(const std::string& table, const std::string& where)
{
    return "SELECT * FROM \"" + table + "\"" + (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY rowid";
}

void bind(sqlite3_stmt* st, const std::vector<Value>& args)
{
    // SQLite numbers parameters from 1, so args[0] goes to ?1.
    for (size_t i = 0; i < args.size(); ++i)
        bindValue(st, int(i) + 1, args[i]);
}

Value valueAt(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(st, c);
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_NULL: return std::monostate();
    default:
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
    }
}

sqlite3_int64 countOf(sqlite3* db, const std::string& table)
{
    sqlite3_stmt* st = prepare(db, ("SELECT COUNT(*) FROM \"" + table + "\"").c_str());
    check(sqlite3_step(st), db, "count");
    const sqlite3_int64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

std::string shown(const Value& v)
{
    if (const auto* n = std::get_if<sqlite3_int64>(&v))
        return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&v)) {
        // Twelve significant digits: the stream's default of six would show 100000.25 as 100000
        // and hide the difference being reported.
        std::ostringstream out;
        out.precision(12);
        out << *d;
        return out.str();
    }
    if (const auto* s = std::get_if<std::string>(&v))
        return "'" + *s + "'";
    return "null";
}

bool isNumber(const Value& v)
{
    return std::holds_alternative<sqlite3_int64>(v) || std::holds_alternative<double>(v);
}

// Numbers by value (a real may come back from a whole number stored in a
// column of reals), to a millionth: far below a paisa, far above the last
// bit of a figure worked out in another order.
bool same(const Value& want, const Value& got)
{
    if (isNumber(want) && isNumber(got))
        return std::fabs(number(want) - number(got)) <= 1e-6;
    // Otherwise both type and content must agree: null differs from 0, and the text '5' from the
    // number 5.
    return want == got;
}

} // namespace

double number(const Value& v)
{
    if (const auto* n = std::get_if<sqlite3_int64>(&v))
        return double(*n);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    return 0;
}

sqlite3_int64 whole(const Value& v)
{
    if (const auto* n = std::get_if<sqlite3_int64>(&v))
        return *n;
    // Text must begin with a whole number, or stoll throws. Reals are rounded, halves away from
    // zero (2.5 gives 3), and null gives 0.
    if (const auto* s = std::get_if<std::string>(&v))
        return std::stoll(*s);
    return sqlite3_int64(std::llround(number(v)));
}

std::string text(const Value& v)
{
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return {};
}

double movedBalance(const Value& balance, double amount)
{
    // Rounds to two decimals by way of hundredths: 1000.25 moved by -250.10 gives 75015
    // hundredths, so 750.15. A null balance counts as 0.
    return std::round((number(balance) + amount) * 100) / 100;
}

std::vector<RowValues> readRows(sqlite3* db, const std::string& table, const std::string& where,
                                const std::vector<Value>& args)
{
    std::vector<RowValues> rows;
    sqlite3_stmt* st = prepare(db, selectOf(table, where).c_str());
    bind(st, args);
    while (sqlite3_step(st) == SQLITE_ROW) {
        RowValues row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row[sqlite3_column_name(st, c)] = valueAt(st, c);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return rows;
}

ExpectedScope& Expected::scope(sqlite3* db, const std::string& table, const std::string& where, std::vector<Value> args)
{
    // The first count taken of a table stands, so several scopes on one table share it, and a
    // count set by counted() is kept.
    if (!counts.count(table))
        counts[table] = countOf(db, table);
    ExpectedScope s{table, where, std::move(args), {}, 0};
    // Reads through the scope's own copy, as `args` has been moved from by now.
    s.rows = readRows(db, table, s.where, s.args);
    s.before = sqlite3_int64(s.rows.size());
    scopes.push_back(std::move(s));
    return scopes.back();
}

ExpectedScope& Expected::whole(sqlite3* db, const std::string& table)
{
    return scope(db, table, {});
}

void Expected::counted(sqlite3* db, const std::string& table, sqlite3_int64 delta)
{
    // Replaces any count already held for the table. Rows added to or dropped from a scope are
    // counted on top of this, so `delta` covers only the others.
    counts[table] = countOf(db, table) + delta;
}

std::string expectedDifference(const QString& path, const Expected& expected)
{
    sqlite3* db = openSqlSide(path);
    std::string difference;
    try {
        std::map<std::string, sqlite3_int64> counts = expected.counts;
        for (const ExpectedScope& s : expected.scopes) {
            // Adds what the caller changed in the scope: 3 rows before and 4 expected raise a
            // table's count of 10 to 11.
            counts[s.table] += sqlite3_int64(s.rows.size()) - s.before;
            const std::string named = s.table + (s.where.empty() ? std::string() : " where " + s.where);
            const std::vector<RowValues> found = readRows(db, s.table, s.where, s.args);
            // Checked first, since the loop below indexes both lists with the same r.
            if (found.size() != s.rows.size()) {
                difference = named + ": " + std::to_string(s.rows.size()) + " rows expected, " + std::to_string(found.size())
                             + " found";
                break;
            }
            for (size_t r = 0; difference.empty() && r < found.size(); ++r) {
                const RowValues& want = s.rows[r];
                for (const auto& [column, got] : found[r]) {
                    const auto at = want.find(column);
                    if (at == want.end()) {
                        if (column == "id")
                            continue; // a row the round added: its id is the file's
                        difference = named + ": nothing expected of column " + column;
                        break;
                    }
                    if (!same(at->second, got)) {
                        difference = s.table + "." + column + " of row " + std::to_string(r + 1) + " of " + named + ": "
                                     + shown(at->second) + " expected, " + shown(got) + " found";
                        break;
                    }
                }
                // The loop above walks the found columns, so a column that is expected but absent
                // from the table shows up only here.
                for (const auto& [column, value] : want) {
                    if (difference.empty() && !found[r].count(column))
                        difference = named + ": no column " + column;
                }
            }
            if (!difference.empty())
                break;
        }
        // Runs once every scope has added its change, because several may belong to one table.
        for (const auto& [table, count] : counts) {
            if (!difference.empty())
                break;
            const sqlite3_int64 n = countOf(db, table);
            if (n != count)
                difference = table + " holds " + std::to_string(n) + " rows, " + std::to_string(count) + " expected";
        }
    } catch (...) {
        // Closes the connection before passing the error on, as nothing else here owns it.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return difference;
}

} // namespace Bench
