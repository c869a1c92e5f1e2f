/*
 * Shows the stored orders as a register and leads from a row to its form, its print preview or its
 * deletion. The constructor describes the columns, row actions and loader to a RegisterFrame,
 * mounts it, and then asks for the first load. Row callbacks carry a copy of the order id, taken
 * from the row when its cell is built. An id that cannot be read travels as an empty optional, and
 * the print and delete paths handle that case themselves.
 */
#include "views/sales/orders_screen.h"

#include "services/format.h"
#include "services/local_db_service.h"
#include "services/order_service.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "views/sales/order_form_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
// Goes through text, so an id stored as a number or as a string reads alike: "42" gives 42. Empty
// or non-numeric text fails the conversion and gives nullopt, which keeps it apart from a real id
// of 0.
std::optional<qint64> orderIdOfRow(const Row& row)
{
    bool ok = false;
    const qint64 n = row.value(QStringLiteral("id")).toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

QColor OrdersScreenState::getStatusColor(const QString& status)
{
    // The whole word must match after lower-casing: "Cancelled" becomes "cancelled" and gives red,
    // while "Pending" or an empty text falls through to orange.
    const QString s = status.toLower();
    if (s == QLatin1String("completed"))
        return Brand::emerald;
    if (s == QLatin1String("cancelled"))
        return Brand::red;
    return Brand::orange;
}

OrdersScreen::OrdersScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ordersScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party, order no, or type..."));
    m_frame->setEmptyText(QStringLiteral("No orders found."), QStringLiteral("shopping_bag"));
    m_frame->setColumns(
        {{QStringLiteral("Order No & Date")},
         {QStringLiteral("Party")},
         {QStringLiteral("Est. Value (₹)"), true},
         {QStringLiteral("Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0: {
                // A missing column yields an invalid QVariant, which also counts as null, so it
                // gets the same replacement text as a stored null.
                const QVariant date = row.value(QStringLiteral("date"));
                return RegisterCell::twoLines(OrderService::numberText(row),
                                              date.isNull() ? QStringLiteral("Unknown Date") : date.toString(),
                                              Theme::mutedText());
            }
            case 1: {
                const bool sale = row.value(QStringLiteral("type")).toString() == QLatin1String("Sale");
                const QVariant party = row.value(QStringLiteral("party_name"));
                return RegisterCell::iconText(sale ? QStringLiteral("point_of_sale") : QStringLiteral("shopping_cart"),
                                              sale ? Brand::green : Brand::teal,
                                              party.isNull() ? QStringLiteral("Unknown Party") : party.toString());
            }
            case 2:
                return RegisterCell::strong(QStringLiteral("₹") + Format::plain(row.value(QStringLiteral("total_amount"))));
            case 3: {
                const QString status = OrderService::statusText(row);
                return RegisterCell::chipOf(status, OrdersScreenState::getStatusColor(status));
            }
            default: {
                // The last column comes through default, so the function returns a cell for
                // whatever column number it is given. The id is captured by value because the
                // buttons outlive this call and its row reference.
                const std::optional<qint64> id = orderIdOfRow(row);
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Order"), Brand::red,
                                   [this, id] { deleteOrder(id); }};
                del.isDelete = true;
                return RegisterCell::buttons(
                    {{QStringLiteral("edit"), QStringLiteral("Edit Order"), RegisterFrame::editColor(), [this, id] { openForm(id); }},
                     {QStringLiteral("print"), QStringLiteral("Print Order"), Brand::blue, [this, id] { printOrder(id); }},
                     del});
            }
            }
        });
    m_frame->setRowActivated([this](const Row& r) { openForm(orderIdOfRow(r)); });
    // The loader has to be in place before fetchOrders() at the end of the constructor asks the
    // frame to reload.
    m_frame->setLoader(RegisterFrame::windowLoader(&OrderService::loadOrdersPage),
                       QStringLiteral("Error fetching offline orders: "));
    RegisterFrame::mount(this, m_frame, QStringLiteral("Sales / Purchase Orders"), QStringLiteral("Sales / Purchase Orders"),
                         RegisterFrame::floatingButton(QStringLiteral("New Order"), [this] { openForm(); }));
    fetchOrders();
}

void OrdersScreen::fetchOrders()
{
    m_frame->reload();
}

void OrdersScreen::openForm(std::optional<qint64> id)
{
    // Hands over a factory, so making the form is left to the frame. Without an id the form starts
    // a new order.
    m_frame->pushForm(this, [id] { return new OrderFormScreen(id); });
}

void OrdersScreen::printOrder(std::optional<qint64> id)
{
    if (!id)
        return;
    // Does nothing when no navigator is found for this widget. The text "order" becomes the
    // docType that the preview screen reads by.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("order"), *id));
}

void OrdersScreen::deleteOrder(std::optional<qint64> id)
{
    // The work is passed as a callback that holds the id and no pointer to the screen.
    m_frame->confirmDelete(
        QStringLiteral("Delete Order?"), QStringLiteral("Are you sure you want to delete this order?"),
        [id] {
            // An unreadable id is answered without touching the database, so no delete is
            // attempted with a made-up number.
            if (!id)
                return RegisterFrame::unreadableId();
            return LocalDatabaseService::instance().run(
                [id = *id](DatabaseHandle& db) { return OrderService::deleteOrder(db, id); });
        },
        QStringLiteral("Order deleted successfully"));
}
