#pragma once

#include "services/bounds.h"
#include "services/database_handle.h"
#include "services/ledger_window.h"

#include <QByteArray>
#include <QString>

#include <cmath>

#include <sqlite3.h>

// A write of a fixed text, kept prepared on the connection between saves and
// given back when it goes. Its values are bound straight, as DatabaseHandle
// binds them (a real that is not finite is refused, as its bound check
// refuses it), without a row map or a value list per row: for the saves'
// commonest rows.
class KeptWrite {
public:
    KeptWrite(DatabaseHandle& db, const QByteArray& sql) : m_db(db), m_st(LedgerWindow::prepare(db, sql)) {}
    ~KeptWrite() { giveBackStatement(m_db.raw(), m_st); }
    KeptWrite(const KeptWrite&) = delete;
    KeptWrite& operator=(const KeptWrite&) = delete;

    void integer(int index, qint64 v) { sqlite3_bind_int64(m_st, index, v); }
    void real(int index, double v)
    {
        if (!std::isfinite(v))
            throw DatabaseError(Bounds::invalidAmount());
        sqlite3_bind_double(m_st, index, v);
    }
    void text(int index, const QByteArray& utf8)
    {
        sqlite3_bind_text(m_st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void text(int index, const QString& s) { text(index, s.toUtf8()); }
    void null(int index) { sqlite3_bind_null(m_st, index); }
    sqlite3_stmt* get() const { return m_st; }

    // Steps once (each row `each` reads) and readies the statement for the next.
    template <typename Each>
    void run(Each&& each)
    {
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW)
            each(m_st);
        if (rc != SQLITE_DONE) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db.raw()));
            sqlite3_reset(m_st);
            throw DatabaseError(error);
        }
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    void run()
    {
        run([](sqlite3_stmt*) {});
    }

private:
    DatabaseHandle& m_db;
    sqlite3_stmt* m_st;
};
