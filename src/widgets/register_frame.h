#pragma once

#include "ui/dialogs.h"

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/register_page.h"
#include "services/row_table.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QStringList>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QVBoxLayout;
class ResponsiveLayout;
class RegisterTable;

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

// A button painted in a row's actions cell.
struct RegisterAction {
    QString icon{};    // Material icon name
    QString tooltip{}; // also gives the name tests use ("Edit Ledger" -> "editLedger")
    QColor color{};
    std::function<void()> run{};
    // The Delete key runs the row's action that has this set.
    bool isDelete = false;
    // A button with words: this label after the icon (none: the icon alone).
    QString label{};
    // A labelled button filled in `color` with white words (else its words in
    // `color` on a light tint).
    bool filled = false;

    // A button with words, its label also its tooltip (and so its name).
    static RegisterAction worded(const QString& icon, const QString& label, const QColor& color,
                                 std::function<void()> run, bool filled = false)
    {
        RegisterAction a{icon, label, color, std::move(run)};
        a.label = label;
        a.filled = filled;
        return a;
    }
    // The room of an icon this row lacks (e.g. "Receive Payment" on a paid
    // bill), so the row's other icons stay in the columns of the rows above.
    static RegisterAction vacant() { return {}; }
    bool isVacant() const { return icon.isEmpty() && label.isEmpty(); }
};

// One painted cell of a register. Its parts, left to right: an optional
// lead (icon, initial badge or picture tile), the text (up to maxLines lines,
// then an ellipsis) with an optional second line under it, and a small
// trailing tag; or a chip; or action buttons.
struct RegisterCell {
    enum class Lead { None, Icon, Badge, Picture, TintedIcon };

    QString text;
    std::optional<QColor> color; // default: the theme's text colour (muted: its muted colour)
    bool bold = false;
    bool semiBold = false;
    bool italic = false;
    bool muted = false;
    bool monospaced = false; // e.g. an IP address
    int pixelSize = 0; // 0: the table's font
    int maxLines = 1;

    std::optional<QString> second; // "\n" breaks it into more lines
    QColor secondColor;
    int secondPixelSize = 12;
    bool secondBadge = false; // the second line as a small pill of its colour (e.g. "Security")
    QStringList secondIcons;  // a Material icon before each line of the second text, in its colour

    Lead lead = Lead::None;
    QString leadText; // icon name, badge letter or picture file path
    QColor leadColor;

    QString tag; // e.g. "Dr" after a balance
    QColor tagColor;

    bool chip = false;
    QColor chipColor;
    QString chipIcon;        // a Material icon inside the pill, before its text
    bool chipBorder = false; // a border of the chip's colour at 30 %

    QList<RegisterAction> actions;

    std::optional<QColor> fill; // a background of its own (e.g. a row set apart)

    static RegisterCell plain(const QString& text);
    static RegisterCell mutedText(const QString& text);
    static RegisterCell strong(const QString& text); // bold text
    // A stored amount, bold, as Format::money; one out of bound (an Inf of an
    // earlier build: services/bounds.h) reads "Invalid amount" in red.
    static RegisterCell money(const QVariant& stored);
    static RegisterCell money(double amount);
    // A rounded pill in `color` on a light tint of it.
    static RegisterCell chipOf(const QString& text, const QColor& color);
    // A round initial badge before a semi-bold text.
    static RegisterCell badged(const QString& letter, const QString& text);
    // A 20 px icon before the text.
    static RegisterCell iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold = false);
    // The icon on a small rounded square tinted with its colour, then the text.
    static RegisterCell tintedIconText(const QString& icon, const QColor& iconColor, const QString& text,
                                       bool semiBold = false);
    // A bold first line and a smaller second line (none: one line).
    static RegisterCell twoLines(const QString& first, const std::optional<QString>& second, const QColor& secondColor,
                                 int secondPixelSize = 12, bool firstBold = true);
    // A 48 px picture tile (the file at `path`, else a box icon) before a bold name of up to two lines.
    static RegisterCell picture(const QString& path, const QString& text);
    static RegisterCell buttons(const QList<RegisterAction>& actions);
    // The non-empty text parts a reader sees, joined by "|": badge letter, text, second line, tag.
    QString readable() const;
};

struct RegisterColumn {
    QString header{};
    bool numeric = false; // right-aligned header and cells
    int minWidth = 0;
    int maxWidth = 0; // 0: no limit; a wrapped text column keeps to it
    // Orders the rows when the header is clicked; none: the column does not sort.
    std::function<bool(const Row&, const Row&)> less{};
    // The column's part of the width where a screen names proportions (e.g.
    // 3 : 2 : 2 : 2); 0: by content. Kept while every column has its minimum.
    int share = 0;
    bool centred = false; // header and cells centred (numeric aside)
    Qt::Alignment alignment() const
    {
        return (numeric ? Qt::AlignRight : centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    }
};

// The table model over a frame's shown rows: one painted cell per column.
// Qt::DisplayRole gives a cell's readable text, CellRole the RegisterCell.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { CellRole = Qt::UserRole + 1 };
    using CellBuilder = std::function<RegisterCell(const Row& row, int column)>;

    RegisterModel(const RegisterRows* rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    void setColumns(const QList<RegisterColumn>& columns, CellBuilder cells);
    const QList<RegisterColumn>& columns() const { return m_columns; }
    RegisterCell cell(int row, int column) const;
    // Tells the views that the shown rows were replaced.
    void rowsReplaced();
    // Runs `append`, which adds `count` rows after the shown ones, and tells the views.
    void rowsAppended(int count, const std::function<void()>& append);
    // A register read a window at a time: whether more rows can be read, and the read.
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RegisterRows* m_rows;
    QList<RegisterColumn> m_columns;
    CellBuilder m_cells;
    std::function<bool()> m_canFetch;
    std::function<void()> m_fetch;
    // The last row read as a Row: a row's cells are asked for one after
    // another (painting, column widths), and a compact row is rebuilt per ask.
    mutable qsizetype m_cachedRow = -1;
    mutable Row m_cachedData;
};

// The body of a register: search field, an optional summary above the
// table, spinner while loading, the empty text, and the table of the shown
// rows. The screen supplies the columns, the cells, the searched texts and
// the loader; the frame keeps the rule that a reload shows every row until
// the search text next changes. Cells are painted, not widgets, so a
// register of a hundred thousand rows costs what its visible rows cost.
class RegisterFrame : public QWidget {
    Q_OBJECT
public:
    // A window of rows as a source answers it.
    using Page = RegisterPage::RowsWindow;
    // A read of a whole table (nullopt keeps the lists as they are: a status other than 200).
    using WholeRows = std::function<QFuture<std::optional<Rows>>()>;
    using WholeTable = std::function<QFuture<std::optional<RowTable>>()>;
    // Where a register's rows come from, read a window at a time: up to
    // `limit` rows matching `search` (the source's rule; none: every row)
    // that follow `after` (the last row read; none: from the first), or
    // nullopt to keep the rows shown. A whole-table read is a source that
    // answers every row in one window with no more to follow; it leaves the
    // search to the frame, which then looks in the loaded rows' searched texts.
    class PageLoader {
    public:
        using Read =
            std::function<QFuture<std::optional<Page>>(const QString& search, const std::optional<Row>& after, int limit)>;
        PageLoader() = default;
        // A source that answers each window itself, search included (in SQL).
        // A window given as Rows is made compact where it was read.
        template <typename F>
            requires std::is_invocable_r_v<QFuture<Page>, F&, const QString&, const std::optional<Row>&, int>
        PageLoader(F windows) : PageLoader(compacting(std::move(windows)), false)
        {
        }
        // A whole table, as maps or compactly.
        template <typename F>
            requires std::is_invocable_r_v<QFuture<std::optional<Rows>>, F&>
        PageLoader(F read) : PageLoader(wholeRows(std::move(read)), true)
        {
        }
        template <typename F>
            requires std::is_invocable_r_v<QFuture<std::optional<RowTable>>, F&>
        PageLoader(F read) : PageLoader(wholeTable(std::move(read)), true)
        {
        }

        explicit operator bool() const { return bool(m_read); }
        bool isWhole() const { return m_whole; }
        QFuture<std::optional<Page>> read(const QString& search, const std::optional<Row>& after, int limit) const
        {
            return m_read(search, after, limit);
        }

    private:
        PageLoader(Read read, bool whole) : m_read(std::move(read)), m_whole(whole) {}
        using WindowRead = std::function<QFuture<Page>(const QString& search, const std::optional<Row>& after, int limit)>;
        static Read compacting(WindowRead windows);
        static Read wholeRows(WholeRows read);
        static Read wholeTable(WholeTable read);
        Read m_read;
        bool m_whole = false;
    };
    using CellBuilder = RegisterModel::CellBuilder;

    explicit RegisterFrame(QWidget* parent = nullptr);
    ~RegisterFrame() override;

    // Shows the search line (a register has none until then) with the field's
    // hint and its share of the line (numerator/denominator).
    void setSearch(const QString& hint, int widthShare = 1, int widthOf = 1);
    // Puts `widget` in the search line's free room (the rest after setSearch's share).
    void setBesideSearch(QWidget* widget);
    // The search sign's colour where a screen names one (muted otherwise).
    void setSearchIconColour(const QColor& colour);
    // For a screen that places the search field itself (in its tab bar): the
    // frame's own search line goes, the field keeps searching this register.
    QLineEdit* releaseSearchField();
    // Whether the search texts of a long register are gathered on a worker
    // thread once its rows arrive (the function must then read only the row).
    enum SearchIndexing { IndexOnFirstSearch, IndexOffThread };
    void setSearchedTexts(RegisterRows::SearchedTexts searched, SearchIndexing indexing = IndexOnFirstSearch);
    // The same for a search in the texts of named columns (a null value as empty text).
    void setSearchedColumns(const QStringList& columns, SearchIndexing indexing = IndexOnFirstSearch);
    // The short text when nothing is shown; an optional large icon above it.
    void setEmptyText(const QString& text, const QString& icon = {});
    void setColumns(const QList<RegisterColumn>& columns, CellBuilder cells);
    void setRowHeight(int px);
    // Each row a card of its own (rounded, bordered, apart from the next), no header.
    void setCardRows(bool cards);
    // A widget shown between the search line and the table (totals of a document register).
    void setSummary(QWidget* summary);
    // A click on a row (outside its actions) and Enter on the current row.
    void setRowActivated(std::function<void(const Row&)> onRow) { m_onRow = std::move(onRow); }
    // Reads the rows from `loader` (spinner in place of the table until the
    // first window is here; the next as the table scrolls to its end; a
    // search of a source that answers it, a new first window of `window`
    // rows); the debug prefix heads the line printed when a read fails.
    void setLoader(PageLoader loader, const QString& debugPrefix, int window = 200);
    // A source over `read` run on the database thread with the search,
    // the key of the last row read (its `keyColumn`; none: from the first)
    // and the window's size.
    using WindowReader =
        std::function<RegisterPage::Window(DatabaseHandle&, const QString& search, std::optional<qint64> beforeKey, int limit)>;
    static PageLoader windowLoader(WindowReader read, const QString& keyColumn = QStringLiteral("id"));
    // The same for a reader whose rows are finished in C++.
    using PageReader = std::function<Page(DatabaseHandle&, const QString& search, std::optional<qint64> beforeKey, int limit)>;
    static PageLoader pageLoader(PageReader read, const QString& keyColumn = QStringLiteral("id"));
    bool hasMoreRows() const { return m_more; }

    // Runs the loader: spinner in place of the table, then the table of every row.
    void reload();
    // Pushes the form makeForm builds on the navigator of `screen` (none: no
    // form is built); the register reloads when that form closes.
    void pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm);
    // Opens a row of a register that holds only its shown columns: `load`
    // reads the stored row by the row's id on the database thread, then
    // `open` runs with it on `screen`'s thread. A row gone meanwhile reloads
    // the register; a failed read shows "Error: <reason>".
    void openStored(QWidget* screen, const Row& row, std::function<std::optional<Row>(DatabaseHandle&, qint64)> load,
                    std::function<void(const Row&)> open);

    // A delete: asks with the screen's title and text ("Cancel" / red "Delete"),
    // then runs `call`. Done: green `successText` and a reload; refused: red
    // message (or "Delete failed"); failed or thrown: red "Error: " and the error.
    // `look` gives the question the icon and button variants its screen names.
    void confirmDelete(const QString& title, const QString& text, std::function<QFuture<Outcome>()> call,
                       const QString& successText, const Dialogs::ConfirmLook& look = {});
    // The delete of a row whose id does not read as a number: refused before any database work.
    static QFuture<Outcome> unreadableId();

    // Puts `body` in a ResponsiveLayout filling `screen`, under a title bar
    // without back button, with `fab` floating. Returns the layout.
    static ResponsiveLayout* mount(QWidget* screen, QWidget* body, const QString& currentRoute, const QString& title,
                                   QWidget* fab);
    // The extended floating button: brand green, white text, plus icon.
    static QPushButton* floatingButton(const QString& text, std::function<void()> onClick, QWidget* parent = nullptr);
    // A whole-table source over ApiService::getApi: status 200 gives
    // parse(data); other statuses keep the lists.
    static PageLoader apiLoader(const QString& endpoint, std::function<Rows(const QVariant& data)> parse);
    // A whole-table source running `load` on the database thread.
    static PageLoader databaseLoader(std::function<Rows(DatabaseHandle&)> load);
    // The same for rows held compactly (e.g. over queryRows: registers that can grow to many thousand rows).
    static PageLoader tableLoader(std::function<RowTable(DatabaseHandle&)> load);

    // The colour of every edit action.
    static QColor editColor();
    // "Edit <noun>" (opens the row) and "Delete <noun>" (runs remove with the
    // row's id, or refuses an unreadable id without calling it).
    static RegisterCell editDeleteCell(const Row& row, const QString& noun, std::function<void(const Row&)> edit,
                                       std::function<void(std::optional<qint64>)> remove);

    const RegisterRows& rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    QLineEdit* searchField() const { return m_search; }
    QTableView* table() const;
    RegisterModel* model() const { return m_model; }
    QLabel* emptyLabel() const { return m_emptyText; }
    // Where action `action` of a cell is painted, in the table viewport's coordinates (empty: none).
    QRect actionRect(int row, int column, int action) const;

    // Runs the search over the field's text now, without waiting for the pause.
    Q_INVOKABLE void applySearch();

signals:
    // A load ended (whatever its outcome) and the body shows its result.
    void loadFinished();
    // The search ran and the table shows its rows.
    void searchApplied();

private:
    void setLoading(bool loading);
    void render();
    void activateRow(int row);
    void deleteRow(int row);
    // Gathers the search texts of the rows just loaded on a worker thread,
    // where the register searches them and asked for it.
    void indexElsewhere();
    enum class PageUse { Reload, Search, More };
    // Reads a window from the loader and shows it as `use` wants.
    void readPage(const QString& search, const std::optional<Row>& after, PageUse use);
    int windowLimit(PageUse use);
    void takePage(std::optional<Page> page, const QString& search, PageUse use);
    void replaceLoaded(Page page);
    void endRead(PageUse use);
    void reportFailure(const std::exception& e) const;

    friend class RegisterTable;

    RegisterRows m_rows;
    RegisterModel* m_model;
    std::function<void(const Row&)> m_onRow;
    PageLoader m_loader;
    int m_window = 200;
    // The next window's size while the user scrolls on: each one read on
    // doubles it (up to kLongestWindow), so the end of a million rows is a
    // few dozen reads away; a reload or a search starts again at m_window.
    int m_nextWindow = 200;
    static constexpr int kLongestWindow = 25600;
    bool m_more = false;
    bool m_fetching = false;
    QString m_pagedSearch; // the search the loaded windows answer
    QString m_debugPrefix;
    bool m_loading = true;
    int m_loadSerial = 0;
    // From this many loaded rows a search waits for typing to pause.
    static constexpr int kPauseFromRows = 2000;
    SearchIndexing m_indexing = IndexOnFirstSearch;
    int m_rowsSerial = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    QWidget* m_searchRow;
    QLineEdit* m_search;
    QAction* m_searchIcon;
    QTimer* m_searchTimer;
    QVBoxLayout* m_column;
    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    QWidget* m_emptyPage;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    RegisterTable* m_table;
};
