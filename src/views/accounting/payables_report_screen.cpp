/*
 * Describes the payables list to the shared report frame. payablesSetup fills one Setup with
 * texts, filters, columns, a cell builder and a loader, and the constructor hands it to
 * PartyReportScreen, which holds the dates, the chosen filter and the table. The cell builder
 * reads each row by the keys source, name, date and amount, so the rows from loadPayables need
 * those keys.
 */
#include "views/accounting/payables_report_screen.h"

#include "services/format.h"
#include "ui/theme.h"

using namespace Statements;

namespace {

PartyReportScreen::Setup payablesSetup()
{
    PartyReportScreen::Setup s;
    s.title = QStringLiteral("Payables Report (Dena Hai)");
    s.totalLabel = QStringLiteral("Total Payable");
    s.accent = Brand::red;
    // "All" is the text the base class starts m_filter with, so it has to stay in this list.
    s.filters = {QStringLiteral("All"), QStringLiteral("Purchases"), QStringLiteral("Salary")};
    s.emptyText = QStringLiteral("No payables found for this filter.");
    s.failurePrefix = QStringLiteral("Error fetching offline payables: ");
    s.columns = {{QStringLiteral("Entity Name"), false, 220, 420},
                 {QStringLiteral("Date & Source")},
                 {QStringLiteral("Payable Amount (₹)"), true}};
    s.cells = [](const Row& r, int column) -> RegisterCell {
        const QString source = r.value(QStringLiteral("source")).toString();
        switch (column) {
        case 0: {
            const QVariant name = r.value(QStringLiteral("name"));
            // A source containing "Salary" gets the badge icon and any other source the business
            // one; a null name shows as "Unknown".
            return RegisterCell::iconText(source.contains(QLatin1String("Salary")) ? QStringLiteral("badge")
                                                                                   : QStringLiteral("business"),
                                          Brand::red, name.isNull() ? QStringLiteral("Unknown") : name.toString(), true);
        }
        case 1:
            return RegisterCell::twoLines(r.value(QStringLiteral("date")).toString(), source, Brand::indigo, 12, false);
        default: {
            // The amount as stored, in its plain shortest form (1180.0, 1234.5).
            RegisterCell c = RegisterCell::strong(QStringLiteral("₹") +
                                                  Format::plain(Format::readNumber(r.value(QStringLiteral("amount")))));
            c.color = Brand::red;
            return c;
        }
        }
    };
    s.load = [](DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range) {
        return loadPayables(db, filter, range);
    };
    return s;
}

} // namespace

PayablesReportScreen::PayablesReportScreen(QWidget* parent)
    : PartyReportScreen(QStringLiteral("payablesReportScreen"), payablesSetup(), parent)
{
}
