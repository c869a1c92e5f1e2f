#pragma once

#include "services/admin/staff.h"
#include "services/database_handle.h"

#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class QCheckBox;
class QCompleter;

// Creates or edits one staff user; the role is picked or typed anew.
class UserFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserFormScreen(Rows roles, std::optional<Row> user = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    bool isEdit() const { return m_user.has_value(); }
    // The form as it stands, with the role matched against the roles.
    Staff::UserForm form() const;
    void saveUser();

    // What the form starts with for a stored user (or a new one).
    static Staff::UserForm startFrom(const std::optional<Row>& user);

private:
    Rows m_roles;
    std::optional<Row> m_user;
    Staff::UserForm m_start;
    FormFrame* m_frame;
    FormField* m_name;
    FormField* m_email;
    FormField* m_phone;
    FormField* m_role;
    FormField* m_password;
    QCheckBox* m_active;
};
