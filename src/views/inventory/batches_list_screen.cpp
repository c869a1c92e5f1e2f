/*
 * Shows received batches with their stock and expiry in a register that loads page by page. The
 * static helpers turn a raw row into cell text, and the column callback adds colour and style. The
 * status cell draws on two fields: its words come from days_to_expiry, its colour from
 * expiry_status. The constructor sets the loader before the first fetchBatches, which only asks
 * the frame to reload. A batch saved in the form comes back as a result that triggers another
 * reload.
 */
#include "views/inventory/batches_list_screen.h"

#include "services/clock.h"
#include "services/format.h"
#include "services/inventory_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/inventory/batch_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QPushButton>

// A null unit is replaced by "Qty", so a stock of 12.5 without a unit reads "12.5 Qty".
QString BatchesListScreenState::stockText(const Row& row)
{
    const QVariant unit = row.value(QStringLiteral("unit"));
    return Format::plain(Format::readNumber(row.value(QStringLiteral("current_stock")))) + QLatin1Char(' ') +
           (unit.isNull() ? QStringLiteral("Qty") : unit.toString());
}

// Only the first ten characters are parsed, so "2026-02-28T10:15:00" is cut to "2026-02-28" and
// the time is dropped. Text that is no ISO date is shown unchanged rather than hidden.
QString BatchesListScreenState::expiryText(const Row& row)
{
    const QString text = row.value(QStringLiteral("expiry_date")).toString();
    if (text.isEmpty())
        return QStringLiteral("No Expiry");
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? Format::dayMonthYear(day) : text;
}

// Only negative days count as expired: -3 gives "Expired 3 days ago", while 0, the day itself,
// gives "0 Days Left". A row without the figure gives "-", which the status column tests for, so
// the two must stay the same.
QString BatchesListScreenState::statusText(const Row& row)
{
    const QVariant days = row.value(QStringLiteral("days_to_expiry"));
    if (days.isNull() || !days.isValid())
        return QStringLiteral("-");
    const qint64 d = days.toLongLong();
    if (d < 0)
        return QStringLiteral("Expired %1 days ago").arg(-d);
    return QStringLiteral("%1 Days Left").arg(d);
}

BatchesListScreen::BatchesListScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("batchesListScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by product or batch number..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No Active Batches\nClick 'Add Batch' to log incoming agri-inputs."),
                          QStringLiteral("inventory_2"));
    m_frame->setColumns(
        {{QStringLiteral("Product Name")},
         {QStringLiteral("Batch Number")},
         {QStringLiteral("In Stock"), true},
         {QStringLiteral("Expiry Date")},
         {QStringLiteral("Status")}},
        [](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                const QVariant name = row.value(QStringLiteral("product_name"));
                return RegisterCell::strong(name.isNull() ? QStringLiteral("Unknown") : name.toString());
            }
            case 1: {
                const QVariant number = row.value(QStringLiteral("batch_number"));
                return RegisterCell::chipOf(number.isNull() ? QStringLiteral("-") : number.toString(),
                                            Theme::mutedText());
            }
            case 2: {
                RegisterCell cell = RegisterCell::strong(BatchesListScreenState::stockText(row));
                cell.color = Brand::green;
                return cell;
            }
            case 3:
                return RegisterCell::plain(BatchesListScreenState::expiryText(row));
            default: {
                const QString text = BatchesListScreenState::statusText(row);
                // Without a day count the cell is plain muted text, and expiry_status is not
                // consulted.
                if (text == QLatin1String("-"))
                    return RegisterCell::mutedText(text);
                // Both status words must match exactly; any other value, or none, falls through to
                // green.
                const QString status = row.value(QStringLiteral("expiry_status")).toString();
                const QColor colour = status == QLatin1String("Expired")         ? Brand::red
                                      : status == QLatin1String("Expiring Soon") ? Brand::orange
                                                                                 : Brand::green;
                return RegisterCell::chipOf(text, colour);
            }
            }
        });
    // The clock is read on each page request, not once at construction, so a screen left open
    // overnight passes the new day with its next load.
    m_frame->setLoader(RegisterFrame::pageLoader([](DatabaseHandle& db, const QString& search,
                                                    std::optional<qint64> beforeId, int limit) {
                           return InventoryService::loadBatchesPage(db, Clock::now(), search, beforeId, limit);
                       }),
                       QStringLiteral("Error fetching batches: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Batch & Expiry Tracking"),
                         QStringLiteral("Batch & Expiry Ledger"),
                         RegisterFrame::floatingButton(QStringLiteral("Add Batch"), [this] { navigateToForm(); }));
    fetchBatches();
}

void BatchesListScreen::fetchBatches()
{
    m_frame->reload();
}

// The form is created only once a navigator is found, so without one nothing is built and the call
// does nothing. A result that reads as false leaves the register untouched; otherwise followSaved
// receives the result before the reload starts.
void BatchesListScreen::navigateToForm()
{
    // Only a saved batch reloads the register.
    if (auto* nav = Navigator::of(this))
        nav->push(new BatchFormScreen, [this](const QVariant& result) {
            if (!result.toBool())
                return;
            m_frame->followSaved(result);
            fetchBatches();
        });
}
