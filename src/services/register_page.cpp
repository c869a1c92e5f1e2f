#include "services/register_page.h"

#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <limits>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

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
constexpr int kWalkLimitParameter = 87; // how far a candidate walk may read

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
QByteArray readSql(const Listing& listing, bool after, const QByteArray& bound, bool search,
                   const QByteArray& select = {})
{
    QByteArray sql = select.isEmpty() ? listing.select : select;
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

// The listing's newest key (the window's top, plus one, when it reads from the first row).
QByteArray topSql(const Listing& listing)
{
    const QByteArray rest = listing.select.mid(7); // after "SELECT "
    return "SELECT kestro_key FROM (SELECT " + listing.key + " AS kestro_key, " + rest + " ORDER BY " + listing.key
           + " DESC LIMIT 1)";
}

// The lowest of the newest keys read through (?89 wide below the window's top).
QByteArray floorSql(const Listing& listing, bool after)
{
    const QByteArray top = after ? QByteArray("?1") : "((" + topSql(listing) + ") + 1)";
    return "(" + top + " - " + parameter(kNewestParameter) + ")";
}

// A search with many candidates, in one statement. Its keys come from a
// UNION ALL whose arms SQLite reads in turn, stopping at the LIMIT, so the
// arms after a full window never run, and a subquery runs when its arm first
// needs it:
//  - the listing's newest keys (newestWidth() keys below the window's
//    start) read through;
//  - below them the candidates, at most candidateLimit() of them, walked in
//    key order (`many`, made once);
//  - past that limit, the rest of the listing read through.
// The window's rows are then read by those keys (the arms give keys alone:
// a listing may name a column twice, which a subquery's * would rename).
QByteArray indexedSql(const Listing& listing, bool after)
{
    const QByteArray key = listing.key;
    const QByteArray rest = listing.select.mid(7); // after "SELECT "
    const QByteArray floor = floorSql(listing, after);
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
    giveBackStatement(db.raw(), st);
    if (!error.isEmpty())
        throw DatabaseError(error);
}

QString searchText(const QString& query)
{
    const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (std::none_of(query.begin(), query.end(), control))
        return query;
    QString text = query;
    text.removeIf(control);
    return text;
}

QByteArray loweredQuery(const QString& query) { return searchText(query).toLower().toUtf8(); }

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

// Enough for a search matching one row in five to fill a window of 200.
// Wider, a search whose matches all lie further down (a party's sales)
// reads that many rows for nothing before its candidates.
int newestWidth() { return std::min(candidateLimit() / 20, 1000); }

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
        sqlite3_bind_int(st, kNewestParameter, newestWidth());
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

namespace {

// A text readWindow builds the same way on every read of a listing: prepared
// once per connection, given back idle by finish().
sqlite3_stmt* prepareKept(DatabaseHandle& db, const QByteArray& sql)
{
    if (sqlite3_stmt* idle = takeIdleStatement(db.raw(), sql))
        return idle;
    sqlite3_stmt* st = prepare(db, sql);
    lendStatement(db.raw(), st, sql);
    return st;
}

// Steps `sql`, bound as a window below `below` (`newest` keys wide for its
// newest keys, when given), handing its rows to `sink`; the rows handed. A
// text of listed keys (`kept` false) differs every read and is not kept.
int stepWindow(DatabaseHandle& db, const QByteArray& sql, const QByteArray& lowered, std::optional<qint64> below,
               int limit, const QVariantList& args, const WindowSink& sink, bool& first,
               std::optional<qint64> newest = {}, bool kept = true)
{
    sqlite3_stmt* st = kept ? prepareKept(db, sql) : prepare(db, sql);
    bindWindow(st, lowered, below, limit, args);
    if (newest)
        sqlite3_bind_int64(st, kNewestParameter, *newest);
    if (first && sink.begin)
        sink.begin(st);
    first = false;
    int handed = 0;
    stepAll(db, st, [&](sqlite3_stmt* row) {
        ++handed;
        sink.row(row);
    });
    return handed;
}

// The candidates below the window's start, read from one query over the
// indexes as far as asked, at most `most`.
class CandidateWalk {
public:
    CandidateWalk(DatabaseHandle& db, const Listing& listing, const QByteArray& lowered,
                  std::optional<qint64> beforeKey, const QByteArray& match, qint64 most)
        : m_db(db), m_st(prepareKept(db, candidatesBelow(listing, beforeKey.has_value()) + " LIMIT " + parameter(kWalkLimitParameter)))
    {
        bindWindow(m_st, lowered, beforeKey, 0, {}, match);
        sqlite3_bind_int64(m_st, kWalkLimitParameter, most);
        m_keys.reserve(1024);
    }
    ~CandidateWalk() { giveBackStatement(m_db.raw(), m_st); }
    CandidateWalk(const CandidateWalk&) = delete;
    CandidateWalk& operator=(const CandidateWalk&) = delete;

    // Reads on until `count` candidates are read or there are no more.
    void readTo(qsizetype count)
    {
        while (m_st && m_count < count) {
            const int rc = step(m_st);
            if (rc != SQLITE_ROW) {
                sqlite3_stmt* st = std::exchange(m_st, nullptr);
                finish(m_db, st, rc);
                return;
            }
            ++m_count;
            if (sqlite3_column_type(m_st, 0) == SQLITE_INTEGER)
                m_keys.append(sqlite3_column_int64(m_st, 0));
            else if (sqlite3_column_type(m_st, 0) != SQLITE_NULL)
                m_whole = false;
        }
    }
    qsizetype count() const { return m_count; }
    bool whole() const { return m_whole; }
    const QList<qint64>& keys() const { return m_keys; } // the whole numbers among them

private:
    DatabaseHandle& m_db;
    sqlite3_stmt* m_st;
    QList<qint64> m_keys;
    qsizetype m_count = 0;
    bool m_whole = true;
};

// The rows of `keys` (whole numbers, any order, repeats allowed) matching
// the search, newest first, until `limit` are handed: a heap gives the keys
// in order only as far as that, so the many a window never reaches are not
// sorted. The keys are read a batch at a time, in one statement each (a
// statement per key opens a read transaction per key): the next keys, as
// many as rows are still wanted, twice the last batch once one falls short
// (keys of other rows, or texts the trigrams matched but the search does not).
int stepKeys(DatabaseHandle& db, const Listing& listing, std::vector<qint64> keys, const QByteArray& lowered, int limit,
             const QVariantList& args, const WindowSink& sink, bool& first)
{
    if (keys.empty() || limit <= 0)
        return 0;
    std::make_heap(keys.begin(), keys.end());
    int handed = 0;
    qsizetype batch = 0;
    std::optional<qint64> last;
    QList<qint64> next;
    while (!keys.empty() && handed < limit) {
        const int wanted = limit - handed;
        batch = std::max(qsizetype(wanted), batch * 2);
        next.clear();
        while (!keys.empty() && next.size() < batch) {
            std::pop_heap(keys.begin(), keys.end());
            const qint64 k = keys.back();
            keys.pop_back();
            if (k == last)
                continue; // a key both indexes gave
            last = k;
            next.append(k);
        }
        if (next.isEmpty())
            break;
        handed += stepWindow(db, readSql(listing, false, " AND " + listing.key + " IN (" + keyList(next) + ")", true),
                             lowered, std::nullopt, wanted, args, sink, first, std::nullopt, false);
    }
    return handed;
}

std::optional<qint64> newestKey(DatabaseHandle& db, const Listing& listing, const QVariantList& args)
{
    sqlite3_stmt* st = prepareKept(db, topSql(listing));
    bindWindow(st, {}, std::nullopt, 0, args);
    std::optional<qint64> key;
    stepAll(db, st, [&key](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 0) != SQLITE_NULL)
            key = sqlite3_column_int64(row, 0);
    });
    return key;
}

} // namespace

void readWindow(DatabaseHandle& db, const Listing& listing, const QString& search, std::optional<qint64> beforeKey,
                int limit, const QVariantList& args, const WindowSink& sink)
{
    const QByteArray lowered = loweredQuery(search);
    const bool after = beforeKey.has_value();
    const bool indexed = !listing.candidates.isEmpty() && !lowered.isEmpty() && candidateLimit() >= 0
                         && listing.select.startsWith("SELECT ");
    const QByteArray match = indexed ? matchQuery(QString::fromUtf8(lowered)) : QByteArray();
    bool first = true;
    if (lowered.isEmpty() && !listing.scan.isEmpty()) {
        const int width = int(std::min(qint64(limit) * 2, qint64(std::numeric_limits<int>::max())));
        // Between the listing's newest key and the width below it: rows of
        // other kinds above that key are never walked.
        QByteArray bound = " AND " + listing.key + " >= " + floorSql(listing, after);
        if (!after)
            bound += " AND " + listing.key + " <= (" + topSql(listing) + ")";
        if (stepWindow(db, readSql(listing, after, bound, false, listing.scan), lowered, beforeKey, limit, args, sink,
                       first, width)
            >= limit)
            return;
        if (sink.restart)
            sink.restart();
    }
    if (match.isEmpty()) {
        stepWindow(db, readSql(listing, after, {}, !lowered.isEmpty()), lowered, beforeKey, limit, args, sink, first);
        return;
    }
    const QByteArray& key = listing.key;
    // The newest keys, twice the window, first: a window they fill (a common
    // search's) asks nothing of the indexes; else a rare search has read few
    // rows for nothing before its candidates.
    const int width = newestWidth();
    const int firstWidth = int(std::min(qint64(limit) * 2, qint64(width)));
    int handed =
        stepWindow(db, readSql(listing, after, " AND " + key + " >= " + floorSql(listing, after), true), lowered,
                   beforeKey, limit, args, sink, first, firstWidth);
    if (handed >= limit)
        return;
    CandidateWalk candidates(db, listing, lowered, beforeKey, match, qint64(candidateLimit()) + 1);
    candidates.readTo(limit);
    if (candidates.whole() && candidates.count() < limit) {
        // Fewer than the window: those rows alone, in one statement (one
        // read per key costs more over a hundred of them).
        sink.restart();
        if (!candidates.keys().isEmpty())
            stepWindow(db, readSql(listing, after, " AND " + key + " IN (" + keyList(candidates.keys()) + ")", true),
                       lowered, beforeKey, limit, args, sink, first, std::nullopt, false);
        return;
    }
    const std::optional<qint64> top = after ? beforeKey : newestKey(db, listing, args);
    if (!top)
        return;
    const qint64 start = *top + (after ? 0 : 1); // the window's keys lie below it
    // The rest of the newest keys.
    if (width > firstWidth)
        handed += stepWindow(db, readSql(listing, true, " AND " + key + " >= " + floorSql(listing, true), true), lowered,
                             start - firstWidth, limit - handed, args, sink, first, width - firstWidth);
    if (handed >= limit)
        return;
    const qint64 floor = start - width;
    const int most = candidateLimit();
    candidates.readTo(qint64(most) + 1);
    if (candidates.count() > most) {
        stepWindow(db, readSql(listing, true, {}, true), lowered, floor, limit - handed, args, sink, first);
        return;
    }
    // Below the newest keys, the candidates newest first.
    std::vector<qint64> below;
    below.reserve(size_t(candidates.keys().size()));
    for (qint64 k : candidates.keys()) {
        if (k < floor)
            below.push_back(k);
    }
    stepKeys(db, listing, std::move(below), lowered, limit - handed, args, sink, first);
}

Window read(DatabaseHandle& db, const Listing& listing, const QString& search, std::optional<qint64> beforeKey,
            int limit, const QVariantList& args, const QStringList& heldAsMet)
{
    const int window = qMax(1, limit);
    Window out;
    qsizetype count = 0;
    const auto table = [&heldAsMet](const QStringList& columns) {
        RowTable t(columns);
        for (const QString& name : heldAsMet)
            if (const int c = t.columnOf(name); c >= 0)
                t.holdTextsAsMet(c);
        return t;
    };
    const WindowSink sink{
        [&](sqlite3_stmt* st) {
            QStringList columns;
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                columns.append(QString::fromUtf8(sqlite3_column_name(st, c)));
            out.rows = table(columns);
        },
        [&](sqlite3_stmt* row) {
            if (++count > window) {
                out.more = true;
                return;
            }
            const RowCursor cursor(row);
            for (int c = 0; c < out.rows.columnCount(); ++c)
                cursor.copyTo(out.rows, c);
        },
        [&] {
            out.rows = table(out.rows.columns());
            out.more = false;
            count = 0;
        }};
    // One row past the window tells whether more follow.
    readWindow(db, listing, search, beforeKey, window + 1, args, sink);
    return out;
}

} // namespace RegisterPage
