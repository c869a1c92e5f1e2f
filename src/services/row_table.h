#pragma once

#include "services/database_handle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct sqlite3_stmt;

// Long reads without a map per row: a compact table of rows, and a cursor
// over a statement being stepped.

// The current row of a statement being stepped, read in place.
class RowCursor {
public:
    explicit RowCursor(sqlite3_stmt* st) : m_st(st) {}
    int columnCount() const;
    QString name(int column) const;
    bool isNull(int column) const;
    // The value as querySql would give it (qint64, double, QString, QByteArray or null).
    QVariant value(int column) const;

private:
    sqlite3_stmt* m_st;
};

// The rows of one result held compactly: the column names once, then the
// values row after row. A row reads back as the Row that querySql gives.
class RowTable {
public:
    RowTable() = default;
    explicit RowTable(QStringList columns);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // The index of a column (the last of that name, as a Row keeps it), or -1.
    int columnOf(const QString& name) const { return int(m_columns.lastIndexOf(name)); }
    qsizetype size() const { return m_columns.isEmpty() ? 0 : m_values.size() / m_columns.size(); }
    bool isEmpty() const { return size() == 0; }

    const QVariant& at(qsizetype row, int column) const { return m_values.at(row * m_columns.size() + column); }
    QVariant value(qsizetype row, const QString& name) const;
    Row row(qsizetype row) const;
    // Puts row `row` into `target` (a map that held another row of this table
    // keeps its nodes), for passes that read one row at a time.
    void fill(Row& target, qsizetype row) const;
    Rows toRows() const;

    // Appends one row of columnCount() values (throws DatabaseError on another count).
    void append(const QVariantList& values);
    void appendValue(QVariant value) { m_values.append(std::move(value)); }

private:
    QStringList m_columns;
    QList<int> m_keyOrder;
    QList<QVariant> m_values;
};

// The rows of `sql` held compactly (a long register, a report read once).
RowTable queryRows(DatabaseHandle& db, const QString& sql, const QVariantList& args = {});
// Runs `each` on every row of `sql` as it is stepped; nothing is kept.
void forEachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
                const std::function<void(const RowCursor&)>& each);

// Finalizes the statements a DatabaseHandle keeps prepared for reuse on
// `db`. Call it before closing a connection that a handle worked on.
void releaseStatements(sqlite3* db);
