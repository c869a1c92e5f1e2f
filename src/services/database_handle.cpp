#include "services/database_handle.h"

#include "services/bounds.h"
#include "services/clock_stamps.h"
#include "services/format.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// Statements kept for reuse at most: the saves and loads of the program use
// fewer distinct texts than this, so each is prepared once per connection.
constexpr int kKeptStatements = 256;

// The idle statements of each connection. Kept beside the handle (a
// handle is a thin view of its connection) and dropped by releaseStatements.
struct StatementCache {
    // By the text as the program holds it: a statement found again costs no
    // conversion of its text.
    QHash<QString, sqlite3_stmt*> idle;
    // Those of built texts: idle by their text, and those out by their statement.
    QHash<QByteArray, sqlite3_stmt*> idleBuilt;
    QHash<sqlite3_stmt*, QByteArray> lent;
};
struct Caches {
    std::mutex lock;
    std::unordered_map<sqlite3*, StatementCache> of;
};
// Never destroyed: the database service closes its connection from a static
// destructor, which may run after this file's statics are gone.
Caches& caches()
{
    static auto* c = new Caches;
    return *c;
}

// Puts `st` back reset and unbound among `idle` under `key`, unless one of
// that text is idle already or the connection keeps its most; false then
// (the caller finalizes it). Called with the caches locked.
template <typename Key>
bool keepIdle(QHash<Key, sqlite3_stmt*>& idle, const Key& key, sqlite3_stmt* st)
{
    if (idle.contains(key) || idle.size() >= kKeptStatements)
        return false;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    idle.insert(key, st);
    return true;
}
} // namespace

void releaseStatements(sqlite3* db)
{
    Caches& c = caches();
    std::lock_guard guard(c.lock);
    auto it = c.of.find(db);
    if (it == c.of.end())
        return;
    for (sqlite3_stmt* st : std::as_const(it->second.idle))
        sqlite3_finalize(st);
    for (sqlite3_stmt* st : std::as_const(it->second.idleBuilt))
        sqlite3_finalize(st);
    c.of.erase(it);
}

sqlite3_stmt* takeIdleStatement(sqlite3* db, const QByteArray& sql)
{
    Caches& c = caches();
    std::lock_guard guard(c.lock);
    auto it = c.of.find(db);
    if (it == c.of.end())
        return nullptr;
    sqlite3_stmt* st = it->second.idleBuilt.take(sql);
    if (st)
        it->second.lent.insert(st, sql);
    return st;
}

void lendStatement(sqlite3* db, sqlite3_stmt* st, const QByteArray& sql)
{
    if (!st)
        return;
    Caches& c = caches();
    std::lock_guard guard(c.lock);
    c.of[db].lent.insert(st, sql);
}

void giveBackStatement(sqlite3* db, sqlite3_stmt* st)
{
    if (!st)
        return;
    {
        Caches& c = caches();
        std::lock_guard guard(c.lock);
        auto it = c.of.find(db);
        if (it != c.of.end()) {
            StatementCache& cache = it->second;
            const auto out = cache.lent.constFind(st);
            if (out != cache.lent.constEnd()) {
                const QByteArray sql = *out;
                cache.lent.erase(out);
                if (keepIdle(cache.idleBuilt, sql, st))
                    return;
            }
        }
    }
    sqlite3_finalize(st);
}

namespace {

// A prepared statement taken from the connection's idle ones (or prepared anew)
// and given back reset when it goes out of scope. One in use is never handed
// out twice: a nested use of the same text prepares its own.
class CachedStatement {
public:
    CachedStatement(sqlite3* db, const QString& sql) : m_db(db), m_sql(sql)
    {
        {
            Caches& c = caches();
            std::lock_guard guard(c.lock);
            auto it = c.of.find(db);
            if (it != c.of.end())
                m_stmt = it->second.idle.take(m_sql);
        }
        if (m_stmt)
            return;
        if (!m_db)
            throw DatabaseError(QStringLiteral("The database is closed"));
        const QByteArray utf8 = m_sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
    }
    ~CachedStatement()
    {
        // An empty text (only a comment) prepares to no statement.
        if (!m_stmt)
            return;
        {
            Caches& c = caches();
            std::lock_guard guard(c.lock);
            if (keepIdle(c.of[m_db].idle, m_sql, m_stmt))
                return;
        }
        sqlite3_finalize(m_stmt);
    }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }

    void bind(const QVariantList& args)
    {
        const int expected = m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
        if (expected != args.size())
            throw DatabaseError(QStringLiteral("Expected %1 arguments, got %2").arg(expected).arg(args.size()));
        for (int i = 0; i < args.size(); ++i)
            bindOne(i + 1, args.at(i));
    }

    bool step()
    {
        if (!m_stmt)
            return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    const QStringList& names()
    {
        const int n = sqlite3_column_count(m_stmt);
        // Read once per statement and shared by every row's keys: a long
        // result then holds one copy of each name, not one per row.
        if (m_names.size() != n) {
            m_names.clear();
            for (int i = 0; i < n; ++i)
                m_names << QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            // The columns in key order (of a repeated name only the last, as
            // a map keeps it), so each row's map is built by appending.
            m_order.resize(n);
            for (int i = 0; i < n; ++i)
                m_order[i] = i;
            std::stable_sort(m_order.begin(), m_order.end(),
                             [this](int a, int b) { return m_names.at(a) < m_names.at(b); });
            QList<int> unique;
            for (int k = 0; k < m_order.size(); ++k) {
                if (k + 1 < m_order.size() && m_names.at(m_order[k]) == m_names.at(m_order[k + 1]))
                    continue;
                unique.append(m_order[k]);
            }
            m_order = unique;
        }
        return m_names;
    }

    Row row()
    {
        names();
        std::map<QString, QVariant> values;
        for (int i : std::as_const(m_order))
            values.emplace_hint(values.end(), m_names.at(i), DatabaseHandle::valueAt(m_stmt, i));
        return Row(std::move(values));
    }

private:
    void bindOne(int index, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else if (Format::isWholeNumber(v)) {
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int64(m_stmt, index, v.toBool() ? 1 : 0); break;
            case QMetaType::Double:
            case QMetaType::Float: {
                // The last guard of Bounds: SQLite would keep an Inf for good
                // and store a NaN as NULL; no write may carry either.
                const double d = v.toDouble();
                if (!std::isfinite(d) && !sqlite3_stmt_readonly(m_stmt))
                    throw DatabaseError(Bounds::invalidAmount());
                rc = sqlite3_bind_double(m_stmt, index, d);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                if (!v.canConvert<QString>())
                    throw DatabaseError(QStringLiteral("Unsupported value of type %1").arg(QString::fromLatin1(v.typeName())));
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    sqlite3* m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    QStringList m_names;
    QList<int> m_order;
};

} // namespace

QVariant DatabaseHandle::valueAt(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default: return QVariant();
    }
}

double DatabaseHandle::numberAt(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT:
        return Format::readNumber(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i)));
    default: return 0.0;
    }
}

QString DatabaseHandle::quoteName(const QString& name)
{
    if (!name.contains(QLatin1Char('"')))
        return QLatin1Char('"') + name + QLatin1Char('"');
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Rows DatabaseHandle::querySql(const QString& sql, const QVariantList& args)
{
    CachedStatement st(m_db, sql);
    st.bind(args);
    Rows rows;
    while (st.step())
        rows.append(st.row());
    return rows;
}

void DatabaseHandle::stepRows(const QString& sql, const QVariantList& args,
                              const std::function<void(sqlite3_stmt*)>& begin, const std::function<void()>& each)
{
    CachedStatement st(m_db, sql);
    st.bind(args);
    begin(st.get());
    while (st.step())
        each();
}

Rows DatabaseHandle::queryTable(const QString& table, const QString& where, const QVariantList& whereArgs,
                                const QString& orderBy, int limit)
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoteName(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    return querySql(sql, whereArgs);
}

qint64 DatabaseHandle::insertRow(const QString& table, const Row& given, bool replaceOnConflict)
{
    if (given.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot insert an empty row into %1").arg(table));
    // A stamp the schema would take from SQLite's clock comes from the program's.
    const Row row = ClockStamps::filled(table, given);
    // Appended in one text: an insert is the commonest write of a save.
    QString sql = replaceOnConflict ? QStringLiteral("INSERT OR REPLACE INTO ") : QStringLiteral("INSERT INTO ");
    sql.reserve(64 + 24 * row.size());
    sql += quoteName(table) + QStringLiteral(" (");
    QVariantList values;
    values.reserve(row.size());
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!values.isEmpty())
            sql += QStringLiteral(", ");
        sql += quoteName(it.key());
        values << it.value();
    }
    sql += QStringLiteral(") VALUES (?");
    for (qsizetype i = 1; i < values.size(); ++i)
        sql += QStringLiteral(", ?");
    sql += QLatin1Char(')');
    CachedStatement st(m_db, sql);
    st.bind(values);
    st.step();
    return sqlite3_last_insert_rowid(m_db);
}

int DatabaseHandle::updateRows(const QString& table, const Row& row, const QString& where,
                               const QVariantList& whereArgs)
{
    if (row.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot update %1 with an empty row").arg(table));
    QStringList sets;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        sets << quoteName(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoteName(table), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    values += whereArgs;
    return updateSql(sql, values);
}

int DatabaseHandle::deleteRows(const QString& table, const QString& where, const QVariantList& whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoteName(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return updateSql(sql, whereArgs);
}

int DatabaseHandle::updateSql(const QString& sql, const QVariantList& args)
{
    CachedStatement st(m_db, sql);
    st.bind(args);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

void DatabaseHandle::execute(const QString& sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("The database is closed"));
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw DatabaseError(message, sqlite3_extended_errcode(m_db));
    }
}

bool DatabaseHandle::tableExists(const QString& table)
{
    return !querySql(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?"), {table})
                .isEmpty();
}

QStringList DatabaseHandle::columns(const QString& table)
{
    QStringList names;
    for (const Row& c : querySql(QStringLiteral("PRAGMA table_info(%1)").arg(quoteName(table))))
        names << c.value(QStringLiteral("name")).toString();
    return names;
}

namespace {
QString savepointName(int depth)
{
    return QStringLiteral("kestro_write_%1").arg(depth);
}
} // namespace

TransactionGuard::TransactionGuard(DatabaseHandle& db) : m_db(db), m_depth(db.m_depth + 1)
{
    db.execute(m_depth == 1 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + savepointName(m_depth));
    db.m_depth = m_depth;
}

void TransactionGuard::end()
{
    m_open = false;
    m_db.m_depth = m_depth - 1;
}

void TransactionGuard::commit()
{
    if (!m_open)
        return;
    if (m_db.m_depth != m_depth)
        throw DatabaseError(QStringLiteral("A transaction was ended out of order"));
    // A failed COMMIT leaves the guard open: its destructor rolls back.
    m_db.execute(m_depth == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(m_depth));
    end();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_open)
        return;
    end();
    // An error is of no use here: SQLite may have ended the transaction
    // itself (a full disk), and then there is nothing left to undo.
    const QByteArray sql = (m_depth == 1 ? QStringLiteral("ROLLBACK")
                                         : QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(savepointName(m_depth)))
                               .toUtf8();
    char* err = nullptr;
    sqlite3_exec(m_db.raw(), sql.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
}
