#include "services/row_table.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <numeric>

RowTable::RowTable(QStringList columns) : m_columns(std::move(columns))
{
    // Key order, of a repeated name only the last (as a map keeps it): each
    // row's map is then built by appending at its end.
    QList<int> order(m_columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return m_columns.at(a) < m_columns.at(b); });
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (k + 1 < order.size() && m_columns.at(order[k]) == m_columns.at(order[k + 1]))
            continue;
        m_keyOrder.append(order[k]);
    }
}

void RowTable::appendReal(double v)
{
    m_cells.append(Cell{std::bit_cast<qint64>(v), 0, Kind::Real});
}

void RowTable::appendBytes(const char* data, qsizetype size, Kind kind)
{
    if (size < 0 || quint64(size) > std::numeric_limits<quint32>::max())
        throw DatabaseError(QStringLiteral("A value of %1 bytes is too long to hold").arg(size));
    const qint64 offset = m_bytes.size();
    if (size > 0)
        m_bytes.append(data, size);
    m_cells.append(Cell{offset, quint32(size), kind});
}

void RowTable::appendValue(const QVariant& value)
{
    if (!value.isValid()) {
        appendNull();
        return;
    }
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
    m_cells.append(Cell{m_others.size(), 0, Kind::Other});
    m_others.append(value);
}

void RowTable::append(const QVariantList& values)
{
    if (values.size() != m_columns.size())
        throw DatabaseError(QStringLiteral("Expected %1 values, got %2").arg(m_columns.size()).arg(values.size()));
    for (const QVariant& v : values)
        appendValue(v);
}

QByteArrayView RowTable::bytesAt(qsizetype row, int column) const
{
    const Cell& c = cellAt(row, column);
    if (c.kind != Kind::Text && c.kind != Kind::Blob)
        return {};
    return QByteArrayView(m_bytes.constData() + c.word, qsizetype(c.size));
}

QVariant RowTable::at(qsizetype row, int column) const
{
    const Cell& c = cellAt(row, column);
    switch (c.kind) {
    case Kind::Null: return QVariant();
    case Kind::Integer: return qint64(c.word);
    case Kind::Real: return std::bit_cast<double>(c.word);
    case Kind::Text: return QString::fromUtf8(m_bytes.constData() + c.word, qsizetype(c.size));
    case Kind::Blob:
        // SQLite gives no bytes for an empty blob, so querySql reads it as a null QByteArray.
        return c.size == 0 ? QByteArray() : QByteArray(m_bytes.constData() + c.word, qsizetype(c.size));
    case Kind::Other: return m_others.at(c.word);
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
    if (target.size() != m_keyOrder.size())
        target = this->row(row);
}

Rows RowTable::toRows() const
{
    Rows rows;
    rows.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        rows.append(row(i));
    return rows;
}
