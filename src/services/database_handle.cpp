#include "services/database_handle.h"

#include "services/format.h"

#include <sqlite3.h>

#include <QStringList>

namespace {

class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QVariantList& args)
    {
        const int expected = sqlite3_bind_parameter_count(m_stmt);
        if (expected != args.size())
            throw DatabaseError(QStringLiteral("Expected %1 arguments, got %2").arg(expected).arg(args.size()));
        for (int i = 0; i < args.size(); ++i)
            bindOne(i + 1, args.at(i));
    }

    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    Row row() const
    {
        Row r;
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER: r.insert(name, qint64(sqlite3_column_int64(m_stmt, i))); break;
            case SQLITE_FLOAT: r.insert(name, sqlite3_column_double(m_stmt, i)); break;
            case SQLITE_TEXT:
                r.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                                 sqlite3_column_bytes(m_stmt, i)));
                break;
            case SQLITE_BLOB:
                r.insert(name, QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                          sqlite3_column_bytes(m_stmt, i)));
                break;
            default: r.insert(name, QVariant()); break;
            }
        }
        return r;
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
            case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, index, v.toDouble()); break;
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
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

QString DatabaseHandle::quoteName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

Rows DatabaseHandle::querySql(const QString& sql, const QVariantList& args)
{
    Statement st(m_db, sql);
    st.bind(args);
    Rows rows;
    while (st.step())
        rows.append(st.row());
    return rows;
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

qint64 DatabaseHandle::insertRow(const QString& table, const Row& row, bool replaceOnConflict)
{
    if (row.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot insert an empty row into %1").arg(table));
    QStringList names, marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << quoteName(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    const QString sql = QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                            .arg(replaceOnConflict ? QStringLiteral("OR REPLACE ") : QString(), quoteName(table),
                                 names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Statement st(m_db, sql);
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
    Statement st(m_db, sql);
    st.bind(args);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

void DatabaseHandle::execute(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw DatabaseError(message);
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

void DatabaseHandle::beginTransaction()
{
    if (m_inTransaction)
        throw DatabaseError(QStringLiteral("A transaction is already open"));
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void DatabaseHandle::commitTransaction()
{
    execute(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void DatabaseHandle::rollbackTransaction()
{
    m_inTransaction = false;
    char* err = nullptr;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, &err);
    sqlite3_free(err);
}
