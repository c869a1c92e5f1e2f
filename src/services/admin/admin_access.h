#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

// Who is acting, and whether they may use the administration screens.
// An administrator is an active user (status 1) whose role's permissions
// hold "all": true.
namespace AdminAccess {

// The preference under which sign-in keeps the signed-in user's id.
inline constexpr const char* kUserIdPreference = "user_id";

// The signed-in user as the services see them: the id (absent before the
// first sign-in that stores it) and the display name for log lines.
struct Actor {
    std::optional<qint64> userId;
    QString name;

    // From the preferences: user_id, and name ("Admin" when absent).
    static Actor signedIn();
};

// The menu items that only administrators see, by their menu text.
QStringList adminOnlyMenuItems();
bool isAdminOnlyMenuItem(const QString& text);

// True when permissions text is a JSON object holding "all": true.
bool permissionsGrantAll(const QString& permissionsJson);

// The user exists, is active and holds an administrator role.
bool isAdministrator(DatabaseHandle& db, qint64 userId);
bool isAdministrator(DatabaseHandle& db, const Actor& actor);

// The role the drawer names for a user: "Administrator" for an
// administrator, else the name of the user's role, else "Staff" (no role row
// or a blank name).
QString roleNameOf(DatabaseHandle& db, qint64 userId, bool administrator);

// Refuses (with kAdminOnly) unless the actor is an administrator;
// std::nullopt when they are.
inline const QString kAdminOnly = QStringLiteral("Only an administrator can do this.");
std::optional<Outcome> refuseUnlessAdministrator(DatabaseHandle& db, const Actor& actor);

// For reads that answer rows: throws NotAdministrator (kAdminOnly) unless
// the actor is an administrator.
class NotAdministrator : public DatabaseError {
public:
    NotAdministrator() : DatabaseError(kAdminOnly) {}
    void raise() const override { throw *this; }
    NotAdministrator* clone() const override { return new NotAdministrator(*this); }
};
void requireAdministrator(DatabaseHandle& db, const Actor& actor);

// At start: may the remembered user stay signed in? False when no id is
// remembered, the row is gone or its status is not 1.
bool mayStaySignedIn(DatabaseHandle& db, const std::optional<qint64>& userId);

// What sign-in (or the check at start) learnt about the signed-in user, for
// the menu and drawer on the UI thread. Screens and saves check again.
void rememberAdministrator(bool isAdministrator);
bool signedInIsAdministrator();

// Number of active administrators, leaving out one user (0 for none).
qint64 countActiveAdministrators(DatabaseHandle& db, qint64 exceptUserId = 0);

} // namespace AdminAccess
