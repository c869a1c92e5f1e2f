/*
 * Builds the profit and loss statement as a column of cards and refills them for a chosen range of
 * dates. The constructor lays out the cards, sets the range to the current month so far, and
 * starts the first load. fetchPL reads the statement through runLoad, stores it in m_statement and
 * calls render, which rewrites the cards from that statement and the two dates. A new range
 * follows the same path through setRange. The cards have to exist before render runs, since it
 * writes to them without a check.
 */
#include "views/accounting/profit_loss_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "views/accounting/accounting_date_field.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/custom_app_bar.h"
#include "widgets/date_range_picker.h"
#include "widgets/figure_card.h"
#include "widgets/responsive_layout.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Statements;

namespace {

// One statement line: the label on the left, "₹" and the amount on the right;
// header and subtotal lines stand out.
CardLine line(const QString& label, Money amount, const QColor& color = {}, bool strong = false)
{
    const int size = strong ? 15 : 14;
    return CardLine{{CardText{label, color, size, strong}, CardText{Format::money(amount), color, size, strong, Qt::AlignRight}}};
}

// An invalid colour, which is what the default argument gives, falls back to the muted text
// colour.
CardLine profitLossHeading(const QString& text, const QColor& color = {})
{
    return CardLine{{CardText{text, color.isValid() ? color : Theme::mutedText(), 13, true}}};
}

// A line with no texts and its second member set; render places it between groups of figures.
const CardLine kDivider{{}, true};

FigureCard* card(QWidget* parent, const QString& name)
{
    auto* c = new FigureCard(parent);
    c->setObjectName(name);
    return c;
}

} // namespace

ProfitLossScreen::ProfitLossScreen(QWidget* parent) : StatementScreen(parent)
{
    setObjectName(QStringLiteral("profitLossScreen"));
    // The range runs from midnight on the first of the month to the present moment: opened on 15
    // April 2025 at 10:30, it is 1 April 00:00 to 15 April 10:30. Loading and the period text use
    // the date parts alone.
    const QDateTime now = Clock::now();
    m_start = QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    m_end = now;

    auto* range = new QToolButton;
    range->setObjectName(QStringLiteral("filterByDateRange"));
    range->setToolTip(QStringLiteral("Filter by Date Range"));
    range->setIcon(Icons::icon(QStringLiteral("date_range"), Qt::white, 24));
    range->setIconSize(QSize(24, 24));
    range->setCursor(Qt::PointingHandCursor);
    connect(range, &QToolButton::clicked, this, &ProfitLossScreen::pickDateRange);

    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(12);
    m_period = card(inner, QStringLiteral("period"));
    m_period->setColors(Theme::withAlpha(Brand::blue, 0.10), Theme::withAlpha(Brand::blue, 0.25));
    m_trading = card(inner, QStringLiteral("tradingAccount"));
    m_gross = card(inner, QStringLiteral("grossProfit"));
    m_account = card(inner, QStringLiteral("profitLossAccount"));
    m_net = card(inner, QStringLiteral("netProfit"));
    // These colours are set once, as render changes the net band's text and ink but not its
    // background. The gross band is recoloured with each result instead.
    m_net->setColors(Brand::text, Brand::text);
    // Each result is a band at the foot of its account's card.
    const auto joined = [col](FigureCard* card, FigureCard* band) {
        card->setJoined(false, true);
        band->setJoined(true, false);
        auto* pair = new QVBoxLayout;
        // Zero spacing makes card and band touch, so the two read as one block.
        pair->setSpacing(0);
        pair->addWidget(card);
        pair->addWidget(band);
        col->addLayout(pair);
    };
    col->addWidget(m_period);
    joined(m_trading, m_gross);
    col->addSpacing(8);
    joined(m_account, m_net);
    // The stretch takes up spare height, keeping the cards at the top of a tall window.
    col->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(CatalogueWidgets::centred(inner, 800));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(loadingStack(scroll), QStringLiteral("Reports"),
                                        new CustomAppBar(QStringLiteral("Profit & Loss A/c"), {}, false, range), nullptr,
                                        this));
    // Rendering first puts the period and the default figures on the cards, so they are filled
    // even if the first load fails. The load comes after loadingStack has built the stack, so its
    // spinner can show at once.
    render();
    fetchPL();
}

QString ProfitLossScreen::periodText(const QDate& start, const QDate& end)
{
    return QStringLiteral("Period: ") + shortDate(start) + QStringLiteral("  TO  ") + shortDate(end);
}

void ProfitLossScreen::fetchPL()
{
    // The dates are copied into locals and captured by value because the work runs on the database
    // thread; a range changed meanwhile cannot alter a load already started.
    const QDate start = m_start.date();
    const QDate end = m_end.date();
    runLoad([start, end](DatabaseHandle& db) { return loadProfitLoss(db, start, end); },
            [this](const ProfitLoss& pl) {
                m_statement = pl;
                render();
            },
            QStringLiteral("Error fetching offline P&L: "));
}

void ProfitLossScreen::pickDateRange()
{
    DateRangePicker::open(this, QStringLiteral("Filter by Date Range"), m_start.date(), m_end.date(),
                          [this](const QDate& s, const QDate& e) { setRange(s, e); });
}

void ProfitLossScreen::setRange(const QDate& start, const QDate& end)
{
    m_start = QDateTime(start, QTime(0, 0));
    m_end = QDateTime(end, QTime(0, 0));
    // The period text changes at once, while m_statement still holds the previous range's figures
    // until the new load is applied.
    render();
    fetchPL();
}

void ProfitLossScreen::render()
{
    const ProfitLoss& s = m_statement;
    m_period->setLines({{{CardText{periodText(m_start.date(), m_end.date()), Brand::blue, 14, true, Qt::AlignHCenter}}}});

    m_trading->setLines({profitLossHeading(QStringLiteral("TRADING ACCOUNT")), kDivider,
                         line(QStringLiteral("Sales Accounts"), s.salesTotal, {}, true), kDivider,
                         line(QStringLiteral("Closing Stock"), s.closingStockValue, {}, true), kDivider,
                         line(QStringLiteral("Less: Purchase Accounts"), s.purchaseTotal, Brand::red, true)});
    // Zero counts as a profit. The sign picks the wording and colour, and the band then shows the
    // absolute value: -500 reads GROSS LOSS with 500 in red.
    const bool grossProfit = s.grossProfit >= Money();
    const QColor grossInk = grossProfit ? Brand::emerald : Brand::red;
    m_gross->setColors(Theme::withAlpha(grossInk, 0.12), Theme::withAlpha(grossInk, 0.35));
    m_gross->setLines({line(grossProfit ? QStringLiteral("GROSS PROFIT") : QStringLiteral("GROSS LOSS"),
                            s.grossProfit.abs(), grossInk, true)});

    // The figure brought down keeps its sign here, unlike in the band above, because no wording on
    // this line tells a loss from a profit.
    QList<CardLine> account{profitLossHeading(QStringLiteral("PROFIT & LOSS ACCOUNT")), kDivider,
                            line(QStringLiteral("Gross Profit b/d"), s.grossProfit, {}, true), kDivider};
    // An empty group is left out whole, with its heading and total, so the card grows and shrinks
    // with the data.
    if (!s.otherIncome.items.isEmpty()) {
        account << profitLossHeading(QStringLiteral("Indirect Incomes"), Brand::green);
        for (const StatementItem& i : s.otherIncome.items)
            account << line(QStringLiteral("   ") + i.name, i.balance);
        account << line(QStringLiteral("Total Indirect Incomes"), s.otherIncome.total, {}, true) << kDivider;
    }
    if (!s.indirectExpenses.items.isEmpty()) {
        account << profitLossHeading(QStringLiteral("Indirect Expenses"), Brand::red);
        for (const StatementItem& i : s.indirectExpenses.items)
            account << line(QStringLiteral("   ") + i.name, i.balance);
        account << line(QStringLiteral("Total Indirect Expenses"), s.indirectExpenses.total, Brand::red, true);
    }
    m_account->setLines(account);

    const bool netProfit = s.netProfit >= Money();
    // Lightened shades keep the result readable on the net band's fixed fill, which is the text
    // colour itself.
    const QColor accent = netProfit ? Brand::green.lighter(135) : Brand::red.lighter(125);
    m_net->setLines({line(netProfit ? QStringLiteral("NET PROFIT") : QStringLiteral("NET LOSS"), s.netProfit.abs(),
                          accent, true)});
}
