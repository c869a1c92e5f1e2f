/*
 * Reads staff users and roles and saves edits to them. A typed role name goes through matchRole,
 * whose id or new-role flag fills the form that saveUser stores. saveUser checks the form alone
 * first, then works inside Saving::save, where the checks that need the database come before the
 * first write. The role is settled before the user row, because that row holds the role's id. The
 * audit lines go through the same transaction handle as the changes they describe.
 */
#include "services/admin/staff.h"

#include "services/admin/audit_log.h"
#include "services/password_hash.h"
#include "services/saving.h"

namespace Staff {

Rows listRoles(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT * FROM user_roles ORDER BY name ASC"));
}

Rows listUsers(DatabaseHandle& db, const AdminAccess::Actor& actor)
{
    AdminAccess::requireAdministrator(db, actor);
    // The left join keeps a user whose role_id matches no role; an inner join would drop that user
    // from the list.
    return db.querySql(QStringLiteral("SELECT users.*, user_roles.name AS role_name FROM users "
                                      "LEFT JOIN user_roles ON users.role_id = user_roles.id "
                                      "ORDER BY users.id DESC"));
}

bool isActiveStatus(const QVariant& status)
{
    // The comparison is on text, so the number 1 and "1" both pass, while a boolean true reads as
    // "true" and counts as inactive, as do null and absent values.
    return status.isValid() && !status.isNull() && status.toString() == QStringLiteral("1");
}

RoleChoice matchRole(const Rows& roles, const QString& typed)
{
    for (const Row& role : roles) {
        // The typed text is compared as given, without trimming, so "admin" matches "Admin" but
        // "admin " does not.
        if (role.value(QStringLiteral("name")).toString().compare(typed, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 id = role.value(QStringLiteral("id")).toString().toLongLong(&ok);
            // A matched role whose id cannot be read gives neither an id nor the new-role flag,
            // and saveUser answers that pair with kSelectRole instead of creating a second role of
            // the same name.
            return {ok ? std::optional<qint64>(id) : std::nullopt, false};
        }
    }
    return {std::nullopt, true};
}

// Matches anywhere in the name and keeps the order of the roles passed in: "min" finds "Admin".
Rows suggestRoles(const Rows& roles, const QString& typed)
{
    if (typed.isEmpty())
        return roles;
    Rows out;
    for (const Row& role : roles)
        if (role.value(QStringLiteral("name")).toString().contains(typed, Qt::CaseInsensitive))
            out.append(role);
    return out;
}

QMap<QString, QString> fieldErrors(const UserForm& form)
{
    QMap<QString, QString> errors;
    if (form.name.isEmpty())
        errors.insert(QStringLiteral("name"), QStringLiteral("Required"));
    if (form.email.isEmpty())
        errors.insert(QStringLiteral("email"), QStringLiteral("Required"));
    else if (!form.email.contains(QLatin1Char('@')))
        errors.insert(QStringLiteral("email"), QStringLiteral("Invalid Email"));
    // Only a missing userId makes the password compulsory; on an edit an empty one means no
    // change.
    if (!form.userId && form.password.isEmpty())
        errors.insert(QStringLiteral("password"), QStringLiteral("Required for new users"));
    return errors;
}

namespace {

// Looks for another user with the same e-mail or phone. The stored side is trimmed in the query,
// so the caller must pass trimmed texts. An empty phone is left out of the comparison, otherwise
// two users without a phone would clash.
bool identityTaken(DatabaseHandle& db, const QString& email, const QString& phone, qint64 exceptId)
{
    const Rows rows = db.querySql(
        QStringLiteral("SELECT id FROM users WHERE id <> ? AND "
                       "(lower(trim(email)) = lower(?) OR (? <> '' AND trim(phone) = ?)) LIMIT 1"),
        {exceptId, email, phone, phone});
    return !rows.isEmpty();
}

// A role id that matches no row counts as granting nothing, so moving the last administrator to
// such a role is treated as losing the rights.
bool roleGrantsAll(DatabaseHandle& db, qint64 roleId)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT permissions FROM user_roles WHERE id = ?"), {roleId});
    return !rows.isEmpty() && AdminAccess::permissionsGrantAll(rows.first().value(QStringLiteral("permissions")).toString());
}

} // namespace

Outcome saveUser(DatabaseHandle& db, const UserForm& form, qint64 tenantId, const AdminAccess::Actor& actor)
{
    const auto errors = fieldErrors(form);
    // The map is sorted by field name, so with several errors the e-mail message is shown first,
    // then name, then password.
    if (!errors.isEmpty())
        return Outcome::refused(errors.first());
    const QString roleText = form.roleText.trimmed();
    // From here on a form that is not for a new role is known to hold a roleId, which the later
    // dereferences of form.roleId rely on.
    if ((!form.roleId && !form.isNewRole) || (form.isNewRole && roleText.isEmpty()))
        return Outcome::refused(kSelectRole);
    return Saving::save(db, QString(), QStringLiteral("Staff Save Error: "), [&](DatabaseHandle& tx) -> Outcome {
        // Asked again on every save and through the transaction's own handle, before anything
        // about other users is read.
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(tx, actor))
            return *refusal;
        const QString name = form.name.trimmed();
        const QString email = form.email.trimmed();
        const QString phone = form.phone.trimmed();
        // On an edit the user's own id is excluded, so keeping the same e-mail is no clash. A new
        // user passes 0, which relies on no stored user having that id.
        if (identityTaken(tx, email, phone, form.userId.value_or(0)))
            return Outcome::refused(kDuplicateIdentity);

        Row before;
        if (form.userId) {
            // The row is read before the update because its old status decides later which audit
            // line is written.
            const Rows rows = tx.querySql(QStringLiteral("SELECT * FROM users WHERE id = ?"), {*form.userId});
            if (rows.isEmpty())
                return Saving::failure(QStringLiteral("User %1 not found").arg(*form.userId), QStringLiteral("Staff Save Error: "));
            before = rows.first();
            // The last active administrator may not lose the role or be
            // switched off. A role typed anew carries no rights.
            const bool wasAdmin = AdminAccess::isAdministrator(tx, *form.userId);
            // The order matters: roleId is dereferenced only once isNewRole is known to be false.
            // Switching the user off already gives false without reading the role.
            const bool staysAdmin = form.isActive && !form.isNewRole && roleGrantsAll(tx, *form.roleId);
            if (wasAdmin && !staysAdmin && AdminAccess::countActiveAdministrators(tx, *form.userId) == 0)
                return Outcome::refused(kLastAdministrator);
        }

        // Every check is done: only writes from here on.
        qint64 roleId = 0;
        if (form.isNewRole) {
            roleId = tx.insertRow(QStringLiteral("user_roles"), {{"tenant_id", tenantId},
                                                                 {"name", roleText},
                                                                 {"permissions", QStringLiteral("{}")}});
            AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Create Role"),
                            QStringLiteral("Created the role %1.").arg(roleText));
        } else {
            roleId = *form.roleId;
        }

        // Status is written as 1 or 0, the form isActiveStatus reads back.
        Row row{{"tenant_id", tenantId}, {"name", name},          {"email", email},
                {"phone", phone},        {"role_id", roleId},     {"status", form.isActive ? 1 : 0}};
        // The column is left out of the row when the password is empty, so an update does not
        // touch the stored hash.
        if (!form.password.isEmpty())
            row.insert(QStringLiteral("password_hash"), PasswordHash::hash(form.password));

        qint64 userId = 0;
        if (form.userId) {
            userId = *form.userId;
            tx.updateRows(QStringLiteral("users"), row, QStringLiteral("id = ?"), {userId});

            // A stored status other than 1, null included, counts as inactive, so saving that user
            // as active logs an activation.
            const bool wasActive = isActiveStatus(before.value(QStringLiteral("status")));
            if (wasActive && !form.isActive)
                AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Deactivate User"),
                                QStringLiteral("Deactivated %1.").arg(email));
            else if (!wasActive && form.isActive)
                AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Activate User"),
                                QStringLiteral("Activated %1.").arg(email));
            if (!form.password.isEmpty())
                AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Change Password"),
                                QStringLiteral("Changed the password of %1.").arg(email));
            // Written on every edit, after the more specific lines: switching a user off and
            // changing the password in one save gives three user entries.
            AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Update User"),
                            QStringLiteral("Updated the user %1 (role %2).").arg(email).arg(roleId));
        } else {
            userId = tx.insertRow(QStringLiteral("users"), row);
            AuditLog::write(tx, actor.name, QStringLiteral("Staff"), QStringLiteral("Create User"),
                            QStringLiteral("Created the user %1 (role %2, %3).")
                                .arg(email)
                                .arg(roleId)
                                .arg(form.isActive ? QStringLiteral("active") : QStringLiteral("inactive")));
        }
        return Outcome::done(userId, QStringLiteral("User Profile Saved Successfully!"));
    });
}

} // namespace Staff
