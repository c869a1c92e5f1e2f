/*
 * Shows a register as a search line above a stack of three pages: spinner, empty text and table. A
 * loader answers windows of rows through futures; readPage asks for one, takePage puts it into
 * m_rows, and render sorts the rows, tells the model and picks the page. A whole table is searched
 * in memory, while another source is asked again with the search text and read on window by
 * window. Serial numbers turn away answers that a newer request has overtaken. setLoader has to
 * come before reload, which does nothing without a loader.
 */
#include "widgets/register_frame.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/register_table.h"
#include "widgets/responsive_layout.h"
#include "widgets/save_ending.h"
#include "widgets/spinner.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {
void freeElsewhere(RegisterRows& rows);
// Marks a register page's New button.
const char* const kNewButton = "registerNewButton";
} // namespace

// ---------------------------------------------------------------- frame

RegisterFrame::RegisterFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registerFrame"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 0);
    m_column->setSpacing(16);

    m_searchRow = new QWidget(this);
    auto* searchLine = new QHBoxLayout(m_searchRow);
    searchLine->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("searchController"));
    m_searchIcon = m_search->addAction(Icons::icon(QStringLiteral("search"), Theme::mutedText(), 20),
                                       QLineEdit::LeadingPosition);
    m_searchIcon->setObjectName(QStringLiteral("searchIcon"));
    m_search->setClearButtonEnabled(false);
    m_search->setMinimumHeight(40);
    searchLine->addWidget(m_search, 1);
    m_column->addWidget(m_searchRow);
    // Only a register that has a search shows one (setSearch).
    m_searchRow->hide();

    // Over a long register the search runs once typing pauses, not on every
    // keystroke; a short one answers at once, as a pass over it costs nothing.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(150);
    connect(m_searchTimer, &QTimer::timeout, this, &RegisterFrame::applySearch);
    // Both ways end in applySearch: at once for a whole register with fewer than kPauseFromRows
    // rows, otherwise when the timer runs out. Typing on restarts the timer, so three quick
    // letters make one search.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // A source that answers the search (in SQL) is asked after the pause.
        if (m_loader.isWhole() && m_rows.loadedCount() < kPauseFromRows)
            applySearch();
        else
            m_searchTimer->start();
    });

    m_stack = new QStackedWidget(this);
    m_spinnerPage = centredSpinner(m_stack);
    m_stack->addWidget(m_spinnerPage);

    m_emptyPage = new QWidget(m_stack);
    auto* emptyCol = new QVBoxLayout(m_emptyPage);
    emptyCol->addStretch();
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyIcon->hide();
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    // A long hint wraps rather than widening a narrow window.
    m_emptyText->setWordWrap(true);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(Theme::rgba(Theme::mutedText())));
    emptyCol->addWidget(m_emptyIcon);
    emptyCol->addWidget(m_emptyText);
    emptyCol->addStretch();
    m_stack->addWidget(m_emptyPage);

    m_model = new RegisterModel(&m_rows, this);
    m_table = new RegisterTable(m_stack);
    // Opened from the menu, a register starts at its rows, not its search.
    KeyboardNav::setStartStop(m_table);
    m_table->setModel(m_model);
    m_table->setRowDeleted([this](int row) { deleteRow(row); });
    m_stack->addWidget(m_table);
    m_column->addWidget(m_stack, 1);

    // A column without a `less` cannot be sorted, and a click on its header leaves the present
    // order and arrow alone.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QList<RegisterColumn>& columns = m_model->columns();
        if (column < 0 || column >= columns.size() || !columns.at(column).less)
            return;
        // Compared before m_sortColumn changes: a first click on column 2 sorts ascending, a
        // second one descending, and a click on column 0 then starts ascending again.
        m_sortAscending = m_sortColumn == column ? !m_sortAscending : true;
        m_sortColumn = column;
        m_table->horizontalHeader()->setSortIndicatorShown(true);
        m_table->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        render();
    });

    // Stays last, as it renders, and render uses the model, the stack and the table made above.
    setLoading(true);
}

RegisterFrame::~RegisterFrame() = default;

QTableView* RegisterFrame::table() const
{
    return m_table;
}

// Puts `widget` in the place of what stands right of the search field and gives it the same share
// of the width. After setSearch(hint, 2, 5) the field has stretch 2 and the spacer 3, so the
// widget gets 3. Call it after setSearch, which clears that place.
void RegisterFrame::setBesideSearch(QWidget* widget)
{
    auto* line = static_cast<QHBoxLayout*>(m_searchRow->layout());
    int rest = 1;
    while (line->count() > 1) {
        rest = qMax(1, line->stretch(1));
        delete line->takeAt(1);
    }
    line->addWidget(widget, rest);
}

// The colour is also kept as a property, since a QIcon cannot be asked which colour it was drawn
// in.
void RegisterFrame::setSearchIconColour(const QColor& colour)
{
    m_searchIcon->setIcon(Icons::icon(QStringLiteral("search"), colour, 20));
    m_searchIcon->setProperty("colour", colour);
}

// The field takes `widthShare` parts of `widthOf`: 2 of 5 gives it stretch 2 and an empty spacer
// 3. With equal numbers no spacer is added and the field fills the row.
void RegisterFrame::setSearch(const QString& hint, int widthShare, int widthOf)
{
    m_search->setPlaceholderText(hint);
    m_searchRow->show();
    auto* line = static_cast<QHBoxLayout*>(m_searchRow->layout());
    while (line->count() > 1)
        delete line->takeAt(1);
    line->setStretch(0, qMax(1, widthShare));
    if (widthOf > widthShare)
        line->addStretch(widthOf - widthShare);
}

// Hands the field over for a place elsewhere. It is still a child of the hidden row, so it shows
// only once the caller has put it into another widget or layout. Its connections stay, so typing
// in it goes on searching this register.
QLineEdit* RegisterFrame::releaseSearchField()
{
    m_searchRow->layout()->removeWidget(m_search);
    m_searchRow->hide();
    return m_search;
}

// The indexing choice is looked at when a first window replaces the rows, so a change made later
// counts from the next load on.
void RegisterFrame::setSearchedTexts(RegisterRows::SearchedTexts searched, SearchIndexing indexing)
{
    m_rows.setSearchedTexts(std::move(searched));
    m_indexing = indexing;
}

void RegisterFrame::setSearchedColumns(const QStringList& columns, SearchIndexing indexing)
{
    m_rows.setSearchedColumns(columns);
    m_indexing = indexing;
}

void RegisterFrame::setEmptyText(const QString& text, const QString& icon)
{
    m_emptyText->setText(text);
    if (icon.isEmpty()) {
        m_emptyIcon->hide();
    } else {
        m_emptyIcon->setPixmap(Icons::pixmap(icon, Theme::mutedText(), 64));
        m_emptyIcon->show();
    }
}

void RegisterFrame::setColumns(const QList<RegisterColumn>& columns, CellBuilder cells)
{
    m_model->setColumns(columns, std::move(cells));
    render();
}

void RegisterFrame::setRowHeight(int px)
{
    m_table->verticalHeader()->setDefaultSectionSize(px);
}

void RegisterFrame::setCardRows(bool cards)
{
    m_table->setCardRows(cards);
}

// Index 1 lies between the search row at 0 and the stack, which moves down to 2. A second summary
// would land above the first.
void RegisterFrame::setSummary(QWidget* summary)
{
    m_column->insertWidget(1, summary);
}

// Nothing is read here; the loader is first used by reload or a search. A window below 1 is raised
// to 1, so that no read asks for zero rows.
void RegisterFrame::setLoader(PageLoader loader, const QString& debugPrefix, int window)
{
    m_loader = std::move(loader);
    m_debugPrefix = debugPrefix;
    m_window = qMax(1, window);
    m_nextWindow = m_window;
    // The first function answers whether another window may be asked for, the second asks for it.
    // Both refuse while a read is under way, which keeps the windows in order, one after the
    // other.
    m_model->setFetcher([this] { return m_more && !m_fetching && !m_loading; },
                        [this] {
                            if (!m_more || m_fetching || m_loading || m_rows.shownCount() == 0)
                                return;
                            m_fetching = true;
                            // m_pagedSearch is the search the present rows belong to. The text in
                            // the field may already be newer, its search still waiting for the
                            // pause, and would append rows of another result.
                            readPage(m_pagedSearch, m_rows.lastLoaded(), PageUse::More);
                        });
}

void RegisterFrame::reportFailure(const std::exception& e) const
{
    qDebug().noquote() << m_debugPrefix + QString::fromUtf8(e.what());
}

// Further windows grow by doubling, so a long scroll needs few reads. With a window of 100 the
// reads ask for 100, then 100, 200, 400 and so on up to kLongestWindow; a window set longer than
// that keeps its own size. A reload or search starts the row anew.
int RegisterFrame::windowLimit(PageUse use)
{
    if (use != PageUse::More) {
        m_nextWindow = m_window;
        return m_window;
    }
    const int limit = m_nextWindow;
    m_nextWindow = qMax(m_window, qMin(m_nextWindow * 2, kLongestWindow));
    return limit;
}

// Asks the loader for one window: the first when `after` is none, else the one following that row.
// A further window keeps the current serial, so it is dropped if a reload or search begins before
// it arrives.
void RegisterFrame::readPage(const QString& search, const std::optional<Row>& after, PageUse use)
{
    // A reload or a search starts over: windows still on their way are dropped.
    // No further window is read until the first one is here.
    if (use != PageUse::More)
        ++m_loadSerial;
    m_fetching = true;
    const int serial = m_loadSerial;
    QFuture<std::optional<Page>> future;
    // The loader itself may throw before any future exists.
    try {
        future = m_loader.read(search, after, windowLimit(use));
    } catch (const std::exception& e) {
        // No answer will come, so the read is ended here: the rows stay, no further window is
        // asked for, and endRead takes the spinner away.
        reportFailure(e);
        m_fetching = false;
        m_more = false;
        endRead(use);
        return;
    }
    whenFinished(this, future, [this, serial, search, use](QFuture<std::optional<Page>> done) {
        // An overtaken answer leaves m_fetching alone, as the flag now belongs to the newer read.
        if (serial != m_loadSerial)
            return;
        m_fetching = false;
        // Two layers of optional: the outer is empty when the read failed, the inner when the
        // source refused. A failed first window keeps the old rows and still goes through endRead,
        // so the spinner does not stay.
        if (std::optional<std::optional<Page>> page = takeValueOf(done, m_debugPrefix))
            takePage(std::move(*page), search, use);
        else if (use == PageUse::More)
            m_more = false; // a failed window is not asked for again on every scroll
        endRead(use);
    });
}

// Takes over an answer that is still current. A further window is added below the rows; a first
// window replaces them and leaves it to endRead, which runs next, to render them.
void RegisterFrame::takePage(std::optional<Page> page, const QString& search, PageUse use)
{
    if (!page) // refused: the lists stay as they are
        return;
    m_more = page->more;
    if (use == PageUse::More) {
        // A Qt model must announce an insertion before the rows are there, so it is given the
        // count and a callback that adds them. Whichever form the page carries, maps or compact
        // table, is appended.
        m_model->rowsAppended(int(page->size()), [&] {
            m_rows.appendLoaded(page->rows);
            m_rows.appendLoaded(std::move(page->table));
        });
        return;
    }
    replaceLoaded(std::move(*page));
    // Set only with the rows that answer it: a search that fails or is refused leaves the old rows
    // together with the search they came from.
    m_pagedSearch = search;
    // A whole table searched while it was on its way shows that search's
    // matches: the search is newer than the reload.
    if (m_loader.isWhole() && std::exchange(m_searchOnArrival, false))
        m_rows.filter(RegisterPage::searchText(m_search->text()));
    // A new first window of a source read on starts at the top, not at the
    // end where the next would be read; a whole register keeps its place.
    if (!m_loader.isWhole())
        m_table->scrollToTop();
}

// Changes the rows without telling the model, which hears of it in render. The new rows come in
// the source's order, so the sort column and its arrow are dropped first.
void RegisterFrame::replaceLoaded(Page page)
{
    m_sortColumn = -1;
    m_table->horizontalHeader()->setSortIndicatorShown(false);
    freeElsewhere(m_rows);
    // Rows as the source gave them: compact (a long register keeps a few
    // blocks, not a map per row), or maps.
    if (page.rows.isEmpty())
        m_rows.setLoaded(std::move(page.table));
    else
        m_rows.setLoaded(page.rows);
    indexElsewhere();
}

void RegisterFrame::endRead(PageUse use)
{
    if (use == PageUse::More)
        return;
    // The newest first window ends the spinner, whichever request asked for
    // it: a search made while a reload was on its way has dropped the
    // reload's answer, and its own is the one that comes.
    const bool wasLoading = m_loading;
    // Renders before the signals go out, so a listener such as focusAfterDelete finds the new rows
    // and the right page in place. loadFinished is sent only when a spinner was up; a search made
    // on a loaded register sends searchApplied alone.
    setLoading(false);
    if (wasLoading)
        emit loadFinished();
    if (use == PageUse::Search)
        emit searchApplied();
}

void RegisterFrame::applySearch()
{
    // A short register comes here straight from the keystroke, perhaps with an earlier pause still
    // running, which would repeat the search.
    m_searchTimer->stop();
    // A search holding a control character matches as its plain text does,
    // whether the rows are searched here or in SQL.
    const QString search = RegisterPage::searchText(m_search->text());
    // The present rows stay visible until the answer comes, as no spinner is set for a search.
    if (!m_loader.isWhole()) {
        readPage(search, std::nullopt, PageUse::Search);
        return;
    }
    // During a reload the filter below works on the old rows, which are about to be replaced. The
    // flag makes takePage filter the new ones too; without it they would all show beside a filled
    // search field.
    m_searchOnArrival = m_loading;
    m_rows.filter(search);
    render();
    emit searchApplied();
}

void RegisterFrame::setLoading(bool loading)
{
    m_loading = loading;
    render();
}

// Without a navigator around `screen` no form is made at all. When the form closes, the list is
// read again whatever result it brings.
void RegisterFrame::pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm)
{
    Navigator* nav = Navigator::of(screen);
    if (!nav)
        return;
    // The frame may be destroyed while the form is open, hence the guarded pointer.
    nav->push(makeForm(), [frame = QPointer<RegisterFrame>(this)](const QVariant& result) {
        if (!frame)
            return;
        // Before the reload, so that the saved row is already the table's current one when the new
        // rows arrive.
        frame->followSaved(result);
        frame->reload();
    });
}

void RegisterFrame::followSaved(const QVariant& formResult)
{
    if (const std::optional<qint64> id = Navigator::savedId(formResult))
        followSaved(*id);
}

void RegisterFrame::followSaved(qint64 id)
{
    // Numbers from 0 down name no saved row and leave the current row as it is.
    if (id > 0)
        m_table->setCurrentId(QVariant(qlonglong(id)));
}

void RegisterFrame::reloadAfterDelete()
{
    // Id and row number are taken now, as the reload replaces the rows they come from.
    const QVariant current = m_table->currentId();
    const int row = m_table->currentIndex().isValid() ? m_table->currentIndex().row() : 0;
    // Connected before the reload starts: a loader that throws at once ends the read, and sends
    // loadFinished, inside reload itself.
    connect(this, &RegisterFrame::loadFinished, this, [this, current, row] { focusAfterDelete(current, row); },
            Qt::SingleShotConnection);
    reload();
}

// Puts the keyboard back where the user was. The former current row is looked up by id, since it
// may have moved; if it is gone, the row now at its number is taken. After deleting the last of
// five rows, number 4 is held to 3, the new last row.
void RegisterFrame::focusAfterDelete(const QVariant& currentId, int row)
{
    // Not while another screen, a dialog or a menu has the keys.
    if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const qsizetype shown = m_rows.shownCount();
    if (shown > 0 && m_stack->currentWidget() == m_table) {
        qsizetype at = currentId.isValid() ? m_rows.shownIndexOf(QStringLiteral("id"), currentId) : -1;
        if (at < 0)
            at = std::clamp<qsizetype>(row, 0, shown - 1);
        m_table->setCurrentIndex(m_model->index(int(at), 0));
        m_table->setFocus(Qt::OtherFocusReason);
        m_table->selectRow(int(at));
        m_table->scrollTo(m_table->currentIndex());
        return;
    }
    // No row left: the page's New button, else the first stop of the page.
    QWidget* page = this;
    // Climbs to the widget just below the navigator or the window. The search for the button has
    // to start there, as a floating button stands beside the register and not inside it.
    while (page->parentWidget() && !qobject_cast<Navigator*>(page->parentWidget()) && !page->parentWidget()->isWindow())
        page = page->parentWidget();
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->property(kNewButton).toBool() && b->isVisible() && b->isEnabled()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const QList<QWidget*> stops = KeyboardNav::readingOrder(page);
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::OtherFocusReason);
}

// Reads the row again by its id before opening it, so the form starts from what is stored now and
// not from the list's possibly older copy. A row without a readable id opens nothing.
void RegisterFrame::openStored(QWidget* screen, const Row& row,
                               std::function<std::optional<Row>(DatabaseHandle&, qint64)> load,
                               std::function<void(const Row&)> open)
{
    const std::optional<qint64> id = idFromText(row.value(QStringLiteral("id")));
    if (!id)
        return;
    whenFinished(screen,
                 LocalDatabaseService::instance().run(
                     [id = *id, load = std::move(load)](DatabaseHandle& db) { return load(db, id); }),
                 [screen, frame = QPointer<RegisterFrame>(this), open = std::move(open)](QFuture<std::optional<Row>> done) {
                     QString error;
                     // The outer optional is empty when the read failed, which shows the error;
                     // the inner one when no row has this id any more, which reads the list again.
                     const std::optional<std::optional<Row>> stored = valueOf(done, QString(), &error);
                     if (!stored)
                         Notice::error(screen, Saving::failure(error, QString()).message);
                     else if (*stored)
                         open(**stored);
                     else if (frame)
                         frame->reload(); // gone meanwhile
                 });
    // What is typed after the key that opens the row waits for its form.
    KeyboardNav::holdTypedKeys(screen);
}

namespace {
// The old rows are freed on a worker thread: a hundred thousand rows take
// long enough to free that the window would stall.
void freeElsewhere(RegisterRows& rows)
{
    // Rows are held in one of two forms. Either is moved out of `rows` into the task and emptied
    // inside it, so that the freeing happens on the worker; an empty register starts no task.
    if (rows.isCompact()) {
        RowTable old = rows.takeTable();
        if (!old.isEmpty())
            QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
        return;
    }
    Rows old = rows.takeLoaded();
    if (!old.isEmpty())
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old = {}; });
}
} // namespace

void RegisterFrame::indexElsewhere()
{
    // A long register gathers its search texts while the user looks at it,
    // so that the first keystroke does not pay for them. A source that
    // answers the search has no index made.
    const int serial = ++m_rowsSerial;
    // The serial is raised before this test on purpose: rows that get no index of their own must
    // still turn away one being built for the rows before them.
    if (!m_loader.isWhole() || m_indexing != IndexOffThread || m_rows.loadedCount() < kPauseFromRows
        || !m_rows.searchedTexts())
        return;
    // The builder runs on a pool thread while m_rows may change here, so it captures its own
    // copies. Maps are indexed through the text function; a compact table through its named
    // columns if there are some, else through the function as well.
    std::function<RegisterSearchIndex()> build;
    if (!m_rows.isCompact())
        build = [rows = m_rows.loaded(), searched = m_rows.searchedTexts()] {
            return RegisterRows::searchIndex(rows, searched);
        };
    else if (m_rows.searchedColumns().isEmpty())
        build = [table = m_rows.table(), searched = m_rows.searchedTexts()] {
            return RegisterRows::searchIndex(table, searched);
        };
    else
        build = [table = m_rows.table(), columns = m_rows.searchedColumns()] {
            return RegisterRows::searchIndex(table, columns);
        };
    whenFinished(this, QtConcurrent::run(std::move(build)), [this, serial](QFuture<RegisterSearchIndex> done) {
        // The rows have been replaced since, and an index of the old ones would find the wrong
        // rows.
        if (serial != m_rowsSerial)
            return;
        // On a failure the first search builds it instead.
        if (auto index = valueOf(done))
            m_rows.setIndex(std::move(*index));
    });
}

void RegisterFrame::reload()
{
    if (!m_loader)
        return;
    // A search still waiting would run after this and, on a source that answers searches itself,
    // drop the reload's answer.
    m_searchTimer->stop();
    // Every row again, whatever the search holds.
    m_searchOnArrival = false;
    // Set before the read, because endRead sends loadFinished only if it finds the loading flag
    // up.
    setLoading(true);
    readPage(QString(), std::nullopt, PageUse::Reload);
}

// Brings the view in line with m_rows, the sort and the loading flag; it runs after each change of
// one of these, except for appended windows, which the model announces itself.
void RegisterFrame::render()
{
    // The columns may have been replaced since the sort was chosen, so the number is checked
    // against the present ones.
    if (m_sortColumn >= 0 && m_sortColumn < m_model->columns().size() && m_model->columns().at(m_sortColumn).less) {
        const auto less = m_model->columns().at(m_sortColumn).less;
        // Descending swaps the two rows instead of negating `less`. For two equal amounts the
        // negation would put each before the other, an order that sorting functions do not allow.
        if (m_sortAscending)
            m_rows.sortShown(less);
        else
            m_rows.sortShown([less](const Row& a, const Row& b) { return less(b, a); });
    }
    m_model->rowsReplaced();
    // Tested before the empty case, or a register whose first rows are on their way would claim to
    // have none.
    if (m_loading) {
        m_stack->setCurrentWidget(m_spinnerPage);
        return;
    }
    if (m_rows.shownCount() == 0) {
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    m_stack->setCurrentWidget(m_table);
    m_table->fitColumns();
}

void RegisterFrame::setRowActivated(std::function<void(const Row&)> onRow)
{
    m_onRow = std::move(onRow);
    // Without a row action the table's Enter runs the row's first action instead.
    if (m_onRow)
        m_table->setRowActivated([this](int row) { activateRow(row); });
    else
        m_table->setRowActivated({});
}

// `row` counts the rows shown, after search and sort, not the rows loaded.
void RegisterFrame::activateRow(int row)
{
    if (m_onRow && row >= 0 && row < m_rows.shownCount())
        m_onRow(m_rows.shownRow(row));
}

// The table's delete request has no action of its own: it runs the first action marked isDelete,
// going through the cells from left to right. A row without one stays untouched.
void RegisterFrame::deleteRow(int row)
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        for (const RegisterAction& a : m_model->cell(row, c).actions) {
            if (a.isDelete && a.run) {
                a.run();
                return;
            }
        }
    }
}

QRect RegisterFrame::actionRect(int row, int column, int action) const
{
    return m_table->actionRect(m_model->index(row, column), action);
}

// An already finished refusal. As the answer of a confirmDelete `call` it takes the same path as a
// refusal from the service, so a row without a readable id needs no ending of its own.
QFuture<Outcome> RegisterFrame::unreadableId()
{
    QPromise<Outcome> p;
    p.start();
    p.addResult(Outcome::refused(QStringLiteral("Delete failed")));
    p.finish();
    return p.future();
}

// Asks first and calls `call` only after a yes. The answer comes later through a callback, by
// which time the register may be gone, so it is held by a guarded pointer. The list is read again
// only when reportDelete answers true; a refusal or failure leaves it as it is.
void RegisterFrame::confirmDelete(const QString& title, const QString& text, std::function<QFuture<Outcome>()> call,
                                  const QString& successText, const Dialogs::ConfirmLook& look)
{
    QPointer<RegisterFrame> self(this);
    Dialogs::confirm(this, title, text, QStringLiteral("Delete"), true, [self, call, successText](bool yes) {
        if (!yes || !self)
            return;
        QFuture<Outcome> future;
        // The call itself may throw before any future exists.
        try {
            future = call();
        } catch (const std::exception& e) {
            SaveEnding::reportDelete(self, Saving::failure(QString::fromUtf8(e.what()), QString()), successText);
            return;
        }
        RegisterFrame* frame = self.data();
        HeldWrite::whenDone(frame, future, [frame, successText](const Outcome& done) {
            if (SaveEnding::reportDelete(frame, done, successText))
                frame->reloadAfterDelete();
        });
    }, look);
}

// Fills `screen` with the page frame around `body`. The screen must not have a layout yet, as a Qt
// widget takes only one.
ResponsiveLayout* RegisterFrame::mount(QWidget* screen, QWidget* body, const QString& currentRoute,
                                       const QString& title, QWidget* fab)
{
    auto* lay = new QVBoxLayout(screen);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ResponsiveLayout(body, currentRoute, new CustomAppBar(title, {}, false), fab, screen);
    lay->addWidget(frame);
    return frame;
}

QPushButton* RegisterFrame::floatingButton(const QString& text, std::function<void()> onClick, QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(QStringLiteral("add"), Qt::white, 20), text, parent);
    b->setObjectName(Dialogs::objectNameFor(text));
    // focusAfterDelete finds the button by this mark when the last row is gone.
    b->setProperty(kNewButton, true);
    b->setCursor(Qt::PointingHandCursor);
    if (text.isEmpty()) {
        // A "+" alone is a round button.
        b->setFixedSize(56, 56);
        b->setIconSize(QSize(26, 26));
        b->setIcon(Icons::icon(QStringLiteral("add"), Qt::white, 26));
        // A radius of 28 is half of the 56 pixel side, which makes the square a circle; padding
        // would take room from the icon.
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 28px; padding: 0; }")
                             .arg(Theme::rgba(Brand::green)));
    } else {
        b->setMinimumHeight(48);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 16px; padding: 12px 20px;"
                                        " font-weight: 600; }")
                             .arg(Theme::rgba(Brand::green)));
    }
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        if (onClick)
            onClick();
    });
    return b;
}

// Wraps a reader so that its windows arrive as compact tables. A failure of the reader skips this
// step and reaches readPage unchanged.
RegisterFrame::PageLoader::Read RegisterFrame::PageLoader::compacting(WindowRead windows)
{
    return [windows = std::move(windows)](const QString& search, const std::optional<Row>& after, int limit) {
        // Made compact where the window was read (the database thread): the
        // window thread only appends the blocks.
        return windows(search, after, limit).then([](Page page) {
            // A window that is compact already passes through. If fromRows answers none, the maps
            // stay in the page, and takePage accepts them just as well.
            if (!page.rows.isEmpty()) {
                if (std::optional<RowTable> table = RowTable::fromRows(page.rows)) {
                    page.table = std::move(*table);
                    page.rows.clear();
                }
            }
            return std::optional<Page>(std::move(page));
        });
    };
}

namespace {
// A whole table is asked for with no search and from the first row, as every
// reload asks; it answers one window and no more, its rows as maps or compactly.
template <typename Whole>
RegisterFrame::PageLoader::Read wholeWindowOf(std::function<QFuture<std::optional<Whole>>()> read)
{
    return [read = std::move(read)](const QString&, const std::optional<Row>&, int) {
        return read().then([](std::optional<Whole> whole) -> std::optional<RegisterFrame::Page> {
            if (!whole)
                return std::nullopt;
            RegisterFrame::Page page;
            // The two members differ in type, so only the branch that fits Whole is compiled.
            if constexpr (std::is_same_v<Whole, RowTable>)
                page.table = std::move(*whole);
            else
                page.rows = std::move(*whole);
            return page;
        });
    };
}
} // namespace

RegisterFrame::PageLoader::Read RegisterFrame::PageLoader::wholeRows(WholeRows read)
{
    return wholeWindowOf(std::move(read));
}

RegisterFrame::PageLoader::Read RegisterFrame::PageLoader::wholeTable(WholeTable read)
{
    return wholeWindowOf(std::move(read));
}

RegisterFrame::PageLoader RegisterFrame::apiLoader(const QString& endpoint, std::function<Rows(const QVariant&)> parse)
{
    return [endpoint, parse] {
        return ApiService().getApi(endpoint).then([parse](const QVariantMap& response) -> std::optional<Rows> {
            // An answer that is not ok counts as refused: takePage then keeps the rows shown so
            // far.
            if (!isOk(response))
                return std::nullopt;
            return parse(response.value(QStringLiteral("data")));
        });
    };
}

// Such a loader cannot refuse, as the rows are wrapped in an optional that is always filled; it
// can only fail by throwing.
RegisterFrame::PageLoader RegisterFrame::databaseLoader(std::function<Rows(DatabaseHandle&)> load)
{
    return [load] {
        return LocalDatabaseService::instance().run([load](DatabaseHandle& db) -> std::optional<Rows> { return load(db); });
    };
}

RegisterFrame::PageLoader RegisterFrame::tableLoader(std::function<RowTable(DatabaseHandle&)> load)
{
    return [load] {
        return LocalDatabaseService::instance().run(
            [load](DatabaseHandle& db) -> std::optional<RowTable> { return load(db); });
    };
}

// Reads on by key and not by a row count: if the last loaded row has key 57, the reader is given
// 57 and continues from there, so rows added or deleted meanwhile do not shift the next window. A
// first window gets no key. `keyColumn` has to name an integer column of the rows.
RegisterFrame::PageLoader RegisterFrame::pageLoader(PageReader read, const QString& keyColumn)
{
    return [read = std::move(read), keyColumn](const QString& search, const std::optional<Row>& after, int limit) {
        std::optional<qint64> beforeKey;
        if (after)
            beforeKey = Format::readInt(after->value(keyColumn));
        return LocalDatabaseService::instance().run(
            [read, search, beforeKey, limit](DatabaseHandle& db) { return read(db, search, beforeKey, limit); });
    };
}

// Adapts a reader that answers compact rows; they move straight into the page's table and are
// never spread into maps.
RegisterFrame::PageLoader RegisterFrame::windowLoader(WindowReader read, const QString& keyColumn)
{
    return pageLoader(
        [read = std::move(read)](DatabaseHandle& db, const QString& search, std::optional<qint64> beforeKey, int limit) {
            RegisterPage::Window window = read(db, search, beforeKey, limit);
            Page page;
            page.more = window.more;
            page.table = std::move(window.rows);
            return page;
        },
        keyColumn);
}

QColor RegisterFrame::editColor()
{
    return Brand::green;
}

// Edit comes first, which makes it the action that Enter runs when the register has no row action.
RegisterCell RegisterFrame::editDeleteCell(const Row& row, const QString& noun, std::function<void(const Row&)> edit,
                                           std::function<void(std::optional<qint64>)> remove)
{
    // The buttons outlive this call, so they keep their own copy of the row. `remove` is called
    // even without a readable id and is then given none, leaving the answer to the caller.
    const Row copy = row;
    const std::optional<qint64> id = idFromText(row.value(QStringLiteral("id")));
    RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete ") + noun, Brand::red,
                       [remove = std::move(remove), id] { remove(id); }};
    // Lets deleteRow tell this action from the others.
    del.isDelete = true;
    return RegisterCell::buttons({
        {QStringLiteral("edit"), QStringLiteral("Edit ") + noun, editColor(), [edit = std::move(edit), copy] { edit(copy); }},
        del,
    });
}
