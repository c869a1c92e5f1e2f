#pragma once

#include "services/outcome.h"

#include <QException>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

using Row = QVariantMap;
using Rows = QList<QVariantMap>;

// An SQLite or opening failure. Derives from QException so that it crosses
// a QFuture from the database thread to the UI thread intact.
class DatabaseError : public QException {
public:
    explicit DatabaseError(QString message, int code = 0)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_code(code)
    {
    }
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }
    // SQLite's extended result code of the failure; 0 when SQLite gave none.
    int code() const { return m_code; }
    void raise() const override { throw *this; }
    DatabaseError* clone() const override { return new DatabaseError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
    int m_code = 0;
};

class DatabaseHandle;

// One transaction, or a savepoint inside the one already open. What was
// written since it began is rolled back when it goes out of scope, unless
// commit() was called first: a throw, an early return and a refusal all
// leave the file as it was, at any depth.
class TransactionGuard {
public:
    explicit TransactionGuard(DatabaseHandle& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // Keeps what was written: COMMIT at the outermost level, else RELEASE of
    // this savepoint, whose writes then stand or fall with the enclosing one.
    void commit();

private:
    void end();

    DatabaseHandle& m_db;
    int m_depth;
    bool m_open = true;
};

// The open database. Synchronous, and used only on the database thread
// (see LocalDatabaseService::run). Every value reaches SQLite as a bound
// parameter; names of tables and columns come from the program's own code.
class DatabaseHandle {
public:
    explicit DatabaseHandle(sqlite3* db) : m_db(db) {}
    DatabaseHandle(const DatabaseHandle&) = delete;
    DatabaseHandle& operator=(const DatabaseHandle&) = delete;

    Rows querySql(const QString& sql, const QVariantList& args = {});
    // Steps `sql` (with `args`) on a reused prepared statement: `begin` gets the
    // statement before its first step (null for a text that prepares to none),
    // `each` runs at every row. For the readers that keep no Row (row_table.h).
    void stepRows(const QString& sql, const QVariantList& args, const std::function<void(sqlite3_stmt*)>& begin,
                  const std::function<void()>& each);
    // A column of the statement's current row as querySql reads it (qint64,
    // double, QString, QByteArray or null).
    static QVariant valueAt(sqlite3_stmt* st, int column);
    // A column read as an amount, as the lenient reader would: a number as it
    // is, text parsed (0 when it is no number), anything else 0.
    static double numberAt(sqlite3_stmt* st, int column);
    Rows queryTable(const QString& table, const QString& where = {}, const QVariantList& whereArgs = {},
                    const QString& orderBy = {}, int limit = -1);
    qint64 insertRow(const QString& table, const Row& row, bool replaceOnConflict = false);
    int updateRows(const QString& table, const Row& row, const QString& where, const QVariantList& whereArgs);
    int deleteRows(const QString& table, const QString& where, const QVariantList& whereArgs);
    int updateSql(const QString& sql, const QVariantList& args = {});
    // Runs a statement that returns no rows (BEGIN, COMMIT, DDL in tests).
    void execute(const QString& sql);

    // A table or a view: views such as mandi_charges read like tables.
    bool tableExists(const QString& table);
    // Column names of a table, in table order; empty when the table is missing.
    QStringList columns(const QString& table);

    // BEGIN IMMEDIATE (inside an open transaction, a savepoint), run the work
    // on this same handle, and keep its writes when it completes; a work that
    // answers an Outcome keeps them only when it is done. On a throw nothing
    // of the work stays and the throw goes on.
    template <typename Work>
    auto inTransaction(Work&& work) -> std::invoke_result_t<Work, DatabaseHandle&>
    {
        using Result = std::invoke_result_t<Work, DatabaseHandle&>;
        TransactionGuard guard(*this);
        if constexpr (std::is_void_v<Result>) {
            work(*this);
            guard.commit();
        } else {
            Result result = work(*this);
            if constexpr (std::is_same_v<std::remove_cvref_t<Result>, Outcome>) {
                if (result.isDone())
                    guard.commit();
            } else {
                guard.commit();
            }
            return result;
        }
    }
    bool inTransactionNow() const { return m_depth > 0; }

    sqlite3* raw() const { return m_db; }

    // Quotes a table or column name for SQL text ("name", inner quotes doubled).
    static QString quoteName(const QString& name);

private:
    friend class TransactionGuard;

    sqlite3* m_db;
    int m_depth = 0; // transactions open: the outermost and its savepoints
};

// Finalizes the statements a DatabaseHandle keeps prepared for reuse on
// `db`. Call it before closing a connection that a handle worked on.
void releaseStatements(sqlite3* db);

// Statements of texts the program builds the same way on every call (a
// ledger's window), kept prepared per connection beside the handle's own.
// An idle statement of `sql`, taken (null when there is none).
sqlite3_stmt* takeIdleStatement(sqlite3* db, const QByteArray& sql);
// Marks `st`, just prepared from `sql`, to go idle when it is given back.
void lendStatement(sqlite3* db, sqlite3_stmt* st, const QByteArray& sql);
// Ends a stepped statement: one taken or lent goes idle again, reset and
// unbound; any other is finalized.
void giveBackStatement(sqlite3* db, sqlite3_stmt* st);
