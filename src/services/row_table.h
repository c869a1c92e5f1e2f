#pragma once

#include "services/database_handle.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

struct sqlite3_stmt;

// Long reads without a map per row: a compact table of rows, and a cursor
// over a statement being stepped.

// The rows of one result held compactly: the column names once, then one
// small cell per value, texts and blobs as UTF-8 bytes in blocks (a short
// text repeated down a column held once). A value becomes a QVariant (a text
// a QString) only when it is read, so a long register costs a few
// allocations, not one per cell. A row reads back as the Row that querySql
// gives.
class RowTable {
public:
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob, Other };

    RowTable() = default;
    explicit RowTable(QStringList columns);

    const QStringList& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // The index of a column (the last of that name, as a Row keeps it), or -1.
    int columnOf(const QString& name) const { return int(m_columns.lastIndexOf(name)); }
    qsizetype size() const { return m_columns.isEmpty() ? 0 : m_row; }
    bool isEmpty() const { return size() == 0; }

    // The value as querySql gives it (qint64, double, QString, QByteArray or
    // null), or exactly the QVariant appended when it was of another type.
    QVariant at(qsizetype row, int column) const;
    Kind kindAt(qsizetype row, int column) const;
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
    // Appends the rows of `other`, a table of the same columns (throws
    // DatabaseError on others), copying its bytes as they are held.
    void appendRows(const RowTable& other);
    // The rows as a table of the columns of the first row, when every row
    // holds exactly those columns (else none).
    static std::optional<RowTable> fromRows(const Rows& rows);
    // Texts of `column` are held as met, without looking for repeats: for a
    // column whose texts seldom repeat (names, barcodes), where looking costs
    // a read and saves little. A repeat still reads back; it is held twice.
    void holdTextsAsMet(int column);
    // Appends one value; columnCount() of them make a row.
    void appendValue(const QVariant& value);
    void appendNull() { appendCell(Cell{}); }
    void appendInteger(qint64 v) { appendCell(integerCell(v)); }
    void appendReal(double v) { appendCell(realCell(v)); }
    // Takes a copy of `size` UTF-8 bytes (throws DatabaseError past the block's reach).
    void appendText(const char* utf8, qsizetype size) { appendBytes(utf8, size, Kind::Text); }
    void appendBlob(const char* data, qsizetype size) { appendBytes(data, size, Kind::Blob); }

private:
    // A value in general, 8 bytes: a 32-bit integer in place, and a real
    // that is a whole number of hundredths in 32 bits (amounts mostly are)
    // as that count; a wider integer or another real as the index of its 64
    // bits in m_wide; a text or blob as where its bytes lie (block and
    // offset, with its size in `tag`); another value as the index of its
    // QVariant.
    enum class Stored : quint32 { Null, SmallInteger, Integer, Real, Text, Blob, Other, Hundredths };
    struct Cell { // Cell{} is a null
        quint32 word;
        quint32 tag; // Stored in the top 3 bits, a size below
        Stored stored() const { return Stored(tag >> kSizeBits); }
        quint32 size() const { return tag & kSizeMask; }
    };
    static constexpr int kSizeBits = 29;
    static constexpr quint32 kSizeMask = (1u << kSizeBits) - 1;
    // Cells and bytes are kept in fixed blocks, never grown in place: a long
    // read then writes each byte once, where a growing array would copy it
    // (and fault in fresh pages) at every doubling.
    static constexpr int kCellBlockBits = 13;
    static constexpr qsizetype kCellBlock = qsizetype(1) << kCellBlockBits;
    static constexpr qsizetype kFirstCells = 256;
    static constexpr int kByteBlockBits = 18;
    static constexpr qsizetype kByteBlock = qsizetype(1) << kByteBlockBits;
    static Cell cell(Stored stored, quint32 word, quint32 size = 0) { return Cell{word, quint32(stored) << kSizeBits | size}; }

    // Each column is held on its own, in 4 bytes a value while all of its
    // values are of one narrow kind (nulls aside): 32-bit integers, reals
    // in hundredths, or texts (where its bytes lie, its size in front of
    // them). The first value of another kind turns the column into general
    // cells, once.
    enum class Narrow : quint8 { Nulls, Integer, Hundredths, Text, General };
    // Values appended in order into fixed blocks, written through a cursor
    // into the last block. A copy shares the blocks and starts without a
    // cursor: its first append parts the last block from the other copy
    // (each only ever writes past the values both hold).
    template <typename T>
    class Blocks {
    public:
        Blocks() = default;
        Blocks(const Blocks& other) : m_blocks(other.m_blocks), m_count(other.m_count) {}
        Blocks(Blocks&& other) noexcept { swap(other); }
        Blocks& operator=(Blocks other) noexcept
        {
            swap(other);
            return *this;
        }
        void swap(Blocks& other) noexcept
        {
            m_blocks.swap(other.m_blocks);
            std::swap(m_count, other.m_count);
            std::swap(m_next, other.m_next);
            std::swap(m_end, other.m_end);
        }
        qsizetype size() const { return m_count; }
        T at(qsizetype index) const { return m_blocks.at(index >> kCellBlockBits).at(index & (kCellBlock - 1)); }
        void push(const T& value)
        {
            if (m_next == m_end) [[unlikely]]
                reach();
            *m_next++ = value;
            ++m_count;
        }

    private:
        void reach()
        {
            const qsizetype at = m_count & (kCellBlock - 1);
            // The first block starts small and doubles up to a whole block:
            // a short window then zeroes a few hundred values a column, not
            // a whole block of them.
            if (at == 0)
                m_blocks.append(QList<T>(m_blocks.isEmpty() ? kFirstCells : kCellBlock));
            else if (m_blocks.last().size() == at)
                m_blocks.last().resize(qMin(kCellBlock, at * 2));
            T* block = m_blocks.last().data(); // parts the block from a copy that shares it
            m_next = block + at;
            m_end = block + m_blocks.last().size();
        }
        QList<QList<T>> m_blocks;
        qsizetype m_count = 0;
        T* m_next = nullptr;
        T* m_end = nullptr;
    };
    static constexpr quint32 kNumberNull = 0x80000000u; // so the lowest 32-bit integer is held in general
    static constexpr quint32 kTextEmpty = 0xFFFFFFFEu;
    static constexpr quint32 kTextNull = 0xFFFFFFFFu;
    static constexpr quint32 kNoPosition = kTextNull; // a text stored without its size in front
    struct Column {
        Narrow narrow = Narrow::Nulls;
        Blocks<quint32> words; // narrow
        Blocks<Cell> cells;    // general
    };

    // The texts met in one column, so that a text repeated down a column
    // (a date, a party's name, a payment method) keeps one copy of its
    // bytes. A column of texts that hardly repeat (document numbers) stops
    // looking once its dictionary is full, and frees it.
    struct Dictionary {
        QList<quint32> buckets; // entry + 1, 0 empty; a power of two long
        QList<Cell> entries;
        QList<quint32> hashes;
        qsizetype hits = 0;
        bool closed = false;
        Cell last{}; // the text met last (none: a null), which sorted rows often repeat
    };
    static constexpr qsizetype kDictionaryLimit = qsizetype(1) << 15;
    static constexpr qsizetype kRepeatedTextLimit = 64; // longer texts are rarely repeated

    Cell cellAt(qsizetype row, int column) const { return cellOf(m_store.at(column), row); }
    Cell cellOf(const Column& column, qsizetype row) const;
    const char* bytesOf(const Cell& c) const
    {
        return m_bytes.at(c.word >> kByteBlockBits).constData() + (c.word & (kByteBlock - 1));
    }
    qint64 wideAt(quint32 index) const { return m_wide.at(index); }
    quint32 appendWide(qint64 bits);
    Column& appendingColumn();
    // Appends `c`; a text's `position` is where its size lies in front of it (kNoPosition: nowhere).
    void appendCell(const Cell& c, quint32 position = kNoPosition);
    void widen(Column& column, qsizetype rows) const;
    Cell integerCell(qint64 v);
    Cell realCell(double v);
    void appendBytes(const char* data, qsizetype size, Kind kind);
    Cell storeBytes(const char* data, qsizetype size, Stored stored, bool sized);
    const Cell* repeated(const Dictionary& d, const char* data, qsizetype size, quint32 hash) const;
    static void remember(Dictionary& d, const Cell& c, quint32 hash);

    QStringList m_columns;
    QList<int> m_keyOrder;
    QList<Column> m_store; // one per column (one when there are none)
    qsizetype m_cellCount = 0;
    int m_column = 0;   // where the next value goes
    qsizetype m_row = 0;
    Blocks<qint64> m_wide;
    QList<QByteArray> m_bytes;
    qsizetype m_byteFill = 0; // bytes used of the last block
    QList<QVariant> m_others;
    QList<Dictionary> m_dictionaries; // one per column, made at the first text
};

// The current row of a statement being stepped, read in place.
class RowCursor {
public:
    explicit RowCursor(sqlite3_stmt* st) : m_st(st) {}
    int columnCount() const;
    QString name(int column) const;
    bool isNull(int column) const;
    // The value as querySql would give it (qint64, double, QString, QByteArray or null).
    QVariant value(int column) const;
    // The value as a whole number, as SQLite converts it (0 for a null).
    qint64 integer(int column) const;
    RowTable::Kind kind(int column) const;
    // The bytes of a text or blob value in place, valid until the next step
    // (empty for other kinds).
    QByteArrayView bytes(int column) const;
    // Appends the value to `table` as queryRows keeps it, straight from the
    // statement (a text stays UTF-8, never a QString).
    void copyTo(RowTable& table, int column) const;

private:
    sqlite3_stmt* m_st;
};

// The rows of `sql` held compactly (a long register, a report read once).
RowTable queryRows(DatabaseHandle& db, const QString& sql, const QVariantList& args = {});
// Runs `each` on every row of `sql` as it is stepped; nothing is kept.
void forEachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
                const std::function<void(const RowCursor&)>& each);
