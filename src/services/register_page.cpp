#include "services/register_page.h"

#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <atomic>

namespace RegisterPage {

namespace {

std::atomic<int> g_candidateLimit{100000};

// kestro_contains(text, lowered query), the rule of the registers' search.
void containsLowered(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* hay = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* needle = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!needle || !*needle) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (!hay) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const QByteArrayView h(hay, sqlite3_value_bytes(argv[0]));
    const QByteArrayView n(needle, sqlite3_value_bytes(argv[1]));
    const bool ascii = std::all_of(h.begin(), h.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        // ASCII lowers to ASCII, so a byte compare folding A-Z is the same rule.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        const auto hit = std::search(h.begin(), h.end(), n.begin(), n.end(),
                                     [&lower](char a, char b) { return lower(a) == b; });
        sqlite3_result_int(ctx, hit != h.end() ? 1 : 0);
        return;
    }
    sqlite3_result_int(ctx, QString::fromUtf8(h).toLower().contains(QString::fromUtf8(n)) ? 1 : 0);
}

void bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Characters whose lowering by Qt and folding by the trigram index agree
// for every character that lowers to them (tst_register_pages walks all of
// Unicode to hold this): Latin, Greek, Cyrillic, the Indian scripts,
// punctuation and currency signs. The index's case tables are older than
// Qt's: the letters whose capitals came since (U+03F3, U+0528..U+052F) are
// left out.
bool foldsAlike(char32_t c)
{
    return c < 0x250 || (c >= 0x370 && c < 0x3F3) || (c >= 0x3F4 && c < 0x528) || (c >= 0x900 && c < 0xE00)
           || (c >= 0x2000 && c < 0x2070) || (c >= 0x20A0 && c < 0x20D0);
}

QByteArray phrase(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return (QLatin1Char('"') + quoted + QLatin1Char('"')).toUtf8();
}

// The indexed search's own parameters, numbered past every parameter a
// window or a filter uses, since a named one would take the number after the
// highest seen so far and could share ?2's.
constexpr int kMatchParameter = 90;
constexpr int kNewestParameter = 89;
constexpr int kLimitParameter = 88;

QByteArray parameter(int n) { return "?" + QByteArray::number(n); }

QByteArray candidateUnion(const Listing& listing)
{
    QByteArray sql;
    for (const QByteArray& c : listing.candidates)
        sql += (sql.isEmpty() ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (") + c + ")";
    return sql.replace(kMatch, parameter(kMatchParameter));
}

QByteArray searchClause(const Listing& listing)
{
    QByteArray clause = " AND (";
    for (qsizetype i = 0; i < listing.searched.size(); ++i)
        clause += (i ? " OR kestro_contains(" : "kestro_contains(") + listing.searched.at(i) + ", ?2)";
    return clause + ")";
}

// The listing's rows below ?1 (when `after`) and `bound`, matching ?2 when
// `search`, newest first, at most ?3.
QByteArray readSql(const Listing& listing, bool after, const QByteArray& bound, bool search)
{
    QByteArray sql = listing.select;
    if (after)
        sql += " AND " + listing.key + " < ?1";
    sql += bound;
    if (search && !listing.searched.isEmpty())
        sql += searchClause(listing);
    return sql + " ORDER BY " + listing.key + " DESC LIMIT ?3";
}

QByteArray candidatesBelow(const Listing& listing, bool after)
{
    return "WITH candidate(k) AS (" + candidateUnion(listing) + ") SELECT k FROM candidate"
           + (after ? QByteArray(" WHERE k < ?1") : QByteArray());
}

// A search with many candidates, in one statement. Its keys come from a
// UNION ALL whose arms SQLite reads in turn, stopping at the LIMIT, so the
// arms after a full window never run, and a subquery runs when its arm first
// needs it:
//  - the listing's newest keys (a width of candidateLimit() / 20 keys below
//    the window's start) read through;
//  - below them the candidates, at most candidateLimit() of them, walked in
//    key order (`many`, made once);
//  - past that limit, the rest of the listing read through.
// The window's rows are then read by those keys (the arms give keys alone:
// a listing may name a column twice, which a subquery's * would rename).
QByteArray indexedSql(const Listing& listing, bool after)
{
    const QByteArray key = listing.key;
    const QByteArray rest = listing.select.mid(7); // after "SELECT "
    const QByteArray top = after ? QByteArray("?1")
                                 : "((SELECT kestro_key FROM (SELECT " + key + " AS kestro_key, " + rest + " ORDER BY "
                                       + key + " DESC LIMIT 1)) + 1)";
    const QByteArray floor = "(" + top + " - " + parameter(kNewestParameter) + ")";
    const QByteArray limit = parameter(kLimitParameter);
    // Below the floor when `fits`, else below the lowest key (no row).
    auto belowFloorWhen = [&](const QByteArray& fits) {
        return " AND " + key + " < CASE WHEN (SELECT count(*) FROM many) " + fits + " THEN " + floor
               + " ELSE -9223372036854775808 END";
    };
    auto arm = [&](const QByteArray& bound) {
        QByteArray sql = "SELECT kestro_key FROM (SELECT " + key + " AS kestro_key, " + rest;
        if (after)
            sql += " AND " + key + " < ?1";
        if (!listing.searched.isEmpty())
            sql += searchClause(listing);
        return sql + bound + " ORDER BY " + key + " DESC LIMIT ?3)";
    };
    const QByteArray keys = "WITH many(k) AS MATERIALIZED (" + candidatesBelow(listing, after) + " LIMIT " + limit
                            + " + 1) " + arm(" AND " + key + " >= " + floor) + " UNION ALL "
                            + arm(belowFloorWhen("<= " + limit) + " AND " + key + " IN many") + " UNION ALL "
                            + arm(belowFloorWhen("> " + limit)) + " LIMIT ?3";
    return readSql(listing, after, " AND " + key + " IN (" + keys + ")", false);
}

// The candidates below ?1 when fewer than `limit` and all whole numbers; none else.
std::optional<QList<qint64>> fewCandidates(DatabaseHandle& db, const Listing& listing, const QByteArray& lowered,
                                           std::optional<qint64> beforeKey, int limit, const QByteArray& match)
{
    sqlite3_stmt* st = prepare(db, candidatesBelow(listing, beforeKey.has_value()) + " LIMIT ?3");
    bindWindow(st, lowered, beforeKey, limit, {}, match);
    QList<qint64> keys;
    bool whole = true;
    stepAll(db, st, [&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) == SQLITE_INTEGER)
            keys.append(sqlite3_column_int64(row, 0));
        else if (sqlite3_column_type(row, 0) != SQLITE_NULL)
            whole = false;
    });
    if (!whole || keys.size() >= limit)
        return std::nullopt;
    return keys;
}

QByteArray keyList(const QList<qint64>& keys)
{
    QByteArray list;
    for (qint64 k : keys)
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(k);
    return list;
}

} // namespace

sqlite3_stmt* prepare(DatabaseHandle& db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db.raw(), sql.constData(), int(sql.size()), &st, nullptr);
    if (rc != SQLITE_OK && sql.contains("kestro_contains")) {
        // Registered on first use: a registration expires every prepared statement.
        sqlite3_finalize(st);
        st = nullptr;
        sqlite3_create_function_v2(db.raw(), "kestro_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &containsLowered, nullptr, nullptr, nullptr);
        rc = sqlite3_prepare_v2(db.raw(), sql.constData(), int(sql.size()), &st, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db.raw()));
        sqlite3_finalize(st);
        throw DatabaseError(message);
    }
    return st;
}

int step(sqlite3_stmt* st) { return sqlite3_step(st); }

void finish(DatabaseHandle& db, sqlite3_stmt* st, int lastStep)
{
    const QString error = lastStep == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db.raw()));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        throw DatabaseError(error);
}

QByteArray loweredQuery(const QString& query) { return query.toLower().toUtf8(); }

QByteArray textsMatching(const char* index, const char* columns)
{
    return QByteArray("SELECT rowid FROM ") + index + " WHERE " + index + " MATCH '{" + columns + "} : ' || :match";
}

QByteArray rowsNaming(const char* table, const char* column, const char* index, const char* columns)
{
    return QByteArray("SELECT id FROM ") + table + " WHERE " + column + " IN (" + textsMatching(index, columns) + ")";
}

QByteArray rowsOfParties(const char* table) { return rowsNaming(table, "account_id", "account_search", "name"); }

QByteArray rowsShownUnnamed(const char* shown, const char* table, const char* masters, const char* column,
                            const char* named)
{
    // The constant test comes first: SQLite checks it once, before any row.
    return QByteArray("SELECT id FROM ") + table + " u WHERE kestro_contains('" + shown + "', ?2) AND NOT EXISTS "
           "(SELECT 1 FROM " + masters + " a WHERE a.id = u." + column + " AND " + named + ")";
}

QByteArray rowsOfUnknownParties(const char* table, const char* named)
{
    return rowsShownUnnamed("Unknown Party", table, "accounts", "account_id", named);
}

int candidateLimit() { return g_candidateLimit.load(); }
void setCandidateLimit(int limit) { g_candidateLimit.store(limit); }

QByteArray matchQuery(const QString& lowered)
{
    const QList<uint> chars = lowered.toUcs4();
    if (chars.size() < 3 || !std::all_of(chars.begin(), chars.end(), [](uint c) { return foldsAlike(c); }))
        return {};
    // Qt lowers "\u0130" to "i\u0307", the index keeps it as it is: a search
    // ending in "i" may end inside it.
    if (chars.last() == 'i')
        return "(" + phrase(lowered) + " OR " + phrase(lowered.chopped(1) + QChar(0x130)) + ")";
    return "(" + phrase(lowered) + ")";
}

QByteArray windowSql(const Listing& listing, bool after, bool search, Road road)
{
    if (search && road != Road::Through && !listing.candidates.isEmpty() && listing.select.startsWith("SELECT "))
        return indexedSql(listing, after);
    return readSql(listing, after, {}, search);
}

void bindWindow(sqlite3_stmt* st, const QByteArray& lowered, std::optional<qint64> beforeKey, int limit,
                const QVariantList& args, const QByteArray& match, std::optional<qint64>)
{
    if (!match.isEmpty()) {
        sqlite3_bind_text(st, kMatchParameter, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, kNewestParameter, candidateLimit() / 20);
        sqlite3_bind_int(st, kLimitParameter, candidateLimit());
    }
    if (beforeKey)
        sqlite3_bind_int64(st, 1, *beforeKey);
    if (!lowered.isEmpty())
        sqlite3_bind_text(st, 2, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, limit);
    for (qsizetype i = 0; i < args.size(); ++i)
        bindValue(st, int(i) + 4, args.at(i));
}

sqlite3_stmt* prepareWindow(DatabaseHandle& db, const Listing& listing, const QString& search,
                            std::optional<qint64> beforeKey, int limit, const QVariantList& args)
{
    const QByteArray lowered = loweredQuery(search);
    const bool indexed = !listing.candidates.isEmpty() && !lowered.isEmpty() && candidateLimit() >= 0;
    const QByteArray match = indexed ? matchQuery(QString::fromUtf8(lowered)) : QByteArray();
    // Fewer candidates than the window: those rows alone, the candidates not looked up again.
    const std::optional<QList<qint64>> few =
        match.isEmpty() ? std::nullopt : fewCandidates(db, listing, lowered, beforeKey, limit, match);
    sqlite3_stmt* st = prepare(db, few ? readSql(listing, beforeKey.has_value(),
                                                 " AND " + listing.key + " IN (" + keyList(*few) + ")", true)
                                       : windowSql(listing, beforeKey.has_value(), !lowered.isEmpty(),
                                                   match.isEmpty() ? Road::Through : Road::Candidates));
    bindWindow(st, lowered, beforeKey, limit, args, match);
    return st;
}

Window read(DatabaseHandle& db, const Listing& listing, const QString& search, std::optional<qint64> beforeKey,
            int limit, const QVariantList& args)
{
    const int window = qMax(1, limit);
    // One row past the window tells whether more follow.
    sqlite3_stmt* st = prepareWindow(db, listing, search, beforeKey, window + 1, args);
    QStringList columns;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
        columns.append(QString::fromUtf8(sqlite3_column_name(st, c)));
    Window out{RowTable(columns)};
    qsizetype count = 0;
    stepAll(db, st, [&](sqlite3_stmt* row) {
        if (++count > window) {
            out.more = true;
            return;
        }
        const RowCursor cursor(row);
        for (int c = 0; c < columns.size(); ++c)
            cursor.copyTo(out.rows, c);
    });
    return out;
}

} // namespace RegisterPage
