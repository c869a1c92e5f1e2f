#include "services/attendance_service.h"

#include "services/format.h"
#include "services/hr_service.h"

#include <QHash>

namespace AttendanceService {

namespace {

bool present(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

} // namespace

const QStringList& statuses()
{
    static const QStringList list = {QString::fromLatin1(kPresent), QString::fromLatin1(kAbsent),
                                     QString::fromLatin1(kHalfDay), QString::fromLatin1(kLeave)};
    return list;
}

QString formatDate(const QDate& date)
{
    return HrService::joiningDateText(date);
}

QString displayDate(const QDate& date, const QDate& today)
{
    const QString text = formatDate(date);
    return date == today ? QStringLiteral("Today, ") + text : text;
}

QList<DayRow> buildDay(const Rows& employees, const Rows& attendanceOfDay)
{
    // Highest id first: the first row seen for an employee is the newest.
    QHash<QString, Row> stored;
    for (const Row& a : attendanceOfDay) {
        const QString key = HrService::idText(a.value(QStringLiteral("employee_id")));
        if (!key.isEmpty() && !stored.contains(key))
            stored.insert(key, a);
    }

    QList<DayRow> rows;
    for (const Row& e : employees) {
        if (e.value(QStringLiteral("status")).toString() != QLatin1String("Active"))
            continue;
        DayRow d;
        d.employeeId = Format::readInt(e.value(QStringLiteral("id")));
        const QVariant name = e.value(QStringLiteral("name"));
        d.name = present(name) ? name.toString() : QStringLiteral("Unknown");
        d.designationName = QStringLiteral("Staff");
        for (const char* key : {"designation_name", "designation"}) {
            const QVariant v = e.value(QString::fromLatin1(key));
            if (present(v)) {
                d.designationName = v.toString();
                break;
            }
        }
        d.status = QString::fromLatin1(kPresent);
        const auto it = stored.constFind(HrService::idText(e.value(QStringLiteral("id"))));
        if (it != stored.constEnd()) {
            d.status = it->value(QStringLiteral("status")).toString();
            d.attendanceId = Format::readInt(it->value(QStringLiteral("id")));
        }
        rows.append(d);
    }
    return rows;
}

QList<DayRow> loadDay(DatabaseHandle& db, const QDate& day)
{
    Rows employees;
    if (db.tableExists(QStringLiteral("employees"))) {
        // The card names the employee's designation; the employees table keeps only its id.
        const QString sql = db.tableExists(QStringLiteral("designations"))
                                ? QStringLiteral("SELECT e.*, d.name AS designation_name FROM employees e "
                                                 "LEFT JOIN designations d ON d.id = e.designation_id "
                                                 "WHERE e.status = 'Active' ORDER BY e.id DESC")
                                : QStringLiteral("SELECT * FROM employees WHERE status = 'Active' ORDER BY id DESC");
        employees = db.querySql(sql);
    }
    Rows marks;
    if (db.tableExists(QStringLiteral("attendance")))
        marks = db.queryTable(QStringLiteral("attendance"), QStringLiteral("date = ?"), {formatDate(day)},
                              QStringLiteral("id DESC"));
    return buildDay(employees, marks);
}

void markAllPresent(QList<DayRow>& rows)
{
    for (DayRow& r : rows)
        r.status = QString::fromLatin1(kPresent);
}

Outcome saveDay(DatabaseHandle& db, const QDate& day, const QList<DayRow>& rows, qint64 tenantId)
{
    if (rows.isEmpty())
        return Outcome::refused(QString());
    const QString dayText = formatDate(day);
    try {
        db.inTransaction([&](DatabaseHandle& tx) {
            for (const DayRow& r : rows) {
                // Keyed by employee and day, so a mark saved meanwhile by an
                // earlier press is updated rather than doubled.
                tx.updateSql(QStringLiteral("INSERT INTO attendance (tenant_id, employee_id, date, status) "
                                            "VALUES (?, ?, ?, ?) "
                                            "ON CONFLICT (employee_id, date) DO UPDATE SET status = excluded.status"),
                             {tenantId, r.employeeId, dayText, r.status});
            }
        });
    } catch (const std::exception& e) {
        return Outcome::failed(QStringLiteral("Database Error: ") + QString::fromUtf8(e.what()));
    }
    return Outcome::done(rows.size(), QString::fromLatin1(kSaved));
}

QDateTime moveDate(const QDateTime& selected, int days, const QDateTime& now)
{
    // Whole days of 24 hours; the time of day stays.
    const QDateTime moved = selected.addSecs(qint64(days) * 24 * 3600);
    return moved > now ? now : moved;
}

bool canMoveForward(const QDateTime& selected, const QDateTime& now)
{
    return selected < QDateTime(now.date(), QTime(0, 0));
}

QDate earliestPickableDate()
{
    return QDate(2020, 1, 1);
}

QString initials(const QString& name)
{
    return HrService::initials(name);
}

} // namespace AttendanceService
