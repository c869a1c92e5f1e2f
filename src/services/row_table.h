#pragma once

#include "services/database_handle.h"

#include <QByteArray>
#include <QByteArrayView>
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
    // Appends the value to `table` as queryRows keeps it, straight from the
    // statement (a text stays UTF-8, never a QString).
    void copyTo(class RowTable& table, int column) const;

private:
    sqlite3_stmt* m_st;
};

// The rows of one result held compactly: the column names once, then one
// small cell per value, texts and blobs as UTF-8 bytes in one block. A value
// becomes a QVariant (a text a QString) only when it is read, so a long
// register costs a few allocations, not one per cell. A row reads back as
// the Row that querySql gives.
class RowTable {
public:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob, Other };

    RowTable() = default;
    explicit RowTable(QStringList columns);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // The index of a column (the last of that name, as a Row keeps it), or -1.
    int columnOf(const QString& name) const { return int(m_columns.lastIndexOf(name)); }
    qsizetype size() const { return m_columns.isEmpty() ? 0 : m_cells.size() / m_columns.size(); }
    bool isEmpty() const { return size() == 0; }

    // The value as querySql gives it (qint64, double, QString, QByteArray or
    // null), or exactly the QVariant appended when it was of another type.
    QVariant at(qsizetype row, int column) const;
    Kind kindAt(qsizetype row, int column) const { return cellAt(row, column).kind; }
    // The bytes of a text or blob cell, in place (empty for other kinds).
    QByteArrayView bytesAt(qsizetype row, int column) const;
    QVariant value(qsizetype row, const QString& name) const;
    Row row(qsizetype row) const;
    // Puts row `row` into `target` (a map that held another row of this table
    // keeps its nodes), for passes that read one row at a time.
    void fill(Row& target, qsizetype row) const;
    Rows toRows() const;

    // Appends one row of columnCount() values (throws DatabaseError on another count).
    void append(const QVariantList& values);
    // Appends one value; columnCount() of them make a row.
    void appendValue(const QVariant& value);
    void appendNull() { m_cells.append(Cell{0, 0, Kind::Null}); }
    void appendInteger(qint64 v) { m_cells.append(Cell{v, 0, Kind::Integer}); }
    void appendReal(double v);
    // Takes a copy of `size` UTF-8 bytes (throws DatabaseError past the block's reach).
    void appendText(const char* utf8, qsizetype size) { appendBytes(utf8, size, Kind::Text); }
    void appendBlob(const char* data, qsizetype size) { appendBytes(data, size, Kind::Blob); }

private:
    // 16 bytes: an integer, the bits of a real, a byte offset (with `size`)
    // or the index of a kept QVariant.
    struct Cell {
        qint64 word;
        quint32 size;
        Kind kind;
    };
    const Cell& cellAt(qsizetype row, int column) const { return m_cells.at(row * m_columns.size() + column); }
    void appendBytes(const char* data, qsizetype size, Kind kind);

    QStringList m_columns;
    QList<int> m_keyOrder;
    QList<Cell> m_cells;
    QByteArray m_bytes;
    QList<QVariant> m_others;
};

// The rows of `sql` held compactly (a long register, a report read once).
RowTable queryRows(DatabaseHandle& db, const QString& sql, const QVariantList& args = {});
// Runs `each` on every row of `sql` as it is stepped; nothing is kept.
void forEachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
                const std::function<void(const RowCursor&)>& each);

// Finalizes the statements a DatabaseHandle keeps prepared for reuse on
// `db`. Call it before closing a connection that a handle worked on.
void releaseStatements(sqlite3* db);
