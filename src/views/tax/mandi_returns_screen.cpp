/*
 * Lists a month's purchase bills as J-forms, with a dark card of totals above and a print button
 * on each row. A load stores its result in m_returns, and render() hands the totals to the card
 * and the rows to the table. The table's cells are cut from the strings that lineTexts() builds,
 * so the wording of a row is decided in one place. Printing pushes a document screen onto the
 * navigator around this one.
 */
#include "views/tax/mandi_returns_screen.h"

#include "services/format.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"

#include <QVBoxLayout>

using namespace TaxReturns;

namespace {
// An invalid or null value becomes a dash; an empty string that is not null stays empty.
QString mandiReturnOrDash(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("-");
}

// A missing amount reads as ₹0 and not as a dash, so the money columns always hold a figure.
QString storedAmount(const QVariant& v)
{
    return QStringLiteral("₹") + (v.isValid() && !v.isNull() ? Format::plain(v) : QStringLiteral("0"));
}
} // namespace

// Returns five strings in column order. The first two hold two lines of a cell joined by a bar,
// which the table splits again: invoice 12 of 2024-05-01 becomes "12|2024-05-01". Gross and total
// are formatted as stored, while the tax is worked out from the row by jFormTax().
QStringList MandiReturnsScreen::lineTexts(const Row& row)
{
    const QVariant farmer = row.value(QStringLiteral("farmer_name"));
    const QVariant city = row.value(QStringLiteral("city_name"));
    return {mandiReturnOrDash(row.value(QStringLiteral("invoice_no"))) + QLatin1Char('|') + mandiReturnOrDash(row.value(QStringLiteral("date"))),
            (farmer.isNull() ? QStringLiteral("Unknown Farmer") : farmer.toString()) + QLatin1Char('|') +
                (city.isNull() ? QStringLiteral("Unknown City") : city.toString()),
            storedAmount(row.value(QStringLiteral("subtotal"))),
            Format::money(jFormTax(row)),
            storedAmount(row.value(QStringLiteral("total_amount")))};
}

QList<CardLine> MandiReturnsScreen::summaryLines(const MandiReturns& r)
{
    const QColor white(Qt::white);
    const QColor green = Brand::paleGreen;
    // Puts label and amount into one text with a line break between them, so each figure stays a
    // single cell of the card's line.
    auto figure = [](const QString& label, Money value, const QColor& color, int px) {
        return CardText{label + QLatin1Char('\n') + Format::money(value), color, px, true};
    };
    return {
        {{CardText{.text = QStringLiteral("AGRICULTURE COMMITTEE SUMMARY"), .color = Brand::faint, .pixelSize = 13,
                   .bold = true, .icon = QStringLiteral("agriculture")}}},
        {{figure(QStringLiteral("TOTAL GROSS"), r.totalGross, white, 16),
          figure(QStringLiteral("MANDI TAX"), r.totalMandiTax, Brand::orange, 16),
          CardText{QStringLiteral("NET PAYABLE TO FARMERS\n") + Format::money(r.totalNetPayable), green, 20, true,
                   Qt::AlignRight, 2}}},
    };
}

MandiReturnsScreen::MandiReturnsScreen(QWidget* parent)
    : TaxPeriodScreen(QStringLiteral("Mandi Returns (J-Forms)"), MonthStyle::ShortName, parent)
{
    setObjectName(QStringLiteral("mandiReturnsScreen"));
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 16);
    col->setSpacing(16);
    m_summary = new FigureCard(content);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setColors(Brand::darkSurface, Brand::darkCard);
    col->addWidget(m_summary);
    col->addWidget(heading(QStringLiteral("J-Form Register (Purchases)")));

    m_table = tableFrame();
    m_table->setObjectName(QStringLiteral("jFormRows"));
    m_table->setEmptyText(QStringLiteral("No J-Forms/Purchases found for this period."), QStringLiteral("receipt"));
    // The first five columns match the positions in lineTexts(); the sixth has no text there and
    // falls to the default case, which makes the button. Changing the order in one place means
    // changing it in the other.
    m_table->setColumns({{QStringLiteral("Invoice & Date")},
                         {QStringLiteral("Farmer & City")},
                         {QStringLiteral("Gross (₹)"), true},
                         {QStringLiteral("Tax (₹)"), true},
                         {QStringLiteral("Net Total (₹)"), true},
                         {QStringLiteral("Action")}},
                        [this](const Row& row, int column) -> RegisterCell {
                            // All five strings are built anew for each cell drawn, even though a
                            // cell uses just one of them.
                            const QStringList texts = lineTexts(row);
                            switch (column) {
                            case 0: {
                                // lineTexts() always puts a bar into this string, so the split
                                // gives at least two parts and both indexes exist.
                                const QStringList two = texts[0].split(QLatin1Char('|'));
                                RegisterCell c = RegisterCell::twoLines(two[0], two[1], Theme::mutedText());
                                c.color = Brand::green;
                                return c;
                            }
                            case 1: {
                                const QStringList two = texts[1].split(QLatin1Char('|'));
                                return RegisterCell::twoLines(two[0], two[1], Theme::mutedText(), 12, false);
                            }
                            case 2:
                                return RegisterCell::plain(texts[2]);
                            case 3: {
                                RegisterCell c = RegisterCell::plain(texts[3]);
                                c.color = Brand::orange;
                                return c;
                            }
                            case 4:
                                return RegisterCell::strong(texts[4]);
                            default:
                                // The row is captured by value, because the button can be pressed
                                // long after this call has ended.
                                return RegisterCell::buttons({RegisterAction{QStringLiteral("print"),
                                                                             QStringLiteral("Print J-Form"), Brand::blue,
                                                                             [this, row] { printJForm(row); }}});
                            }
                        });
    m_table->setRowHeight(56);
    col->addWidget(m_table, 1);
    render();
    // Comes after the card and the table exist, since the fetch started here ends in render(),
    // which uses both.
    start(content);
}

void MandiReturnsScreen::fetch()
{
    runLoad([](DatabaseHandle& db, int month, int year) { return loadMandiReturns(db, month, year); },
            [this](const MandiReturns& r) {
                m_returns = r;
                render();
            },
            QStringLiteral("Error fetching offline Mandi Returns: "));
}

void MandiReturnsScreen::render()
{
    m_summary->setLines(summaryLines(m_returns));
    showRows(m_table, m_returns.rows);
}

void MandiReturnsScreen::printJForm(const Row& row)
{
    // Without a navigator around the screen there is nowhere to open the document, and the press
    // does nothing.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("purchase"), Format::readInt(row.value(QStringLiteral("id")), 0)));
}
