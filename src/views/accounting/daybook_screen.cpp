/*
 * Shows the ledger lines of one day in a table under three cards for the opening position, the
 * total debit and the total credit. fetchDaybook() gives the frame a loader bound to the chosen
 * day; a single loadDaybook() call yields both parts, of which the lines go to the frame and the
 * figures to m_book. When the frame signals loadFinished, showFigures() repaints the cards and the
 * day chip. The chip and the calendar button both lead to setDay(), which runs the same path for
 * another day.
 */
#include "views/accounting/daybook_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "views/accounting/accounting_date_field.h"
#include "views/accounting/summary_box.h"
#include "widgets/custom_app_bar.h"
#include "widgets/register_frame.h"
#include "widgets/responsive_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace BooksService;

namespace {
// Zero and negative amounts both become a dash, so a line with a debit of 500 and a credit of 0
// shows a figure in the debit column and "-" in the credit column.
QString amountOrDash(const QVariant& v)
{
    const double n = Format::readNumber(v);
    return n > 0 ? Format::fixed2(n) : QStringLiteral("-");
}
} // namespace

DaybookScreen::DaybookScreen(QWidget* parent)
    : QWidget(parent), m_day(Clock::now().date()), m_book(std::make_shared<Daybook>())
{
    setObjectName(QStringLiteral("daybookScreen"));
    m_frame = new RegisterFrame;
    auto* summary = new QWidget;
    auto* sl = new QHBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    m_opening = new SummaryBox(QStringLiteral("openingCard"), QString());
    m_dayChip = new QPushButton;
    m_dayChip->setObjectName(QStringLiteral("dayChip"));
    m_dayChip->setIcon(Icons::icon(QStringLiteral("calendar_today"), Qt::white, 16));
    m_dayChip->setIconSize(QSize(16, 16));
    connect(m_dayChip, &QPushButton::clicked, this, &DaybookScreen::pickDate);
    m_opening->header()->addWidget(m_dayChip, 0, Qt::AlignLeft);
    // The filter is installed after m_dayChip has been created, because a resize of the card leads
    // to fitDayChip(), which uses the chip.
    m_opening->installEventFilter(this);
    m_opening->setDark(true);
    m_debit = new SummaryBox(QStringLiteral("debitCard"), QStringLiteral("TOTAL DEBIT (IN)"));
    m_credit = new SummaryBox(QStringLiteral("creditCard"), QStringLiteral("TOTAL CREDIT (OUT)"));
    sl->addWidget(m_opening);
    sl->addWidget(m_debit);
    sl->addWidget(m_credit);
    m_frame->setSummary(summary);
    m_frame->searchField()->parentWidget()->hide(); // a report without search
    m_frame->setEmptyText(QStringLiteral("No transactions found for this date."));
    m_frame->setColumns(
        {{QStringLiteral("Account Name")},
         {QStringLiteral("Particulars"), false, 0, 360},
         {QStringLiteral("Reference")},
         {QStringLiteral("Debit (₹)"), true},
         {QStringLiteral("Credit (₹)"), true}},
        [](const Row& r, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant n = r.value(QStringLiteral("account_name"));
                // A line whose account name is null is still listed, under "Unknown", so the table
                // keeps every line that was loaded.
                return RegisterCell::strong(n.isNull() ? QStringLiteral("Unknown") : n.toString());
            }
            case 1: {
                const QString p = r.value(QStringLiteral("particulars")).toString();
                RegisterCell c = RegisterCell::mutedText(p.isEmpty() ? QStringLiteral("-") : p);
                c.italic = true;
                c.maxLines = 2;
                return c;
            }
            case 2: {
                const QString ref = referenceText(r);
                return ref.isEmpty() ? RegisterCell::plain(QStringLiteral("-")) : RegisterCell::chipOf(ref, Brand::indigo);
            }
            case 3: return RegisterCell::plain(amountOrDash(r.value(QStringLiteral("debit"))));
            default: return RegisterCell::plain(amountOrDash(r.value(QStringLiteral("credit"))));
            }
        });
    connect(m_frame, &RegisterFrame::loadFinished, this, &DaybookScreen::showFigures);
    auto* calendar = new QToolButton;
    calendar->setObjectName(QStringLiteral("selectDate"));
    calendar->setToolTip(QStringLiteral("Select Date"));
    calendar->setIcon(Icons::icon(QStringLiteral("calendar_month"), Qt::white, 22));
    connect(calendar, &QToolButton::clicked, this, &DaybookScreen::pickDate);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new ResponsiveLayout(m_frame, QStringLiteral("Daybook (Rojmel)"),
                                        new CustomAppBar(QStringLiteral("Daybook (Rojmel)"), {}, false, calendar), nullptr,
                                        this));
    // Fills the cards from the empty Daybook, so the chip and titles have their texts before the
    // first load has finished.
    showFigures();
    fetchDaybook();
}

// Loads m_day anew. The day is copied into the loader, and the result travels through the shared
// incoming, so the loader itself does not use the screen's members.
void DaybookScreen::fetchDaybook()
{
    const QDate day = m_day;
    auto incoming = std::make_shared<std::optional<Daybook>>();
    m_frame->setLoader(RegisterFrame::tableLoader([day, incoming](DatabaseHandle& db) {
                           *incoming = loadDaybook(db, day);
                           // The screen keeps the figures; the frame takes the lines.
                           return std::exchange((*incoming)->entries, RowTable());
                       }),
                       QStringLiteral("Error calculating local daybook: "));
    // Each fetch has its own incoming. Without this disconnect the handlers of earlier days would
    // stay connected and copy their old figures into m_book after every load.
    disconnect(m_frame, &RegisterFrame::loadFinished, this, nullptr);
    connect(m_frame, &RegisterFrame::loadFinished, this, [this, incoming] {
        // A failed load leaves the previous figures.
        if (*incoming)
            *m_book = **incoming;
        showFigures();
    });
    m_frame->reload();
}

// Choosing the day already shown does nothing; fetchDaybook() is the way to reload the same day.
void DaybookScreen::setDay(const QDate& day)
{
    if (day == m_day)
        return;
    m_day = day;
    fetchDaybook();
}

void DaybookScreen::pickDate()
{
    DateRangePicker::openSingle(this, QStringLiteral("Select Date"), m_day, [this](const QDate& d) { setDay(d); }, {},
                                accountingDateField);
}

// Repaints the chip and cards from m_day and m_book. The chip is fitted right after its text
// changes, since the new text may need another size.
void DaybookScreen::showFigures()
{
    const Daybook& b = *m_book;
    m_dayChip->setText(shortDate(m_day) + QStringLiteral(" ▾"));
    fitDayChip();
    m_opening->setTitle(daybookOpeningLabel(b.openingBalance));
    // The amount is shown without its sign, which is carried by the colour instead: an opening
    // balance of -250 appears as 250 in red, while zero or more is emerald. The title is chosen
    // from the signed balance.
    m_opening->setAmount(Format::money(b.openingBalance.abs()), b.openingBalance >= Money() ? Brand::emerald : Brand::red);
    m_debit->setAmount(Format::money(b.totalDebit), Brand::green);
    m_credit->setAmount(Format::money(b.totalCredit), Brand::red);
}

// Watches the opening card, since its width decides the size of the chip's text. The event is
// passed on, so the card still handles its own resize.
bool DaybookScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_opening && event->type() == QEvent::Resize)
        fitDayChip();
    return QWidget::eventFilter(watched, event);
}

// Tries 13, 12, 11 and 10 pixels and takes the first that fits; if none does, the loop ends at 9,
// which is used unmeasured. The parts beside the text add up to 46, so a room of 168 leaves 122
// for the text.
void DaybookScreen::fitDayChip()
{
    // The whole day stays readable in a phone-wide card: the chip's type
    // shrinks to the card's room rather than the chip being cut.
    const QMargins margins = m_opening->layout()->contentsMargins();
    const int room = m_opening->width() - margins.left() - margins.right();
    constexpr int kBesideText = 16 + 6 + 2 * 10 + 4; // icon, gap, padding, slack
    QFont f = m_dayChip->font();
    // Measured in bold because the style sheet below draws the text at weight 700; a regular font
    // would measure too narrow.
    f.setBold(true);
    int px = 13;
    for (; px > 9; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(m_dayChip->text()) + kBesideText <= room)
            break;
    }
    // Unset, the property reads as 0, which is never a fitted size, so the first call sets the
    // style. Later calls with the same size stop here, because a new style sheet can cause another
    // layout and bring the resize event back to this method.
    if (m_dayChip->property("fittedPx").toInt() == px)
        return;
    m_dayChip->setProperty("fittedPx", px);
    m_dayChip->setStyleSheet(QStringLiteral("QPushButton#dayChip { padding: 5px 10px; border-radius: 12px; "
                                            "font-size: %1px; font-weight: 700; }")
                                 .arg(px));
}
