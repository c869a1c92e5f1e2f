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

// The FTS5 query's place: numbered past every parameter a window or a filter
// uses, since a named one would take the number after the highest seen so
// far and could share ?2's. The floor key's beside it.
constexpr int kMatchParameter = 90;
constexpr int kFloorParameter = 89;

QByteArray candidateUnion(const Listing& listing)
{
    QByteArray sql;
    for (const QByteArray& c : listing.candidates)
        sql += (sql.isEmpty() ? "SELECT * FROM (" : " UNION ALL SELECT * FROM (") + c + ")";
    return sql.replace(kMatch, "?" + QByteArray::number(kMatchParameter));
}

void bindMatch(sqlite3_stmt* st, const QByteArray& match)
{
    sqlite3_bind_text(st, kMatchParameter, match.constData(), int(match.size()), SQLITE_TRANSIENT);
}

// True when the candidates hold no more than candidateLimit() keys.
bool fewCandidates(DatabaseHandle& db, const Listing& listing, const QByteArray& lowered, const QByteArray& match)
{
    const int limit = candidateLimit();
    if (limit < 0)
        return false;
    const QByteArray sql =
        "SELECT count(*) FROM (" + candidateUnion(listing) + " LIMIT " + QByteArray::number(limit + 1) + ")";
    sqlite3_stmt* st = prepare(db, sql);
    sqlite3_bind_text(st, 2, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
    bindMatch(st, match);
    qint64 count = 0;
    stepAll(db, st, [&count](sqlite3_stmt* row) { count = sqlite3_column_int64(row, 0); });
    return count <= limit;
}

QByteArray searchClause(const Listing& listing)
{
    QByteArray clause = " AND (";
    for (qsizetype i = 0; i < listing.searched.size(); ++i)
        clause += (i ? " OR kestro_contains(" : "kestro_contains(") + listing.searched.at(i) + ", ?2)";
    return clause + ")";
}

// The listing's rows below ?1 (when `after`), `bound` and, with
// `candidates`, among the candidates; matching ?2 when `search`, newest
// first, at most ?3.
QByteArray readSql(const Listing& listing, bool after, const QByteArray& bound, bool candidates, bool search)
{
    QByteArray sql = listing.select;
    if (after)
        sql += " AND " + listing.key + " < ?1";
    sql += bound;
    if (candidates)
        sql += " AND " + listing.key + " IN (" + candidateUnion(listing) + ")";
    if (search && !listing.searched.isEmpty())
        sql += searchClause(listing);
    return sql + " ORDER BY " + listing.key + " DESC LIMIT ?3";
}

QByteArray atOrAboveFloor(const Listing& listing)
{
    return " AND " + listing.key + " >= ?" + QByteArray::number(kFloorParameter);
}

// The key of the newest `rows`-th listing row below `beforeKey`; none when
// the listing has no more rows than that.
std::optional<qint64> floorKey(DatabaseHandle& db, const Listing& listing, std::optional<qint64> beforeKey, int rows,
                               const QVariantList& args)
{
    if (!listing.select.startsWith("SELECT ") || rows < 1)
        return std::nullopt;
    // Skipped rows compute no columns: only the keys are walked.
    QByteArray sql = "SELECT " + listing.key + ", " + listing.select.mid(7);
    if (beforeKey)
        sql += " AND " + listing.key + " < ?1";
    sql += " ORDER BY " + listing.key + " DESC LIMIT 1 OFFSET ?3";
    sqlite3_stmt* st = prepare(db, sql);
    bindWindow(st, {}, beforeKey, rows - 1, args);
    std::optional<qint64> key;
    stepAll(db, st, [&key](sqlite3_stmt* row) { key = sqlite3_column_int64(row, 0); });
    return key;
}

// True when the rows from `floor` up hold `limit` matches.
bool newestFill(DatabaseHandle& db, const Listing& listing, const QByteArray& lowered, std::optional<qint64> beforeKey,
                qint64 floor, int limit, const QVariantList& args)
{
    sqlite3_stmt* st = prepare(db, "SELECT count(*) FROM ("
                                       + readSql(listing, beforeKey.has_value(), atOrAboveFloor(listing), false, true) + ")");
    bindWindow(st, lowered, beforeKey, limit, args, {}, floor);
    qint64 count = 0;
    stepAll(db, st, [&count](sqlite3_stmt* row) { count = sqlite3_column_int64(row, 0); });
    return count >= limit;
}

struct Plan {
    Road road = Road::Through;
    QByteArray match;
    std::optional<qint64> floor;
};

// The road a search takes. A listing of few rows reads its candidates when
// few enough. A longer one first looks among its newest rows (a twentieth
// of the limit): when they fill the window the search reads through, as it
// will stop there; else it reads them and then the candidates below, when
// few enough; past the limit it reads through.
Plan plan(DatabaseHandle& db, const Listing& listing, const QByteArray& lowered, std::optional<qint64> beforeKey,
          int limit, const QVariantList& args)
{
    if (listing.candidates.isEmpty() || lowered.isEmpty() || candidateLimit() < 0)
        return {};
    const QByteArray match = matchQuery(QString::fromUtf8(lowered));
    if (match.isEmpty())
        return {};
    const std::optional<qint64> floor = floorKey(db, listing, beforeKey, candidateLimit() / 20, args);
    if (floor && newestFill(db, listing, lowered, beforeKey, *floor, limit, args))
        return {};
    if (!fewCandidates(db, listing, lowered, match))
        return {};
    return {floor ? Road::NewestThenCandidates : Road::Candidates, match, floor};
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
    const bool indexed = search && road != Road::Through && !listing.candidates.isEmpty();
    if (!indexed || road == Road::Candidates)
        return readSql(listing, after, {}, indexed, search);
    // SQLite reads a UNION ALL's arms in turn and stops at its LIMIT: the
    // candidates are not looked up when the newest rows fill the window, and
    // the rows come newest first, the floor parting the arms.
    return "SELECT * FROM (" + readSql(listing, after, atOrAboveFloor(listing), false, search)
           + ") UNION ALL SELECT * FROM ("
           + readSql(listing, after, " AND " + listing.key + " < ?" + QByteArray::number(kFloorParameter), true, search)
           + ") LIMIT ?3";
}

void bindWindow(sqlite3_stmt* st, const QByteArray& lowered, std::optional<qint64> beforeKey, int limit,
                const QVariantList& args, const QByteArray& match, std::optional<qint64> floorKey)
{
    if (!match.isEmpty())
        bindMatch(st, match);
    if (floorKey)
        sqlite3_bind_int64(st, kFloorParameter, *floorKey);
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
    const Plan p = plan(db, listing, lowered, beforeKey, limit, args);
    sqlite3_stmt* st = prepare(db, windowSql(listing, beforeKey.has_value(), !lowered.isEmpty(), p.road));
    bindWindow(st, lowered, beforeKey, limit, args, p.match, p.floor);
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
