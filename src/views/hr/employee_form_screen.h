/*
 * Declares a form that holds one set of entries, the rows its pick boxes choose from, and the
 * widgets that show them.
 */
#pragma once

#include "services/database_handle.h"
#include "services/hr_service.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class DateField;
class QVBoxLayout;

// The add or edit form of one employee.
class EmployeeFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeFormScreen(std::optional<Row> employee = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const HrService::EmployeeEntries& entries() const { return m_entries; }
    // Can be called without the button; it runs the same checks first.
    void saveEmployee();

    // The pick-lists' rows.
    const Rows& users() const { return m_users; }
    const Rows& departments() const { return m_departments; }
    const Rows& designations() const { return m_designations; }

    // The user pick-list's rows: "-- No Login --" (no id) first.
    static Rows userChoices(const Rows& users);

signals:
    // Emitted when the loading of the lists ends, also when it failed.
    void dependenciesLoaded();

private:
    void addProfileCard(const QDate& today);
    void addPlacementRow(QVBoxLayout* col);
    void addButtonsCard();
    void fetchDependencies();
    void showChoices();
    void chooseUser(const QVariant& id, const QString& name);

    // The row being edited; empty while adding.
    std::optional<Row> m_employee;
    // The one source for checks and saving; the widgets only mirror it.
    HrService::EmployeeEntries m_entries;
    // These three stay empty until the background read succeeds.
    Rows m_users;
    Rows m_departments;
    Rows m_designations;
    FormFrame* m_frame;
    FormField* m_name;
    FormField* m_user;
    FormField* m_department;
    FormField* m_designation;
    DateField* m_joining;
};
