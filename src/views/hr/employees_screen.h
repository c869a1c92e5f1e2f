#pragma once

#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class RegisterFrame;

// The employee register: every employee with the linked user's, department's
// and designation's names resolved, a search, and "Add Staff".
class EmployeesScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchEmployees();
    // Pushes the form for a register row (none: a new employee); the register
    // reloads when the form closes, whatever its result.
    void navigateToAddEditForm(const std::optional<Row>& employee = std::nullopt);

    // What the empty register says, with or without a search text.
    static QString emptyText(const QString& searchText);
    // The card's last line: the code, "N/A" when the row holds none.
    static QString codeText(const Row& row);

private:
    RegisterFrame* m_frame;
};
