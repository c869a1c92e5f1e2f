/*
 * Lists work orders in a register and lets the user create, edit or complete them. The static
 * state helpers turn a row into status text, chip colour and target text, and decide whether
 * completion is offered; the cell callback set up in the constructor calls them for each row. Rows
 * come page by page through the frame's loader, which must be set before the first reload.
 * Completing an order asks for confirmation, runs the write, and reloads the register once the
 * outcome is reported as a success.
 */
#include "views/inventory/work_orders_screen.h"

#include "services/async.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/manufacturing_service.h"
#include "ui/dialogs.h"
#include "ui/held_keys.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/inventory/work_order_form_screen.h"
#include "widgets/catalogue_widgets.h"
#include "widgets/register_frame.h"
#include "widgets/save_ending.h"

#include <QLineEdit>
#include <QPushButton>

#include <QDebug>

// Compares in lower case, so "In Progress" and "IN PROGRESS" get the same blue. "pending" shares
// amber with "draft" because statusText supplies "Pending" for a row without a status. A status
// outside this list is muted.
QColor WorkOrdersScreenState::getStatusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("pending") || s == QLatin1String("draft"))
        return Brand::amber;
    if (s == QLatin1String("in progress"))
        return Brand::blue;
    if (s == QLatin1String("completed"))
        return Brand::emerald;
    if (s == QLatin1String("cancelled"))
        return Brand::red;
    return Brand::muted;
}

// The text keeps its stored case. The status column upper-cases it for the chip, while
// getStatusColor and offersCompletion lower-case it for their comparisons.
QString WorkOrdersScreenState::statusText(const Row& row)
{
    const QVariant s = row.value(QStringLiteral("status"));
    return s.isNull() ? QStringLiteral("Pending") : s.toString();
}

// Goes through statusText, so a row with a null status counts as "Pending" and is offered
// completion.
bool WorkOrdersScreenState::offersCompletion(const Row& row)
{
    return statusText(row).toLower() != QLatin1String("completed");
}

QString WorkOrdersScreenState::targetText(const Row& row)
{
    // Only a null name becomes "Item"; an empty string would be shown as it is.
    const QVariant fg = row.value(QStringLiteral("finished_good_name"));
    return Format::plain(row.value(QStringLiteral("planned_quantity"))) + QStringLiteral(" x ")
        + (fg.isNull() ? QStringLiteral("Item") : fg.toString());
}

WorkOrdersScreen::WorkOrdersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("workOrdersScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search WO No., BOM, or Product..."), 3, 5);
    m_frame->setEmptyText(QStringLiteral("No Work Orders found."), QStringLiteral("precision_manufacturing"));
    // The empty text depends on the search: with nothing typed the register itself has no orders,
    // otherwise the search matched none. It is chosen anew each time a search is applied.
    connect(m_frame, &RegisterFrame::searchApplied, this, [this] {
        m_frame->setEmptyText(m_frame->searchField()->text().isEmpty() ? QStringLiteral("No Work Orders found.")
                                                                       : QStringLiteral("No orders match your search."),
                              QStringLiteral("precision_manufacturing"));
    });
    m_frame->setColumns(
        {{QStringLiteral("WO Number")},
         {QStringLiteral("Start Date")},
         {QStringLiteral("BOM / Formula")},
         {QStringLiteral("Target FG Quantity")},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            // Looks up a column by its key and uses the fallback only for null. It captures the
            // row by reference, so it may be used only during this call and must not be stored in
            // an action.
            auto orText = [&](const char* key, const QString& fallback) {
                const QVariant v = row.value(QString::fromLatin1(key));
                return v.isNull() ? fallback : v.toString();
            };
            // The case numbers follow the order of the headings above, so moving or adding a
            // heading means renumbering the cases. The default branch serves the last column, the
            // actions.
            switch (column) {
            case 0:
                return RegisterCell::strong(orText("work_order_no", QStringLiteral("WO-XXXX")));
            case 1:
                return RegisterCell::plain(orText("start_date", QStringLiteral("N/A")));
            case 2:
                return RegisterCell::plain(orText("bom_name", QStringLiteral("Unknown BOM")));
            case 3:
                return RegisterCell::plain(WorkOrdersScreenState::targetText(row));
            case 4: {
                const QString status = WorkOrdersScreenState::statusText(row);
                return RegisterCell::chipOf(status.toUpper(), WorkOrdersScreenState::getStatusColor(status));
            }
            default: {
                QList<RegisterAction> actions;
                if (WorkOrdersScreenState::offersCompletion(row)) {
                    // The id and number are copied out of the row because the button's handler
                    // runs later, when the row reference may no longer be valid.
                    const qint64 id = Format::readInt(row.value(QStringLiteral("id")), 0);
                    const QString number = orText("work_order_no", QStringLiteral("Order"));
                    actions.append({QStringLiteral("check_circle"), QStringLiteral("Mark Complete"), Brand::emerald,
                                    [this, id, number] { completeWorkOrder(id, number); }});
                } else {
                    // A placeholder stands in for "Mark Complete" on completed orders, so the edit
                    // action is second in the list for every row.
                    actions.append(RegisterAction::vacant());
                }
                // The whole row is captured by value, since the form is filled from it when the
                // button is pressed.
                actions.append({QStringLiteral("edit"), QStringLiteral("Edit Work Order"), RegisterFrame::editColor(),
                                [this, row] { navigateToAddEditForm(row); }});
                return RegisterCell::buttons(actions);
            }
            }
        });
    // Activating a row opens the same edit form as its edit button.
    m_frame->setRowActivated([this](const Row& r) { navigateToAddEditForm(r); });
    m_frame->setLoader(RegisterFrame::windowLoader(&Manufacturing::loadWorkOrdersPage),
                       QStringLiteral("Error fetching offline Work Orders: "));
    RegisterFrame::mount(this, CatalogueWidgets::centred(m_frame, 1100), QStringLiteral("Manufacturing Orders"),
                         QStringLiteral("Work Orders"),
                         RegisterFrame::floatingButton(QStringLiteral("New Order"), [this] { navigateToAddEditForm(); }));
    // The first load needs the loader and the columns set above, so it stays at the end of the
    // constructor.
    fetchWorkOrders();
}

void WorkOrdersScreen::fetchWorkOrders()
{
    m_frame->reload();
}

// Without a row the form opens to create an order, with one it opens to edit it. The factory
// captures its own copy, because the argument may be a temporary, such as the default
// std::nullopt, that is gone when the factory runs later.
void WorkOrdersScreen::navigateToAddEditForm(const std::optional<Row>& workOrder)
{
    m_frame->pushForm(this, [workOrder] { return new WorkOrderFormScreen(workOrder); });
}

// The number is used only in the question; the write identifies the order by its id. Answering no
// ends here without touching the database.
void WorkOrdersScreen::completeWorkOrder(qint64 id, const QString& number)
{
    Dialogs::confirm(this, QStringLiteral("Complete Work Order?"),
                     QStringLiteral("Are you sure you want to mark ") + number
                         + QStringLiteral(" as Completed? This will deduct raw materials and add finished goods to your inventory."),
                     QStringLiteral("Complete"), false, [this, id](bool yes) {
                         if (!yes)
                             return;
                         // The database step captures the id alone and not the screen, so it has
                         // no access to widgets. The screen is used only in the outcome handler.
                         HeldWrite::run(
                             this, [id](DatabaseHandle& db) { return Manufacturing::completeWorkOrder(db, id); },
                             [this](const Outcome& o) {
                                 // The register is reloaded only when report returns true, so that
                                 // the new status appears and the completion button goes.
                                 // Otherwise the rows stay as they are.
                                 if (SaveEnding::report(this, o, QStringLiteral("Work Order Completed")))
                                     fetchWorkOrders();
                             },
                             QStringLiteral("Offline Error completing Work Order: "));
                     }, {.confirmVariant = QStringLiteral("emerald"), .cancelVariant = QStringLiteral("muted")});
}
