#pragma once

#include "ui/dialogs.h"

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/register_page.h"
#include "services/row_table.h"
#include "widgets/register_model.h"

#include <QColor>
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
    void setRowActivated(std::function<void(const Row&)> onRow);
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
    // form is built); the register reloads when that form closes, the row
    // the form saved (followSaved) current.
    void pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm);
    // The row a closed form saved (its id in the form's result,
    // Navigator::savedResult) is the current one once the rows are read
    // again: keys that act on "the current row" act on the new document, not
    // on the row acted on before it was made. Any other result changes nothing.
    void followSaved(const QVariant& formResult);
    // The same for a row saved from a dialog over the register, by its id.
    void followSaved(qint64 id);
    // Reads the rows again after one was deleted, keeping the focus in the
    // page: on the current row where it is still shown, else on the row that
    // took the deleted one's place (the last, where it was the last), else,
    // with no row left, on the New button.
    void reloadAfterDelete();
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
    // The extended floating button: brand green, white text, plus icon; the
    // page's New button, where the focus goes once its register is empty.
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
    // After a delete's reload: the row at `row` (else the one before it), or the page's New button.
    void focusAfterDelete(const QVariant& currentId, int row);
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
    // A whole table's search was applied while a reload was on its way: it
    // is applied again to the rows the reload brings.
    bool m_searchOnArrival = false;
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
