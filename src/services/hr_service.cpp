/*
 * Reads the staff tables, joins them into register rows and turns form entries back into rows to
 * save. loadEmployeeRegister feeds four tables to buildRegisterRows; entriesFromRegisterRow turns
 * one joined row into form entries, and newEmployeeEntries starts a fresh set. saveEmployee checks
 * the entries, has employeeRow build the row and hands it to ApiService. No rows are cached here,
 * so a register loaded earlier does not show a later save.
 */
#include "services/hr_service.h"

#include "services/api_service.h"
#include "services/bounds.h"
#include "services/format.h"

#include <QHash>
#include <QRegularExpression>

namespace HrService {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");

// Every row of a table, highest id first; a missing table reads as empty.
Rows readAll(DatabaseHandle& db, const QString& table)
{
    if (!db.tableExists(table))
        return {};
    return db.queryTable(table, {}, {}, QStringLiteral("id DESC"));
}

// id text -> name, first row of an id wins (highest id first).
QHash<QString, QVariant> namesById(const Rows& rows)
{
    QHash<QString, QVariant> names;
    for (const Row& r : rows) {
        const QString key = idText(r.value(kId));
        // A nameless row is still entered, so contains() can tell a user without a name from a
        // user that does not exist. Rows without an id are left out, so the empty key never
        // matches.
        if (!key.isEmpty() && !names.contains(key))
            names.insert(key, r.value(kName));
    }
    return names;
}

bool present(const QVariant& v)
{
    // Empty text counts as present; only an invalid or null value does not.
    return v.isValid() && !v.isNull();
}

std::optional<qint64> optionalId(const QVariant& v)
{
    if (!present(v))
        return std::nullopt;
    bool ok = false;
    // Reading through the text accepts an integer 12 and the text " 12 " alike. A real 7 becomes
    // "7.0", which is no whole number, and gives no id.
    const qint64 id = Format::plain(v).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace

QString idText(const QVariant& id)
{
    if (!present(id))
        return {};
    // Both sides of a join use this text as key, so an integer 5 and the text "5" meet, but a real
    // 5 is "5.0" and matches neither.
    return Format::plain(id);
}

// ---- Departments and designations ----------------------------------------

StaffMasters loadStaffMasters(DatabaseHandle& db)
{
    StaffMasters masters;
    masters.departments = readAll(db, QStringLiteral("departments"));
    masters.designations = readAll(db, QStringLiteral("designations"));
    return masters;
}

Outcome saveStaffName(DatabaseHandle& db, StaffList list, std::optional<qint64> editId, const QString& typedName,
                      qint64 tenantId)
{
    const QString name = typedName.trimmed();
    // Only the designation list gives a message with this refusal; an empty department name is
    // refused with empty text.
    if (name.isEmpty())
        return Outcome::refused(list == StaffList::Designations ? QString::fromLatin1(kEnterDesignationName) : QString());
    QVariantMap row{{"name", name}, {"tenant_id", tenantId}};
    // The id in the row is all that sets an edit apart from a new entry here.
    if (editId)
        row.insert(kId, *editId);
    const QString endpoint =
        list == StaffList::Departments ? QStringLiteral("departments") : QStringLiteral("designations");
    return ApiService::saveOn(db, endpoint, row, QString::number(tenantId));
}

// ---- Employee directory ---------------------------------------------------

Rows buildRegisterRows(const Rows& employees, const Rows& users, const Rows& departments, const Rows& designations)
{
    const QHash<QString, QVariant> userNames = namesById(users);
    const QHash<QString, QVariant> deptNames = namesById(departments);
    const QHash<QString, QVariant> desigNames = namesById(designations);

    Rows rows;
    rows.reserve(employees.size());
    for (const Row& e : employees) {
        // Works on a copy, so the stored columns stay in the row beside the joined names, and the
        // order of the employees is kept.
        Row r = e;
        const QString userKey = idText(e.value(QStringLiteral("user_id")));
        const QVariant ownName = e.value(kName);
        // The linked user's name wins over the employee's own. A user_id that matches no user is
        // treated like no link at all and falls to the else branch.
        if (!userKey.isEmpty() && userNames.contains(userKey)) {
            // A linked user without a name leaves user_name missing.
            const QVariant userName = userNames.value(userKey);
            if (present(userName))
                r.insert(QStringLiteral("user_name"), userName);
        } else {
            r.insert(QStringLiteral("user_name"), present(ownName) ? ownName : QVariant(QStringLiteral("Unnamed")));
        }
        // Kept apart from user_name so that displayName can fall back on it when the linked user
        // has no name.
        if (present(ownName))
            r.insert(QStringLiteral("emp_name"), ownName);

        const QString deptKey = idText(e.value(QStringLiteral("department_id")));
        // "No Dept" covers three cases: no department id, an id that matches no department, and a
        // department without a name. The designation below works the same way.
        r.insert(QStringLiteral("dept_name"), deptNames.contains(deptKey) && present(deptNames.value(deptKey))
                                                  ? deptNames.value(deptKey)
                                                  : QVariant(QStringLiteral("No Dept")));
        const QString desigKey = idText(e.value(QStringLiteral("designation_id")));
        r.insert(QStringLiteral("desig_name"), desigNames.contains(desigKey) && present(desigNames.value(desigKey))
                                                   ? desigNames.value(desigKey)
                                                   : QVariant(QStringLiteral("No Role")));
        // Only a missing status becomes "Active"; empty text stays as it is, and isActiveStatus
        // then says false.
        if (!present(e.value(QStringLiteral("status"))))
            r.insert(QStringLiteral("status"), QStringLiteral("Active"));
        rows.append(r);
    }
    return rows;
}

Rows loadEmployeeRegister(DatabaseHandle& db)
{
    // All four arguments have the same type, so a swapped order would compile and join the wrong
    // names.
    return buildRegisterRows(readAll(db, QStringLiteral("employees")), readAll(db, QStringLiteral("users")),
                             readAll(db, QStringLiteral("departments")), readAll(db, QStringLiteral("designations")));
}

QString displayName(const Row& row)
{
    // Only a missing or null value moves on to the next key; an empty user_name is returned as it
    // stands.
    for (const char* key : {"user_name", "emp_name"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (present(v))
            return v.toString();
    }
    return QStringLiteral("Unnamed");
}

bool isActiveStatus(const QVariant& status)
{
    // Case is ignored but blanks are not trimmed: "ACTIVE" is active, "active " is not.
    return present(status) && status.toString().toLower() == QLatin1String("active");
}

QString initials(const QString& name)
{
    // Split on runs of blanks: a doubled blank must not leave an empty word.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("U");
    if (words.size() == 1)
        return words.first().left(1).toUpper();
    // Words after the second are ignored: "store room keeper" gives "SR".
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

EmployeeEntries newEmployeeEntries(const QDate& today)
{
    EmployeeEntries e;
    e.salary = QStringLiteral("0");
    e.joiningDate = today;
    return e;
}

EmployeeEntries entriesFromRegisterRow(const Row& row, const QDate& today)
{
    EmployeeEntries e;
    // The joined name comes first, and the break keeps the employee's own name from replacing it.
    for (const char* key : {"user_name", "name"}) {
        const QVariant v = row.value(QString::fromLatin1(key));
        if (present(v)) {
            e.name = v.toString();
            break;
        }
    }
    const QVariant code = row.value(QStringLiteral("emp_code"));
    e.code = present(code) ? code.toString() : QString();
    const QVariant salary = row.value(QStringLiteral("basic_salary"));
    // The null test must come first, since plain() would put the word "null" into the entry. A
    // real salary of 12500 shows as "12500.0".
    e.salary = present(salary) ? Format::plain(salary) : QStringLiteral("0");
    e.userId = optionalId(row.value(QStringLiteral("user_id")));
    e.departmentId = optionalId(row.value(QStringLiteral("department_id")));
    e.designationId = optionalId(row.value(QStringLiteral("designation_id")));
    e.joiningDate = today;
    const QVariant joined = row.value(QStringLiteral("joining_date"));
    if (present(joined)) {
        // The first ten characters drop a time of day: "2024-05-01T10:15:30" reads as 2024-05-01.
        // Text that is no date leaves the entry at today.
        const QDate d = QDate::fromString(joined.toString().left(10), Qt::ISODate);
        if (d.isValid())
            e.joiningDate = d;
    }
    const QVariant status = row.value(QStringLiteral("status"));
    e.status = present(status) ? status.toString() : QStringLiteral("Active");
    return e;
}

EmployeeProblem checkEmployee(const EmployeeEntries& e)
{
    // A linked user stands in for a typed name. This problem is reported before a missing
    // department or designation.
    if (e.name.isEmpty() && !e.userId)
        return EmployeeProblem::NameRequired;
    if (!e.departmentId || !e.designationId)
        return EmployeeProblem::DepartmentAndDesignation;
    return EmployeeProblem::None;
}

QString problemText(EmployeeProblem problem)
{
    // With no default case, the compiler can warn when a new problem has no text here.
    switch (problem) {
    case EmployeeProblem::NameRequired: return QString::fromLatin1(kNameRequired);
    case EmployeeProblem::DepartmentAndDesignation: return QString::fromLatin1(kSelectDepartmentAndDesignation);
    case EmployeeProblem::None: break;
    }
    return {};
}

QString joiningDateText(const QDate& date)
{
    // The zero padding matters: entriesFromRegisterRow reads the text back as an ISO date, so 1
    // May 2024 must be "2024-05-01".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate earliestJoiningDate()
{
    return QDate(1980, 1, 1);
}

QDate latestJoiningDate(const QDate& today)
{
    // Counts days, not a calendar year: from 2024-01-01 the last day is 2024-12-31, because 2024
    // has 366 days.
    return today.addDays(365);
}

Row employeeRow(const EmployeeEntries& e, std::optional<qint64> editId, qint64 tenantId)
{
    // To the paisa; text that reads as no finite number stays NaN, which the
    // facade refuses.
    const double salary = Bounds::typedAmountAtSave(e.salary);
    // An unset link stays in the row as a null value instead of being left out, so a link cleared
    // in the form is handed on as cleared.
    Row row{
        {"tenant_id", tenantId},
        {"name", e.name.trimmed()},
        {"user_id", e.userId ? QVariant(*e.userId) : QVariant()},
        {"emp_code", e.code.trimmed()},
        {"department_id", e.departmentId ? QVariant(*e.departmentId) : QVariant()},
        {"designation_id", e.designationId ? QVariant(*e.designationId) : QVariant()},
        {"basic_salary", salary},
        {"joining_date", joiningDateText(e.joiningDate)},
        {"status", e.status},
    };
    if (editId)
        row.insert(kId, *editId);
    return row;
}

Outcome saveEmployee(DatabaseHandle& db, const EmployeeEntries& entries, std::optional<qint64> editId, qint64 tenantId)
{
    if (const EmployeeProblem p = checkEmployee(entries); p != EmployeeProblem::None)
        return Outcome::refused(problemText(p));
    // The typed text is tested here because employeeRow turns it into a number. An empty answer
    // means the salary is accepted, and nothing is handed over for saving until both checks pass.
    if (const QString salary = Bounds::amountText(entries.salary); !salary.isEmpty())
        return Outcome::refused(salary);
    return ApiService::saveOn(db, QStringLiteral("employees"), employeeRow(entries, editId, tenantId),
                              QString::number(tenantId));
}

} // namespace HrService
