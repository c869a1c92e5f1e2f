/*
 * Describes the receivables list to the shared report frame and formats the extra line that
 * advances carry. receivablesSetup fills a Setup that the constructor passes to PartyReportScreen.
 * Its cell builder calls principalLine for the first column, so an advance shows its principal and
 * interest under the name while a bill keeps a single line.
 */
#include "views/accounting/receivables_report_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "ui/theme.h"

#include <cmath>

using namespace Statements;

namespace {

PartyReportScreen::Setup receivablesSetup()
{
    PartyReportScreen::Setup s;
    s.title = QStringLiteral("Receivables Report (Lena Hai)");
    s.totalLabel = QStringLiteral("Total Receivable");
    s.accent = Brand::emerald;
    s.filters = {QStringLiteral("All"), QStringLiteral("Sales"), QStringLiteral("Advances")};
    s.emptyText = QStringLiteral("No receivables found for this filter.");
    s.failurePrefix = QStringLiteral("Error fetching offline receivables: ");
    s.columns = {{QStringLiteral("Entity Name & Principal"), false, 380, 460},
                 {QStringLiteral("Date & Source")},
                 {QStringLiteral("Receivable Amount (₹)"), true}};
    s.cells = [](const Row& r, int column) -> RegisterCell {
        const QString source = r.value(QStringLiteral("source")).toString();
        switch (column) {
        case 0: {
            const QVariant name = r.value(QStringLiteral("name"));
            RegisterCell c = RegisterCell::iconText(
                source.contains(QLatin1String("Advance")) ? QStringLiteral("agriculture") : QStringLiteral("business"),
                Brand::emerald, name.isNull() ? QStringLiteral("Unknown") : name.toString(), true);
            // An empty result leaves the cell's second line and its colour untouched.
            const QString second = ReceivablesReportScreen::principalLine(r);
            if (!second.isEmpty()) {
                c.second = second;
                c.secondColor = Theme::mutedText();
            }
            return c;
        }
        case 1:
            return RegisterCell::twoLines(r.value(QStringLiteral("date")).toString(), source, Brand::indigo, 12, false);
        default: {
            RegisterCell c = RegisterCell::strong(Format::money(Format::readNumber(r.value(QStringLiteral("amount")))));
            c.color = Brand::emerald;
            return c;
        }
        }
    };
    // The clock is read at each load, not when the setup is built, so a screen left open gets
    // interest up to the time of its latest fetch.
    s.load = [](DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range) {
        return loadReceivables(db, filter, range, Clock::now());
    };
    return s;
}

} // namespace

ReceivablesReportScreen::ReceivablesReportScreen(QWidget* parent)
    : PartyReportScreen(QStringLiteral("receivablesReportScreen"), receivablesSetup(), parent)
{
}

// With principal 5000 and interest 112.4962, the interest becomes 11249.62, rounds to 11250 and
// prints as 112.5.
QString ReceivablesReportScreen::principalLine(const Row& row)
{
    // Only an advance has a principal (a bill's is absent, or null as the
    // report's table holds it).
    if (row.value(QStringLiteral("principal")).isNull())
        return {};
    QString text = QStringLiteral("Principal: ₹") + Format::plain(Format::readNumber(row.value(QStringLiteral("principal"))));
    // Interest is kept unrounded; the line shows it to the paisa.
    const double interest = std::round(Format::readNumber(row.value(QStringLiteral("interest"))) * 100.0) / 100.0;
    // The test uses the rounded value, so interest of 0.004 becomes 0 and its part is left out
    // instead of showing a zero.
    if (interest > 0)
        text += QStringLiteral(" | Interest: ₹") + Format::plain(interest);
    return text;
}
