/*
 * Holds a register's rows and decides which are shown and in what order. The rows are kept either
 * as Rows (m_loaded, m_shown) or compactly as one RowTable with m_shownIndex listing the shown row
 * numbers; m_compact says which form counts, and the other is left empty. A search lower-cases the
 * loaded rows' texts into one block of bytes at first need, then maps each hit back to its row.
 * Changing the rows drops that index and the converted copies, which are rebuilt when next asked
 * for.
 */
#include "widgets/register_rows.h"

#include <QByteArrayMatcher>

#include <algorithm>
#include <numeric>
#include <vector>

// ---------------------------------------------------------------- search index

namespace {
// Lower-cases like QString::toLower: bytes of plain ASCII in place, anything
// else through QString (its case mappings are not byte-wise).
void appendLower(QByteArray& out, QByteArrayView utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii) {
        out.append(QString::fromUtf8(utf8).toLower().toUtf8());
        return;
    }
    // An offset, not a pointer, marks where the new bytes begin, since append may move the block.
    const qsizetype at = out.size();
    out.append(utf8);
    for (char* c = out.data() + at, *end = out.data() + out.size(); c != end; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c + ('a' - 'A'));
    }
}

} // namespace

void RegisterSearchIndex::addText(QByteArrayView utf8)
{
    // The flag, not the text's length, tells whether a separator is due, so empty texts keep their
    // place: "Ann", "" and "7" become "ann\n\n7".
    if (m_rowOpen)
        m_bytes.append('\n');
    m_rowOpen = true;
    appendLower(m_bytes, utf8);
}

void RegisterSearchIndex::addText(const QString& text)
{
    if (m_rowOpen)
        m_bytes.append('\n');
    m_rowOpen = true;
    m_bytes.append(text.toLower().toUtf8());
}

void RegisterSearchIndex::endRow()
{
    // Each entry is one row's end and the next one's start, with a leading 0. A 5-byte row
    // followed by an empty one gives {0, 5, 5}, hence size() is one less than the entries.
    m_starts.append(m_bytes.size());
    m_rowOpen = false;
}

void RegisterSearchIndex::appendRow(const QStringList& texts)
{
    for (const QString& t : texts)
        addText(t);
    endRow();
}

QList<qsizetype> RegisterSearchIndex::rowsContaining(const QString& lowerQuery) const
{
    QList<qsizetype> rows;
    const qsizetype count = size();
    if (lowerQuery.isEmpty()) {
        rows.resize(count);
        std::iota(rows.begin(), rows.end(), qsizetype(0));
        return rows;
    }
    // One pass over the block; a hit names its row (the last start at or
    // before it) and counts only when it ends inside that row. The search
    // then goes on from the next row: a row is shown once.
    const QByteArray query = lowerQuery.toUtf8();
    const QByteArrayMatcher matcher(query);
    const char* data = m_bytes.constData();
    const qsizetype total = m_bytes.size();
    qsizetype from = 0;
    while (from < total) {
        const qsizetype hit = matcher.indexIn(data, total, from);
        if (hit < 0)
            break;
        // Taking the last start at or before the hit passes over empty rows: with starts {0, 5, 5,
        // 8}, a hit at 5 belongs to row 2, not to the empty row 1.
        const qsizetype row = qsizetype(std::upper_bound(m_starts.begin(), m_starts.end(), hit) - m_starts.begin()) - 1;
        if (row >= count)
            break;
        // Rows touch without a separator, so "ab" and "cd" lie as "abcd" and "bc" hits at 1 but
        // ends at 3, past row 0's end at 2. Leaving the row is still right: a later hit in it
        // would end further on.
        if (hit + query.size() <= m_starts.at(row + 1))
            rows.append(row);
        from = m_starts.at(row + 1);
    }
    return rows;
}

void RegisterRows::setSearchedTexts(SearchedTexts searched)
{
    m_searched = std::move(searched);
    // buildIndex prefers the column list for compact rows, so a list left here would override the
    // new function.
    m_searchedColumns.clear();
    m_index = {};
}

void RegisterRows::setSearchedColumns(const QStringList& columns)
{
    // The function is set beside the column list because matches() and rows held as Rows read
    // through it.
    m_searched = [columns](const Row& row) {
        QStringList texts;
        texts.reserve(columns.size());
        for (const QString& c : columns) {
            const QVariant v = row.value(c);
            texts.append(v.isNull() ? QString() : v.toString());
        }
        return texts;
    };
    m_searchedColumns = columns;
    m_index = {};
}

void RegisterRows::dropCaches() const
{
    m_loadedRows.reset();
    m_shownRows.reset();
}

void RegisterRows::setLoaded(const Rows& rows)
{
    m_compact = false;
    m_table = {};
    m_shownIndex.clear();
    m_loaded = rows;
    m_shown = rows;
    m_index = {};
    dropCaches();
}

void RegisterRows::appendLoaded(const Rows& rows)
{
    if (rows.isEmpty())
        return;
    if (m_compact) {
        // Rows with the same columns join the table; others turn the whole register into Rows
        // first, as the two forms are never mixed.
        if (std::optional<RowTable> table = RowTable::fromRows(rows); table && table->columns() == m_table.columns()) {
            appendLoaded(std::move(*table));
            return;
        }
        leaveCompact();
    }
    m_loaded += rows;
    m_shown += rows;
    m_index = {};
    dropCaches();
}

void RegisterRows::appendLoaded(RowTable table)
{
    if (table.isEmpty())
        return;
    if (!m_compact || table.columns() != m_table.columns()) {
        // After this m_compact is false, so the call below takes the plain path and cannot come
        // back here.
        leaveCompact();
        appendLoaded(table.toRows());
        return;
    }
    const qsizetype first = m_table.size();
    m_table.appendRows(table);
    // New rows go to the end of the shown ones, whatever sort or filter made the present order.
    for (qsizetype i = first; i < m_table.size(); ++i)
        m_shownIndex.append(i);
    m_index = {};
    dropCaches();
}

void RegisterRows::setLoaded(RowTable table)
{
    m_compact = true;
    m_loaded = {};
    m_shown = {};
    m_table = std::move(table);
    m_shownIndex.resize(m_table.size());
    std::iota(m_shownIndex.begin(), m_shownIndex.end(), qsizetype(0));
    m_index = {};
    dropCaches();
}

// For compact rows the reference points into a copy that dropCaches() destroys, so don't keep it
// across a change of the rows.
const Rows& RegisterRows::loaded() const
{
    if (!m_compact)
        return m_loaded;
    if (!m_loadedRows)
        m_loadedRows = m_table.toRows();
    return *m_loadedRows;
}

const Rows& RegisterRows::shown() const
{
    if (!m_compact)
        return m_shown;
    if (!m_shownRows) {
        Rows rows;
        rows.reserve(m_shownIndex.size());
        for (qsizetype i : m_shownIndex)
            rows.append(m_table.row(i));
        m_shownRows = std::move(rows);
    }
    return *m_shownRows;
}

Row RegisterRows::shownRow(qsizetype index) const
{
    if (index < 0 || index >= shownCount())
        return {};
    return m_compact ? m_table.row(m_shownIndex.at(index)) : m_shown.at(index);
}

void RegisterRows::leaveCompact()
{
    if (!m_compact)
        return;
    // Both lists must be copied out while m_compact is still true, because loaded() and shown()
    // convert from the table only then. The present filter and order survive the switch.
    Rows loadedRows = loaded();
    Rows shownRows = shown();
    m_compact = false;
    m_table = {};
    m_shownIndex.clear();
    m_loaded = std::move(loadedRows);
    m_shown = std::move(shownRows);
    m_index = {};
    dropCaches();
}

Row RegisterRows::lastLoaded() const
{
    if (m_compact)
        return m_table.isEmpty() ? Row{} : m_table.row(m_table.size() - 1);
    return m_loaded.isEmpty() ? Row{} : m_loaded.last();
}

Rows RegisterRows::takeLoaded()
{
    Rows out = m_compact ? loaded() : std::move(m_loaded);
    m_compact = false;
    m_table = {};
    m_shownIndex.clear();
    m_loaded = {};
    m_shown = {};
    m_index = {};
    dropCaches();
    return out;
}

// Rows held as Rows are dropped as well, not returned; ask isCompact() first and use takeLoaded()
// for those.
RowTable RegisterRows::takeTable()
{
    RowTable out = std::move(m_table);
    m_table = {};
    m_shownIndex.clear();
    m_compact = false;
    m_loaded = {};
    m_shown = {};
    m_index = {};
    dropCaches();
    return out;
}

// Tests one row without the index, by the filter's rules: an empty query matches, and with no
// searched texts set nothing else does. The caller lower-cases the query.
bool RegisterRows::matches(const Row& row, const QString& lowerQuery) const
{
    if (lowerQuery.isEmpty())
        return true;
    if (!m_searched)
        return false;
    for (const QString& text : m_searched(row)) {
        if (text.toLower().contains(lowerQuery))
            return true;
    }
    return false;
}

RegisterSearchIndex RegisterRows::searchIndex(const Rows& rows, const SearchedTexts& searched)
{
    RegisterSearchIndex index;
    if (!searched)
        return index;
    for (const Row& r : rows)
        index.appendRow(searched(r));
    return index;
}

RegisterSearchIndex RegisterRows::searchIndex(const RowTable& rows, const SearchedTexts& searched)
{
    RegisterSearchIndex index;
    if (!searched)
        return index;
    // One row at a time, in one map refilled: the register never exists as maps.
    Row row;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows.fill(row, i);
        index.appendRow(searched(row));
    }
    return index;
}

RegisterSearchIndex RegisterRows::searchIndex(const RowTable& rows, const QStringList& columns)
{
    QList<int> at;
    for (const QString& c : columns)
        at.append(rows.columnOf(c));
    RegisterSearchIndex index;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (int c : std::as_const(at)) {
            // A column the table lacks still adds an empty text, as a null value does.
            if (c < 0) {
                index.addText(QByteArrayView());
                continue;
            }
            switch (rows.kindAt(i, c)) {
            case RowTable::Kind::Null: index.addText(QByteArrayView()); break;
            case RowTable::Kind::Text: index.addText(rows.bytesAt(i, c)); break;
            case RowTable::Kind::Integer: index.addText(QByteArrayView(QByteArray::number(rows.at(i, c).toLongLong()))); break;
            default: index.addText(rows.at(i, c).toString()); break;
            }
        }
        index.endRow();
    }
    return index;
}

// Only the row counts are compared, so the index must come from these very rows and the searched
// texts now set.
void RegisterRows::setIndex(RegisterSearchIndex index)
{
    if (index.size() == loadedCount())
        m_index = std::move(index);
}

void RegisterRows::buildIndex() const
{
    // Changes to the rows or the searched texts empty the index, so a matching size means it is
    // current; zero rows need none.
    if (m_index.size() == loadedCount() || !m_searched)
        return;
    if (m_compact)
        m_index = m_searchedColumns.isEmpty() ? searchIndex(m_table, m_searched) : searchIndex(m_table, m_searchedColumns);
    else
        m_index = searchIndex(m_loaded, m_searched);
}

void RegisterRows::filter(const QString& searchText)
{
    const QString query = searchText.toLower();
    // Only the shown copy goes: a filter leaves the loaded rows, their copy and the index as they
    // are.
    m_shownRows.reset();
    if (m_compact) {
        m_shownIndex.clear();
        if (query.isEmpty()) {
            m_shownIndex.resize(m_table.size());
            std::iota(m_shownIndex.begin(), m_shownIndex.end(), qsizetype(0));
            return;
        }
        if (!m_searched)
            return;
        buildIndex();
        // The hits come in loaded order, so an earlier sort is lost here.
        m_shownIndex = m_index.rowsContaining(query);
        return;
    }
    if (query.isEmpty()) {
        m_shown = m_loaded;
        return;
    }
    Rows shown;
    if (!m_searched) {
        m_shown = shown;
        return;
    }
    buildIndex();
    for (qsizetype i : m_index.rowsContaining(query))
        shown.append(m_loaded.at(i));
    m_shown = std::move(shown);
}

void RegisterRows::sortShown(const std::function<bool(const Row&, const Row&)>& less)
{
    if (!m_compact) {
        std::stable_sort(m_shown.begin(), m_shown.end(), less);
        return;
    }
    // Each row is built once and sorted beside its number, instead of being rebuilt at every
    // comparison. Shown rows {4, 1, 7} with names "b", "a", "b" become {1, 4, 7}: equal names keep
    // their order. This holds every shown row as a Row while it sorts, and less must be set and be
    // a strict ordering.
    std::vector<std::pair<qsizetype, Row>> rows;
    rows.reserve(m_shownIndex.size());
    for (qsizetype i : std::as_const(m_shownIndex))
        rows.emplace_back(i, m_table.row(i));
    std::stable_sort(rows.begin(), rows.end(), [&less](const auto& a, const auto& b) { return less(a.second, b.second); });
    for (size_t k = 0; k < rows.size(); ++k)
        m_shownIndex[qsizetype(k)] = rows[k].first;
    m_shownRows.reset();
}
