#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QWidget>

#include <optional>

class RegisterFrame;

// What the work order register knows without widgets.
struct WorkOrdersScreenState {
    static QColor getStatusColor(const QString& status);
    // The status as the chip shows it: "Pending" when absent, upper case.
    static QString statusText(const Row& row);
    // "Mark Complete" is offered while the status is not completed, in any case.
    static bool offersCompletion(const Row& row);
    // "10.0 x Atta" (planned quantity and finished good, "Item" when missing).
    static QString targetText(const Row& row);
};

// The register of work orders, with their completion.
class WorkOrdersScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkOrdersScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchWorkOrders();
    void navigateToAddEditForm(const std::optional<Row>& workOrder = std::nullopt);
    // Asks, then completes the order in one transaction.
    void completeWorkOrder(qint64 id, const QString& number);

private:
    RegisterFrame* m_frame;
};
