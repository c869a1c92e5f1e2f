/*
 * Shows the godowns as a searchable table with their location, capacity and status, and opens the
 * godown form for new and existing rows. The static functions of GodownsScreenState turn a row
 * into texts and a status, and the constructor plugs them into a RegisterFrame that
 * MasterList::mount places on the screen. Editing, adding and deleting all go through that frame.
 */
#include "views/masters/godowns_screen.h"

#include "services/format.h"
#include "services/product_service.h"
#include "ui/theme.h"
#include "views/masters/godown_form_screen.h"
#include "views/masters/master_list.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

QStringList GodownsScreenState::searchedTexts(const Row& row)
{
    // Searches the stored location, not the shown one, so typing "No location" does not find the
    // rows that merely display that placeholder.
    return {row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("location")).toString()};
}

QString GodownsScreenState::locationText(const Row& row)
{
    const QVariant l = row.value(QStringLiteral("location"));
    // A missing, null or empty location gets the placeholder; a text of blanks alone is not empty
    // and is shown as it is.
    return l.isNull() || l.toString().isEmpty() ? QStringLiteral("No location specified") : l.toString();
}

QString GodownsScreenState::capacityText(const Row& row)
{
    const QVariant c = row.value(QStringLiteral("capacity_in_qtl"));
    // Only a missing or null capacity is replaced by "0"; a stored value goes through
    // Format::plain.
    return c.isNull() || !c.isValid() ? QStringLiteral("0") : Format::plain(c);
}

bool GodownsScreenState::isActive(const Row& row)
{
    return CatalogueWidgets::isOn(row.value(QStringLiteral("is_active")), true);
}

GodownsScreen::GodownsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("godownsScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by name or location..."));
    m_frame->setSearchedTexts(&GodownsScreenState::searchedTexts);
    m_frame->setEmptyText(QStringLiteral("No godowns found."), QStringLiteral("warehouse"));
    m_frame->setColumns(
        {{QStringLiteral("Godown Name")},
         {QStringLiteral("Location"), false, 0, 274},
         {QStringLiteral("Capacity (Qtl)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // The cases count the headers above from 0, and the actions column falls to the
            // default. A new column needs its header and its case at the same position.
            switch (column) {
            case 0:
                return MasterList::nameCell(row, QStringLiteral("warehouse"), QStringLiteral("Unknown"));
            case 1: {
                RegisterCell cell = RegisterCell::plain(GodownsScreenState::locationText(row));
                // An address can be long, and the form offers a text area for it, so this cell may
                // take two lines.
                cell.maxLines = 2;
                return cell;
            }
            case 2:
                return RegisterCell::plain(GodownsScreenState::capacityText(row));
            case 3:
                return GodownsScreenState::isActive(row) ? RegisterCell::chipOf(QStringLiteral("ACTIVE"), Brand::emerald)
                                                         : RegisterCell::chipOf(QStringLiteral("INACTIVE"), Brand::red);
            default:
                return RegisterFrame::editDeleteCell(
                    row, QStringLiteral("Godown"), [this](const Row& r) { navigateToAddEditForm(r); },
                    [this](std::optional<qint64> id) { deleteGodown(id); });
            }
        });
    // The frame is passed twice: by itself and inside the centred wrapper, which is what limits
    // the table to a width of 900. The last argument opens the form without a row, which makes it
    // a new godown.
    MasterList::mount(this, m_frame, CatalogueWidgets::centred(m_frame, 900),
                      {QStringLiteral("godowns"), QStringLiteral("Error fetching godowns locally: "),
                       QStringLiteral("Godowns & Warehouses"), QStringLiteral("New Godown")},
                      [this] { navigateToAddEditForm(); });
}

void GodownsScreen::navigateToAddEditForm(const std::optional<Row>& godownData)
{
    // Holds its own copy of the row, since the edit action passes a temporary optional that ends
    // with this call. An empty optional gives the "New Godown" form.
    m_frame->pushForm(this, [godownData] { return new GodownFormScreen(godownData); });
}

void GodownsScreen::deleteGodown(std::optional<qint64> id)
{
    // A godown whose stock rows still hold a quantity is refused, so no stock is orphaned.
    MasterList::confirmDelete(m_frame, QStringLiteral("Delete Godown?"),
                              QStringLiteral("Are you sure you want to delete this warehouse?"), id,
                              &ProductService::deleteGodown, QStringLiteral("Godown deleted"));
}
