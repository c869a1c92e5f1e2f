/*
 * Decides who counts as an administrator by reading the user's status and the role's permissions
 * from the database. The checks that refuse or throw build on isAdministrator, which queries anew
 * on each call, so a changed role takes effect at once. Apart from them, an in-memory flag set by
 * rememberAdministrator answers without a query, and it stays as it was until set again.
 */
#include "services/admin/admin_access.h"

#include <atomic>

#include "services/preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace AdminAccess {

// "Admin" is only a display name for a missing preference and grants nothing: the checks go by
// userId.
Actor Actor::signedIn()
{
    Actor actor;
    actor.userId = Preferences::getInt(QString::fromLatin1(kUserIdPreference));
    const auto name = Preferences::getString(QString::fromLatin1(PrefKeys::name));
    actor.name = name ? *name : QStringLiteral("Admin");
    return actor;
}

namespace {
// Starts false, so nobody passes as an administrator until a check has been remembered; atomic, so
// threads can set and read it without a lock.
std::atomic<bool> g_signedInIsAdministrator{false};
} // namespace

void rememberAdministrator(bool isAdministrator)
{
    g_signedInIsAdministrator.store(isAdministrator);
}

bool signedInIsAdministrator()
{
    return g_signedInIsAdministrator.load();
}

QStringList adminOnlyMenuItems()
{
    return {QStringLiteral("Staff & Roles"), QStringLiteral("Data Backup"), QStringLiteral("WhatsApp API"),
            QStringLiteral("Firm Profile"), QStringLiteral("Security Audit Logs")};
}

// The whole text must match, case included, so rewording a menu item means changing the list above
// as well.
bool isAdminOnlyMenuItem(const QString& text)
{
    return adminOnlyMenuItems().contains(text);
}

// Only a JSON true counts: {"all": true} passes, while {"all": 1}, {"all": "true"}, an array,
// broken JSON and empty text all give false.
bool permissionsGrantAll(const QString& permissionsJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(permissionsJson.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonValue all = doc.object().value(QStringLiteral("all"));
    return all.isBool() && all.toBool();
}

namespace {
// Compared as trimmed text, so the integer 1 and the text " 1 " both count as active; NULL or a
// missing column does not.
bool isActiveStatus(const QVariant& status)
{
    return status.isValid() && !status.isNull() && status.toString().trimmed() == QStringLiteral("1");
}
} // namespace

// The inner join yields no row for an unknown user or one whose role is gone, and both are
// answered with false.
bool isAdministrator(DatabaseHandle& db, qint64 userId)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT u.status, r.permissions FROM users u "
                                                 "JOIN user_roles r ON r.id = u.role_id WHERE u.id = ?"),
                                  {userId});
    if (rows.isEmpty())
        return false;
    const Row& row = rows.first();
    return isActiveStatus(row.value(QStringLiteral("status")))
           && permissionsGrantAll(row.value(QStringLiteral("permissions")).toString());
}

// Without a stored id the answer is false and no query is made.
bool isAdministrator(DatabaseHandle& db, const Actor& actor)
{
    return actor.userId && isAdministrator(db, *actor.userId);
}

// Relies on the caller's administrator flag without checking it again; pass the result of
// isAdministrator.
QString roleNameOf(DatabaseHandle& db, qint64 userId, bool administrator)
{
    if (administrator)
        return QStringLiteral("Administrator");
    const Rows rows = db.querySql(QStringLiteral("SELECT r.name FROM users u JOIN user_roles r ON r.id = u.role_id "
                                                 "WHERE u.id = ?"),
                                  {userId});
    const QString name = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("name")).toString().trimmed();
    return name.isEmpty() ? QStringLiteral("Staff") : name;
}

// An empty result is the permission to go on; a caller must hand back the Outcome when there is
// one.
std::optional<Outcome> refuseUnlessAdministrator(DatabaseHandle& db, const Actor& actor)
{
    if (isAdministrator(db, actor))
        return std::nullopt;
    return Outcome::refused(kAdminOnly);
}

void requireAdministrator(DatabaseHandle& db, const Actor& actor)
{
    if (!isAdministrator(db, actor))
        throw NotAdministrator();
}

// The role is left out on purpose of this query, so an active user without a role row may still
// stay signed in.
bool mayStaySignedIn(DatabaseHandle& db, const std::optional<qint64>& userId)
{
    if (!userId)
        return false;
    const Rows rows = db.querySql(QStringLiteral("SELECT status FROM users WHERE id = ?"), {*userId});
    return !rows.isEmpty() && isActiveStatus(rows.first().value(QStringLiteral("status")));
}

// Permissions are judged row by row in code, so the count follows the same rule as
// isAdministrator. With users 3 and 5 as the active administrators, leaving out 3 gives 1; with 3
// alone it gives 0, which shows that 3 is the last one.
qint64 countActiveAdministrators(DatabaseHandle& db, qint64 exceptUserId)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT u.id, u.status, r.permissions FROM users u "
                                                 "JOIN user_roles r ON r.id = u.role_id WHERE u.id <> ?"),
                                  {exceptUserId});
    qint64 count = 0;
    for (const Row& row : rows) {
        if (isActiveStatus(row.value(QStringLiteral("status")))
            && permissionsGrantAll(row.value(QStringLiteral("permissions")).toString()))
            ++count;
    }
    return count;
}

} // namespace AdminAccess
