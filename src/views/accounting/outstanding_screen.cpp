/*
 * Shows outstanding balances as a net card with ageing buckets over a table of accounts. The
 * constructor builds the drop-down, card and table, then calls render() and starts the first load.
 * Choosing a type stores it in m_selectedType and loads again; each successful load replaces
 * m_figures, and render() rebuilds both card and table from that one member. The button in a row
 * opens the ledger of that row's account.
 */
#include "views/accounting/outstanding_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/navigator.h"
#include "ui/statement_colors.h"
#include "ui/theme.h"
#include "views/accounting/party_ledger_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/figure_card.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

using namespace Statements;

namespace {
// A null side counts as receivable, and so does exactly "Dr". Other text, such as "Cr" or an empty
// string, counts as payable.
bool isReceivable(const Row& r)
{
    const QVariant side = r.value(QStringLiteral("current_balance_type"));
    return side.isNull() || side.toString() == QLatin1String("Dr");
}

// Only null takes the fallback; an empty string is not null here and stays empty.
QString textOr(const QVariant& v, const QString& fallback)
{
    return v.isNull() ? fallback : v.toString();
}
} // namespace

OutstandingScreen::OutstandingScreen(QWidget* parent) : StatementScreen(parent)
{
    setObjectName(QStringLiteral("outstandingScreen"));
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 0);
    col->setSpacing(12);

    addTypePicker(inner, col);

    auto* content = new QWidget;
    auto* contentCol = new QVBoxLayout(content);
    contentCol->setContentsMargins(0, 0, 0, 0);
    // buildSummary() also sets m_summary, so it has to run before render() writes lines into the
    // card.
    QWidget* summary = buildSummary();
    m_table = new RegisterFrame(content);
    m_table->setObjectName(QStringLiteral("outstandingAccounts"));
    // Hiding the field's parent removes the whole search bar, not just the input inside it.
    m_table->searchField()->parentWidget()->hide();
    m_table->layout()->setContentsMargins(0, 0, 0, 0);
    m_table->setSummary(summary);
    m_table->setEmptyText(QStringLiteral("No outstanding balances found."));
    setOutstandingColumns();
    contentCol->addWidget(m_table, 1);
    col->addWidget(loadingStack(content), 1);

    RegisterFrame::mount(this, CatalogueWidgets::centred(inner, 1000), QStringLiteral("Outstanding"),
                         QStringLiteral("Outstanding Balances"), nullptr);
    // Draws the default figures first, so the card and table have content while the load is
    // running. Both calls need m_summary, m_table and m_type in place, since those pointers have
    // no initial value.
    render();
    fetchOutstanding();
}

void OutstandingScreen::addTypePicker(QWidget* inner, QVBoxLayout* col)
{
    auto* typeLabel = new QLabel(QStringLiteral("Account Type"), inner);
    m_type = new QComboBox(inner);
    m_type->setObjectName(QStringLiteral("selectedType"));
    m_type->setMinimumHeight(40);
    m_type->addItem(QStringLiteral("Receivables (Customers)"), QStringLiteral("Customer"));
    m_type->addItem(QStringLiteral("Payables (Suppliers)"), QStringLiteral("Supplier"));
    m_type->addItem(QStringLiteral("All Outstanding"), QStringLiteral("All"));
    typeLabel->setBuddy(m_type);
    col->addWidget(typeLabel);
    col->addWidget(m_type);
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so
    // chooseType() can move the drop-down without starting a second load.
    connect(m_type, &QComboBox::activated, this, [this](int i) { chooseType(m_type->itemData(i).toString()); });
}

// The net figure over the accounts' heading.
QWidget* OutstandingScreen::buildSummary()
{
    auto* summary = new QWidget;
    auto* summaryCol = new QVBoxLayout(summary);
    summaryCol->setContentsMargins(0, 0, 0, 0);
    summaryCol->setSpacing(12);
    m_summary = new FigureCard(summary);
    m_summary->setObjectName(QStringLiteral("netOutstanding"));
    m_summary->setColors(Brand::darkSurface, Brand::darkCard);
    summaryCol->addWidget(m_summary);
    auto* heading = new QLabel(QStringLiteral("Outstanding Accounts"), summary);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    summaryCol->addWidget(heading);
    return summary;
}

void OutstandingScreen::setOutstandingColumns()
{
    m_table->setColumns(
        {{QStringLiteral("Account Details"), false, 180, 320},
         {QStringLiteral("Last Transaction")},
         {QStringLiteral("Type")},
         {QStringLiteral("Balance (₹)"), true},
         {QStringLiteral("Actions")}},
        [this](const Row& r, int column) -> RegisterCell {
            // One test decides the chip's wording and the colour of both chip and balance, so they
            // cannot disagree: a row with a null side gets "↓ Receivable" and an emerald balance.
            const bool receivable = isReceivable(r);
            const QColor colour = receivable ? Brand::emerald : Brand::red;
            switch (column) {
            case 0:
                return RegisterCell::twoLines(textOr(r.value(QStringLiteral("name")), QStringLiteral("Unknown")),
                                              textOr(r.value(QStringLiteral("city_name")), QStringLiteral("N/A")) +
                                                  QStringLiteral(" • ") + r.value(QStringLiteral("phone")).toString(),
                                              Theme::mutedText());
            case 1:
                return RegisterCell::twoLines(textOr(r.value(QStringLiteral("last_tx_date")), QStringLiteral("Never")),
                                              QString::number(r.value(QStringLiteral("days_old")).toLongLong()) +
                                                  QStringLiteral(" days ago"),
                                              Theme::mutedText(), 12, false);
            case 2: {
                RegisterCell c = RegisterCell::chipOf(receivable ? QStringLiteral("↓ Receivable") : QStringLiteral("↑ Payable"),
                                                      colour);
                return c;
            }
            case 3: {
                RegisterCell c = RegisterCell::strong(
                    Format::money(Format::readNumber(r.value(QStringLiteral("current_balance")))));
                c.color = colour;
                return c;
            }
            default:
                // The row is captured by value because the button is clicked long after the
                // reference r has gone.
                return RegisterCell::buttons({RegisterAction::worded(QString(), QStringLiteral("View Ledger"), Brand::blue,
                                                                     [this, r] { openLedger(r); })});
            }
        });
}

QString OutstandingScreen::agingAmount(double amount)
{
    // Halves round away from zero: 1249.50 gives ₹1250 and 1249.49 gives ₹1249. The digits carry
    // no group separators.
    return QStringLiteral("₹") + QString::number(std::llround(amount));
}

void OutstandingScreen::chooseType(const QString& type)
{
    m_selectedType = type;
    // findData() gives -1 for a type with no entry; passing that on would blank the drop-down, so
    // it keeps its place instead.
    if (const int at = m_type->findData(type); at >= 0)
        m_type->setCurrentIndex(at);
    fetchOutstanding();
}

void OutstandingScreen::fetchOutstanding()
{
    // The type and the time are copied here, so the load works on the values of this request and
    // reads no member that could change meanwhile.
    const QString type = m_selectedType;
    const QDateTime now = Clock::now();
    runLoad([type, now](DatabaseHandle& db) { return loadOutstanding(db, type, now); },
            [this](const Outstanding& o) {
                // The figures must be stored before render(), which takes its data from m_figures
                // alone.
                m_figures = o;
                render();
            },
            QStringLiteral("Error fetching offline outstanding balances: "));
}

void OutstandingScreen::render()
{
    const Ageing& a = m_figures.summary;
    const QColor light = Brand::lightBackground;
    // Puts label and amount into one centred text of two lines. Buckets show whole rupees through
    // agingAmount(), while the two totals above go through Format::money().
    auto box = [](const QString& label, const QColor& accent, Money amount) {
        return CardText{label + QLatin1Char('\n') + agingAmount(amount.rupees()), accent, 14, true, Qt::AlignHCenter};
    };
    m_summary->setLines({
        {{CardText{QStringLiteral("NET OUTSTANDING"), Brand::faint, 13, true}}},
        {{CardText{QStringLiteral("Receivable (Dr)\n") + Format::money(a.totalDr), light, 18, true},
          CardText{QStringLiteral("Payable (Cr)\n") + Format::money(a.totalCr), light, 18, true, Qt::AlignRight}}},
        {{}, true},
        {{CardText{QStringLiteral("AGING ANALYSIS (All Listed)"), Brand::faint, 12, true}}},
        {{box(QStringLiteral("0-30 Days"), Brand::green, a.b1), box(QStringLiteral("31-60 Days"), Brand::orange, a.b2),
          box(QStringLiteral("61-90 Days"), Brand::deepOrange, a.b3), box(QStringLiteral("90+ Days"), Brand::red, a.b4)}},
    });
    const RowTable rows = m_figures.accounts.table();
    // The rows are already in memory, so the loader hands back a finished future with its own copy
    // and the table redraws without another database read.
    m_table->setLoader([rows] { return QtFuture::makeReadyFuture(std::optional<RowTable>(rows)); }, QString());
    m_table->reload();
}

void OutstandingScreen::openLedger(const Row& row)
{
    bool ok = false;
    // The id is read through its text so that ok reports failure: a null id becomes an empty
    // string, the conversion fails and no ledger opens, where a bare conversion would have given
    // account 0.
    const qint64 id = row.value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (!ok)
        return;
    // The ledger screen is created only once a navigator is found; without one the click does
    // nothing.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PartyLedgerScreen(id));
}
