#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The searched texts of a register's loaded rows, lower-cased, as UTF-8 in
// one block (a row's texts joined by newlines, rows one after another): a
// long register is searched in one pass, with no string per row or cell.
class RegisterSearchIndex {
public:
    RegisterSearchIndex() = default;
    qsizetype size() const { return m_starts.size() - 1; }
    // Adds one text of the row being gathered (lower-cased here).
    void addText(QByteArrayView utf8);
    void addText(const QString& text);
    // Ends the row being gathered (none added: an empty row).
    void endRow();
    void appendRow(const QStringList& texts);
    // The rows whose joined texts contain the lower-cased `lowerQuery`, in
    // order (an empty query: every row).
    QList<qsizetype> rowsContaining(const QString& lowerQuery) const;

private:
    QByteArray m_bytes;
    QList<qsizetype> m_starts{0};
    bool m_rowOpen = false;
};

// The loaded and shown rows of a register, free of widgets. A reload shows
// every row whatever the search holds; the search applies again only when
// its text next changes.
class RegisterRows {
public:
    // The texts of a row that the search looks in (absent values as empty text).
    using SearchedTexts = std::function<QStringList(const Row&)>;

    explicit RegisterRows(SearchedTexts searched = {}) : m_searched(std::move(searched)) {}
    void setSearchedTexts(SearchedTexts searched);
    // The search looks in these columns' texts (a null value as empty text):
    // a compact register then gathers them from its bytes, never as Rows.
    void setSearchedColumns(const QStringList& columns);
    const QStringList& searchedColumns() const { return m_searchedColumns; }

    void setLoaded(const Rows& rows);
    // The rows held compactly (a long register): a row becomes a Row only
    // when a cell, a search or a sort reads it.
    void setLoaded(RowTable table);
    // Adds rows after those loaded (a register read a window at a time);
    // they are shown as they come, the search having been answered in SQL.
    void appendLoaded(const Rows& rows);
    // Adds rows held compactly after those loaded: a register scrolled to the
    // end of a million rows keeps them in a few blocks, not a map per row.
    // Rows of other columns than the loaded table's are added as Rows.
    void appendLoaded(RowTable table);
    bool isCompact() const { return m_compact; }
    // Lower-cased, untrimmed substring match; an empty query keeps every row.
    void filter(const QString& searchText);
    // Reorders the shown rows (a stable sort); the next filter keeps the loaded order.
    void sortShown(const std::function<bool(const Row&, const Row&)>& less);

    // Compact rows are turned into Rows here, once per change: the frame
    // itself reads them through the counts and rows below.
    const Rows& loaded() const;
    const Rows& shown() const;
    qsizetype loadedCount() const { return m_compact ? m_table.size() : m_loaded.size(); }
    qsizetype shownCount() const { return m_compact ? m_shownIndex.size() : m_shown.size(); }
    // The shown row at `index` (none: an empty Row).
    Row shownRow(qsizetype index) const;
    // The row loaded last (none: an empty Row): where the next window starts,
    // whatever order a header click has shown the rows in.
    Row lastLoaded() const;
    bool matches(const Row& row, const QString& lowerQuery) const;

    // Hands over the rows held, leaving none (so that they can be freed elsewhere).
    Rows takeLoaded();

    // The search texts of `rows` as the search reads them (safe on any thread
    // when `searched` is).
    static RegisterSearchIndex searchIndex(const Rows& rows, const SearchedTexts& searched);
    static RegisterSearchIndex searchIndex(const RowTable& rows, const SearchedTexts& searched);
    static RegisterSearchIndex searchIndex(const RowTable& rows, const QStringList& columns);
    const RowTable& table() const { return m_table; }
    // Hands over the compact rows held, leaving none.
    RowTable takeTable();
    // Takes an index built elsewhere for the rows now loaded (ignored when it does not fit them).
    void setIndex(RegisterSearchIndex index);
    const SearchedTexts& searchedTexts() const { return m_searched; }

private:
    void buildIndex() const;
    // Holds the rows as Rows from here on (rows of other columns came).
    void leaveCompact();

    void dropCaches() const;

    SearchedTexts m_searched;
    QStringList m_searchedColumns;
    Rows m_loaded;
    Rows m_shown;
    bool m_compact = false;
    RowTable m_table;
    QList<qsizetype> m_shownIndex;
    mutable std::optional<Rows> m_loadedRows;
    mutable std::optional<Rows> m_shownRows;
    // Built at the first search (or handed in, gathered elsewhere).
    mutable RegisterSearchIndex m_index;
};
