/*
 * Lists the recorded godown transfers in a searchable register, with a button that opens the form
 * for a new one. The constructor sets columns and loader before fetchTransfers asks for the first
 * rows. Rows have no edit action here, so the form is always opened blank.
 */
#include "views/inventory/transfers_screen.h"

#include "services/format.h"
#include "ui/theme.h"
#include "views/inventory/transfer_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"

#include <QPushButton>

#include <QDateTime>

TransfersScreen::TransfersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("transfersScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by Godown name..."));
    m_frame->setEmptyText(QStringLiteral("No transfers recorded."), QStringLiteral("swap_horiz"));
    // Gives the value as text, or the given fallback when it is absent. The column builder below
    // keeps a copy, since it outlives the constructor.
    auto orDash = [](const Row& row, const char* key, const QString& absent) {
        const QVariant v = row.value(QString::fromLatin1(key));
        return v.isNull() ? absent : v.toString();
    };
    // These headings and the case numbers in the switch must stay in the same order.
    m_frame->setColumns(
        {{QStringLiteral("Date")},
         {QStringLiteral("Transferred By")},
         {QStringLiteral("From Godown")},
         {QStringLiteral("To Godown")},
         {QStringLiteral("Products"), true},
         {QStringLiteral("Total Qty"), true}},
        [orDash](const Row& row, int column) -> RegisterCell {
            const QString dash = QStringLiteral("-");
            switch (column) {
            case 0: {
                // Stored as a local ISO time; the day and the minute are what a reader wants.
                const QString date = orDash(row, "date", dash);
                // A stored "2024-03-05T14:07:00.000" shows as "5/3/2024 2:07 PM". Text that does
                // not parse is shown unchanged, and that is also how the dash for a missing date
                // gets through.
                const QDateTime at = QDateTime::fromString(date, Qt::ISODateWithMs);
                return RegisterCell::plain(at.isValid() ? at.toString(QStringLiteral("d/M/yyyy h:mm AP")) : date);
            }
            case 1:
                return RegisterCell::plain(orDash(row, "user_name", QStringLiteral("Unknown")));
            case 2:
                return RegisterCell::chipOf(orDash(row, "from_godown", dash), Brand::orange);
            case 3: {
                RegisterCell cell = RegisterCell::chipOf(orDash(row, "to_godown", dash), Brand::green);
                // The leading arrow marks the receiving side and sets this chip apart from the
                // source chip beside it.
                cell.lead = RegisterCell::Lead::Icon;
                cell.leadText = QStringLiteral("arrow_forward");
                cell.leadColor = Theme::mutedText();
                return cell;
            }
            case 4:
                // A missing count converts to 0 and reads "0 items".
                return RegisterCell::plain(QString::number(row.value(QStringLiteral("item_count")).toInt()) +
                                           QStringLiteral(" items"));
            default:
                return RegisterCell::strong(Format::plain(row.value(QStringLiteral("total_qty")).toDouble()));
            }
        });
    m_frame->setLoader(RegisterFrame::windowLoader(&InventoryService::loadTransfersPage),
                       QStringLiteral("Error fetching offline transfers: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 900), QStringLiteral("Godown Transfers"),
                         QStringLiteral("Godown Transfers"),
                         RegisterFrame::floatingButton(QStringLiteral("New Transfer"), [this] { navigateToForm(); }));
    // Comes last because the reload uses the loader set above.
    fetchTransfers();
}

void TransfersScreen::fetchTransfers()
{
    m_frame->reload();
}

// Takes no row, unlike a register whose entries can be edited; each call builds a new form.
void TransfersScreen::navigateToForm()
{
    m_frame->pushForm(this, [] { return new TransferFormScreen; });
}
