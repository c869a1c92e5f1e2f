#include "widgets/register_frame.h"

#include "services/api_service.h"
#include "services/async.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"
#include "widgets/form_frame.h"
#include "widgets/register_table.h"
#include "widgets/responsive_layout.h"
#include "widgets/spinner.h"

#include <QByteArrayMatcher>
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
    const qsizetype at = out.size();
    out.append(utf8);
    for (char* c = out.data() + at, *end = out.data() + out.size(); c != end; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            *c = char(*c + ('a' - 'A'));
    }
}

void freeElsewhere(RegisterRows& rows);
} // namespace

void RegisterSearchIndex::addText(QByteArrayView utf8)
{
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
        const qsizetype row = qsizetype(std::upper_bound(m_starts.begin(), m_starts.end(), hit) - m_starts.begin()) - 1;
        if (row >= count)
            break;
        if (hit + query.size() <= m_starts.at(row + 1))
            rows.append(row);
        from = m_starts.at(row + 1);
    }
    return rows;
}

void RegisterRows::setSearchedTexts(SearchedTexts searched)
{
    m_searched = std::move(searched);
    m_searchedColumns.clear();
    m_index = {};
}

void RegisterRows::setSearchedColumns(const QStringList& columns)
{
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
        leaveCompact();
        appendLoaded(table.toRows());
        return;
    }
    const qsizetype first = m_table.size();
    m_table.appendRows(table);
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

qsizetype RegisterRows::shownIndexOf(const QString& column, const QVariant& value) const
{
    if (m_compact) {
        const int c = m_table.columnOf(column);
        for (qsizetype i = 0; c >= 0 && i < m_shownIndex.size(); ++i) {
            if (m_table.at(m_shownIndex.at(i), c) == value)
                return i;
        }
        return -1;
    }
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        if (m_shown.at(i).value(column) == value)
            return i;
    }
    return -1;
}

void RegisterRows::leaveCompact()
{
    if (!m_compact)
        return;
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

void RegisterRows::setIndex(RegisterSearchIndex index)
{
    if (index.size() == loadedCount())
        m_index = std::move(index);
}

void RegisterRows::buildIndex() const
{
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
    std::vector<std::pair<qsizetype, Row>> rows;
    rows.reserve(m_shownIndex.size());
    for (qsizetype i : std::as_const(m_shownIndex))
        rows.emplace_back(i, m_table.row(i));
    std::stable_sort(rows.begin(), rows.end(), [&less](const auto& a, const auto& b) { return less(a.second, b.second); });
    for (size_t k = 0; k < rows.size(); ++k)
        m_shownIndex[qsizetype(k)] = rows[k].first;
    m_shownRows.reset();
}

// ---------------------------------------------------------------- cells

RegisterCell RegisterCell::plain(const QString& text)
{
    RegisterCell c;
    c.text = text;
    return c;
}

RegisterCell RegisterCell::mutedText(const QString& text)
{
    RegisterCell c = plain(text);
    c.muted = true;
    return c;
}

RegisterCell RegisterCell::strong(const QString& text)
{
    RegisterCell c = plain(text);
    c.bold = true;
    return c;
}

RegisterCell RegisterCell::money(const QVariant& stored)
{
    RegisterCell c = strong(Format::money(stored));
    if (!Bounds::isStoredAmount(stored))
        c.color = Brand::red;
    return c;
}

RegisterCell RegisterCell::money(double amount)
{
    return money(QVariant(amount));
}

RegisterCell RegisterCell::chipOf(const QString& text, const QColor& color)
{
    RegisterCell c = plain(text);
    c.chip = true;
    c.chipColor = color;
    return c;
}

RegisterCell RegisterCell::badged(const QString& letter, const QString& text)
{
    RegisterCell c = plain(text);
    c.semiBold = true;
    c.lead = Lead::Badge;
    c.leadText = letter;
    c.leadColor = Brand::green;
    return c;
}

RegisterCell RegisterCell::iconText(const QString& icon, const QColor& iconColor, const QString& text, bool semiBold)
{
    RegisterCell c = plain(text);
    c.semiBold = semiBold;
    c.lead = Lead::Icon;
    c.leadText = icon;
    c.leadColor = iconColor;
    return c;
}

RegisterCell RegisterCell::tintedIconText(const QString& icon, const QColor& iconColor, const QString& text,
                                          bool semiBold)
{
    RegisterCell c = iconText(icon, iconColor, text, semiBold);
    c.lead = Lead::TintedIcon;
    return c;
}

RegisterCell RegisterCell::twoLines(const QString& first, const std::optional<QString>& second, const QColor& secondColor,
                                    int secondPixelSize, bool firstBold)
{
    RegisterCell c = plain(first);
    c.bold = firstBold;
    c.second = second;
    c.secondColor = secondColor;
    c.secondPixelSize = secondPixelSize;
    return c;
}

RegisterCell RegisterCell::picture(const QString& path, const QString& text)
{
    RegisterCell c = strong(text);
    c.lead = Lead::Picture;
    c.leadText = path;
    c.maxLines = 2;
    return c;
}

RegisterCell RegisterCell::buttons(const QList<RegisterAction>& actions)
{
    RegisterCell c;
    c.actions = actions;
    return c;
}

QString RegisterCell::readable() const
{
    QStringList parts;
    if (lead == Lead::Badge)
        parts << leadText;
    parts << text;
    if (second)
        parts << QString(*second).replace(QLatin1Char('\n'), QLatin1Char('|'));
    parts << tag;
    parts.removeAll(QString());
    return parts.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- model

void RegisterModel::setColumns(const QList<RegisterColumn>& columns, CellBuilder cells)
{
    beginResetModel();
    m_columns = columns;
    m_cells = std::move(cells);
    endResetModel();
}

void RegisterModel::rowsReplaced()
{
    m_cachedRow = -1;
    m_cachedData.clear();
    beginResetModel();
    endResetModel();
}

void RegisterModel::rowsAppended(int count, const std::function<void()>& append)
{
    if (count <= 0)
        return;
    const int first = rowCount();
    beginInsertRows({}, first, first + count - 1);
    append();
    endInsertRows();
}

void RegisterModel::setFetcher(std::function<bool()> canFetch, std::function<void()> fetch)
{
    m_canFetch = std::move(canFetch);
    m_fetch = std::move(fetch);
}

bool RegisterModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_canFetch && m_canFetch();
}

void RegisterModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && m_fetch)
        m_fetch();
}

RegisterCell RegisterModel::cell(int row, int column) const
{
    if (!m_cells || row < 0 || row >= m_rows->shownCount() || column < 0 || column >= m_columns.size())
        return {};
    if (row != m_cachedRow) {
        m_cachedData = m_rows->shownRow(row);
        m_cachedRow = row;
    }
    return m_cells(m_cachedData, column);
}

int RegisterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows->shownCount());
}

int RegisterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RegisterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column()).readable();
    case CellRole:
        return QVariant::fromValue(cell(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return int(m_columns.at(index.column()).alignment());
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment());
    return {};
}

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
    m_table = new RegisterTable(this, m_stack);
    m_table->setModel(m_model);
    m_stack->addWidget(m_table);
    m_column->addWidget(m_stack, 1);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const QList<RegisterColumn>& columns = m_model->columns();
        if (column < 0 || column >= columns.size() || !columns.at(column).less)
            return;
        m_sortAscending = m_sortColumn == column ? !m_sortAscending : true;
        m_sortColumn = column;
        m_table->horizontalHeader()->setSortIndicatorShown(true);
        m_table->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        render();
    });

    setLoading(true);
}

RegisterFrame::~RegisterFrame() = default;

QTableView* RegisterFrame::table() const
{
    return m_table;
}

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

void RegisterFrame::setSearchIconColour(const QColor& colour)
{
    m_searchIcon->setIcon(Icons::icon(QStringLiteral("search"), colour, 20));
    m_searchIcon->setProperty("colour", colour);
}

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

QLineEdit* RegisterFrame::releaseSearchField()
{
    m_searchRow->layout()->removeWidget(m_search);
    m_searchRow->hide();
    return m_search;
}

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

void RegisterFrame::setSummary(QWidget* summary)
{
    m_column->insertWidget(1, summary);
}

void RegisterFrame::setLoader(PageLoader loader, const QString& debugPrefix, int window)
{
    m_loader = std::move(loader);
    m_debugPrefix = debugPrefix;
    m_window = qMax(1, window);
    m_nextWindow = m_window;
    m_model->setFetcher([this] { return m_more && !m_fetching && !m_loading; },
                        [this] {
                            if (!m_more || m_fetching || m_loading || m_rows.shownCount() == 0)
                                return;
                            m_fetching = true;
                            readPage(m_pagedSearch, m_rows.lastLoaded(), PageUse::More);
                        });
}

void RegisterFrame::reportFailure(const std::exception& e) const
{
    qDebug().noquote() << m_debugPrefix + QString::fromUtf8(e.what());
}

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

void RegisterFrame::readPage(const QString& search, const std::optional<Row>& after, PageUse use)
{
    // A reload or a search starts over: windows still on their way are dropped.
    // No further window is read until the first one is here.
    if (use != PageUse::More)
        ++m_loadSerial;
    m_fetching = true;
    const int serial = m_loadSerial;
    QFuture<std::optional<Page>> future;
    try {
        future = m_loader.read(search, after, windowLimit(use));
    } catch (const std::exception& e) {
        reportFailure(e);
        m_fetching = false;
        m_more = false;
        endRead(use);
        return;
    }
    whenFinished(this, future, [this, serial, search, use](QFuture<std::optional<Page>> done) {
        if (serial != m_loadSerial)
            return;
        m_fetching = false;
        try {
            takePage(done.takeResult(), search, use);
        } catch (const std::exception& e) {
            reportFailure(e);
            // A failed window is not asked for again on every scroll.
            if (use == PageUse::More)
                m_more = false;
        }
        endRead(use);
    });
}

void RegisterFrame::takePage(std::optional<Page> page, const QString& search, PageUse use)
{
    if (!page) // refused: the lists stay as they are
        return;
    m_more = page->more;
    if (use == PageUse::More) {
        m_model->rowsAppended(int(page->size()), [&] {
            m_rows.appendLoaded(page->rows);
            m_rows.appendLoaded(std::move(page->table));
        });
        return;
    }
    replaceLoaded(std::move(*page));
    m_pagedSearch = search;
    // A new first window of a source read on starts at the top, not at the
    // end where the next would be read; a whole register keeps its place.
    if (!m_loader.isWhole())
        m_table->scrollToTop();
}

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
    if (use == PageUse::Reload) {
        setLoading(false);
        emit loadFinished();
    } else if (use == PageUse::Search) {
        render();
        emit searchApplied();
    }
}

void RegisterFrame::applySearch()
{
    m_searchTimer->stop();
    if (!m_loader.isWhole()) {
        readPage(m_search->text(), std::nullopt, PageUse::Search);
        return;
    }
    m_rows.filter(m_search->text());
    render();
    emit searchApplied();
}

void RegisterFrame::setLoading(bool loading)
{
    m_loading = loading;
    render();
}

void RegisterFrame::pushForm(QWidget* screen, const std::function<QWidget*()>& makeForm)
{
    Navigator* nav = Navigator::of(screen);
    if (!nav)
        return;
    nav->push(makeForm(), [frame = QPointer<RegisterFrame>(this)](const QVariant&) {
        if (frame)
            frame->reload();
    });
}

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
                     try {
                         if (const std::optional<Row> stored = done.result())
                             open(*stored);
                         else if (frame)
                             frame->reload(); // gone meanwhile
                     } catch (const std::exception& e) {
                         Notice::error(screen, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
                     }
                 });
}

namespace {
// The old rows are freed on a worker thread: a hundred thousand rows take
// long enough to free that the window would stall.
void freeElsewhere(RegisterRows& rows)
{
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
    if (!m_loader.isWhole() || m_indexing != IndexOffThread || m_rows.loadedCount() < kPauseFromRows
        || !m_rows.searchedTexts())
        return;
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
        if (serial != m_rowsSerial)
            return;
        try {
            m_rows.setIndex(done.result());
        } catch (...) {
            // The first search builds it instead.
        }
    });
}

void RegisterFrame::reload()
{
    if (!m_loader)
        return;
    m_searchTimer->stop();
    // Every row again, whatever the search holds.
    setLoading(true);
    readPage(QString(), std::nullopt, PageUse::Reload);
}

void RegisterFrame::render()
{
    if (m_sortColumn >= 0 && m_sortColumn < m_model->columns().size() && m_model->columns().at(m_sortColumn).less) {
        const auto less = m_model->columns().at(m_sortColumn).less;
        if (m_sortAscending)
            m_rows.sortShown(less);
        else
            m_rows.sortShown([less](const Row& a, const Row& b) { return less(b, a); });
    }
    m_model->rowsReplaced();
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

void RegisterFrame::activateRow(int row)
{
    if (m_onRow && row >= 0 && row < m_rows.shownCount())
        m_onRow(m_rows.shownRow(row));
}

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

QFuture<Outcome> RegisterFrame::unreadableId()
{
    QPromise<Outcome> p;
    p.start();
    p.addResult(Outcome::refused(QStringLiteral("Delete failed")));
    p.finish();
    return p.future();
}

void RegisterFrame::confirmDelete(const QString& title, const QString& text, std::function<QFuture<Outcome>()> call,
                                  const QString& successText, const Dialogs::ConfirmLook& look)
{
    QPointer<RegisterFrame> self(this);
    Dialogs::confirm(this, title, text, QStringLiteral("Delete"), true, [self, call, successText](bool yes) {
        if (!yes || !self)
            return;
        QFuture<Outcome> future;
        try {
            future = call();
        } catch (const std::exception& e) {
            Notice::error(self, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
            return;
        }
        RegisterFrame* frame = self.data();
        whenFinished(frame, future, [frame, successText](QFuture<Outcome> done) {
            Outcome outcome;
            try {
                outcome = done.result();
            } catch (const std::exception& e) {
                Notice::error(frame, QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
                return;
            }
            switch (outcome.kind) {
            case Outcome::Kind::Done:
                Notice::success(frame, successText);
                frame->reload();
                return;
            case Outcome::Kind::Refused:
                Notice::error(frame, outcome.message.isEmpty() ? QStringLiteral("Delete failed") : outcome.message);
                return;
            case Outcome::Kind::Failed:
                Notice::error(frame, outcome.message.isEmpty() ? QStringLiteral("Delete failed")
                                                               : QStringLiteral("Error: ") + outcome.message);
                return;
            }
        });
    }, look);
}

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
    b->setCursor(Qt::PointingHandCursor);
    if (text.isEmpty()) {
        // A "+" alone is a round button.
        b->setFixedSize(56, 56);
        b->setIconSize(QSize(26, 26));
        b->setIcon(Icons::icon(QStringLiteral("add"), Qt::white, 26));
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

RegisterFrame::PageLoader::Read RegisterFrame::PageLoader::compacting(WindowRead windows)
{
    return [windows = std::move(windows)](const QString& search, const std::optional<Row>& after, int limit) {
        // Made compact where the window was read (the database thread): the
        // window thread only appends the blocks.
        return windows(search, after, limit).then([](Page page) {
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
            if (!isOk(response))
                return std::nullopt;
            return parse(response.value(QStringLiteral("data")));
        });
    };
}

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

RegisterCell RegisterFrame::editDeleteCell(const Row& row, const QString& noun, std::function<void(const Row&)> edit,
                                           std::function<void(std::optional<qint64>)> remove)
{
    const Row copy = row;
    const std::optional<qint64> id = idFromText(row.value(QStringLiteral("id")));
    RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete ") + noun, Brand::red,
                       [remove = std::move(remove), id] { remove(id); }};
    del.isDelete = true;
    return RegisterCell::buttons({
        {QStringLiteral("edit"), QStringLiteral("Edit ") + noun, editColor(), [edit = std::move(edit), copy] { edit(copy); }},
        del,
    });
}
