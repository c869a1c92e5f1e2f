/*
 * Draws a report whose title, filters, columns, cells and load function all come from the Setup
 * passed in, so one class serves several reports. The filter and the optional date range are the
 * inputs; a change to either calls fetch(), which hands both to the setup's load function. The
 * result is stored in m_report, and render() writes the total, the range tile and the table from
 * the members.
 */
#include "views/accounting/party_report_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/date_range_picker.h"
#include "widgets/figure_card.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace Statements;

PartyReportScreen::PartyReportScreen(const QString& objectName, Setup setup, QWidget* parent)
    : StatementScreen(parent), m_setup(std::move(setup))
{
    setObjectName(objectName);
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 0);
    col->setSpacing(12);

    auto* header = new QBoxLayout(QBoxLayout::LeftToRight);
    m_header = header;
    header->setSpacing(16);
    m_totalCard = new FigureCard(inner);
    m_totalCard->setObjectName(QStringLiteral("totalAmount"));
    // Both shades derive from the report's accent, so the card follows whatever colour the setup
    // names.
    m_totalCard->setColors(Theme::withAlpha(m_setup.accent, 0.10), Theme::withAlpha(m_setup.accent, 0.35));
    header->addWidget(m_totalCard, 1, Qt::AlignTop);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(4);
    m_rangeTile = new DateChip(QStringLiteral("dateRange"), Theme::surface(), Theme::mutedText(), inner);
    m_rangeTile->setToolTip(QStringLiteral("Filter by Date Range"));
    connect(m_rangeTile, &QAbstractButton::clicked, this, &PartyReportScreen::selectDateRange);
    rangeRow->addWidget(m_rangeTile, 1);
    m_clear = new QToolButton(inner);
    m_clear->setObjectName(QStringLiteral("clearDates"));
    m_clear->setToolTip(QStringLiteral("Clear Dates"));
    m_clear->setIcon(Icons::icon(QStringLiteral("close"), Brand::red, 20));
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QToolButton::clicked, this, &PartyReportScreen::clearDates);
    rangeRow->addWidget(m_clear);
    controls->addLayout(rangeRow);
    m_filterPicker = new QComboBox(inner);
    m_filterPicker->setObjectName(QStringLiteral("selectedFilter"));
    m_filterPicker->setMinimumHeight(36);
    m_filterPicker->addItems(m_setup.filters);
    // Sent for a user's choice only, so chooseFilter() can set the picker's text without causing a
    // second load.
    connect(m_filterPicker, &QComboBox::activated, this, [this](int i) { chooseFilter(m_filterPicker->itemText(i)); });
    controls->addWidget(m_filterPicker);
    header->addLayout(controls, 1);
    col->addLayout(header);

    m_table = new RegisterFrame;
    m_table->setObjectName(QStringLiteral("reportRows"));
    m_table->searchField()->parentWidget()->hide();
    m_table->layout()->setContentsMargins(0, 0, 0, 0);
    m_table->setEmptyText(m_setup.emptyText, QStringLiteral("account_balance_wallet"));
    m_table->setColumns(m_setup.columns, m_setup.cells);
    col->addWidget(loadingStack(m_table), 1);

    RegisterFrame::mount(this, CatalogueWidgets::centred(inner, 1000), QStringLiteral("Reports"), m_setup.title, nullptr);
    // Fills the card, tile and table from the empty report before the first load. It needs the
    // widgets above to exist already.
    render();
    fetch();
}

void PartyReportScreen::resizeEvent(QResizeEvent* event)
{
    // The direction is set again on each resize: at 599 pixels the parts are stacked, at 600 they
    // stand side by side.
    StatementScreen::resizeEvent(event);
    // A narrow window puts the total above the range and the filter.
    m_header->setDirection(width() < 600 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

QString PartyReportScreen::rangeText() const
{
    // A range counts only when both ends are set. Days and months have no leading zeros, so 5
    // April begins "5/4/".
    if (!m_start || !m_end)
        return QStringLiteral("Filter by Date Range");
    return m_start->toString(QStringLiteral("d/M/yyyy")) + QStringLiteral(" - ") + m_end->toString(QStringLiteral("d/M/yyyy"));
}

void PartyReportScreen::chooseFilter(const QString& filter)
{
    m_filter = filter;
    m_filterPicker->setCurrentText(filter);
    fetch();
}

void PartyReportScreen::selectDateRange()
{
    DateBounds bounds;
    // Lets the picker reach up to 365 days past today.
    bounds.last = Clock::now().date().addDays(365);
    const QDate today = Clock::now().date();
    // With no range set, the picker opens on today for both ends.
    const bool set = m_start && m_end;
    DateRangePicker::open(this, QStringLiteral("Filter by Date Range"), set ? *m_start : today, set ? *m_end : today,
                          [this](const QDate& s, const QDate& e) { setDateRange(s, e); }, bounds);
}

void PartyReportScreen::setDateRange(const QDate& start, const QDate& end)
{
    m_start = start;
    m_end = end;
    // Updates the tile and the clear button at once; the total and rows stay those of the last
    // report until the load delivers a new one.
    render();
    fetch();
}

void PartyReportScreen::clearDates()
{
    m_start.reset();
    m_end.reset();
    render();
    fetch();
}

void PartyReportScreen::fetch()
{
    const QString filter = m_filter;
    // Stays empty unless both dates are set, so the load function gets a complete range or none at
    // all.
    std::optional<DateRange> range;
    if (m_start && m_end)
        range = DateRange{*m_start, *m_end};
    // A local copy lets the load run without reaching into this screen, which only the result
    // handler touches.
    auto load = m_setup.load;
    runLoad([load, filter, range](DatabaseHandle& db) { return load(db, filter, range); },
            [this](const PartyReport& r) {
                // Stored before render(), which reads the total and the rows from this member.
                m_report = r;
                render();
            },
            m_setup.failurePrefix);
}

void PartyReportScreen::render()
{
    const bool set = m_start && m_end;
    m_rangeTile->setText(rangeText());
    m_rangeTile->setColors(Theme::surface(), set ? Theme::textColor() : Theme::mutedText());
    // The new text may need another width, so the layout is told to ask the tile for its size
    // again.
    m_rangeTile->updateGeometry();
    // The clear button appears only while there is a range to clear.
    m_clear->setVisible(set);
    m_totalCard->setLines({{{CardText{m_setup.totalLabel, m_setup.accent, 13, true}}},
                           {{CardText{Format::money(m_report.total), m_setup.accent, 26, true}}}});
    const RowTable rows = m_report.rows.table();
    // The loader returns its own copy of the rows as a finished future, so a redraw never queries
    // the database.
    m_table->setLoader([rows] { return QtFuture::makeReadyFuture(std::optional<RowTable>(rows)); }, QString());
    m_table->reload();
}
