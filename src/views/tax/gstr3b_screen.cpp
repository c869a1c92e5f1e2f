/*
 * Turns one month's tax figures into two cards: outward tax beside input credit per head, and the
 * net result under them. The constructor builds the cards, draws them from default figures and
 * starts the first load. Each load that succeeds replaces the stored figures and draws both cards
 * again. The line builders are static and read only the figures passed in, so they work without a
 * screen.
 */
#include "views/tax/gstr3b_screen.h"

#include "services/format.h"
#include "ui/theme.h"

#include <QVBoxLayout>

using namespace TaxReturns;

QList<CardLine> Gstr3bScreen::headsLines(const Gstr3b& g)
{
    // With muted set, the colour passed in is ignored and the bold is dropped, which is why the
    // taxable row can pass an empty colour.
    auto amount = [](Money v, const QColor& c, bool muted = false) {
        return CardText{Format::money(v), muted ? Theme::mutedText() : c, 14, !muted, Qt::AlignRight};
    };
    auto head = [](const QString& t) { return CardText{t, {}, 14, true}; };
    return {
        {{CardText{QStringLiteral("Tax Heads"), Theme::mutedText(), 13, true},
          CardText{QStringLiteral("Outward Tax\n(Sales Liability)"), Theme::mutedText(), 13, true, Qt::AlignRight},
          CardText{QStringLiteral("Eligible ITC\n(Purchases)"), Theme::mutedText(), 13, true, Qt::AlignRight}}},
        {{}, true},
        {{head(QStringLiteral("CGST")), amount(g.outward.cgst, Brand::orange), amount(g.eligibleItc.cgst, Brand::green)}},
        {{head(QStringLiteral("SGST")), amount(g.outward.sgst, Brand::orange), amount(g.eligibleItc.sgst, Brand::green)}},
        {{head(QStringLiteral("IGST")), amount(g.outward.igst, Brand::orange), amount(g.eligibleItc.igst, Brand::green)}},
        {{}, true},
        {{CardText{QStringLiteral("Taxable Val"), Theme::mutedText()}, amount(g.outward.taxable, {}, true),
          amount(g.eligibleItc.taxable, {}, true)}},
    };
}

QList<CardLine> Gstr3bScreen::netLines(const Gstr3b& g)
{
    const QColor light = Brand::lightBackground;
    const Money payable = g.payable();
    const Money carried = g.carriedForward();
    // An amount below zero is shown as zero, and red needs an amount above zero: 500 is red, while
    // 0 and -500 both read as zero in emerald.
    QList<CardLine> lines{
        {{CardText{QStringLiteral("NET TAX LIABILITY / PAYABLE"), Brand::faint, 13, true, Qt::AlignHCenter}}},
        {{CardText{Format::money(std::max(payable, Money())), payable > Money() ? Brand::red : Brand::emerald, 34, true,
                   Qt::AlignHCenter}}},
    };
    if (carried > Money())
        lines.append(CardLine{{CardText{QStringLiteral("ITC Carried Forward: ₹") + Format::fixed2(carried), Brand::emerald, 14,
                                true, Qt::AlignHCenter}}});
    // Every head is held at zero by itself: one at -100 shows zero beside another that shows its
    // 50.
    auto head = [&](const QString& name, Money net) {
        return CardText{name + QLatin1Char('\n') + Format::money(std::max(net, Money())), light, 14, true,
                        Qt::AlignHCenter};
    };
    lines.append(CardLine{{}, true});
    lines.append(CardLine{{head(QStringLiteral("CGST"), g.netCgst()), head(QStringLiteral("SGST"), g.netSgst()),
                   head(QStringLiteral("IGST"), g.netIgst())}});
    return lines;
}

Gstr3bScreen::Gstr3bScreen(QWidget* parent) : TaxPeriodScreen(QStringLiteral("GSTR-3B (Summary)"), MonthStyle::ShortName, parent)
{
    setObjectName(QStringLiteral("gstr3bScreen"));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 16);
    col->setSpacing(16);
    m_heads = new FigureCard(content);
    m_heads->setObjectName(QStringLiteral("taxHeads"));
    m_net = new FigureCard(content);
    m_net->setObjectName(QStringLiteral("netPayable"));
    m_net->setColors(Brand::darkSurface, Brand::darkCard);
    col->addWidget(m_heads);
    col->addWidget(m_net);
    col->addStretch(1);
    render();
    // Last, because start() calls the virtual fetch() at once, which uses both cards when its
    // result arrives.
    start(content);
}

void Gstr3bScreen::fetch()
{
    runLoad([](DatabaseHandle& db, int month, int year) { return loadGstr3b(db, month, year); },
            [this](const Gstr3b& g) {
                m_figures = g;
                render();
            },
            QStringLiteral("Error fetching GSTR-3B locally: "));
}

void Gstr3bScreen::render()
{
    m_heads->setLines(headsLines(m_figures));
    m_net->setLines(netLines(m_figures));
}
