/*
 * Pins the behaviour of the HrService functions for staff names, the employee register and the
 * employee form. Tests that touch the database create their own TestEnv, write through the service
 * or by direct insert, and then read back by SQL or through the load functions. Rules that need no
 * database, such as isActiveStatus, are called directly. A slot with a _data partner runs once per
 * row of that partner, with the values fetched by column name. Register and search cases that run
 * in memory take their rows from DirectoryFixture, so their expected values depend on its ids and
 * order.
 */
#include "services/hr_service.h"
#include "support/hr_oracle.h"
#include "support/test_env.h"

#include <QtTest>

using namespace HrService;
using namespace HrOracle;

// QTest::addColumn and QFETCH carry values through Qt's meta-type system. Both types serve as
// column types below, so they are declared at global scope and ahead of that use.
Q_DECLARE_METATYPE(HrService::StaffList)
Q_DECLARE_METATYPE(HrService::EmployeeProblem)

namespace {

// Leaving out editId adds a row, while passing an id renames that row. The last argument of
// saveStaffName is fixed at 1, which addName expects to find again in tenant_id.
Outcome saveName(TestEnv& env, StaffList list, const QString& typed, std::optional<qint64> editId = std::nullopt)
{
    return env.db([&](DatabaseHandle& db) { return saveStaffName(db, list, editId, typed, 1); });
}

// A table name cannot be bound as an SQL parameter, so the result is pasted into the query with
// arg(). One of two literals comes back, and a list other than Departments falls to designations.
QString tableOf(StaffList list)
{
    return list == StaffList::Departments ? QStringLiteral("departments") : QStringLiteral("designations");
}

// Keeps row order, so one QCOMPARE checks both content and sorting. A null name comes out as empty
// text.
QStringList names(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out.append(r.value("name").toString());
    return out;
}

// Keeps row order like names(). An id stored as text converts too, and one that cannot be read
// becomes 0.
QList<qint64> ids(const Rows& rows)
{
    QList<qint64> out;
    for (const Row& r : rows)
        out.append(r.value("id").toLongLong());
    return out;
}

// Two departments, two designations, a user and four employees covering
// the ways a name and the masters resolve.
struct DirectoryFixture {
    // Id 8 exists with a null name, which is a different case from an employee linked to id 99,
    // which has no row here.
    Rows users{{{"id", 1}, {"name", "Admin"}}, {{"id", 7}, {"name", "Sita Devi"}}, {{"id", 8}, {"name", QVariant()}}};
    // There is no id 9, so employee 13 has to fall back to "No Dept".
    Rows departments{{{"id", 2}, {"name", "ACCOUNTS"}}, {{"id", 1}, {"name", "Stores"}}};
    Rows designations{{{"id", 5}, {"name", "Manager"}}, {{"id", 4}, {"name", "Loader"}}};
    // Order matters: registerRows picks employees by position 0 to 3, and search expects the ids
    // as 14, 13, 12, 11. A new or moved employee means changing both tables of expected values.
    Rows employees{
        // linked user wins over the stored name; ids stored as text still match
        {{"id", 14}, {"name", "Old Name"}, {"user_id", "7"}, {"emp_code", "E-014"}, {"department_id", 2},
         {"designation_id", "5"}, {"status", "Active"}},
        // user id that names nobody: own name; masters that do not exist
        {{"id", 13}, {"name", "Ram  Kumar"}, {"user_id", 99}, {"emp_code", ""}, {"department_id", 9},
         {"designation_id", QVariant()}, {"status", "inactive"}},
        // no name at all, no user: Unnamed; no status: Active
        {{"id", 12}, {"name", QVariant()}, {"user_id", QVariant()}, {"department_id", 1}, {"designation_id", 4}},
        // linked user without a name: user_name stays missing, own name shows
        {{"id", 11}, {"name", "Mohan"}, {"user_id", 8}, {"emp_code", "L-7"}, {"department_id", 1},
         {"designation_id", 4}, {"status", "ACTIVE"}},
    };
    // Joins the four lists in memory, so callers need no TestEnv.
    Rows rows() const { return buildRegisterRows(employees, users, departments, designations); }
};

} // namespace

// The class has no fields and no init or cleanup slot, so tests share no state through it and can
// run singly or in another order.
class TestHrService : public QObject {
    Q_OBJECT
private slots:
    // ---- departments and designations ----

    void addName_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and the
        // names must match those in QFETCH. A plain literal goes in as a QString.
        QTest::addColumn<StaffList>("list");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("department trimmed") << StaffList::Departments << "  Sales  " << true << "Saved successfully" << "Sales";
        QTest::newRow("designation trimmed") << StaffList::Designations << " Manager" << true << "Saved successfully" << "Manager";
        // The lists differ on a blank name: a department is refused with an empty message, a
        // designation with a notice. In both cases the table must stay empty.
        QTest::newRow("department blanks: silent") << StaffList::Departments << "   " << false << "" << "";
        QTest::newRow("department empty: silent") << StaffList::Departments << "" << false << "" << "";
        QTest::newRow("designation blanks: notice") << StaffList::Designations << "  " << false
                                                    << "Please enter designation name" << "";
        QTest::newRow("designation empty: notice") << StaffList::Designations << "" << false
                                                   << "Please enter designation name" << "";
    }
    void addName()
    {
        QFETCH(StaffList, list);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestEnv env;
        const Outcome o = saveName(env, list, typed);
        QCOMPARE(o.isDone(), saved);
        QCOMPARE(o.message, message);
        // The environment is new, so a row found here can only come from the save above, and the
        // whole table can be read without a filter.
        const Rows rows = env.query(QStringLiteral("SELECT * FROM %1").arg(tableOf(list)));
        if (!saved) {
            // Not being done is not enough, because an outcome can also be failed, as
            // missingDesignationsTable shows. Bad input has to count as refused.
            QVERIFY(o.isRefused());
            QCOMPARE(rows.size(), 0);
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("name").toString(), stored);
        // The outcome must carry the id of the written row, since editRenamesInPlace passes that
        // id back to rename it.
        QCOMPARE(rows.first().value("id").toLongLong(), o.id);
        QCOMPARE(rows.first().value("tenant_id").toLongLong(), 1);
    }

    void editRenamesInPlace_data()
    {
        QTest::addColumn<StaffList>("list");
        QTest::newRow("department") << StaffList::Departments;
        QTest::newRow("designation") << StaffList::Designations;
    }
    void editRenamesInPlace()
    {
        QFETCH(StaffList, list);
        TestEnv env;
        const qint64 first = saveName(env, list, "Sales").id;
        const qint64 second = saveName(env, list, "Sales").id; // same name twice is allowed
        // Rising ids are what the newest-first order checked below rests on.
        QVERIFY(second > first);
        const Outcome edited = saveName(env, list, "  Purchase ", first);
        QVERIFY(edited.isDone());
        QCOMPARE(edited.id, first);

        const StaffMasters m = env.db([](DatabaseHandle& db) { return loadStaffMasters(db); });
        const Rows rows = list == StaffList::Departments ? m.departments : m.designations;
        // With ids 1 and 2, the expected order is 2, 1 with the names Sales, Purchase. The rename
        // hits the older of two equal names and does not move it to the top.
        QCOMPARE(ids(rows), (QList<qint64>{second, first}));
        QCOMPARE(names(rows), (QStringList{"Sales", "Purchase"}));
        // A blank rename changes nothing.
        QVERIFY(saveName(env, list, " ", first).isRefused());
        // Reads the table directly to show that the refused rename left the earlier, trimmed name
        // in place.
        QCOMPARE(env.query(QStringLiteral("SELECT name FROM %1 WHERE id = ?").arg(tableOf(list)), {first})
                     .first().value("name").toString(),
                 QString("Purchase"));
    }

    void newRowListedFirst()
    {
        TestEnv env;
        saveName(env, StaffList::Departments, "Stores");
        saveName(env, StaffList::Departments, "Accounts");
        saveName(env, StaffList::Designations, "Clerk");
        const StaffMasters m = env.db([](DatabaseHandle& db) { return loadStaffMasters(db); });
        // Stores was saved first and is expected last. The designation saved afterwards must not
        // turn up among the departments.
        QCOMPARE(names(m.departments), (QStringList{"Accounts", "Stores"}));
        QCOMPARE(names(m.designations), (QStringList{"Clerk"}));
    }

    void missingDesignationsTable()
    {
        TestEnv env;
        saveName(env, StaffList::Departments, "Stores");
        env.exec("DROP TABLE designations");
        // Loading treats a missing designations table as an empty list and still delivers the
        // departments.
        const StaffMasters m = env.db([](DatabaseHandle& db) { return loadStaffMasters(db); });
        QCOMPARE(m.departments.size(), 1);
        QVERIFY(m.designations.isEmpty());
        const Outcome o = saveName(env, StaffList::Designations, "Clerk");
        // Saving is stricter than loading: without its table the outcome is failed, not refused,
        // and the message names the table.
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QString("Error: Table designations does not exist locally"));
    }

    void loadFailureReachesCaller()
    {
        TestEnv env;
        env.exec("DROP TABLE departments");
        // The name departments still exists, so this is not the missing-table case that loading
        // tolerates. Reading the view fails because gone_table was never created, and that error
        // has to come through.
        env.exec("CREATE VIEW departments AS SELECT * FROM gone_table");
        bool threw = false;
        try {
            env.db([](DatabaseHandle& db) { return loadStaffMasters(db); });
        } catch (const DatabaseError& e) {
            // The flag is checked after the block. Without it, a load that returned normally would
            // skip the catch and the test would pass.
            threw = true;
            QVERIFY(e.message().contains("gone_table"));
        }
        QVERIFY(threw);
    }

    // ---- employee register ----

    void registerRows_data()
    {
        // The index is a position in DirectoryFixture::employees. An invalid QVariant in userName
        // or empName means that the key must be absent from the built row.
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("userName");
        QTest::addColumn<QVariant>("empName");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("desig");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("linked user wins, text ids match")
            << 0 << QVariant("Sita Devi") << QVariant("Old Name") << "ACCOUNTS" << "Manager" << "Active" << "Sita Devi";
        // User 99 is not found, so user_name takes the employee's own name. The status keeps its
        // small letters and the doubled blank stays.
        QTest::newRow("unknown user: own name, no masters")
            << 1 << QVariant("Ram  Kumar") << QVariant("Ram  Kumar") << "No Dept" << "No Role" << "inactive" << "Ram  Kumar";
        // "Unnamed" goes into user_name while emp_name stays absent. The missing status is filled
        // in as "Active".
        QTest::newRow("no name anywhere")
            << 2 << QVariant("Unnamed") << QVariant() << "Stores" << "Loader" << "Active" << "Unnamed";
        // Here the user is found but has no name, so user_name is left out and displayName falls
        // through to emp_name.
        QTest::newRow("linked user without a name")
            << 3 << QVariant() << QVariant("Mohan") << "Stores" << "Loader" << "ACTIVE" << "Mohan";
    }
    void registerRows()
    {
        QFETCH(int, index);
        QFETCH(QVariant, userName);
        QFETCH(QVariant, empName);
        QFETCH(QString, dept);
        QFETCH(QString, desig);
        QFETCH(QString, status);
        QFETCH(QString, shown);
        const Rows rows = DirectoryFixture().rows();
        QCOMPARE(rows.size(), 4);
        const Row r = rows.at(index);
        // Presence is checked apart from the text, because text alone would not tell a missing
        // name from an empty one.
        QCOMPARE(r.contains("user_name"), userName.isValid());
        if (userName.isValid())
            QCOMPARE(r.value("user_name").toString(), userName.toString());
        QCOMPARE(r.contains("emp_name"), empName.isValid());
        if (empName.isValid())
            QCOMPARE(r.value("emp_name").toString(), empName.toString());
        QCOMPARE(r.value("dept_name").toString(), dept);
        QCOMPARE(r.value("desig_name").toString(), desig);
        QCOMPARE(r.value("status").toString(), status);
        QCOMPARE(displayName(r), shown);
    }

    void registerFromDatabase()
    {
        TestEnv env;
        const qint64 dept = env.insert("departments", {{"name", "Stores"}});
        const qint64 user = env.insert("users", {{"name", "Sita Devi"}, {"email", "sita@example.in"}});
        // No designation is inserted, so id 3 resolves to nothing and this row must show "No
        // Role".
        env.insert("employees", {{"name", "Ravi"}, {"department_id", dept}, {"designation_id", 3}, {"status", "Active"}});
        env.insert("employees", {{"name", ""}, {"user_id", user}, {"department_id", dept}, {"status", "Inactive"}});
        const Rows rows = env.db([](DatabaseHandle& db) { return loadEmployeeRegister(db); });
        QCOMPARE(rows.size(), 2);
        // The employee inserted last comes first. Its stored name is empty, so the text shown here
        // comes from the linked user.
        QCOMPARE(displayName(rows.at(0)), QString("Sita Devi"));
        QCOMPARE(displayName(rows.at(1)), QString("Ravi"));
        QCOMPARE(rows.at(1).value("desig_name").toString(), QString("No Role"));

        // Missing masters are no failure: the names fall back.
        env.exec("DROP TABLE departments");
        env.exec("DROP TABLE users");
        const Rows bare = env.db([](DatabaseHandle& db) { return loadEmployeeRegister(db); });
        QCOMPARE(bare.at(0).value("dept_name").toString(), QString("No Dept"));
        // With users gone the link resolves to nothing and the stored name is empty text, which is
        // shown as it is. "Unnamed" is for a null name, as with employee 12 of the fixture.
        QCOMPARE(displayName(bare.at(0)), QString(""));
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("expected");
        // Matches are expected in register order, not ranked.
        QTest::newRow("empty keeps all") << "" << QList<qint64>{14, 13, 12, 11};
        QTest::newRow("linked user's name") << "sita" << QList<qint64>{14};
        QTest::newRow("stored name under a linked user is not searched") << "old name" << QList<qint64>{};
        QTest::newRow("small letters find capitals") << "accounts" << QList<qint64>{14};
        QTest::newRow("designation") << "LOAD" << QList<qint64>{12, 11};
        // The code is matched anywhere inside: "-01" sits in "E-014", while "L-7" does not contain
        // it.
        QTest::newRow("part of a code") << "-01" << QList<qint64>{14};
        // Employee 13 has department id 9, which does not exist. The search runs on the built
        // rows, so the fallback text counts as a match.
        QTest::newRow("fallback names are searched") << "no dept" << QList<qint64>{13};
        // The leading blank is part of the search text, and no field has a blank followed by
        // "ram".
        QTest::newRow("not trimmed") << " ram" << QList<qint64>{};
        QTest::newRow("doubled blank kept") << "ram  k" << QList<qint64>{13};
        QTest::newRow("nothing") << "zzz" << QList<qint64>{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(searchEmployees(DirectoryFixture().rows(), text)), expected);
    }

    void statusChip_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("active");
        QTest::newRow("Active") << QVariant("Active") << true;
        QTest::newRow("capitals") << QVariant("ACTIVE") << true;
        QTest::newRow("small") << QVariant("active") << true;
        QTest::newRow("Inactive") << QVariant("Inactive") << false;
        QTest::newRow("other text") << QVariant("On leave") << false;
        // Case is ignored but blanks are not trimmed, so the text must otherwise be exactly
        // "active".
        QTest::newRow("blank around") << QVariant(" active ") << false;
        // Null counts as inactive here, yet an employee without a status shows as active in the
        // register, because buildRegisterRows has filled in "Active" by then.
        QTest::newRow("null") << QVariant() << false;
    }
    void statusChip()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, active);
        QCOMPARE(isActiveStatus(status), active);
    }

    void initials_data()
    {
        // The rule pinned here takes the first character of the first two words, in capitals. A
        // run of blanks or a tab counts as one separator, and a name without words gives "U".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("doubled blank") << "Ram  Kumar" << "RK";
        QTest::newRow("one blank") << " " << "U";
        QTest::newRow("empty") << "" << "U";
        QTest::newRow("three words") << "ram kumar singh" << "RK";
        QTest::newRow("one word, small") << "mohan" << "M";
        QTest::newRow("blanks around") << "  sita   devi  " << "SD";
        QTest::newRow("Unnamed") << "Unnamed" << "U";
        QTest::newRow("Unknown") << "Unknown" << "U";
        QTest::newRow("tab between") << "Ram\tKumar" << "RK";
        // One character is taken per word and the vowel sign that follows it is dropped, so a
        // change to whole written syllables would break this row.
        QTest::newRow("Devanagari") << "राम कुमार" << "रक";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The qualifier is needed: inside this class plain initials would find the test slot of
        // the same name, which takes no arguments.
        QCOMPARE(HrService::initials(name), expected);
    }

    // ---- employee form ----

    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("dept");
        QTest::addColumn<bool>("desig");
        QTest::addColumn<EmployeeProblem>("problem");
        QTest::newRow("complete") << "Ravi" << false << true << true << EmployeeProblem::None;
        QTest::newRow("empty name, no user") << "" << false << true << true << EmployeeProblem::NameRequired;
        // All three entries are missing, but one problem is reported, and the name goes first.
        QTest::newRow("name check comes first") << "" << false << false << false << EmployeeProblem::NameRequired;
        // The check asks whether the text is empty before trimming, so blanks pass.
        // savedRowHoldsEveryColumn shows that such a name is then stored empty.
        QTest::newRow("blanks pass the name check") << "   " << false << true << true << EmployeeProblem::None;
        QTest::newRow("linked user makes name optional") << "" << true << true << true << EmployeeProblem::None;
        QTest::newRow("no department") << "Ravi" << false << false << true << EmployeeProblem::DepartmentAndDesignation;
        QTest::newRow("no designation") << "Ravi" << false << true << false << EmployeeProblem::DepartmentAndDesignation;
    }
    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, linked);
        QFETCH(bool, dept);
        QFETCH(bool, desig);
        QFETCH(EmployeeProblem, problem);
        EmployeeEntries e = newEmployeeEntries(QDate(2025, 3, 7));
        e.name = name;
        // checkEmployee receives just the entries, so it can judge whether an id is set but not
        // whether a row with that id exists.
        if (linked)
            e.userId = 1;
        if (dept)
            e.departmentId = 2;
        if (desig)
            e.designationId = 3;
        QCOMPARE(checkEmployee(e), problem);

        TestEnv env;
        // The same entries go through the save, so the form check and the save cannot drift apart
        // unnoticed. A refusal must use the text of problemText and write no row.
        const Outcome o = env.db([e](DatabaseHandle& db) { return saveEmployee(db, e, std::nullopt, 1); });
        QCOMPARE(o.isDone(), problem == EmployeeProblem::None);
        QCOMPARE(env.query("SELECT * FROM employees").size(), problem == EmployeeProblem::None ? 1 : 0);
        if (problem != EmployeeProblem::None) {
            QVERIFY(o.isRefused());
            QCOMPARE(o.message, problemText(problem));
        }
    }

    void problemTexts()
    {
        QCOMPARE(problemText(EmployeeProblem::NameRequired), QString("Name is required"));
        QCOMPARE(problemText(EmployeeProblem::DepartmentAndDesignation), QString("Please select Department and Designation"));
        // With no problem the text is empty, so the text alone can serve as a sign of trouble.
        QCOMPARE(problemText(EmployeeProblem::None), QString());
    }

    void salaryReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        QTest::newRow("whole") << "25000" << 25000.0;
        QTest::newRow("blanks around") << "  12500.5 " << 12500.5;
        QTest::newRow("thousands grouping") << "25,000" << 25000.0;
        // Commas are dropped wherever they stand, not just at groups of three: the sign and blank
        // go, and 1,25,000 becomes 125000.
        QTest::newRow("lakh grouping and rupee sign") << "₹ 1,25,000" << 125000.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void salaryReading()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        EmployeeEntries e = newEmployeeEntries(QDate(2025, 3, 7));
        e.salary = typed;
        // employeeRow builds the row without a database, so the reading of the amount is tested
        // apart from the save and its form check.
        QCOMPARE(employeeRow(e, std::nullopt, 1).value("basic_salary").toDouble(), stored);
    }

    // A salary that is not finite or beyond the bound is refused through the
    // facade and no employee is written.
    void salaryOutOfBoundIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // This value still fits a double as a finite number, so a finiteness check alone would let
        // it through and the bound has to stop it.
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
        // A double holds this value exactly, so the extra half is not rounded away before the
        // comparison.
        QTest::newRow("just over the bound") << "1000000000000.5";
        QTest::newRow("letter O for zero") << "5O,OOO";
        // The text has to be refused as a whole. Reading the leading digit would store a salary of
        // 5.
        QTest::newRow("5k") << "5k";
    }
    void salaryOutOfBoundIsRefused()
    {
        QFETCH(QString, typed);
        TestEnv env;
        EmployeeEntries e = newEmployeeEntries(QDate(2025, 3, 7));
        // Name, department and designation are filled so that the form check passes and the salary
        // is the one reason left for a refusal.
        e.name = "Ravi";
        e.departmentId = 2;
        e.designationId = 3;
        e.salary = typed;
        // Counting before and after shows that nothing was written, whatever number of employees
        // the environment starts with.
        const qint64 before = env.query("SELECT COUNT(*) AS n FROM employees").first().value("n").toLongLong();
        const Outcome o = env.db([e](DatabaseHandle& db) { return saveEmployee(db, e, std::nullopt, 1); });
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QString("Enter a valid amount"));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM employees").first().value("n").toLongLong(), before);
    }

    void savedRowHoldsEveryColumn()
    {
        TestEnv env;
        EmployeeEntries e = newEmployeeEntries(QDate(2025, 3, 7));
        QCOMPARE(e.status, QString("Active"));
        QCOMPARE(e.salary, QString("0"));
        e.name = "  Ravi Kumar ";
        e.code = "  ";
        e.departmentId = 2;
        e.designationId = 3;
        e.salary = "25000";
        // Differs from the day given to newEmployeeEntries, so the stored date must come from the
        // entry and not from the default.
        e.joiningDate = QDate(2024, 4, 1);
        // Tenant 4 instead of the 1 used in the other tests, so the tenant_id check below shows
        // that the argument is passed on.
        const Outcome o = env.db([e](DatabaseHandle& db) { return saveEmployee(db, e, std::nullopt, 4); });
        QVERIFY(o.isDone());
        QCOMPARE(o.message, QString("Saved successfully"));
        const Row r = env.query("SELECT * FROM employees WHERE id = ?", {o.id}).first();
        QCOMPARE(r.value("name").toString(), QString("Ravi Kumar"));
        QVERIFY(r.value("user_id").isNull());
        QCOMPARE(r.value("emp_code").toString(), QString(""));
        // A null would also read as empty text in the line above, so this check is what tells a
        // blank code stored as "" from a null one.
        QVERIFY(!r.value("emp_code").isNull());
        QCOMPARE(r.value("department_id").toLongLong(), 2);
        QCOMPARE(r.value("designation_id").toLongLong(), 3);
        QCOMPARE(r.value("basic_salary").toDouble(), 25000.0);
        QCOMPARE(r.value("joining_date").toString(), QString("2024-04-01"));
        QCOMPARE(r.value("status").toString(), QString("Active"));
        QCOMPARE(r.value("tenant_id").toLongLong(), 4);

        // A name of blanks alone is saved empty; the card shows it empty with "U".
        e.name = "   ";
        const Outcome blank = env.db([e](DatabaseHandle& db) { return saveEmployee(db, e, std::nullopt, 1); });
        const Rows reg = env.db([](DatabaseHandle& db) { return loadEmployeeRegister(db); });
        // Two employees exist now. The register lists the newest first, so first() is the blank
        // one.
        QCOMPARE(reg.first().value("id").toLongLong(), blank.id);
        QCOMPARE(displayName(reg.first()), QString(""));
        QCOMPARE(HrService::initials(displayName(reg.first())), QString("U"));
    }

    // Editing from a register row: the linked user's name fills the field
    // and is then written into name; the row is updated, not added.
    void editLinkedEmployee()
    {
        TestEnv env;
        const qint64 user = env.insert("users", {{"name", "Sita Devi"}, {"email", "sita@example.in"}});
        // The stored name is empty, so a name in the entries can only have come from the linked
        // user.
        const qint64 id = env.insert("employees", {{"name", ""}, {"user_id", user}, {"emp_code", "E1"},
                                                   {"department_id", 1}, {"designation_id", 2},
                                                   {"basic_salary", 18000.0}, {"joining_date", "2023-06-15"},
                                                   {"status", "Inactive"}});
        // The row is taken from the register and not from the table, because the register adds the
        // user_name that entriesFromRegisterRow reads.
        const Row row = env.db([](DatabaseHandle& db) { return loadEmployeeRegister(db); }).first();
        const EmployeeEntries e = entriesFromRegisterRow(row, QDate(2025, 3, 7));
        QCOMPARE(e.name, QString("Sita Devi"));
        QCOMPARE(e.code, QString("E1"));
        // The stored number is turned into text with its decimal place, so a whole amount appears
        // as 18000.0 and not 18000.
        QCOMPARE(e.salary, QString("18000.0"));
        QCOMPARE(e.userId, std::optional<qint64>(user));
        QCOMPARE(e.departmentId, std::optional<qint64>(1));
        QCOMPARE(e.designationId, std::optional<qint64>(2));
        QCOMPARE(e.joiningDate, QDate(2023, 6, 15));
        QCOMPARE(e.status, QString("Inactive"));

        // Passing the id makes this an update. The single row counted below shows that no second
        // employee was added.
        const Outcome o = env.db([e, id](DatabaseHandle& db) { return saveEmployee(db, e, id, 1); });
        QVERIFY(o.isDone());
        QCOMPARE(o.id, id);
        const Rows all = env.query("SELECT * FROM employees");
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().value("name").toString(), QString("Sita Devi"));
    }

    void entriesFromSparseRow_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QDate>("joined");
        QTest::addColumn<bool>("hasDept");
        QTest::newRow("nothing stored") << Row{} << "" << "0" << QDate(2025, 3, 7) << false;
        // A date that cannot be read falls back to the day passed in, and an id that cannot be
        // read leaves the department unset instead of becoming 0.
        QTest::newRow("unreadable date and id")
            << Row{{"name", "Ravi"}, {"joining_date", "soon"}, {"department_id", "x"}} << "Ravi" << "0"
            << QDate(2025, 3, 7) << false;
        // An id stored as text is accepted, so "4" gives a set department.
        QTest::newRow("fraction kept") << Row{{"basic_salary", 1234.5}, {"department_id", "4"}} << "" << "1234.5"
                                       << QDate(2025, 3, 7) << true;
    }
    void entriesFromSparseRow()
    {
        QFETCH(Row, row);
        QFETCH(QString, name);
        QFETCH(QString, salary);
        QFETCH(QDate, joined);
        QFETCH(bool, hasDept);
        const EmployeeEntries e = entriesFromRegisterRow(row, QDate(2025, 3, 7));
        QCOMPARE(e.name, name);
        QCOMPARE(e.salary, salary);
        QCOMPARE(e.joiningDate, joined);
        QCOMPARE(e.departmentId.has_value(), hasDept);
        // None of the rows has a status, so the default has to apply in each case.
        QCOMPARE(e.status, QString("Active"));
    }

    void joiningDates()
    {
        QCOMPARE(joiningDateText(QDate(2025, 3, 7)), QString("2025-03-07"));
        QCOMPARE(earliestJoiningDate(), QDate(1980, 1, 1));
        // The latest date is one year after the day passed in: 2025-03-07 gives 2026-03-07. Taking
        // the day as an argument keeps the result independent of the clock.
        QCOMPARE(latestJoiningDate(QDate(2025, 3, 7)), QDate(2026, 3, 7));
    }
};

// Supplies main() and runs the slots. Because the Q_OBJECT class is defined in a .cpp file, the
// moc include has to follow the class here, or its meta-object code would be missing at link time.
QTEST_MAIN(TestHrService)
#include "tst_hr_service.moc"
