/*
 * Holds query results as small cells instead of a map per row, and reads statements through a
 * cursor. Values arrive one by one in row order; each is made into a Cell, which appendCell files
 * under the current column before moving m_column and m_row on. Reading goes back through cellOf,
 * which rebuilds the Cell from the column's narrow form, and at() makes the QVariant from it.
 * Texts, wide numbers and other values lie in stores shared by all columns, and a cell holds only
 * their place. queryRows fills a table straight from a statement, while forEachRow hands over each
 * row without keeping it.
 */
#include "services/row_table.h"

#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

namespace {

// Copies a short text (names, codes, dates: 8 to 32 bytes mostly) with a
// few fixed-size moves that may overlap, not a library call per text.
void copyBytes(char* out, const char* in, qsizetype size)
{
    // Below 8 bytes the fixed moves would reach outside the text, and above 32 they would leave a
    // gap in the middle.
    if (size < 8 || size > 32) {
        std::memcpy(out, in, size_t(size));
        return;
    }
    quint64 head[2], tail[2];
    // A text of 11 bytes is moved as bytes 0 to 7 and 3 to 10, one of 20 bytes as 0 to 15 and 4 to
    // 19.
    const qsizetype half = size > 16 ? 16 : 8;
    std::memcpy(head, in, size_t(half));
    std::memcpy(tail, in + size - half, size_t(half));
    std::memcpy(out, head, size_t(half));
    std::memcpy(out + size - half, tail, size_t(half));
}

// Whether two texts of `size` bytes are equal, compared as copyBytes copies.
bool sameBytes(const char* a, const char* b, qsizetype size)
{
    if (size < 8 || size > 32)
        return std::memcmp(a, b, size_t(size)) == 0;
    // The two ends meet or overlap for these sizes, so no byte goes uncompared.
    const qsizetype half = size > 16 ? 16 : 8;
    return std::memcmp(a, b, size_t(half)) == 0 && std::memcmp(a + size - half, b + size - half, size_t(half)) == 0;
}

} // namespace

RowTable::RowTable(QStringList columns) : m_columns(std::move(columns))
{
    // Key order, of a repeated name only the last (as a map keeps it): each
    // row's map is then built by appending at its end.
    QList<int> order(m_columns.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal names stay in column order and the last of a run is the one columnOf finds
    // too. Columns b, a, b sort as 1, 0, 2, and m_keyOrder becomes 1, 2.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_columns.at(a) < m_columns.at(b); });
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && m_columns.at(order[k]) == m_columns.at(order[k + 1]))
            continue;
        m_keyOrder.append(order[k]);
    }
}

quint32 RowTable::appendWide(qint64 bits)
{
    // The index handed back has 32 bits, so the last value that can be added gets index 2^32 - 1.
    if (m_wide.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw DatabaseError(QStringLiteral("Too many values to hold in one table"));
    m_wide.push(bits);
    return quint32(m_wide.size() - 1);
}

RowTable::Cell RowTable::integerCell(qint64 v)
{
    // The sign survives the unsigned word: -1 is held as 0xFFFFFFFF and at() casts it back. The
    // lowest value, -2147483648, has the bits of kNumberNull and is sorted out in appendCell.
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return cell(Stored::SmallInteger, quint32(qint32(v)));
    return cell(Stored::Integer, appendWide(v));
}

RowTable::Cell RowTable::realCell(double v)
{
    // Held as hundredths only when dividing them by 100 gives back the very
    // same bits (so never -0.0, an infinity or a NaN).
    if (std::fabs(v) < 2e7) {
        // Rounded by hand (nearbyint is a library call): the check below
        // refuses any count that does not give `v` back.
        const double scaled = v * 100.0;
        // 19.99 becomes 1999 and divides back to the same bits. 0.125 becomes 13, which gives
        // 0.13, so it is held as a full double.
        const auto hundredths = qint32(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        if (std::bit_cast<qint64>(double(hundredths) / 100.0) == std::bit_cast<qint64>(v))
            return cell(Stored::Hundredths, quint32(hundredths));
    }
    return cell(Stored::Real, appendWide(std::bit_cast<qint64>(v)));
}

const RowTable::Cell* RowTable::repeated(const Dictionary& d, const char* data, qsizetype size, quint32 hash) const
{
    // Without buckets the mask would be -1 and the probe would read an empty list.
    if (d.buckets.isEmpty())
        return nullptr;
    const qsizetype mask = d.buckets.size() - 1;
    // Linear probing: a taken bucket sends the search to the next one, round the end. It stops
    // because remember keeps at least half of the buckets empty.
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = d.buckets.at(i);
        if (slot == 0)
            return nullptr;
        const Cell& c = d.entries.at(slot - 1);
        // The hash and size are compared first, so most other texts are passed over without
        // touching their bytes.
        if (d.hashes.at(slot - 1) == hash && qsizetype(c.size()) == size && sameBytes(bytesOf(c), data, size))
            return &c;
    }
}

void RowTable::remember(Dictionary& d, const Cell& c, quint32 hash)
{
    // Tested again for each new text once the limit is reached. From then on the entries stay at
    // 32768 while hits can only rise, so a dictionary that passes once stays open; later new texts
    // are stored but not added to it.
    if (d.entries.size() >= kDictionaryLimit) {
        // Full: kept only while most texts met were repeats.
        if (d.hits < d.entries.size()) {
            // Frees the lists and clears `last`. The caller looks at `closed` after this call so
            // as not to set `last` again.
            d = Dictionary{};
            d.closed = true;
        }
        return;
    }
    d.entries.append(c);
    d.hashes.append(hash);
    // Keeps the buckets at most half full: 64 serve up to 32 entries, and the 33rd makes 128. The
    // new entry is already in the list, so the rebuild places it along with the others.
    if (d.entries.size() * 2 > d.buckets.size()) {
        d.buckets = QList<quint32>(qMax<qsizetype>(64, d.buckets.size() * 2), 0);
        const qsizetype mask = d.buckets.size() - 1;
        for (qsizetype e = 0; e < d.entries.size(); ++e) {
            qsizetype i = d.hashes.at(e) & mask;
            while (d.buckets.at(i) != 0)
                i = (i + 1) & mask;
            d.buckets[i] = quint32(e + 1);
        }
        return;
    }
    const qsizetype mask = d.buckets.size() - 1;
    qsizetype i = hash & mask;
    // The first empty bucket is right without comparing texts, because the caller has already
    // looked for this one and not found it.
    while (d.buckets.at(i) != 0)
        i = (i + 1) & mask;
    d.buckets[i] = quint32(d.entries.size());
}

namespace {

// A text's size in front of its bytes: seven bits a byte, lowest first.
int sizeLength(qsizetype size)
{
    // Sizes up to 127 take one byte. 300 takes two, as 300 >> 7 is 2.
    int n = 1;
    while (size >= 0x80) {
        size >>= 7;
        ++n;
    }
    return n;
}

// FNV-1a, mixed at the end: the dictionary's buckets are its low bits.
quint32 shortHash(const char* data, qsizetype size)
{
    quint32 h = 2166136261u;
    // The cast to uchar keeps bytes above 0x7F from being sign-extended, so the hash does not
    // depend on whether char is signed.
    for (qsizetype i = 0; i < size; ++i)
        h = (h ^ uchar(data[i])) * 16777619u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ (h >> 12);
}

} // namespace

void RowTable::holdTextsAsMet(int column)
{
    // A column that is not there is ignored, so the -1 of columnOf may be passed in.
    if (column < 0 || column >= m_columns.size())
        return;
    if (m_dictionaries.size() != m_columns.size())
        m_dictionaries.resize(m_columns.size());
    // Texts met so far lose only their dictionary; their cells point into m_bytes and still read
    // back.
    m_dictionaries[column] = Dictionary{};
    m_dictionaries[column].closed = true;
}

void RowTable::appendBytes(const char* data, qsizetype size, Kind kind)
{
    const Stored stored = kind == Kind::Blob ? Stored::Blob : Stored::Text;
    // The size shares the tag with the kind and has 29 bits, so 536870911 bytes is the longest
    // value.
    if (size < 0 || quint64(size) > kSizeMask)
        throw DatabaseError(QStringLiteral("A value of %1 bytes is too long to hold").arg(size));
    // No bytes are stored and `data` is not touched, so it may be null here. The kind in the tag
    // still tells an empty text from a null.
    if (size == 0) {
        appendCell(cell(stored, 0));
        return;
    }
    const Column& column = appendingColumn();
    // A column of texts alone keeps each text's size in front of its bytes.
    const bool sized = stored == Stored::Text && (column.narrow == Narrow::Nulls || column.narrow == Narrow::Text);
    // The cell's word points at the text itself and the position at the size in front of it. A
    // text without that size gets kNoPosition, which appendCell takes as a sign for general cells.
    const auto positionOf = [sized](const Cell& c) { return sized ? c.word - quint32(sizeLength(c.size())) : kNoPosition; };
    // Blobs and long texts skip the dictionary, as does a table without columns, which has no
    // dictionary to use.
    if (stored != Stored::Text || size > kRepeatedTextLimit || m_columns.isEmpty()) {
        const Cell c = storeBytes(data, size, stored, sized);
        appendCell(c, positionOf(c));
        return;
    }
    if (m_dictionaries.size() != m_columns.size())
        m_dictionaries.resize(m_columns.size());
    Dictionary& d = m_dictionaries[m_column];
    if (d.closed) {
        const Cell c = storeBytes(data, size, stored, sized);
        appendCell(c, positionOf(c));
        return;
    }
    // A repeat was met while the column held texts alone, so its size lies in front of it.
    if (qsizetype(d.last.size()) == size && sameBytes(bytesOf(d.last), data, size)) {
        // Trying the last text before hashing makes a run of equal texts cost one comparison a
        // row.
        ++d.hits;
        appendCell(d.last, positionOf(d.last));
        return;
    }
    const quint32 hash = shortHash(data, size);
    if (const Cell* same = repeated(d, data, size, hash)) {
        ++d.hits;
        d.last = *same;
        appendCell(*same, positionOf(*same));
        return;
    }
    const Cell c = storeBytes(data, size, stored, sized);
    remember(d, c, hash);
    if (!d.closed)
        d.last = c;
    appendCell(c, positionOf(c));
}

namespace {
// Blocks run 4 KB, 8 KB and so on, so the seventh is the first of the full 256 KB.
constexpr qsizetype kFirstByteBlock = qsizetype(1) << 12;
} // namespace

RowTable::Cell RowTable::storeBytes(const char* data, qsizetype size, Stored stored, bool sized)
{
    const int prefix = sized ? sizeLength(size) : 0;
    const qsizetype total = prefix + size;
    // A value goes into the last block while it fits there; a longer one than
    // a block has a block of its own, which takes nothing after it.
    if (m_bytes.isEmpty() || m_byteFill + total > m_bytes.last().size()) {
        // A cell's word leaves 14 bits for the block number, hence at most 16384 blocks.
        if (m_bytes.size() >= (qsizetype(1) << (32 - kByteBlockBits)))
            throw DatabaseError(QStringLiteral("Too many texts to hold in one table"));
        // Allocated whole and filled by copies: an append per value would
        // cost more than the copy itself.
        // The first blocks are small and each twice the last, so that a short
        // window takes a few KB and a long read soon fills whole blocks.
        const qsizetype reach = m_bytes.isEmpty() ? kFirstByteBlock : qMin(kByteBlock, m_bytes.last().size() * 2);
        m_bytes.append(QByteArray(qMax(reach, total), Qt::Uninitialized));
        m_byteFill = 0;
    }
    // data() parts the block from a copy of the table that still shares it, so neither writes into
    // the other's bytes.
    char* out = m_bytes.last().data() + m_byteFill;
    // The top bit marks that another size byte follows: 300 is written as 0xAC, 0x02.
    for (qsizetype rest = size, i = 0; i < prefix; ++i, rest >>= 7)
        out[i] = char((rest & 0x7F) | (i + 1 < prefix ? 0x80 : 0));
    // Block number above, offset in the low 18 bits: block 3 with 100 bytes used and a one-byte
    // size gives 786432 + 101. The offset fits even for a value longer than a block, since that
    // one starts its own block.
    const quint32 word = quint32(m_bytes.size() - 1) << kByteBlockBits | quint32(m_byteFill + prefix);
    copyBytes(out + prefix, data, size);
    m_byteFill += total;
    return cell(stored, word, quint32(size));
}

RowTable::Column& RowTable::appendingColumn()
{
    // Made at the first value. A table without columns gets one, so that m_column always has
    // something to point at.
    if (m_store.isEmpty())
        m_store.resize(qMax<qsizetype>(1, m_columns.size()));
    return m_store[m_column];
}

RowTable::Cell RowTable::cellOf(const Column& column, qsizetype row) const
{
    switch (column.narrow) {
    // Such a column has stored nothing, so the row number must not be used to look anything up.
    case Narrow::Nulls: return Cell{};
    case Narrow::General: return column.cells.at(row);
    default: break;
    }
    const quint32 w = column.words.at(row);
    switch (column.narrow) {
    case Narrow::Integer: return w == kNumberNull ? Cell{} : cell(Stored::SmallInteger, w);
    case Narrow::Hundredths: return w == kNumberNull ? Cell{} : cell(Stored::Hundredths, w);
    default: break;
    }
    if (w == kTextNull)
        return Cell{};
    if (w == kTextEmpty)
        return cell(Stored::Text, 0);
    // The word of a narrow text points at its size, so the size is decoded first and skipped. With
    // 0xAC, 0x02 at 100 the cell comes back with size 300 and word 102.
    const auto* p = reinterpret_cast<const uchar*>(bytesOf(Cell{w, 0}));
    quint32 size = 0;
    int n = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = p[n++];
        size |= quint32(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    return cell(Stored::Text, w + quint32(n), size);
}

void RowTable::widen(Column& column, qsizetype rows) const
{
    Blocks<Cell> cells;
    // Built aside, because cellOf still needs the old words and `narrow` while it reads. `rows`
    // counts the values already in the column, without the one being appended.
    for (qsizetype r = 0; r < rows; ++r)
        cells.push(cellOf(column, r));
    column.cells = std::move(cells);
    column.words = {};
    column.narrow = Narrow::General;
}

void RowTable::appendCell(const Cell& c, quint32 position)
{
    Column& column = appendingColumn();
    const qsizetype row = m_row;
    if (c.stored() != Stored::Null) {
        // General is the answer for whatever a narrow word cannot tell apart: the integer with the
        // bits of kNumberNull, a text whose position would read as one of the two text markers, a
        // wide number or a blob.
        Narrow wanted = Narrow::General;
        if (c.stored() == Stored::SmallInteger && c.word != kNumberNull)
            wanted = Narrow::Integer;
        else if (c.stored() == Stored::Hundredths && c.word != kNumberNull)
            wanted = Narrow::Hundredths;
        else if (c.stored() == Stored::Text && (c.size() == 0 || position < kTextEmpty))
            wanted = Narrow::Text;
        if (column.narrow == Narrow::Nulls) {
            // The nulls before it, as the column now holds them.
            const quint32 null = wanted == Narrow::Text ? kTextNull : kNumberNull;
            // Leading nulls were only counted, so they are written now to keep each word's index
            // equal to its row. A first value in row 3 is preceded by three null markers.
            for (qsizetype r = 0; r < row; ++r) {
                if (wanted == Narrow::General)
                    column.cells.push(Cell{});
                else
                    column.words.push(null);
            }
            column.narrow = wanted;
        } else if (column.narrow != wanted && column.narrow != Narrow::General) {
            // Happens at most once, as a general column never turns narrow again.
            widen(column, row);
        }
    }
    switch (column.narrow) {
    case Narrow::Nulls: break;
    case Narrow::General: column.cells.push(c); break;
    case Narrow::Text: column.words.push(c.stored() == Stored::Null ? kTextNull : c.size() == 0 ? kTextEmpty : position); break;
    default: column.words.push(c.stored() == Stored::Null ? kNumberNull : c.word); break;
    }
    ++m_cellCount;
    // m_row rises only with the last column, so size() leaves out a row still being filled.
    if (++m_column == m_store.size()) {
        m_column = 0;
        ++m_row;
    }
}

void RowTable::appendValue(const QVariant& value)
{
    if (!value.isValid()) {
        appendNull();
        return;
    }
    // The four types that querySql gives are stored compactly and return; a break leads to
    // m_others, where an int or a bool keeps its exact type.
    switch (value.typeId()) {
    case QMetaType::LongLong: appendInteger(value.toLongLong()); return;
    case QMetaType::Double: appendReal(value.toDouble()); return;
    case QMetaType::QString: {
        // A null string keeps its nullness as it was appended.
        const QString* s = static_cast<const QString*>(value.constData());
        if (s->isNull())
            break;
        const QByteArray utf8 = s->toUtf8();
        if (QString::fromUtf8(utf8) != *s)
            break; // a lone surrogate would not come back
        appendText(utf8.constData(), utf8.size());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray* b = static_cast<const QByteArray*>(value.constData());
        if (b->isNull())
            break;
        appendBlob(b->constData(), b->size());
        return;
    }
    default: break;
    }
    // The index is the list's size before the append, so the cell has to be made first.
    appendCell(cell(Stored::Other, quint32(m_others.size())));
    m_others.append(value);
}

void RowTable::append(const QVariantList& values)
{
    // Checked before the first value goes in: a short list would shift every later value into the
    // wrong column.
    if (values.size() != m_columns.size())
        throw DatabaseError(QStringLiteral("Expected %1 values, got %2").arg(m_columns.size()).arg(values.size()));
    for (const QVariant& v : values)
        appendValue(v);
}

RowTable::Kind RowTable::kindAt(qsizetype row, int column) const
{
    switch (cellAt(row, column).stored()) {
    case Stored::Null: return Kind::Null;
    case Stored::SmallInteger:
    case Stored::Integer: return Kind::Integer;
    case Stored::Real:
    case Stored::Hundredths: return Kind::Real;
    case Stored::Text: return Kind::Text;
    case Stored::Blob: return Kind::Blob;
    case Stored::Other: return Kind::Other;
    }
    return Kind::Null;
}

QByteArrayView RowTable::bytesAt(qsizetype row, int column) const
{
    // cellAt returns by value; the const reference keeps that temporary alive to the end of the
    // function.
    const Cell& c = cellAt(row, column);
    if (c.stored() != Stored::Text && c.stored() != Stored::Blob)
        return {};
    // The view points into the table's own block, so it must not outlive the table.
    return c.size() == 0 ? QByteArrayView() : QByteArrayView(bytesOf(c), qsizetype(c.size()));
}

QVariant RowTable::at(qsizetype row, int column) const
{
    // Row and column are not checked for the caller here; value() and row() do that before they
    // call.
    const Cell& c = cellAt(row, column);
    switch (c.stored()) {
    case Stored::Null: return QVariant();
    case Stored::SmallInteger: return qint64(qint32(c.word));
    case Stored::Integer: return wideAt(c.word);
    case Stored::Real: return std::bit_cast<double>(wideAt(c.word));
    case Stored::Hundredths: return double(qint32(c.word)) / 100.0;
    // The literal is empty but not null, so an empty text stays distinct from a missing value.
    case Stored::Text: return c.size() == 0 ? QStringLiteral("") : QString::fromUtf8(bytesOf(c), qsizetype(c.size()));
    case Stored::Blob:
        // SQLite gives no bytes for an empty blob, so querySql reads it as a null QByteArray.
        return c.size() == 0 ? QByteArray() : QByteArray(bytesOf(c), qsizetype(c.size()));
    case Stored::Other: return m_others.at(c.word);
    }
    return QVariant();
}

QVariant RowTable::value(qsizetype row, const QString& name) const
{
    const int c = columnOf(name);
    return c < 0 || row < 0 || row >= size() ? QVariant() : at(row, c);
}

Row RowTable::row(qsizetype row) const
{
    if (row < 0 || row >= size())
        return {};
    std::map<QString, QVariant> values;
    // m_keyOrder is sorted by name, so the hint at the end is right each time and no search is
    // needed.
    for (int c : m_keyOrder)
        values.emplace_hint(values.end(), m_columns.at(c), at(row, c));
    return Row(std::move(values));
}

void RowTable::fill(Row& target, qsizetype row) const
{
    // Assigning in place keeps the map's nodes: no allocation per row while
    // `target` is not shared.
    if (target.size() != m_keyOrder.size()) {
        target = this->row(row);
        return;
    }
    for (int c : m_keyOrder)
        target[m_columns.at(c)] = at(row, c);
    // Keys of another set, though equal in number, would have been added beside the old ones; the
    // grown size gives that away and the row is built afresh.
    if (target.size() != m_keyOrder.size())
        target = this->row(row);
}

void RowTable::appendRows(const RowTable& other)
{
    if (other.m_columns != m_columns)
        throw DatabaseError(QStringLiteral("Rows of other columns cannot be appended"));
    if (&other == this) {
        // Without the copy the loop below would chase its own end, since size() rises with each
        // row appended.
        const RowTable copy = other; // shares its blocks until this one grows
        appendRows(copy);
        return;
    }
    const int columns = columnCount();
    for (qsizetype r = 0; r < other.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            switch (other.kindAt(r, c)) {
            case Kind::Null: appendNull(); break;
            case Kind::Text: {
                // Text passes as UTF-8 without becoming a QString, and the target looks for
                // repeats in its own dictionaries.
                const QByteArrayView b = other.bytesAt(r, c);
                appendText(b.data(), b.size());
                break;
            }
            case Kind::Blob: {
                const QByteArrayView b = other.bytesAt(r, c);
                appendBlob(b.data(), b.size());
                break;
            }
            default: appendValue(other.at(r, c));
            }
        }
    }
}

std::optional<RowTable> RowTable::fromRows(const Rows& rows)
{
    // Without a first row there are no column names to take, so the result is none and not an
    // empty table.
    if (rows.isEmpty())
        return std::nullopt;
    RowTable table(rows.first().keys());
    const int columns = table.columnCount();
    for (const Row& row : rows) {
        // With equal sizes `c` stays within the columns, and as maps run in key order, comparing
        // the keys place by place is enough.
        if (row.size() != columns)
            return std::nullopt;
        int c = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it, ++c) {
            if (it.key() != table.m_columns.at(c))
                return std::nullopt;
            table.appendValue(it.value());
        }
    }
    return table;
}

Rows RowTable::toRows() const
{
    Rows rows;
    rows.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        rows.append(row(i));
    return rows;
}

// ---------------------------------------------------------------- cursor

int RowCursor::columnCount() const
{
    return sqlite3_column_count(m_st);
}

QString RowCursor::name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_st, column));
}

bool RowCursor::isNull(int column) const
{
    return sqlite3_column_type(m_st, column) == SQLITE_NULL;
}

QVariant RowCursor::value(int column) const
{
    return DatabaseHandle::valueAt(m_st, column);
}

qint64 RowCursor::integer(int column) const
{
    return sqlite3_column_int64(m_st, column);
}

RowTable::Kind RowCursor::kind(int column) const
{
    switch (sqlite3_column_type(m_st, column)) {
    case SQLITE_INTEGER: return RowTable::Kind::Integer;
    case SQLITE_FLOAT: return RowTable::Kind::Real;
    case SQLITE_TEXT: return RowTable::Kind::Text;
    case SQLITE_BLOB: return RowTable::Kind::Blob;
    default: return RowTable::Kind::Null;
    }
}

QByteArrayView RowCursor::bytes(int column) const
{
    const int type = sqlite3_column_type(m_st, column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return {};
    // The pointer is fetched before the size: reading the text may convert it to UTF-8, and the
    // size must be that of the converted bytes.
    const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(m_st, column))
                                           : sqlite3_column_blob(m_st, column);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_column_bytes(m_st, column));
}

void RowCursor::copyTo(RowTable& table, int column) const
{
    // Read through the column's value: one call into SQLite for the cell,
    // not one per question asked of it (its type, its bytes, their size).
    sqlite3_value* v = sqlite3_column_value(m_st, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: table.appendInteger(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: table.appendReal(sqlite3_value_double(v)); break;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Copied at once, since SQLite's pointer does not last beyond the next step.
        table.appendText(text, sqlite3_value_bytes(v));
        break;
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(v));
        table.appendBlob(blob, sqlite3_value_bytes(v));
        break;
    }
    default: table.appendNull(); break;
    }
}

// ---------------------------------------------------------------- readers

RowTable queryRows(DatabaseHandle& db, const QString& sql, const QVariantList& args)
{
    RowTable table{QStringList()};
    std::optional<RowCursor> cursor;
    int n = 0;
    db.stepRows(
        sql, args,
        [&](sqlite3_stmt* st) {
            QStringList names;
            // A null statement gives no columns, so `n` stays 0 and the cursor is not read.
            for (int i = 0, count = st ? sqlite3_column_count(st) : 0; i < count; ++i)
                names << QString::fromUtf8(sqlite3_column_name(st, i));
            table = RowTable(names);
            n = table.columnCount();
            cursor.emplace(st);
        },
        [&] {
            for (int i = 0; i < n; ++i)
                cursor->copyTo(table, i);
        });
    return table;
}

void forEachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
                const std::function<void(const RowCursor&)>& each)
{
    std::optional<RowCursor> cursor;
    // The cursor must be set before the first row reaches `each`. What it reads in place is gone
    // at the next step, so `each` copies what it wants to keep.
    db.stepRows(sql, args, [&](sqlite3_stmt* st) { cursor.emplace(st); }, [&] { each(*cursor); });
}
