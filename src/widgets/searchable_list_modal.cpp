/*
 * Runs a searchable pick-list that is shown as a centred dialog or as a bottom sheet. The rows
 * given in the options are kept whole, and typing rebuilds a filtered copy of them; the list model
 * reads that copy and a delegate paints it. Clicks and the Enter key both end in one selection
 * method, which hands the chosen row to the caller's callback and then signals that the panel is
 * finished. The host dialog turns that signal, or a dismissal, into accept or reject. Row numbers
 * used along this path count filtered rows, not the caller's original ones.
 */
#include "widgets/searchable_list_modal.h"

#include "services/format.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/breakpoints.h"

#include <QAbstractListModel>

#include <cmath>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kDialogMaxWidth = 450;
constexpr int kDialogMaxHeight = 600;
constexpr int kDialogRadius = 16;
constexpr int kSheetRadius = 24;
constexpr double kSheetFraction = 0.75;
// Pixels the pointer must travel downwards from the press before the sheet asks to be dismissed.
constexpr int kDragCloseDistance = 80;

constexpr int SubtitleRole = SearchableListModal::SubtitleRole;
constexpr int PriceRole = SearchableListModal::PriceRole;

// These three read the theme at each call, so a caller that paints with them gets the colours in
// force at that moment.
QColor panelColor() { return Theme::isDark() ? Brand::darkSurface : QColor(Qt::white); }
QColor panelText() { return Theme::isDark() ? QColor(Qt::white) : Brand::text; }
QColor subtitleGrey() { return Theme::isDark() ? Theme::withAlpha(Qt::white, 0.6) : Brand::muted; }
} // namespace

// Rows of the pick-list, read straight from the modal's filtered list so that
// rows are only turned into text when the view paints them.
class SearchableListModel : public QAbstractListModel {
public:
    // The const_cast serves only the QObject parent, which must be non-const and owns the model;
    // rows are read through the const pointer.
    explicit SearchableListModel(const SearchableListModal* modal)
        : QAbstractListModel(const_cast<SearchableListModal*>(modal)), m_modal(modal)
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(m_modal->filteredItems().size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Row& item = m_modal->filteredItems().at(index.row());
        switch (role) {
        case Qt::DisplayRole: return m_modal->displayTextOf(item);
        case SubtitleRole: {
            // No subtitle becomes an invalid QVariant, while an empty one stays a valid empty
            // string. The delegate tests validity, so an empty subtitle still gets the taller
            // two-line row.
            const auto sub = m_modal->subtitleOf(item);
            return sub ? QVariant(*sub) : QVariant();
        }
        case PriceRole: {
            const auto price = m_modal->priceTextOf(item);
            return price ? QVariant(*price) : QVariant();
        }
        default: return {};
        }
    }
    // The view drops its indexes, the current row among them, and asks for the rows anew.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const SearchableListModal* m_modal;
};

namespace {
// Measures and paints one row. It keeps a pointer to the modal's own options rather than a copy,
// and asks the view which row is current, because the list runs without a selection.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const SearchableListModal::Options* options, const QListView* view)
        : QStyledItemDelegate(const_cast<QListView*>(view)), m_options(options), m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Must agree with the validity test in paint(), or two lines would be drawn into a
        // one-line height.
        const bool twoLines = index.data(SubtitleRole).isValid();
        int h = 0;
        if (m_options->denseRows)
            h = twoLines ? 54 : 42;
        else
            h = twoLines ? 72 : 56;
        return {option.rect.width(), h};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // One pixel off the top and bottom leaves a gap of two between the backgrounds of
        // neighbouring rows.
        const QRect r = option.rect.adjusted(2, 1, -2, -1);
        const bool current = m_view->currentIndex() == index;
        if (option.state & QStyle::State_MouseOver || current) {
            QPainterPath path;
            path.addRoundedRect(r, 10, 10);
            p->fillPath(path, Theme::isDark() ? Theme::withAlpha(Qt::white, 0.08) : Brand::paleSlate);
        }
        if (current) {
            // The row Enter picks: tinted and edged in the brand colour.
            QPainterPath path;
            // Inset by half the 1.5 pen width, so that the outline stays inside the row's rounded
            // background.
            path.addRoundedRect(QRectF(r).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
            p->fillPath(path, Theme::withAlpha(Brand::green, 0.14));
            p->setPen(QPen(Brand::green, 1.5));
            p->drawPath(path);
        }
        const QRect inner = r.adjusted(12, 0, -12, 0);
        QString price = index.data(PriceRole).toString();
        int priceWidth = 0;
        // The price is drawn first because the title gets what is left: a price 60 pixels wide
        // takes 72 with its gap of 12, and the title and subtitle are elided to the remainder.
        if (index.data(PriceRole).isValid()) {
            QFont pf = option.font;
            pf.setPixelSize(14);
            pf.setBold(true);
            p->setFont(pf);
            priceWidth = QFontMetrics(pf).horizontalAdvance(price) + 12;
            p->setPen(Brand::green);
            p->drawText(inner, Qt::AlignRight | Qt::AlignVCenter, price);
        }
        const QRect textRect = inner.adjusted(0, 0, -priceWidth, 0);
        QFont tf = option.font;
        tf.setPixelSize(m_options->denseRows ? 14 : 15);
        tf.setWeight(QFont::DemiBold);
        const QFontMetrics tfm(tf);
        const QString title = tfm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
        const QVariant sub = index.data(SubtitleRole);
        p->setPen(panelText());
        p->setFont(tf);
        if (!sub.isValid()) {
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        } else {
            QFont sf = option.font;
            sf.setPixelSize(12);
            const QFontMetrics sfm(sf);
            const int total = tfm.height() + 2 + sfm.height();
            // Centres title, gap of 2 and subtitle as one block. In a dense row of 54 the painted
            // rect is 52 high; with lines of 17 and 15 the total is 34, so the title starts 9
            // below its top.
            const int top = textRect.top() + (textRect.height() - total) / 2;
            p->drawText(QRect(textRect.left(), top, textRect.width(), tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        title);
            p->setFont(sf);
            p->setPen(m_options->subtitleColor.isValid() ? m_options->subtitleColor : subtitleGrey());
            p->drawText(QRect(textRect.left(), top + tfm.height() + 2, textRect.width(), sfm.height()),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        sfm.elidedText(sub.toString(), Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }

private:
    const SearchableListModal::Options* m_options;
    const QListView* m_view;
};

// The row Enter picks: the list's current row, -1 when none.
int currentRowOf(const QListView* list)
{
    const QModelIndex i = list->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Makes `row` current and scrolls to it, clamping to the list's ends, so callers may pass numbers
// out of range. With 10 rows, row 8 and a page of 5, the 13 becomes 9; Up with nothing marked
// passes -2 and marks row 0. An empty list is left alone.
void markRow(QListView* list, int row)
{
    const int n = list->model()->rowCount();
    if (n == 0)
        return;
    const QModelIndex i = list->model()->index(qBound(0, row, n - 1), 0);
    list->setCurrentIndex(i);
    list->scrollTo(i);
    list->viewport()->update();
}

// Up, Down, Page Up/Down move the marked row and Enter picks it, from the
// search line as from the list.
class ListKeys : public QObject {
public:
    ListKeys(SearchableListModal* modal, QListView* list) : QObject(modal), m_modal(modal), m_list(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        // Keys with Shift, Ctrl or Alt pass through to the widget, so Shift or Ctrl with an arrow
        // keeps its usual meaning there. The keypad flag is ignored, which lets the keypad's Enter
        // and arrows work too.
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const int at = currentRowOf(m_list);
        // A page is estimated at 48 pixels a row, whatever the real heights: a viewport of 480
        // moves 10 rows. At least 1, so the key moves even in a very low list.
        const int page = qMax(1, m_list->viewport()->height() / 48);
        switch (e->key()) {
        case Qt::Key_Down: markRow(m_list, at + 1); return true;
        case Qt::Key_Up: markRow(m_list, at - 1); return true;
        case Qt::Key_PageDown: markRow(m_list, at + page); return true;
        case Qt::Key_PageUp: markRow(m_list, at - page); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (at >= 0)
                m_modal->selectRow(at);
            // Enter is consumed even when no row is marked, so it does not travel on to the dialog
            // around the list.
            return true;
        default: return false;
        }
    }

private:
    SearchableListModal* m_modal;
    QListView* m_list;
};
} // namespace

SearchableListModal::SearchableListModal(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("searchableListModal"));
    setAttribute(Qt::WA_StyledBackground, false);
    // Without search keys of its own, the list is searched by the text it displays.
    if (m_options.searchKeys.isEmpty())
        m_options.searchKeys = {m_options.displayKey};

    auto* lay = new QVBoxLayout(this);
    // The sheet's larger top margin leaves room for the drag handle that paintEvent draws from 12
    // to 16.
    lay->setContentsMargins(20, m_options.isDesktop ? 20 : 32, 20, 16);
    lay->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    m_title = new QLabel(m_options.title, this);
    m_title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(m_title, 1);
    // Only the dialog has a close button; the sheet is dragged down instead.
    if (m_options.isDesktop) {
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("close"));
        close->setToolTip(QStringLiteral("Close"));
        close->setIcon(Icons::icon(QStringLiteral("close"), Theme::isDark() ? Qt::white : Brand::muted, 22));
        close->setIconSize(QSize(22, 22));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, &SearchableListModal::dismissRequested);
        titleRow->addWidget(close);
    }
    lay->addLayout(titleRow);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchController"));
    m_search->setPlaceholderText(m_options.searchHint);
    m_search->setClearButtonEnabled(false);
    if (m_options.showSearchIcon)
        m_search->addAction(Icons::icon(QStringLiteral("search"), Brand::muted, 20), QLineEdit::LeadingPosition);
    lay->addWidget(m_search);

    auto* area = new QWidget(this);
    m_stack = new QStackedLayout(area);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    m_list = new QListView(area);
    m_list->setObjectName(QStringLiteral("itemsList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    // Rows with a subtitle are taller than rows without, so one row's height cannot stand for them
    // all.
    m_list->setUniformItemSizes(false);
    // Rows are laid out in batches as they scroll into reach: a list of ten
    // thousand opens without measuring every row first.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The marked row is the view's current index, not a selection; RowDelegate paints it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegate(new RowDelegate(&m_options, m_list));
    m_model = new SearchableListModel(this);
    m_list->setModel(m_model);
    m_empty = new QLabel(area);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setText(m_options.emptyText.value_or(QString()));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    lay->addWidget(area, 1);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    auto* keys = new ListKeys(this, m_list);
    // The filter sits on both widgets, so the arrows move the mark while the focus stays in the
    // search line.
    m_search->installEventFilter(keys);
    m_list->installEventFilter(keys);
    // The search follows every change of the field, the first keystroke included.
    connect(m_search, &QLineEdit::textChanged, this, [this] { filterList(); });

    // Opens with all rows and none marked. filterList is not run here, so the search index is
    // first built when the text changes.
    m_filtered = m_options.items;
    m_model->reset();
    updateEmptyState();
    applyTheme();
    setFocusProxy(m_search);
}

QDialog* SearchableListModal::show(QWidget* parent, Options options)
{
    // Presented by the shared in-window host: a centred dialog, or a sheet on
    // three quarters of the window's height.
    const bool desktop = options.isDesktop;
    OverlayHost::Options placement;
    placement.placement = desktop ? OverlayHost::Placement::Centre : OverlayHost::Placement::Sheet;
    placement.maxWidth = kDialogMaxWidth;
    // Least and greatest width are the same number. For the heights, each placement fills in its
    // own setting, a maximum or a fraction, and leaves the other at 0.
    placement.minWidth = kDialogMaxWidth;
    placement.maxHeight = desktop ? kDialogMaxHeight : 0;
    placement.sheetFraction = desktop ? 0.0 : kSheetFraction;
    auto* host = new OverlayHost(parent, placement);
    host->setObjectName(QStringLiteral("searchableListDialog"));
    // A choice reaches its form only while that form lives: the host closes
    // as the form goes, and a choice already under way then reaches nothing.
    if (parent && options.onSelected) {
        // The caller's callback is moved into the new lambda before the lambda takes its place in
        // the options. Both QPointers turn null when their widget is destroyed. The host must
        // exist by now to be captured, and the options must be wrapped before they are moved into
        // the panel.
        options.onSelected = [opener = QPointer<QWidget>(parent), shownIn = QPointer<OverlayHost>(host),
                              chosen = std::move(options.onSelected)](const QVariant& id, const QString& text,
                                                                      const Row& item) {
            if (opener && shownIn && !shownIn->isDropped())
                chosen(id, text, item);
        };
    }
    auto* panel = new SearchableListModal(std::move(options), host);
    host->setPanel(panel);
    // The returned dialog's result tells the two endings apart: rejected when dismissed, accepted
    // after a choice.
    connect(panel, &SearchableListModal::dismissRequested, host, &QDialog::reject);
    connect(panel, &SearchableListModal::selectionFinished, host, &QDialog::accept);
    host->open();
    panel->searchField()->setFocus(Qt::OtherFocusReason);
    return host;
}

// Judged by the width of the whole window, not of the widget passed in; without a widget the
// answer is desktop.
bool SearchableListModal::isDesktopFor(const QWidget* anyWidgetOfWindow)
{
    if (!anyWidgetOfWindow)
        return true;
    return Breakpoints::isDesktopPicker(anyWidgetOfWindow->window()->width());
}

QString SearchableListModal::textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return Format::plain(value);
}

QString SearchableListModal::displayTextOf(const Row& item) const
{
    return textOf(item.value(m_options.displayKey));
}

// Three cases to keep apart: no builder or no value gives a one-line row, and a returned text
// gives a two-line row, even when it is empty.
std::optional<QString> SearchableListModal::subtitleOf(const Row& item) const
{
    if (!m_options.subtitleBuilder)
        return std::nullopt;
    return m_options.subtitleBuilder(item);
}

// No price key, or a row whose price is missing or null, gives no price at all, so the title may
// use the full width.
std::optional<QString> SearchableListModal::priceTextOf(const Row& item) const
{
    if (!m_options.priceKey)
        return std::nullopt;
    const QVariant v = item.value(*m_options.priceKey);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    // Two decimals as every other amount, more only where the stored price has
    // them (a rate is kept to the fourth place); a text that is no number shows as stored.
    double amount = 0;
    if (Format::tryReadNumber(v, &amount) && std::isfinite(amount)) {
        // Takes the fewest places, from 2 to 6, that read back as the same number: 12.5 shows as
        // ₹12.50, while 0.0375 fails at two and three places and shows as ₹0.0375. A number that
        // needs more than six falls through to its stored text.
        for (int places = 2; places <= 6; ++places) {
            const QString shown = Format::fixed(amount, places);
            if (shown.toDouble() == amount)
                return QStringLiteral("₹") + shown;
        }
    }
    return QStringLiteral("₹") + textOf(v);
}

void SearchableListModal::filterList()
{
    // Neither trimmed nor tokenised: spaces take part in the match.
    const QString query = m_search->text().toLower();
    // The searched texts of every row, lower-cased once (each key's text on
    // its own line, as a typed query holds no line break).
    if (m_searchIndex.size() != m_options.items.size()) {
        // Entry i of the index belongs to item i, so both must keep the same order. The index is
        // reused for later keystrokes while the counts match.
        m_searchIndex.clear();
        m_searchIndex.reserve(m_options.items.size());
        for (const Row& item : std::as_const(m_options.items)) {
            QStringList texts;
            for (const QString& key : std::as_const(m_options.searchKeys))
                texts << textOf(item.value(key));
            // The line break keeps a match inside one key: "Rice" and "R12" become "rice" and
            // "r12" on separate lines, so the query "e r" does not match across them.
            m_searchIndex << texts.join(QLatin1Char('\n')).toLower();
        }
    }
    Rows kept;
    for (qsizetype i = 0; i < m_options.items.size(); ++i) {
        // Every text contains the empty string, so clearing the field brings all rows back, in
        // their original order.
        if (!m_options.searchKeys.isEmpty() && m_searchIndex.at(i).contains(query))
            kept.append(m_options.items.at(i));
    }
    m_filtered = std::move(kept);
    // Comes after m_filtered is replaced, since the model reads its rows from there, and before a
    // row is marked, since the reset clears the current row.
    m_model->reset();
    updateEmptyState();
    // Once something is typed, Enter picks the first match.
    if (!query.isEmpty())
        markRow(m_list, 0);
}

// The common end of a click and of Enter. The index counts filtered rows; one out of range is
// ignored, so nothing is chosen and the panel stays open.
void SearchableListModal::selectRow(int filteredIndex)
{
    if (filteredIndex < 0 || filteredIndex >= m_filtered.size())
        return;
    // Held by value so that a callback which reopens or refilters cannot pull
    // the row out from under us.
    const Row item = m_filtered.at(filteredIndex);
    // The callback may destroy this modal; the guard then keeps the signal from being emitted on a
    // deleted object.
    const QPointer<SearchableListModal> self(this);
    // The callback runs before selectionFinished, which closes the host in show(), so the choice
    // is delivered while the dialog is still up.
    if (m_options.onSelected)
        m_options.onSelected(item.value(m_options.idKey), displayTextOf(item), item);
    if (self)
        emit selectionFinished();
}

void SearchableListModal::updateEmptyState()
{
    // Without an emptyText the list page stays in front and is simply blank.
    const bool showEmpty = m_filtered.isEmpty() && m_options.emptyText.has_value();
    m_stack->setCurrentWidget(showEmpty ? static_cast<QWidget*>(m_empty) : m_list);
}

// Writes the colours into style sheets, which keep them until this runs again, whereas the row
// delegate and paintEvent ask the theme at each paint.
void SearchableListModal::applyTheme()
{
    const bool dark = Theme::isDark();
    m_title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700; color: %1; background: transparent;")
                               .arg(Theme::rgba(panelText())));
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 12px; padding: 10px 12px; "
                       "font-size: 14px; }")
            .arg(Theme::rgba(dark ? Theme::withAlpha(Qt::white, 0.08) : Brand::paleSlate),
                 Theme::rgba(panelText())));
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; color: %1; }")
                              .arg(Theme::rgba(panelText())));
    m_empty->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(Theme::rgba(subtitleGrey())));
}

// The panel draws its own background and shape, as the host supplies only the placement; the sheet
// also gets its handle here.
void SearchableListModal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    if (m_options.isDesktop) {
        path.addRoundedRect(r, kDialogRadius, kDialogRadius);
    } else {
        // Only the two top corners are rounded.
        const double k = kSheetRadius;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + k);
        // The corner itself is the control point: with a radius of 24 the curve runs from (0, 24)
        // to (24, 0). The path starts and ends at the foot, whose corners stay square.
        path.quadTo(r.left(), r.top(), r.left() + k, r.top());
        path.lineTo(r.right() + 1 - k, r.top());
        path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + k);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
    }
    p.fillPath(path, panelColor());
    if (!m_options.isDesktop) {
        // Drag handle: 40 x 4, 12 below the top edge.
        const QRectF handle((width() - 40) / 2.0, 12, 40, 4);
        QPainterPath hp;
        // A radius of 2 on a height of 4 gives the handle fully round ends.
        hp.addRoundedRect(handle, 2, 2);
        p.fillPath(hp, Theme::isDark() ? Theme::withAlpha(Qt::white, 0.3) : Brand::slateHandle);
    }
}

void SearchableListModal::mousePressEvent(QMouseEvent* e)
{
    // The sheet is dragged down by its top band (handle and title).
    if (!m_options.isDesktop && e->position().y() < 64)
        m_dragStartY = int(e->globalPosition().y());
    // Accepted whether or not a drag began, so the press is not passed on to the widget behind the
    // panel.
    e->accept();
}

void SearchableListModal::mouseMoveEvent(QMouseEvent* e)
{
    // Measured in global coordinates from the press: pressed at 300, the sheet is dismissed at
    // 380. An upward move gives a negative distance and does nothing. The start is cleared before
    // the signal, so further moves of the same drag do not send it again.
    if (m_dragStartY && e->globalPosition().y() - *m_dragStartY >= kDragCloseDistance) {
        m_dragStartY.reset();
        emit dismissRequested();
    }
    e->accept();
}

void SearchableListModal::mouseReleaseEvent(QMouseEvent* e)
{
    // A shorter drag is forgotten on release, and the next one is measured from its own press.
    m_dragStartY.reset();
    e->accept();
}

void SearchableListModal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Puts the cursor in the search line at each showing, so typing filters without a click first.
    m_search->setFocus(Qt::OtherFocusReason);
}
