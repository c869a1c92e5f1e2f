/*
 * Shows a loaded trial balance as one flat table, with a status banner above it and a grand-total
 * card below. Construction builds the widgets, draws them once from default figures and then
 * starts a load; the delivered result replaces m_figures, and render() refills banner, table and
 * footer from it. tableRows() flattens the groups into rows tagged with a kind, and the cell
 * callback and the row activation read that tag to tell headings, accounts and subtotals apart.
 * Picking another date goes through the same render and load.
 */
#include "views/accounting/trial_balance_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "views/accounting/accounting_date_field.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/accounting/party_ledger_screen.h"
#include "widgets/custom_app_bar.h"
#include "widgets/date_range_picker.h"
#include "widgets/figure_card.h"
#include "widgets/register_frame.h"
#include "widgets/register_table.h"
#include "widgets/responsive_layout.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace Statements;

namespace {
// Row key whose value is "group", "account" or "total". tableRows() writes it, the cell callback
// and openLedger() read it, so a new kind has to be considered in all three.
const QString kTrialBalanceKind = QStringLiteral("kind");
} // namespace

TrialBalanceScreen::TrialBalanceScreen(QWidget* parent) : StatementScreen(parent), m_asOfDate(Clock::now())
{
    setObjectName(QStringLiteral("trialBalanceScreen"));
    m_chip = new DateChip(QStringLiteral("asOfDate"), Theme::withAlpha(Qt::white, 0.2), Qt::white);
    m_chip->setToolTip(QStringLiteral("Select As Of Date"));
    connect(m_chip, &QAbstractButton::clicked, this, &TrialBalanceScreen::pickDate);

    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    m_banner = new StatusBanner(content);
    m_banner->setObjectName(QStringLiteral("balanceBanner"));
    col->addWidget(m_banner);

    m_table = new RegisterFrame(content);
    m_table->setObjectName(QStringLiteral("trialBalanceTable"));
    // The field's parent is hidden rather than the field alone, so whatever else sits in that
    // container disappears with it.
    m_table->searchField()->parentWidget()->hide();
    m_table->layout()->setContentsMargins(0, 0, 0, 0);
    m_table->setEmptyText(QStringLiteral("No data found for this date."));
    setTrialColumns();
    m_table->setRowHeight(44);
    m_table->setRowActivated([this](const Row& r) { openLedger(r); });
    col->addWidget(m_table, 1);

    addFooter(content, col);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(loadingStack(content), QStringLiteral("Trial Balance"),
                                        new CustomAppBar(QStringLiteral("Trial Balance"), {}, false, m_chip), nullptr,
                                        this));
    // Draws the default figures first, so date, banner and footer have content before a load has
    // delivered. The banner, table and footer must all exist by this point.
    render();
    fetchTrialBalance();
}

void TrialBalanceScreen::setTrialColumns()
{
    m_table->setColumns(
        {{.header = QStringLiteral("Ledger Account"), .minWidth = 240, .share = 4},
         {.header = QStringLiteral("Debit (Dr)"), .numeric = true, .minWidth = 140, .share = 2},
         {.header = QStringLiteral("Credit (Cr)"), .numeric = true, .minWidth = 140, .share = 2}},
        [](const Row& r, int column) -> RegisterCell {
            const QString kind = r.value(kTrialBalanceKind).toString();
            const QString name = r.value(QStringLiteral("name")).toString();
            if (kind == QLatin1String("group")) {
                // A heading has text in column 0 only; its amount columns stay empty instead of
                // showing a zero.
                if (column)
                    return RegisterCell::plain(QString());
                RegisterCell c = RegisterCell::iconText(QStringLiteral("folder"), Brand::green, name, true);
                c.color = Brand::green;
                return c;
            }
            const bool total = kind == QLatin1String("total");
            if (column == 0) {
                if (total) {
                    RegisterCell c = RegisterCell::mutedText(QStringLiteral("Total ") + name);
                    c.semiBold = true;
                    c.italic = true;
                    return c;
                }
                // The leading spaces indent an account under its group heading.
                return RegisterCell::plain(QStringLiteral("    ") + name);
            }
            // Column 1 reads the debit and the remaining column the credit. An account with debit
            // 250 and credit 0 shows 250.00 in the first and a blank in the second, because
            // amountCell() drops anything not above 0.
            const double amount = r.value(column == 1 ? QStringLiteral("debit") : QStringLiteral("credit")).toDouble();
            RegisterCell c = RegisterCell::plain(amountCell(amount));
            c.semiBold = total;
            c.muted = total;
            c.italic = total;
            return c;
        });
}

// The grand totals under the table, kept aligned with its columns.
void TrialBalanceScreen::addFooter(QWidget* content, QVBoxLayout* col)
{
    m_footer = new FigureCard(content);
    m_footer->setObjectName(QStringLiteral("grandTotal"));
    col->addWidget(m_footer);
    // The grand totals stand under their columns: each ends where its column's figures end.
    auto alignFooter = [this] {
        QTableView* table = m_table->table();
        // Not while the body is still being put together (or taken apart).
        if (!isAncestorOf(table) || !isAncestorOf(m_footer))
            return;
        // With no lines the table is not shown and its columns keep the
        // widths of whatever room it last had: the totals share the card.
        if (!table->isVisibleTo(this)) {
            m_footer->setCellRights({});
            return;
        }
        QHeaderView* header = table->horizontalHeader();
        QList<int> rights;
        for (int s = 0; s < header->count(); ++s) {
            // Right edge of the figures in viewport coordinates: the section's start, which
            // already follows the sideways scroll, plus its width, less the padding. A section
            // starting at 240 and 140 wide ends at 380, and its figures kPad before that.
            const int end = header->sectionViewportPosition(s) + header->sectionSize(s) - RegisterDelegate::kPad;
            // Viewport and footer sit in different branches of the widget tree, so the point goes
            // up to this screen and down again into the footer. Both mappings need this screen as
            // an ancestor, which the first test in the lambda ensures.
            rights << m_footer->mapFrom(this, table->viewport()->mapTo(this, QPoint(end, 0))).x();
        }
        m_footer->setCellRights(rights);
    };
    // The footer is the context object of these connections, so the lambda is no longer called
    // once the footer is destroyed.
    connect(m_table->table()->horizontalHeader(), &QHeaderView::sectionResized, m_footer, alignFooter);
    connect(m_table->table()->horizontalHeader(), &QHeaderView::geometriesChanged, m_footer, alignFooter);
    connect(m_table, &RegisterFrame::loadFinished, m_footer, alignFooter);
    // A narrow body scrolls sideways: the totals move with their columns.
    connect(m_table->table()->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, alignFooter);
}

QString TrialBalanceScreen::amountCell(double amount)
{
    return amount > 0 ? Format::fixed2(amount) : QString();
}

// Keeps the order of the loaded groups. A group with two accounts becomes four rows: heading, two
// accounts, subtotal. One without accounts still gives a heading and a subtotal. Subtotals are
// taken from the group as loaded, not added up here.
Rows TrialBalanceScreen::tableRows(const TrialBalance& tb)
{
    Rows rows;
    for (const TrialGroup& g : tb.groups) {
        rows.append(Row{{kTrialBalanceKind, QStringLiteral("group")}, {QStringLiteral("name"), g.name}});
        for (const TrialLine& a : g.accounts)
            rows.append(Row{{kTrialBalanceKind, QStringLiteral("account")},
                            {QStringLiteral("id"), a.id},
                            {QStringLiteral("name"), a.name},
                            {QStringLiteral("debit"), a.debit.rupees()},
                            {QStringLiteral("credit"), a.credit.rupees()}});
        rows.append(Row{{kTrialBalanceKind, QStringLiteral("total")},
                        {QStringLiteral("name"), g.name},
                        {QStringLiteral("debit"), g.totalDr.rupees()},
                        {QStringLiteral("credit"), g.totalCr.rupees()}});
    }
    return rows;
}

void TrialBalanceScreen::fetchTrialBalance()
{
    runLoad([](DatabaseHandle& db) { return loadTrialBalance(db); },
            [this](const TrialBalance& tb) {
                // Kept as a member so that a later render(), such as the one after a date change,
                // can draw without waiting for the database.
                m_figures = tb;
                render();
            },
            QStringLiteral("Error fetching offline trial balance: "));
}

void TrialBalanceScreen::pickDate()
{
    DateRangePicker::openSingle(this, QStringLiteral("Select As Of Date"), m_asOfDate.date(),
                                [this](const QDate& d) { setAsOfDate(d); });
}

void TrialBalanceScreen::setAsOfDate(const QDate& date)
{
    // The constructor stores the current time of day, while a pick stores midnight. The first pick
    // of today therefore normally passes this test and reloads; picking the same day again returns
    // here.
    if (date == m_asOfDate.date() && m_asOfDate.time() == QTime(0, 0))
        return;
    m_asOfDate = QDateTime(date, QTime(0, 0));
    // Shows the new date at once over the figures already held; the load started next draws again
    // when it delivers.
    render();
    fetchTrialBalance();
}

void TrialBalanceScreen::render()
{
    const QString asOf = shortDate(m_asOfDate.date());
    m_chip->setText(asOf);
    // Another date can need another width, so the layout is told to ask the chip for its size
    // again.
    m_chip->updateGeometry();
    m_banner->setStatus(m_figures.isBalanced,
                        m_figures.isBalanced ? QStringLiteral("BOOKS ARE BALANCED") : QStringLiteral("OUT OF BALANCE"),
                        QStringLiteral("As of ") + asOf);
    const Rows rows = tableRows(m_figures);
    // The rows are already in memory, so the loader hands back a finished future with its own copy
    // of them. It has to be replaced on each render, since the old one still holds the earlier
    // rows.
    m_table->setLoader([rows] { return QtFuture::makeReadyFuture(std::optional<Rows>(rows)); }, QString());
    m_table->reload();
    auto amount = [](Money v) { return CardText{Format::money(v), {}, 15, true, Qt::AlignRight}; };
    // Three cells, to match the table's three columns and the three right edges that addFooter()
    // passes to the card.
    m_footer->setLines({{{CardText{QStringLiteral("GRAND TOTAL"), {}, 15, true}, amount(m_figures.totalDebit),
                          amount(m_figures.totalCredit)}}});
}

void TrialBalanceScreen::openLedger(const Row& line)
{
    // Headings and subtotals can be activated too, but have no ledger to open.
    if (line.value(kTrialBalanceKind).toString() != QLatin1String("account"))
        return;
    bool ok = false;
    // The id is read through its text form; one that does not parse as a whole number opens
    // nothing.
    const qint64 id = line.value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (!ok)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PartyLedgerScreen(id));
}
