#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Daily attendance: one status per active employee and calendar day. Plain
// synchronous code on a DatabaseHandle (screens run it on the database
// thread). Outcome messages are the texts to show as they stand.
namespace AttendanceService {

inline constexpr const char* kPresent = "Present";
inline constexpr const char* kAbsent = "Absent";
inline constexpr const char* kHalfDay = "Half Day";
inline constexpr const char* kLeave = "Leave";
// The four statuses in the order of a card's chips.
const QStringList& statuses();

// One card of the day.
struct DayRow {
    qint64 employeeId = 0;
    QString name;              // "Unknown" when the employee has none
    QString designationName;   // the designation's name, "Staff" when none
    QString status;            // the stored status, "Present" when none stored
    std::optional<qint64> attendanceId; // the stored row, none for a day never saved

    bool operator==(const DayRow&) const = default;
};

// yyyy-MM-dd, as the date column holds it.
QString formatDate(const QDate& date);
// "Today, 2025-03-07" for today, else the date alone.
QString displayDate(const QDate& date, const QDate& today);

// The day's cards: every employee whose status is "Active", in the order
// given, with the newest stored row of that day (rows highest id first).
// A day never saved shows everyone "Present".
QList<DayRow> buildDay(const Rows& employees, const Rows& attendanceOfDay);
// Reads the employees (with their designation's name) and the day's rows.
// A missing table reads as empty; other failures throw DatabaseError.
QList<DayRow> loadDay(DatabaseHandle& db, const QDate& day);

// "Mark All Present": every card to "Present"; nothing is stored.
void markAllPresent(QList<DayRow>& rows);

// Saves the whole day in one transaction: each card updates its stored row
// or, when none was loaded, inserts one (or updates the row another save
// made meanwhile). A failure leaves the day as it was. Done carries the
// number of rows and kSaved; no cards is a silent refusal.
Outcome saveDay(DatabaseHandle& db, const QDate& day, const QList<DayRow>& rows, qint64 tenantId);

// Moves the selected moment by whole days, never past now.
QDateTime moveDate(const QDateTime& selected, int days, const QDateTime& now);
// "Next Day" is offered only while the selected moment lies before today.
bool canMoveForward(const QDateTime& selected, const QDateTime& now);
// The date picker's range: 1 January 2020 to today.
QDate earliestPickableDate();

// The avatar text; see HrService::initials.
QString initials(const QString& name);

inline constexpr const char* kLoadFailed = "Failed to load Attendance.";
inline constexpr const char* kSaved = "Attendance saved successfully!";
inline constexpr const char* kNoActiveEmployees = "No active employees found.";

} // namespace AttendanceService
