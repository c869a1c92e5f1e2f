#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

// The security log: insert-only lines of who did what, where and when, and
// the rules by which the viewer shows them.
namespace AuditLog {

inline constexpr const char* kLocalhost = "localhost";

// Appends one line: user, module, action, description, the clock's local
// time and "localhost". Never updates or deletes. Returns the new id.
// Callers never pass passwords, hashes or credentials in the description.
qint64 write(DatabaseHandle& db, const QString& userName, const QString& module, const QString& action,
             const QString& description);

// Local ISO-8601 time stamp with three fractional digits, or six when the
// microseconds are not zero (QDateTime holds milliseconds, so three).
QString timestamp(const QDateTime& at);

// Sign-in events (success and failure). The identity is recorded, never the
// password. Sign-in calls this after its check.
void recordSignIn(DatabaseHandle& db, const QString& identity, bool succeeded, const QString& userName = {});

// --- Reading ---

// Day prefix yyyy-MM-dd of a selected moment.
QString dayPrefix(const QDate& day);
// Every line of one day from the table (those whose created_at text begins
// with the day prefix), highest id first. Administrators only: throws
// AdminAccess::NotAdministrator for anyone else.
Rows readDay(DatabaseHandle& db, const QDate& day, const AdminAccess::Actor& actor);

// The time column: HH:mm:ss of an ISO date-time (T or blank between date
// and time), else the text's last blank-separated part; empty for none.
QString formatTime(const QVariant& createdAt);
// Badge colour by action: delete red, update/edit orange,
// download/backup blue, anything else brand green.
QColor colorFor(const QString& action);

// What one row of the viewer shows, with the fallbacks for absent values.
struct Line {
    QString time;
    QString user;        // "System" when absent
    QString action;      // "Unknown" when absent
    QString badge;       // action in capitals
    QColor badgeColor;
    QString module;      // "General" when absent
    QString description; // "-" when absent
    QString ipAddress;   // "Unknown" when absent
};
Line present(const Row& row);

// Day stepping of the viewer: n days of 24 hours, never past now.
QDateTime stepDay(const QDateTime& selected, int days, const QDateTime& now);
// "Next Day" is enabled while the selected moment is before today's midnight.
bool canStepForward(const QDateTime& selected, const QDateTime& now);

} // namespace AuditLog
