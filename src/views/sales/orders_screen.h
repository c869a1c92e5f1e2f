#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QWidget>

#include <optional>

class RegisterFrame;

// The rules of the orders register, free of widgets.
namespace OrdersScreenState {
// "completed" emerald, "cancelled" red, anything else orange (case ignored).
QColor getStatusColor(const QString& status);
} // namespace OrdersScreenState

// The register of sales and purchase orders: newest first, searched by
// party, number and type; the way into the order form, its print and its delete.
class OrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrdersScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchOrders();
    void deleteOrder(std::optional<qint64> id);
    void openForm(std::optional<qint64> id = std::nullopt);
    void printOrder(std::optional<qint64> id);

private:
    RegisterFrame* m_frame;
};
