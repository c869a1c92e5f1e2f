#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The staff masters (departments, designations) and the employee directory.
// Plain synchronous code on a DatabaseHandle: screens run it on the database
// thread, tests call it directly.
//
// Every Outcome message of these services is the text to show as it stands;
// a refusal with an empty message means "stay as you are and say nothing".
namespace HrService {

// ---- Departments and designations ----------------------------------------

enum class StaffList { Departments, Designations };

struct StaffMasters {
    Rows departments;  // highest id first
    Rows designations; // highest id first
};

// Both lists. A missing table is an empty list; any other failure throws
// DatabaseError (the screen shows kLoadMastersFailed and keeps its lists).
StaffMasters loadStaffMasters(DatabaseHandle& db);

// Adds (editId none) or renames a department or designation. The typed name
// is trimmed; a name of blanks is refused: silently for a department, with
// kEnterDesignationName for a designation. Saved through the facade
// (ApiService::saveOn): a failure reads as every failure does. Done carries
// the row's id.
Outcome saveStaffName(DatabaseHandle& db, StaffList list, std::optional<qint64> editId, const QString& typedName,
                      qint64 tenantId);

inline constexpr const char* kLoadMastersFailed = "Failed to load Departments & Roles.";
inline constexpr const char* kEnterDesignationName = "Please enter designation name";

// ---- Employee directory ---------------------------------------------------

// The register rows: copies of the employees rows (highest id first) with
// user_name (linked user's name wins, else the employee's name, else
// "Unnamed"), emp_name, dept_name ("No Dept"), desig_name ("No Role") and
// status ("Active" when missing). Ids match when their texts are equal.
Rows buildRegisterRows(const Rows& employees, const Rows& users, const Rows& departments, const Rows& designations);
// Reads the four tables (missing tables are empty) and builds the rows.
Rows loadEmployeeRegister(DatabaseHandle& db);

// The name a card shows: user_name, else emp_name, else "Unnamed".
QString displayName(const Row& registerRow);
// The status chip: true ("Active", green) when the status reads "active" in
// any letter case; anything else is inactive.
bool isActiveStatus(const QVariant& status);
// The avatar's letters: the first letters of the first two words, upper-cased.
// Runs of blanks count as one; no word at all gives "U".
QString initials(const QString& name);

// What the employee form holds.
struct EmployeeEntries {
    QString name;   // as typed
    std::optional<qint64> userId;
    QString code;   // as typed
    std::optional<qint64> departmentId;
    std::optional<qint64> designationId;
    QString salary; // as typed
    QDate joiningDate;
    QString status = QStringLiteral("Active");
};

// The form's fields for a new employee (today's joining date) or from a
// register row being edited (the linked user's name fills the name field).
EmployeeEntries newEmployeeEntries(const QDate& today);
EmployeeEntries entriesFromRegisterRow(const Row& registerRow, const QDate& today);

enum class EmployeeProblem { None, NameRequired, DepartmentAndDesignation };
// The form's checks, in the order the form runs them: an empty name field
// (exactly as typed: blanks pass) with no linked user, then a missing
// department or designation.
EmployeeProblem checkEmployee(const EmployeeEntries& entries);
QString problemText(EmployeeProblem problem);

// The employees row a save sends (every column but id; id when editing).
Row employeeRow(const EmployeeEntries& entries, std::optional<qint64> editId, qint64 tenantId);

// Checks and saves one employee through the facade (ApiService::saveOn).
// Refusals carry problemText, "Enter a valid amount" for a salary out of
// bound (services/bounds.h) or the facade's check of a value; a failure reads
// as every failure does; done carries the id and "Saved successfully".
Outcome saveEmployee(DatabaseHandle& db, const EmployeeEntries& entries, std::optional<qint64> editId, qint64 tenantId);

// The joining date as the form shows and saves it.
QString joiningDateText(const QDate& date);
// The joining-date picker's range: 1 January 1980 to today plus 365 days.
QDate earliestJoiningDate();
QDate latestJoiningDate(const QDate& today);

inline constexpr const char* kLoadEmployeesFailed = "Failed to load Employees.";
inline constexpr const char* kNameRequired = "Name is required";
inline constexpr const char* kSelectDepartmentAndDesignation = "Please select Department and Designation";

// Text of an id as the screens compare ids: empty for none.
QString idText(const QVariant& id);

} // namespace HrService
