/*
 * Draws a balance sheet as two cards, liabilities and assets, with a banner above them that says
 * whether the statement is balanced. Data takes one path: fetchBalanceSheet loads a statement, its
 * callback stores it in m_statement, and render passes that to fillSide once for each card.
 * fillSide throws away a card's old widgets and builds new ones, so nothing on the cards outlives
 * a load. The constructor must have made the chip, the banner and both side layouts before the
 * first render, since render writes to them all.
 */
#include "views/accounting/balance_sheet_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/custom_app_bar.h"
#include "widgets/date_range_picker.h"
#include "widgets/figure_card.h"
#include "widgets/responsive_layout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

using namespace Statements;

namespace {

// Least room in pixels, after the sidebar and margins are taken off, at which the two cards stand
// beside each other; below it they are stacked.
constexpr int kSideBySide = 900;

// A card behind a side's lines.
class SideCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp and
        // is not cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, Theme::surface());
        p.setPen(Theme::border());
        p.drawPath(path);
    }
};

// The tile's line: chevron, group name and "₹" total.
class TileHeader : public QAbstractButton {
public:
    TileHeader(const QString& name, Money total, QWidget* parent) : QAbstractButton(parent), m_name(name), m_total(total)
    {
        setObjectName(QStringLiteral("groupTile"));
        // Being checkable, the button keeps the expanded state itself: a click flips it and emits
        // toggled, which GroupTile listens to.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // paintEvent draws from m_name and m_total, not from this text. It is set so that
        // balanceSheetText can read the tile through QAbstractButton::text.
        setText(m_name + QLatin1Char('|') + Format::money(m_total));
    }
    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillRect(rect(), Theme::withAlpha(Brand::green, 0.06));
        p.drawPixmap(8, (height() - 20) / 2,
                     Icons::pixmap(isChecked() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                   Theme::mutedText(), 20));
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Theme::textColor());
        // The chevron ends at 8 + 20 = 28, so text starting at 36 leaves a gap of 8. The total is
        // measured first and the name gets what is left, less 12: in a tile 300 wide the text area
        // is 252, and a total 80 wide leaves 160 for the name, which is elided beyond that.
        const QRect text = rect().adjusted(36, 0, -12, 0);
        const QString total = Format::money(m_total);
        const int totalWidth = QFontMetrics(f).horizontalAdvance(total);
        p.drawText(text.adjusted(0, 0, -totalWidth - 12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(m_name, Qt::ElideRight, text.width() - totalWidth - 12));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, total);
    }

private:
    QString m_name;
    Money m_total;
};

// With plain set, the card's colours are transparent, so the surface painted by SideCard shows
// through. The object name tells the cards apart, as they share one class.
FigureCard* lineCard(QWidget* parent, const QString& name, const QList<CardLine>& lines, bool plain = true)
{
    auto* card = new FigureCard(parent);
    card->setObjectName(name);
    if (plain)
        card->setColors(Qt::transparent, Qt::transparent);
    card->setLines(lines);
    return card;
}

CardLine twoCells(const QString& left, const QString& right, const QColor& color = {}, int size = 14, bool bold = false)
{
    return CardLine{{CardText{left, color, size, bold}, CardText{right, color, size, bold, Qt::AlignRight}}};
}

// Deleting a layout item does not delete the widget it holds, so both are deleted here. takeAt
// returns null once the layout is empty, which ends the loop. Only direct widgets are handled, so
// a nested layout added to a side would leave its widgets behind on the card.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// findChildren searches the whole tree and ignores visibility, so the account lines of a collapsed
// tile are included. A tile's own text already holds a "|", so its name and total come out as two
// parts like the rest. Empty texts are dropped to avoid doubled separators.
QString balanceSheetText(const QWidget* card)
{
    QStringList parts;
    for (const QWidget* w : card->findChildren<QWidget*>()) {
        if (const auto* f = qobject_cast<const FigureCard*>(w))
            parts << f->readable();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            parts << b->text();
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The block is read only while the tile is being built, and no reference to it is kept. The header
// starts unchecked and the lines start hidden, so the two agree from the outset.
GroupTile::GroupTile(const SheetBlock& block, QWidget* parent) : QWidget(parent)
{
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_header = new TileHeader(block.groupName, block.total, this);
    col->addWidget(m_header);
    QList<CardLine> lines;
    for (const StatementItem& a : block.accounts)
        lines << twoCells(a.name, Format::fixed2(a.balance), Theme::mutedText(), 13);
    m_lines = lineCard(this, QStringLiteral("groupAccounts"), lines);
    m_lines->setContentsMargins(24, 0, 0, 0);
    m_lines->hide();
    col->addWidget(m_lines);
    connect(m_header, &QAbstractButton::toggled, this, &GroupTile::setExpanded);
}

bool GroupTile::isExpanded() const
{
    return m_header->isChecked();
}

// Serves both callers and the header's toggled signal. Calling it with true on a collapsed tile
// checks the header, which emits toggled and enters here a second time; that inner call finds the
// header already checked, so no further signal is sent and the recursion stops.
void GroupTile::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    m_lines->setVisible(expanded);
}

BalanceSheetScreen::BalanceSheetScreen(QWidget* parent) : StatementScreen(parent), m_asOfDate(Clock::now())
{
    setObjectName(QStringLiteral("balanceSheetScreen"));
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(12);

    auto* strip = new QHBoxLayout;
    strip->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Statement As Of: "), body);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    strip->addWidget(label);
    m_chip = new DateChip(QStringLiteral("asOfDate"), Brand::green, Qt::white, body);
    connect(m_chip, &QAbstractButton::clicked, this, &BalanceSheetScreen::pickDate);
    strip->addWidget(m_chip);
    strip->addStretch(1);
    auto* refresh = new QToolButton(body);
    refresh->setObjectName(QStringLiteral("refreshStatement"));
    refresh->setToolTip(QStringLiteral("Refresh Statement"));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), Brand::green, 24));
    refresh->setIconSize(QSize(24, 24));
    refresh->setCursor(Qt::PointingHandCursor);
    connect(refresh, &QToolButton::clicked, this, &BalanceSheetScreen::fetchBalanceSheet);
    strip->addWidget(refresh);
    col->addLayout(strip);

    auto* content = new QWidget;
    auto* contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    contentCol->setSpacing(12);
    m_banner = new StatusBanner(content);
    m_banner->setObjectName(QStringLiteral("balanceBanner"));
    contentCol->addWidget(m_banner);

    auto* sides = new QWidget;
    m_sides = new QBoxLayout(QBoxLayout::LeftToRight, sides);
    m_sides->setContentsMargins(0, 0, 0, 16);
    m_sides->setSpacing(24);
    // Builds one side's card and hands back two things: the card as the result and its inner
    // layout through the pointer argument. fillSide later finds the card again through the
    // layout's parentWidget, so the layout must be installed on the card.
    auto makeSide = [sides](const QString& name, QVBoxLayout** lines) {
        auto* card = new SideCard(sides);
        card->setObjectName(name);
        *lines = new QVBoxLayout(card);
        (*lines)->setContentsMargins(12, 12, 12, 12);
        (*lines)->setSpacing(4);
        return card;
    };
    m_liabilitiesCard = makeSide(QStringLiteral("liabilitiesCard"), &m_liabilities);
    m_assetsCard = makeSide(QStringLiteral("assetsCard"), &m_assets);
    // Equal stretch gives both cards the same width when side by side. Top alignment lets the
    // shorter one keep its own height instead of being drawn out to match the longer.
    m_sides->addWidget(m_liabilitiesCard, 1, Qt::AlignTop);
    m_sides->addWidget(m_assetsCard, 1, Qt::AlignTop);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(sides);
    contentCol->addWidget(scroll, 1);
    col->addWidget(loadingStack(content), 1);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(body, QStringLiteral("Balance Sheet"), new CustomAppBar(QStringLiteral("Balance Sheet")),
                                        nullptr, this));
    // The first render works on the default-constructed statement, so the chip and both cards have
    // content before any load has delivered.
    render();
    fetchBalanceSheet();
}

void BalanceSheetScreen::fetchBalanceSheet()
{
    // The loader captures nothing of the screen and works only on the database handle it is given.
    // The screen is touched in the second callback alone, so the previous statement stays in place
    // until a new one arrives.
    runLoad([](DatabaseHandle& db) { return loadBalanceSheet(db); },
            [this](const BalanceSheet& bs) {
                m_statement = bs;
                render();
            },
            QStringLiteral("Error generating local Balance Sheet: "));
}

void BalanceSheetScreen::pickDate()
{
    DateRangePicker::openSingle(this, QStringLiteral("Statement As Of"), m_asOfDate.date(),
                                [this](const QDate& d) { setAsOfDate(d); });
}

void BalanceSheetScreen::setAsOfDate(const QDate& date)
{
    m_asOfDate = QDateTime(date, QTime(0, 0));
    m_chip->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    // The chip's width depends on its text, so the layout is told to ask for its size again.
    m_chip->updateGeometry();
    fetchBalanceSheet();
}

bool BalanceSheetScreen::sideBySide() const
{
    return m_sides->direction() == QBoxLayout::LeftToRight;
}

void BalanceSheetScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The room beside the drawer's sidebar (shown from 850 up) and the margins.
    const int room = width() - (width() >= 850 ? 260 : 0) - 32;
    // With the sidebar shown, a width of 1192 leaves 1192 - 260 - 32 = 900 and the cards go side
    // by side; 1191 leaves 899 and they are stacked. Without the sidebar the room is at most 849 -
    // 32 = 817, so narrow windows are stacked too.
    m_sides->setDirection(room >= kSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void BalanceSheetScreen::render()
{
    m_chip->setText(m_asOfDate.date().toString(QStringLiteral("dd/MM/yyyy")));
    m_chip->updateGeometry();
    const BalanceSheet& s = m_statement;
    m_banner->setStatus(s.isBalanced, s.isBalanced ? QStringLiteral("BALANCE SHEET TALLIED")
                                                   : QStringLiteral("BALANCE SHEET MISMATCH DETECTED"));
    fillSide(m_liabilities, true);
    fillSide(m_assets, false);
}

// Rebuilds one side from m_statement. The tiles are new each time, so groups the user had expanded
// are collapsed again after a reload, and a GroupTile pointer held from before is no longer valid.
void BalanceSheetScreen::fillSide(QVBoxLayout* side, bool liabilities)
{
    clear(side);
    QWidget* card = side->parentWidget();
    const BalanceSheet& s = m_statement;
    const QList<SheetBlock>& blocks = liabilities ? s.liabilities : s.assets;
    const QColor accent = liabilities ? Brand::red : Brand::emerald;
    side->addWidget(lineCard(card, QStringLiteral("sideHeading"),
                             {{{CardText{liabilities ? QStringLiteral("↑ LIABILITIES") : QStringLiteral("↓ ASSETS"), accent,
                                         17, true}}}}));
    if (blocks.isEmpty())
        side->addWidget(lineCard(card, QStringLiteral("noRows"),
                                 {{{CardText{liabilities ? QStringLiteral("No Liabilities Found") : QStringLiteral("No Assets Found"),
                                             Theme::mutedText(), 14}}}}));
    // Leaving out a tile does not change the totals below, which are taken ready-made from the
    // statement and not summed from the tiles.
    for (const SheetBlock& b : blocks)
        if (showsTile(b))
            side->addWidget(new GroupTile(b, card));
    QList<CardLine> foot{{{}, true}};
    if (liabilities) {
        // Zero counts as a profit: a result of 0 gets the net profit label in emerald, while -500
        // gets "Net Loss" in red. The figure goes to Format::money as it is, with its sign.
        const bool profit = s.netProfit >= Money();
        CardLine net = twoCells(profit ? QStringLiteral("Profit & Loss A/c (Net Profit)") : QStringLiteral("Net Loss"),
                                Format::money(s.netProfit), profit ? Brand::emerald : Brand::red, 14, true);
        // The label on one line: it takes the room the figure leaves.
        net.cells[0].share = 2;
        foot << net;
    } else {
        foot << twoCells(QStringLiteral("Closing Stock"), Format::money(s.closingStock), {}, 14, true);
    }
    foot << CardLine{{}, true}
         << twoCells(QStringLiteral("TOTAL"), Format::money(liabilities ? s.liabilitiesTotal : s.assetsTotal), accent, 16,
                     true);
    side->addWidget(lineCard(card, liabilities ? QStringLiteral("liabilitiesFoot") : QStringLiteral("assetsFoot"), foot));
}

QString BalanceSheetScreen::liabilitiesText() const
{
    return balanceSheetText(m_liabilitiesCard);
}

QString BalanceSheetScreen::assetsText() const
{
    return balanceSheetText(m_assetsCard);
}
