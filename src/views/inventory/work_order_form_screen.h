#pragma once

#include "services/database_handle.h"
#include "services/manufacturing_service.h"

#include <QWidget>

#include <optional>

class FormFrame;
class FormField;
class QComboBox;
class DateField;
class QPushButton;

// The entries of the work order form, free of widgets.
struct WorkOrderFormScreenState {
    QString number;
    QString target = QStringLiteral("1");
    std::optional<qint64> bomId;
    std::optional<QString> bomName;
    QString status = QStringLiteral("Draft");
    QDate startDate;
    std::optional<QDate> expectedEndDate;

    static const QStringList& statusOptions();
    // Filled from a register row.
    void initializeFrom(const Row& workOrder);
    // Picking a start date after the end date moves the end date along.
    void setStartDate(const QDate& date);
    Manufacturing::WorkOrderEntry entry(const std::optional<Row>& workOrder) const;
};

// Creates or edits one work order; moves no stock.
class WorkOrderFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkOrderFormScreen(std::optional<Row> workOrder = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const WorkOrderFormScreenState& state() const { return m_state; }
    void fetchDependencies();
    void openBomSearch();
    void saveWorkOrder();

private:
    void addDetailsCard();
    void addTimelineCard();
    void showDates();

    std::optional<Row> m_workOrder;
    WorkOrderFormScreenState m_state;
    Rows m_boms;
    FormFrame* m_frame;
    FormField* m_bomBox = nullptr;
    DateField* m_start = nullptr;
    DateField* m_end = nullptr;
};
