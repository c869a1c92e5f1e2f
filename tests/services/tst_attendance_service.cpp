/*
 * Checks how a day's attendance is loaded as cards, changed and saved, and how far the selected
 * date may move. The database tests mostly fill a TestEnv with addStaff, read the cards with load,
 * change statuses in the list, write them back with save and then read the day again. buildDay is
 * also tested alone on given rows, and loadDay is held against it over many table shapes. Cards
 * come with the highest employee id first, so after addStaff index 0 is Mohan, 1 is Sita and 2 is
 * Ravi, and the tests rely on these positions.
 */
#include "services/attendance_service.h"
#include "support/test_env.h"

#include <QtTest>

using namespace AttendanceService;

namespace {

// A fixed day is the default for load, save and storedDay and plays today in the date tests, so
// their results do not depend on the clock.
const QDate kDay(2025, 3, 7);

// Three active employees (one with a designation), one inactive.
struct Staff {
    qint64 ravi = 0, sita = 0, mohan = 0, inactive = 0;
};

// Mohan has a NULL name and designation id 99, which no row has, so his card shows the fallbacks
// Unknown and Staff. The inactive employee is inserted between Sita and Mohan, so a card made for
// him would shift the positions the tests use.
Staff addStaff(TestEnv& env)
{
    Staff s;
    const qint64 loader = env.insert("designations", {{"name", "Loader"}});
    s.ravi = env.insert("employees", {{"name", "Ravi Kumar"}, {"designation_id", loader}, {"status", "Active"}});
    s.sita = env.insert("employees", {{"name", "Sita"}, {"status", "Active"}});
    s.inactive = env.insert("employees", {{"name", "Gone"}, {"status", "Inactive"}});
    s.mohan = env.insert("employees", {{"name", QVariant()}, {"designation_id", 99}, {"status", "Active"}});
    return s;
}

// The day is captured by value, as the rows are in save, so the work handed to env.db holds its
// own copies.
QList<DayRow> load(TestEnv& env, const QDate& day = kDay)
{
    return env.db([day](DatabaseHandle& db) { return loadDay(db, day); });
}

// saveDay gets the full list of cards, not just the changed ones. The last argument, 1, is the
// value marksSavedAndReloaded finds as tenant_id.
Outcome save(TestEnv& env, const QList<DayRow>& rows, const QDate& day = kDay)
{
    return env.db([rows, day](DatabaseHandle& db) { return saveDay(db, day, rows, 1); });
}

QStringList statusesOf(const QList<DayRow>& rows)
{
    QStringList out;
    for (const DayRow& r : rows)
        out.append(r.status);
    return out;
}

// Sorted by employee id, so two snapshots of a day compare equal whatever order their rows were
// written in.
Rows storedDay(TestEnv& env, const QDate& day = kDay)
{
    return env.query("SELECT employee_id, status FROM attendance WHERE date = ? ORDER BY employee_id", {formatDate(day)});
}

} // namespace

class TestAttendanceService : public QObject {
    Q_OBJECT
private slots:
    // Present is only what a card shows when nothing is stored: it has no attendanceId, and
    // loading must not write rows, so the table is still empty at the end.
    void dayNeverSavedShowsPresent()
    {
        TestEnv env;
        const Staff s = addStaff(env);
        const QList<DayRow> rows = load(env);
        QCOMPARE(rows.size(), 3); // the inactive employee gets no card
        QCOMPARE(rows.at(0).employeeId, s.mohan);
        QCOMPARE(rows.at(0).name, QString("Unknown"));
        QCOMPARE(rows.at(0).designationName, QString("Staff"));
        QCOMPARE(rows.at(1).employeeId, s.sita);
        QCOMPARE(rows.at(2).employeeId, s.ravi);
        QCOMPARE(rows.at(2).designationName, QString("Loader"));
        QCOMPARE(statusesOf(rows), (QStringList{"Present", "Present", "Present"}));
        for (const DayRow& r : rows)
            QVERIFY(!r.attendanceId);
        QCOMPARE(env.query("SELECT * FROM attendance").size(), 0);
    }

    // Each card gets a different status, so a mark saved under the wrong employee would show up in
    // the reload.
    void marksSavedAndReloaded()
    {
        TestEnv env;
        const Staff s = addStaff(env);
        QList<DayRow> rows = load(env);
        rows[0].status = "Absent";
        rows[1].status = "Half Day";
        rows[2].status = "Leave";
        const Outcome o = save(env, rows);
        QVERIFY(o.isDone());
        QCOMPARE(o.message, QString("Attendance saved successfully!"));

        const QList<DayRow> again = load(env);
        QCOMPARE(statusesOf(again), (QStringList{"Absent", "Half Day", "Leave"}));
        for (const DayRow& r : again)
            QVERIFY(r.attendanceId);
        // Another day stays unsaved.
        QCOMPARE(statusesOf(load(env, kDay.addDays(-1))), (QStringList{"Present", "Present", "Present"}));
        // Mohan's row is read raw, past loadDay, to show the stored form: the date as ISO text and
        // the tenant id filled in.
        const Rows stored = env.query("SELECT tenant_id, date FROM attendance WHERE employee_id = ?", {s.mohan});
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("date").toString(), QString("2025-03-07"));
        QCOMPARE(stored.first().value("tenant_id").toLongLong(), 1);
    }

    // Saving the same day twice keeps one row per employee, also when the
    // second save still holds the cards of before the first (a quick second press).
    void secondSaveUpdates_data()
    {
        QTest::addColumn<bool>("reloadBetween");
        QTest::newRow("after the reload") << true;
        QTest::newRow("from the stale cards") << false;
    }
    // Without the reload, the second save passes cards that have no attendanceId although the
    // first save stored a row for each of them. Sita goes from Absent to Leave, and the table must
    // still hold 3 rows.
    void secondSaveUpdates()
    {
        QFETCH(bool, reloadBetween);
        TestEnv env;
        addStaff(env);
        QList<DayRow> rows = load(env);
        rows[1].status = "Absent";
        QVERIFY(save(env, rows).isDone());
        if (reloadBetween)
            rows = load(env);
        rows[1].status = "Leave";
        QVERIFY(save(env, rows).isDone());
        QCOMPARE(env.query("SELECT * FROM attendance").size(), 3);
        QCOMPARE(statusesOf(load(env)), (QStringList{"Present", "Leave", "Present"}));
    }

    // markAllPresent changes just the list it is given: the load after it still returns Absent,
    // Present, Leave, and the stored day changes with the save. That save has to write Present
    // over the stored marks; skipping Present cards because Present is the default would leave the
    // old marks standing.
    void markAllPresentStoresNothing()
    {
        TestEnv env;
        addStaff(env);
        QList<DayRow> rows = load(env);
        rows[0].status = "Absent";
        rows[2].status = "Leave";
        QVERIFY(save(env, rows).isDone());
        rows = load(env);
        markAllPresent(rows);
        QCOMPARE(statusesOf(rows), (QStringList{"Present", "Present", "Present"}));
        QCOMPARE(statusesOf(load(env)), (QStringList{"Absent", "Present", "Leave"}));
        QVERIFY(save(env, rows).isDone());
        QCOMPARE(statusesOf(load(env)), (QStringList{"Present", "Present", "Present"}));
    }

    // A row refused halfway through leaves the whole day as it was.
    void failedSaveLeavesDayUnchanged()
    {
        TestEnv env;
        const Staff s = addStaff(env);
        QList<DayRow> rows = load(env);
        rows[0].status = "Absent";
        QVERIFY(save(env, rows).isDone());
        // The snapshot holds Absent for Mohan and Present for the other two, as a save stores
        // Present cards as well.
        const Rows before = storedDay(env);

        // The trigger fires on INSERT alone, so this test counts on saveDay issuing an INSERT for
        // Sita even though her row for the day exists. A plain UPDATE by id would pass the trigger
        // and the save would not fail.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_sita BEFORE INSERT ON attendance WHEN NEW.employee_id = %1 "
                                "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                     .arg(s.sita));
        rows = load(env);
        // Mohan and Ravi both get a status other than their stored one, so a write left behind
        // before or after Sita's would make the day differ from the snapshot.
        markAllPresent(rows);
        rows[2].status = "Leave";
        const Outcome o = save(env, rows);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QString("Error: disk is full"));
        QCOMPARE(storedDay(env), before);
    }

    // Loading without the table falls back to Present for everyone, but saving has to fail. Just
    // the start of the message is compared, since the rest depends on the database's error text.
    void missingAttendanceTable()
    {
        TestEnv env;
        addStaff(env);
        env.exec("DROP TABLE attendance");
        const QList<DayRow> rows = load(env);
        QCOMPARE(statusesOf(rows), (QStringList{"Present", "Present", "Present"}));
        const Outcome o = save(env, rows);
        QVERIFY(o.isFailed());
        QVERIFY(o.message.startsWith("Error: "));
    }

    // An empty list is refused, which is a different outcome from failed, and the message stays
    // empty. The text about missing employees is a constant of its own.
    void noCardsNothingSaved()
    {
        TestEnv env;
        env.insert("employees", {{"name", "Gone"}, {"status", "Inactive"}});
        const QList<DayRow> rows = load(env);
        QVERIFY(rows.isEmpty());
        const Outcome o = save(env, rows);
        QVERIFY(o.isRefused());
        QVERIFY(o.message.isEmpty());
        QCOMPARE(QString(kNoActiveEmployees), QString("No active employees found."));
    }

    // The day read from the database gives the cards buildDay makes of the
    // employees' and the day's rows, whatever the tables hold.
    void loadDayAsBuildDay_data()
    {
        // The SQL runs after the staff and two marks are stored: Mohan is Absent, Ravi is on Leave
        // and Sita has no mark. A condition on Leave therefore picks Ravi's mark, and one on
        // Absent picks Mohan's.
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("as created") << QStringList{};
        QTest::newRow("no designations table") << QStringList{"DROP TABLE designations"};
        QTest::newRow("own designation column")
            << QStringList{"ALTER TABLE employees ADD COLUMN designation TEXT", "UPDATE employees SET designation = 'Own'"};
        QTest::newRow("own designation_name, no designations table")
            << QStringList{"DROP TABLE designations", "ALTER TABLE employees ADD COLUMN designation_name TEXT",
                           "UPDATE employees SET designation_name = 'Kept' WHERE name = 'Sita'"};
        // The join now yields designation_name twice, once from e.* and once from the designations
        // table, and both ways of building the cards must settle on the same one.
        QTest::newRow("own designation_name beside the table")
            << QStringList{"ALTER TABLE employees ADD COLUMN designation_name TEXT",
                           "UPDATE employees SET designation_name = 'Hidden'"};
        // Ravi's key becomes a text such as x1, which equals no employee id, so his mark belongs
        // to no card.
        QTest::newRow("a mark keyed by text") << QStringList{"UPDATE attendance SET employee_id = 'x' || employee_id "
                                                             "WHERE status = 'Leave'"};
        QTest::newRow("a status of another kind") << QStringList{"UPDATE attendance SET status = 7 WHERE status = 'Absent'"};
        // CREATE TABLE AS copies rows but no primary key or unique constraint, and that lets a
        // second mark for the same employee and day in. The copies get id + 100, which makes them
        // the newer ones.
        QTest::newRow("two marks of one employee, no one-a-day key")
            << QStringList{"CREATE TABLE marks AS SELECT * FROM attendance", "DROP TABLE attendance",
                           "ALTER TABLE marks RENAME TO attendance",
                           "INSERT INTO attendance (id, employee_id, date, status) SELECT id + 100, employee_id, date, "
                           "'Half Day' FROM attendance"};
        // Marks are found straight by a small id, by binary search past it.
        QTest::newRow("employee ids far apart")
            << QStringList{"UPDATE employees SET id = id + 3000000000 WHERE name = 'Sita'",
                           "UPDATE attendance SET employee_id = employee_id + 3000000000 WHERE employee_id IN "
                           "(SELECT id - 3000000000 FROM employees WHERE name = 'Sita')",
                           "INSERT INTO attendance (employee_id, date, status) SELECT id, '2025-03-07', 'Leave' "
                           "FROM employees WHERE name = 'Sita'"};
        // Negating the ids also turns the card order round: ids 1, 2 and 4 would become -1, -2 and
        // -4, and with the highest first the oldest employee now leads.
        QTest::newRow("negative ids, two marks of one employee")
            << QStringList{"CREATE TABLE marks AS SELECT * FROM attendance", "DROP TABLE attendance",
                           "ALTER TABLE marks RENAME TO attendance", "UPDATE employees SET id = -id",
                           "UPDATE attendance SET employee_id = -employee_id",
                           "INSERT INTO attendance (id, employee_id, date, status) SELECT id + 100, employee_id, date, "
                           "'Half Day' FROM attendance"};
        // Designations are read once per distinct text and shared by the cards.
        QTest::newRow("one designation shared, others distinct")
            << QStringList{"INSERT INTO designations (id, name) VALUES (50, 'Mistri'), (51, 'Mistri ji'), (52, 'मुनीम'), "
                           "(53, '')",
                           "UPDATE employees SET designation_id = 50 WHERE name IN ('Sita', 'Ravi Kumar')",
                           "UPDATE employees SET designation_id = 51 WHERE designation_id = 99",
                           "INSERT INTO employees (name, designation_id, status) VALUES ('गीता', 52, 'Active'), "
                           "('Mistri', 50, 'Active'), ('Blank', 53, 'Active'), ('Also blank', 53, 'Active')"};
        QTest::newRow("a designation and a name of another kind")
            << QStringList{"UPDATE designations SET name = 12", "UPDATE employees SET name = 3.5 WHERE name = 'Sita'"};
        // SQLite applies no column affinity to a BLOB, so the key stays a blob in the table.
        QTest::newRow("a mark keyed by a blob") << QStringList{"UPDATE attendance SET employee_id = CAST(employee_id AS BLOB) "
                                                               "WHERE status = 'Leave'"};
    }
    // The expected cards come from plain SQL passed to buildDay, the tested ones from loadDay. A
    // change to the columns, filter or order in one of them has to be made in the other too.
    void loadDayAsBuildDay()
    {
        QFETCH(QStringList, changes);
        TestEnv env;
        const Staff staff = addStaff(env);
        env.insert("attendance", {{"employee_id", staff.mohan}, {"date", formatDate(kDay)}, {"status", "Absent"}});
        env.insert("attendance", {{"employee_id", staff.ravi}, {"date", formatDate(kDay)}, {"status", "Leave"}});
        for (const QString& sql : changes)
            env.exec(sql);
        // Looked up after the changes, because some of them drop the table and the join would then
        // fail.
        const bool designations = !env.query("SELECT 1 FROM sqlite_master WHERE name = 'designations'").isEmpty();
        const Rows employees = env.query(designations ? "SELECT e.*, d.name AS designation_name FROM employees e "
                                                        "LEFT JOIN designations d ON d.id = e.designation_id "
                                                        "WHERE e.status = 'Active' ORDER BY e.id DESC"
                                                      : "SELECT * FROM employees WHERE status = 'Active' ORDER BY id DESC");
        const Rows marks = env.query("SELECT * FROM attendance WHERE date = ? ORDER BY id DESC", {formatDate(kDay)});
        QCOMPARE(load(env), buildDay(employees, marks));
    }

    // The card reads the newest stored row of the day, matched by id text.
    void buildDayRules_data()
    {
        QTest::addColumn<Rows>("employees");
        QTest::addColumn<Rows>("marks");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<qint64>>("attendanceIds");
        const Rows two{{{"id", 2}, {"name", "B"}, {"status", "Active"}}, {{"id", 1}, {"name", "A"}, {"status", "Active"}}};
        // Employee 1 has marks 9 and 4, and the card takes Leave from 9. Employee 2 has none, so
        // its card shows Present and the id 0.
        QTest::newRow("newest row wins") << two
                                         << Rows{{{"id", 9}, {"employee_id", 1}, {"status", "Leave"}},
                                                 {{"id", 4}, {"employee_id", 1}, {"status", "Absent"}}}
                                         << QStringList{"Present", "Leave"} << QList<qint64>{0, 9};
        // The text "2" must find the employee whose id is the integer 2.
        QTest::newRow("id stored as text") << two << Rows{{{"id", 5}, {"employee_id", "2"}, {"status", "Absent"}}}
                                           << QStringList{"Absent", "Present"} << QList<qint64>{5, 0};
        QTest::newRow("status other than the four kept")
            << two << Rows{{{"id", 5}, {"employee_id", 2}, {"status", "Holiday"}}} << QStringList{"Holiday", "Present"}
            << QList<qint64>{5, 0};
        // buildDay filters by status itself: "active" in lower case gets no card, so two employees
        // give one card.
        QTest::newRow("status must read Active exactly")
            << Rows{{{"id", 3}, {"name", "C"}, {"status", "active"}}, {{"id", 1}, {"name", "A"}, {"status", "Active"}}}
            << Rows{} << QStringList{"Present"} << QList<qint64>{0};
    }
    void buildDayRules()
    {
        QFETCH(Rows, employees);
        QFETCH(Rows, marks);
        QFETCH(QStringList, statuses);
        QFETCH(QList<qint64>, attendanceIds);
        const QList<DayRow> rows = buildDay(employees, marks);
        QCOMPARE(statusesOf(rows), statuses);
        QList<qint64> got;
        // A card without a stored row is written as 0 here, to match the zeros in the data rows.
        for (const DayRow& r : rows)
            got.append(r.attendanceId.value_or(0));
        QCOMPARE(got, attendanceIds);
    }

    // displayDate is told which day is today. The prefix goes to that very day; the day before is
    // shown as a bare date.
    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("today") << kDay << "2025-03-07" << "Today, 2025-03-07";
        QTest::newRow("another day") << QDate(2025, 12, 31) << "2025-12-31" << "2025-12-31";
        QTest::newRow("yesterday") << kDay.addDays(-1) << "2025-03-06" << "2025-03-06";
    }
    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(formatDate(date), stored);
        QCOMPARE(displayDate(date, kDay), shown);
    }

    void movingTheDate_data()
    {
        // This must stay equal to the now in movingTheDate, because the expected moments are
        // worked out from it.
        const QDateTime now(kDay, QTime(15, 30));
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("moved");
        QTest::addColumn<bool>("forwardBefore");
        QTest::addColumn<bool>("forwardAfter");
        QTest::newRow("today: next day is off") << now << 1 << now << false << false;
        QTest::newRow("back a day keeps the time") << now << -1 << now.addDays(-1) << false << true;
        // Yesterday 23:00 plus one day would be today 23:00, which is later than 15:30, so the
        // result is cut back to now.
        QTest::newRow("yesterday late: to now") << QDateTime(kDay.addDays(-1), QTime(23, 0)) << 1 << now << true << false;
        // Today 09:00 is already past at 15:30, so nothing is cut and the time of day is kept.
        QTest::newRow("yesterday early: same time today")
            << QDateTime(kDay.addDays(-1), QTime(9, 0)) << 1 << QDateTime(kDay, QTime(9, 0)) << true << false;
        // earliestPickableDate is 2020-01-01, yet a step back from 2019-01-01 still goes through:
        // moveDate does not apply that limit.
        QTest::newRow("no lower limit") << QDateTime(QDate(2019, 1, 1), QTime(9, 0)) << -1
                                        << QDateTime(QDate(2018, 12, 31), QTime(9, 0)) << true << true;
        // Midnight is earlier than 15:30 but on the same day, so moving forward is off: the days
        // are compared, not the times.
        QTest::newRow("midnight today is today") << QDateTime(kDay, QTime(0, 0)) << 0 << QDateTime(kDay, QTime(0, 0))
                                                 << false << false;
    }
    void movingTheDate()
    {
        QFETCH(QDateTime, selected);
        QFETCH(int, days);
        QFETCH(QDateTime, moved);
        QFETCH(bool, forwardBefore);
        QFETCH(bool, forwardAfter);
        const QDateTime now(kDay, QTime(15, 30));
        QCOMPARE(canMoveForward(selected, now), forwardBefore);
        const QDateTime result = moveDate(selected, days, now);
        QCOMPARE(result, moved);
        QCOMPARE(canMoveForward(result, now), forwardAfter);
        QCOMPARE(earliestPickableDate(), QDate(2020, 1, 1));
    }

    // The order of the four statuses is checked as well. For initials, "ram kumar singh" gives R
    // and K in capitals and the third word is dropped.
    void fixedTexts()
    {
        QCOMPARE(statuses(), (QStringList{"Present", "Absent", "Half Day", "Leave"}));
        QCOMPARE(AttendanceService::initials("ram kumar singh"), QString("RK"));
        QCOMPARE(AttendanceService::initials("Unknown"), QString("U"));
    }
};

QTEST_MAIN(TestAttendanceService)
#include "tst_attendance_service.moc"
