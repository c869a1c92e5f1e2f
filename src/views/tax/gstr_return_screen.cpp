/*
 * Shows one month of a sales or purchase register as two total cards and a table of the registered
 * rows. One Register value, fixed at construction, picks the titles, object names, colours and the
 * query, so both kinds share the same code. The constructor lays everything out, draws the empty
 * summary and starts the load; a result is stored in m_summary and drawn again by render().
 */
#include "views/tax/gstr_return_screen.h"

#include "services/format.h"
#include "ui/theme.h"
#include "widgets/register_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace TaxReturns;

namespace {
const QColor kGrey = Brand::grey;
}

// Builds five lines: title, taxable value, tax, a separator and the total. Only the title and the
// total take the card's colour, and the caller names the tax line because purchases call it input
// credit.
QList<CardLine> GstrReturnScreen::summaryLines(const QString& title, const SectionTotals& totals, const QColor& color,
                                               const QString& taxLabel)
{
    // Serves as a template: label() copies it and fills in the text, so the labels share one look.
    const CardText muted{QString(), Theme::mutedText()};
    auto label = [&](const QString& text) {
        CardText t = muted;
        t.text = text;
        return t;
    };
    auto value = [](Money v) { return CardText{Format::money(v), {}, 13, true, Qt::AlignRight}; };
    return {
        {{CardText{title, color, 16, true}}},
        {{label(QStringLiteral("Taxable Value")), value(totals.taxable)}},
        {{label(taxLabel), value(totals.tax)}},
        {{}, true},
        {{CardText{QStringLiteral("Total Value"), {}, 14, true},
          CardText{Format::money(totals.total), color, 18, true, Qt::AlignRight}}},
    };
}

// The title is chosen from the parameter, not through isSales(), because the base class is
// constructed before m_which has its value.
GstrReturnScreen::GstrReturnScreen(Register which, QWidget* parent)
    : TaxPeriodScreen(which == Register::Sales ? QStringLiteral("GSTR-1 (Outward Supplies)")
                                               : QStringLiteral("GSTR-2 (Inward Supplies)"),
                      MonthStyle::ShortName, parent),
      m_which(which)
{
    setObjectName(isSales() ? QStringLiteral("gstr1Screen") : QStringLiteral("gstr2Screen"));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 16);
    col->setSpacing(16);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_registeredCard = new FigureCard(content);
    m_registeredCard->setObjectName(isSales() ? QStringLiteral("b2b") : QStringLiteral("registered"));
    m_unregisteredCard = new FigureCard(content);
    m_unregisteredCard->setObjectName(isSales() ? QStringLiteral("b2c") : QStringLiteral("unregistered"));
    cards->addWidget(m_registeredCard, 1);
    cards->addWidget(m_unregisteredCard, 1);
    col->addLayout(cards);
    col->addWidget(heading(isSales() ? QStringLiteral("B2B Invoice Details")
                                     : QStringLiteral("Registered Purchase Details (Eligible for ITC)")));

    m_table = tableFrame();
    m_table->setObjectName(QStringLiteral("returnRows"));
    m_table->setEmptyText(isSales() ? QStringLiteral("No B2B sales recorded in this period.")
                                    : QStringLiteral("No registered purchases in this period."),
                          QStringLiteral("receipt_long"));
    // Captured by value below, since the table calls the cell function long after this constructor
    // has returned.
    const QColor taxColor = isSales() ? Brand::amber : Brand::emerald;
    // The order of these columns fixes the numbers in the switch below: 0 is the invoice and 4,
    // the default case, is the total. A column added or moved here needs its case changed too.
    m_table->setColumns({{QStringLiteral("Invoice & Date")},
                         {QStringLiteral("Party & GSTIN"), false, 240},
                         {QStringLiteral("Taxable (₹)"), true},
                         {isSales() ? QStringLiteral("Tax (₹)") : QStringLiteral("ITC (₹)"), true},
                         {QStringLiteral("Total (₹)"), true}},
                        [taxColor](const Row& row, int column) -> RegisterCell {
                            switch (column) {
                            case 0: {
                                RegisterCell c = RegisterCell::twoLines(row.value("invoice_no").toString(),
                                                                        row.value("date").toString(),
                                                                        Theme::mutedText());
                                c.color = Brand::green;
                                return c;
                            }
                            case 1:
                                return RegisterCell::twoLines(row.value("party_name").toString(),
                                                              QStringLiteral("GSTIN: ") + row.value("gstin").toString(),
                                                              Theme::mutedText());
                            case 2:
                                return RegisterCell::plain(Format::plain(row.value("subtotal").toDouble()));
                            case 3: {
                                // Converts each amount to Money before the three are added, so the
                                // sum is made in Money and not in floating point: 9.00 central,
                                // 9.00 state and a null integrated amount give 18.00.
                                const auto paise = [&row](const char* column) {
                                    return Money::fromRupees(row.value(column).toDouble());
                                };
                                RegisterCell c = RegisterCell::plain(
                                    Format::fixed2(paise("cgst_amount") + paise("sgst_amount") + paise("igst_amount")));
                                c.color = taxColor;
                                return c;
                            }
                            default:
                                return RegisterCell::strong(Format::plain(row.value("total_amount").toDouble()));
                            }
                        });
    m_table->setRowHeight(56);
    col->addWidget(m_table, 1);
    // Draws the default summary first, so the cards and the table have content even if the first
    // load fails.
    render();
    // Runs fetch() while this constructor is still active, so the version of this class is called.
    // An override in a derived class would not take part in the first load.
    start(content);
}

void GstrReturnScreen::fetch()
{
    // Copied so that the work, which runs on the database thread, holds its own value and does not
    // read the screen.
    const Register which = m_which;
    runLoad([which](DatabaseHandle& db, int month, int year) { return loadReturn(db, which, month, year); },
            [this](const ReturnSummary& s) {
                m_summary = s;
                render();
            },
            isSales() ? QStringLiteral("Error fetching GSTR-1 locally: ")
                      : QStringLiteral("Error fetching GSTR-2 locally: "));
}

void GstrReturnScreen::render()
{
    const QString taxLabel = isSales() ? QStringLiteral("Tax Amount") : QStringLiteral("Input Tax (ITC)");
    const QColor first = isSales() ? Brand::green : Brand::emerald;
    const QColor second = isSales() ? Brand::amber : kGrey;
    m_registeredCard->setLines(summaryLines(isSales() ? QStringLiteral("B2B Sales") : QStringLiteral("Registered"),
                                            m_summary.registered, first, taxLabel));
    m_unregisteredCard->setLines(summaryLines(isSales() ? QStringLiteral("B2C Sales")
                                                        : QStringLiteral("URD (Unreg.)"),
                                              m_summary.unregistered, second, taxLabel));
    // Only registered rows are listed; the unregistered part of the month appears solely as totals
    // on its card.
    showRows(m_table, m_summary.registeredRows);
}
