#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"
#include "services/outcome.h"

#include <QMap>
#include <QString>

#include <optional>

// Staff users and their roles.
namespace Staff {

// Every role, by name ascending.
Rows listRoles(DatabaseHandle& db);
// Every user with role_name (absent when the role is gone), highest id
// first. Administrators only: throws AdminAccess::NotAdministrator for
// anyone else.
Rows listUsers(DatabaseHandle& db, const AdminAccess::Actor& actor);

// status 1 or "1" is active.
bool isActiveStatus(const QVariant& status);

// The role text as typed, matched against the roles: the first role whose
// name equals the text ignoring case is chosen; no match means a new role.
struct RoleChoice {
    std::optional<qint64> roleId;
    bool isNewRole = false;
};
RoleChoice matchRole(const Rows& roles, const QString& typed);
// Suggestions: every role for an empty text, else those containing it (any case).
Rows suggestRoles(const Rows& roles, const QString& typed);

// What the user form holds when saved.
struct UserForm {
    std::optional<qint64> userId; // absent: a new user
    QString name;
    QString email;
    QString phone;
    QString password;  // as typed; blank keeps the stored hash on an edit
    QString roleText;
    std::optional<qint64> roleId;
    bool isNewRole = false;
    bool isActive = true;
};

// Field checks on the untrimmed texts: field name ("name", "email",
// "password") to message. Empty when the form passes.
QMap<QString, QString> fieldErrors(const UserForm& form);

inline const QString kSelectRole = QStringLiteral("Please select a User Role");
inline const QString kDuplicateIdentity = QStringLiteral("Another user already signs in with this e-mail or phone.");
inline const QString kLastAdministrator = QStringLiteral("At least one active administrator is required.");

// Validates and stores a user (and a role typed anew) in one transaction,
// with security-log lines; administrators only. Done carries the user's id
// and "User Profile Saved Successfully!"; refused carries the message to
// show; failed carries "Error: " and the reason.
Outcome saveUser(DatabaseHandle& db, const UserForm& form, qint64 tenantId, const AdminAccess::Actor& actor);

} // namespace Staff
