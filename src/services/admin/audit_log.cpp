/*
 * Adds rows to audit_logs, reads back one day of them for an administrator, and turns each row
 * into display text and a badge colour. Writing and reading are tied together by the form of
 * created_at: local time as text, whose first ten characters are the day that readDay compares.
 * Writing asks for no rights, as failed sign-ins are logged too; reading does.
 */
#include "services/admin/audit_log.h"

#include "services/clock.h"
#include "services/preferences.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace AuditLog {

// Gives text such as "2024-03-05T14:07:09.123", with no zone offset. The first ten characters must
// stay in the form dayPrefix produces, or readDay finds nothing.
QString timestamp(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

qint64 write(DatabaseHandle& db, const QString& userName, const QString& module, const QString& action,
             const QString& description)
{
    return db.insertRow(QStringLiteral("audit_logs"), {{"tenant_id", Preferences::currentTenantId()},
                                                       {"user_name", userName},
                                                       {"module", module},
                                                       {"action", action},
                                                       {"description", description},
                                                       {"ip_address", QString::fromLatin1(kLocalhost)},
                                                       {"created_at", timestamp(Clock::now())}});
}

// A successful sign-in is logged under the user's name, or under the trimmed identity when that
// name is empty. A failed one is logged under the identity as typed, and userName is ignored.
void recordSignIn(DatabaseHandle& db, const QString& identity, bool succeeded, const QString& userName)
{
    const QString who = identity.trimmed();
    if (succeeded)
        write(db, userName.isEmpty() ? who : userName, QStringLiteral("Authentication"),
              QStringLiteral("Sign In"), QStringLiteral("Signed in as %1.").arg(who));
    else
        write(db, who, QStringLiteral("Authentication"), QStringLiteral("Sign In Failed"),
              QStringLiteral("Failed sign-in attempt for %1.").arg(who));
}

QString dayPrefix(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

Rows readDay(DatabaseHandle& db, const QDate& day, const AdminAccess::Actor& actor)
{
    // Comes before the query, so anyone else gets the NotAdministrator exception and no rows are
    // read.
    AdminAccess::requireAdministrator(db, actor);
    // The day's prefix, answered by the day index.
    return db.querySql(QStringLiteral("SELECT * FROM audit_logs WHERE substr(created_at, 1, 10) = ? ORDER BY id DESC"),
                       {dayPrefix(day)});
}

// Shows the clock time as stored: "2024-03-05T14:07:09.123" gives "14:07:09", and "2024-03-05
// 14:07" gives "14:07:00". A trailing Z or offset is accepted but not applied, so no zone
// conversion takes place. NULL gives empty text.
QString formatTime(const QVariant& createdAt)
{
    if (!createdAt.isValid() || createdAt.isNull())
        return {};
    const QString text = createdAt.toString();
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?"
                       "(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                         m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        // The pattern checks digits only, so "2024-02-30 10:00:00" gets this far and is turned
        // away by the date check.
        if (date.isValid() && time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
    }
    // Other text is cut at its spaces and the last piece is shown; text without a space is shown
    // whole.
    const QStringList parts = text.split(QLatin1Char(' '));
    return parts.isEmpty() ? text : parts.last();
}

// The first matching test wins, so the order matters: "Delete Backup" gets the delete colour, not
// the backup one. Case is ignored, and actions matching no test, such as "Sign In", get the last
// colour.
QColor colorFor(const QString& action)
{
    const QString a = action.toLower();
    if (a.contains(QStringLiteral("delete")))
        return QColor(0xFFE53935);
    if (a.contains(QStringLiteral("update")) || a.contains(QStringLiteral("edit")))
        return QColor(0xFFFB8C00);
    if (a.contains(QStringLiteral("download")) || a.contains(QStringLiteral("backup")))
        return QColor(0xFF1E88E5);
    return QColor(0xFF7BAE37);
}

namespace {
// The fallback stands in for a missing column or NULL; an empty string is kept as it is.
QString textOr(const Row& row, const char* key, const QString& fallback)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : fallback;
}
} // namespace

Line present(const Row& row)
{
    Line line;
    line.time = formatTime(row.value(QStringLiteral("created_at")));
    line.user = textOr(row, "user_name", QStringLiteral("System"));
    line.action = textOr(row, "action", QStringLiteral("Unknown"));
    // The badge and its colour are taken from line.action after its fallback, so a row without an
    // action shows "UNKNOWN" in the default colour.
    line.badge = line.action.toUpper();
    line.badgeColor = colorFor(line.action);
    line.module = textOr(row, "module", QStringLiteral("General"));
    line.description = textOr(row, "description", QStringLiteral("-"));
    line.ipAddress = textOr(row, "ip_address", QStringLiteral("Unknown"));
    return line;
}

// Never answers a moment after now: from 4 March 18:00, one day forward at 5 March 10:00 gives 5
// March 10:00. The cast to qint64 keeps a large day count from overflowing int.
QDateTime stepDay(const QDateTime& selected, int days, const QDateTime& now)
{
    const QDateTime moved = selected.addSecs(qint64(days) * 24 * 3600);
    return moved > now ? now : moved;
}

// Compares with the start of today in now's time zone: yesterday 23:59 can step forward, today
// 00:00 cannot.
bool canStepForward(const QDateTime& selected, const QDateTime& now)
{
    return selected < QDateTime(now.date(), QTime(0, 0), now.timeZone());
}

} // namespace AuditLog
