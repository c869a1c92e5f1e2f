#include "services/attendance_service.h"

#include "services/format.h"
#include "services/hr_service.h"
#include "services/row_table.h"
#include "services/saving.h"

#include <sqlite3.h>

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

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

namespace {

// The index of the last column of that name, as a row's map keeps it; -1 when absent.
int lastColumn(const RowCursor& c, const char* name)
{
    for (int i = c.columnCount() - 1; i >= 0; --i)
        if (c.name(i) == QLatin1String(name))
            return i;
    return -1;
}

// A day's newest mark of one employee.
struct AttendanceMark {
    QString status;
    qint64 id = 0;
};

// The status as one of the shared texts: a day of marks holds a handful of them.
QString markStatusAt(const RowCursor& c, int column)
{
    static const QList<QByteArray> knownBytes = [] {
        QList<QByteArray> bytes;
        for (const QString& known : statuses())
            bytes << known.toUtf8();
        return bytes;
    }();
    if (c.kind(column) == RowTable::Kind::Text) {
        const QByteArrayView b = c.bytes(column);
        for (int i = 0; i < knownBytes.size(); ++i)
            if (b == knownBytes.at(i))
                return statuses().at(i);
    }
    return c.value(column).toString();
}

// A day's marks found by employee: straight by id when the ids are small
// whole numbers (as they are: one per employee, counted from 1), else by
// binary search. Read in the order of their ids, a later mark of the same
// employee replaces the earlier, so each employee's newest is kept.
class DayMarks {
public:
    void add(qint64 employee, AttendanceMark mark)
    {
        m_marks.push_back({employee, std::move(mark)});
        m_highest = std::max(m_highest, employee);
        m_lowest = std::min(m_lowest, employee);
    }
    void index()
    {
        if (m_marks.empty())
            return;
        if (m_lowest >= 0 && m_highest < qint64(kDirect)) {
            m_slot.assign(size_t(m_highest) + 1, -1);
            for (size_t i = 0; i < m_marks.size(); ++i)
                m_slot[size_t(m_marks[i].first)] = int(i);
            return;
        }
        std::stable_sort(m_marks.begin(), m_marks.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_sorted = true;
    }
    size_t size() const { return m_marks.size(); }
    const AttendanceMark* find(qint64 employee) const
    {
        if (!m_sorted) {
            if (employee < 0 || employee >= qint64(m_slot.size()) || m_slot[size_t(employee)] < 0)
                return nullptr;
            return &m_marks[size_t(m_slot[size_t(employee)])].second;
        }
        // The last of an employee's marks is the newest.
        auto it = std::upper_bound(m_marks.begin(), m_marks.end(), employee,
                                   [](qint64 e, const auto& m) { return e < m.first; });
        if (it == m_marks.begin() || std::prev(it)->first != employee)
            return nullptr;
        return &std::prev(it)->second;
    }

private:
    static constexpr int kDirect = 1 << 20;
    std::vector<std::pair<qint64, AttendanceMark>> m_marks;
    std::vector<int> m_slot;
    qint64 m_highest = std::numeric_limits<qint64>::min();
    qint64 m_lowest = std::numeric_limits<qint64>::max();
    bool m_sorted = false;
};

// The day's newest mark of each employee by whole-number id; none when a
// key is of another kind, which the rows then settle.
std::optional<DayMarks> dayMarks(DatabaseHandle& db, const QString& day)
{
    DayMarks marks;
    bool whole = true;
    forEachRow(db, QStringLiteral("SELECT id, employee_id, status FROM attendance WHERE date = ? ORDER BY id"), {day},
               [&](const RowCursor& c) {
                   const RowTable::Kind key = c.kind(1);
                   if (key == RowTable::Kind::Null)
                       return; // no key: never matched
                   if (key != RowTable::Kind::Integer) {
                       whole = false;
                       return;
                   }
                   marks.add(c.integer(1),
                             {markStatusAt(c, 2),
                              c.kind(0) == RowTable::Kind::Integer ? c.integer(0) : Format::readInt(c.value(0))});
               });
    if (!whole)
        return std::nullopt;
    marks.index();
    return marks;
}

// A designation's text read once per distinct value: a staff holds a
// handful of designations, each shared by many cards.
class DesignationTexts {
public:
    // Takes the value's kind, already read, and a value that is not null.
    QString at(const RowCursor& c, int column, RowTable::Kind kind)
    {
        if (kind != RowTable::Kind::Text)
            return c.value(column).toString();
        const QByteArrayView b = c.bytes(column);
        for (const auto& [bytes, text] : std::as_const(m_texts))
            if (bytes == b)
                return text;
        m_texts.append({b.toByteArray(), QString::fromUtf8(b)});
        return m_texts.constLast().second;
    }

private:
    QList<std::pair<QByteArray, QString>> m_texts;
};

// Where a card's columns lie in the employees' read (-1: absent).
struct CardColumns {
    explicit CardColumns(const RowCursor& c)
        : id(lastColumn(c, "id")), name(lastColumn(c, "name")), status(lastColumn(c, "status"))
    {
        for (const char* key : {"designation_name", "designation"})
            if (const int i = lastColumn(c, key); i >= 0)
                designation << i;
    }
    int id, name, status;
    QList<int> designation; // designation_name, then designation
};

// Only the columns a card reads.
QString cardEmployeesSql(bool designations)
{
    return designations ? QStringLiteral("SELECT e.id, e.name, e.status, d.name AS designation_name "
                                         "FROM employees e LEFT JOIN designations d ON d.id = e.designation_id "
                                         "WHERE e.status = 'Active' ORDER BY e.id DESC")
                        : QStringLiteral("SELECT id, name, status FROM employees WHERE status = 'Active' "
                                         "ORDER BY id DESC");
}

// The active employees' cards with their marks; none when an id is not a
// whole number.
std::optional<QList<DayRow>> employeeCards(DatabaseHandle& db, const QString& sql,
                                           const DayMarks& marks)
{
    QList<DayRow> rows;
    rows.reserve(qMax<qsizetype>(64, qsizetype(marks.size())));
    const QString present = QString::fromLatin1(kPresent);
    const QString staff = QStringLiteral("Staff");
    DesignationTexts designations;
    std::optional<CardColumns> at;
    bool whole = true;
    forEachRow(db, sql, {}, [&](const RowCursor& c) {
        if (!whole)
            return;
        if (!at)
            at.emplace(c);
        if (at->status < 0 || c.bytes(at->status) != "Active")
            return;
        if (at->id < 0 || c.kind(at->id) != RowTable::Kind::Integer) {
            whole = false;
            return;
        }
        DayRow d;
        d.employeeId = c.integer(at->id);
        const RowTable::Kind nameKind = at->name >= 0 ? c.kind(at->name) : RowTable::Kind::Null;
        if (nameKind == RowTable::Kind::Null)
            d.name = QStringLiteral("Unknown");
        else
            d.name = nameKind == RowTable::Kind::Text ? QString::fromUtf8(c.bytes(at->name)) : c.value(at->name).toString();
        d.designationName = staff;
        for (int i : std::as_const(at->designation)) {
            if (const RowTable::Kind kind = c.kind(i); kind != RowTable::Kind::Null) {
                d.designationName = designations.at(c, i, kind);
                break;
            }
        }
        if (const AttendanceMark* it = marks.find(d.employeeId)) {
            d.status = it->status;
            d.attendanceId = it->id;
        } else {
            d.status = present;
        }
        rows.append(std::move(d));
    });
    if (!whole)
        return std::nullopt;
    return rows;
}

// The day's cards read straight from the statements, as buildDay makes them
// from the rows: the marks by whole-number employee id (as the id keys
// compare for whole numbers). Empty when an id is of another kind, which
// the rows then settle.
std::optional<QList<DayRow>> readCards(DatabaseHandle& db, bool employees, bool designations, bool withMarks,
                                       const QString& day)
{
    DayMarks marks;
    if (withMarks) {
        auto read = dayMarks(db, day);
        if (!read)
            return std::nullopt;
        marks = std::move(*read);
    }
    if (!employees)
        return QList<DayRow>();
    return employeeCards(db, cardEmployeesSql(designations), marks);
}

} // namespace

namespace {

// Whether the main database has the table and, given a column, that column:
// a look at the schema SQLite already holds, no statement run. A view reads
// as missing here.
bool hasTable(DatabaseHandle& db, const char* table, const char* column = nullptr)
{
    return sqlite3_table_column_metadata(db.raw(), "main", table, column, nullptr, nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace

QList<DayRow> loadDay(DatabaseHandle& db, const QDate& day)
{
    // The usual book: the three tables, the employees without a designation
    // column of their own.
    if (hasTable(db, "employees") && hasTable(db, "designations") && hasTable(db, "attendance")
        && !hasTable(db, "employees", "designation") && !hasTable(db, "employees", "designation_name")) {
        if (auto rows = readCards(db, true, true, true, formatDate(day)))
            return *rows;
    }
    bool employees = false, designations = false, attendance = false, ownDesignation = false;
    forEachRow(db,
               QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'view') "
                              "AND name IN ('employees', 'designations', 'attendance')"),
               {}, [&](const RowCursor& c) {
                   const QByteArrayView n = c.bytes(0);
                   employees = employees || n == "employees";
                   designations = designations || n == "designations";
                   attendance = attendance || n == "attendance";
                   // A designation column of the employees' own (or a view, whose
                   // columns its text does not list) leaves the cards to the rows.
                   if (n == "employees") {
                       const QByteArray text = c.bytes(1).toByteArray().toLower().replace("designation_id", "");
                       ownDesignation = text.contains("designation") || text.startsWith("create view");
                   }
               });
    if (!ownDesignation) {
        if (auto rows = readCards(db, employees, designations, attendance, formatDate(day)))
            return *rows;
    }
    // Another kind of id: the rows settle it.
    QString sql;
    if (employees) {
        // The card names the employee's designation; the employees table keeps only its id.
        sql = designations ? QStringLiteral("SELECT e.*, d.name AS designation_name FROM employees e "
                                            "LEFT JOIN designations d ON d.id = e.designation_id "
                                            "WHERE e.status = 'Active' ORDER BY e.id DESC")
                           : QStringLiteral("SELECT * FROM employees WHERE status = 'Active' ORDER BY id DESC");
    }
    const Rows marks = attendance ? db.queryTable(QStringLiteral("attendance"), QStringLiteral("date = ?"),
                                                  {formatDate(day)}, QStringLiteral("id DESC"))
                                  : Rows();
    return buildDay(sql.isEmpty() ? Rows() : db.querySql(sql), marks);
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
    return Saving::save(db, QString(), QStringLiteral("Attendance Save Error: "), [&](DatabaseHandle& tx) {
        for (const DayRow& r : rows) {
            // Keyed by employee and day, so a mark saved meanwhile by an
            // earlier press is updated rather than doubled.
            tx.updateSql(QStringLiteral("INSERT INTO attendance (tenant_id, employee_id, date, status) "
                                        "VALUES (?, ?, ?, ?) "
                                        "ON CONFLICT (employee_id, date) DO UPDATE SET status = excluded.status"),
                         {tenantId, r.employeeId, dayText, r.status});
        }
        return Outcome::done(rows.size(), QString::fromLatin1(kSaved));
    });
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
