#pragma once

#include "services/database_handle.h"
#include "services/hr_service.h"

#include <QWidget>

#include <optional>

class QTabWidget;
class RegisterFrame;

// The two staff masters on two tabs: departments and designations (roles).
// Rows are added and renamed through a sheet; nothing deletes them.
class DepartmentsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DepartmentsScreen(QWidget* parent = nullptr);

    RegisterFrame* departmentsFrame() const { return m_departments; }
    RegisterFrame* designationsFrame() const { return m_designations; }
    QTabWidget* tabs() const { return m_tabs; }

    // Reloads both lists.
    void fetchData();
    void showDepartmentForm(const std::optional<Row>& department = std::nullopt);
    void showDesignationForm(const std::optional<Row>& designation = std::nullopt);

    // A card's id line: "Dept ID: 4" / "Role ID: 4".
    static QString idLine(HrService::StaffList list, const Row& row);

signals:
    // Both lists were read (or the read failed and the notice was shown).
    void loadFinished();

private:
    RegisterFrame* makeList(HrService::StaffList list);
    void showSheet(HrService::StaffList list, const std::optional<Row>& row);

    QTabWidget* m_tabs;
    RegisterFrame* m_departments;
    RegisterFrame* m_designations;
    int m_pending = 0;
    bool m_loadFailed = false;
};
