/*
 * Tests the employee register and the form that adds or edits an employee, from database rows to
 * shown cells and back. The register tests insert rows, open the screen and read its model: names,
 * roles, codes, status chips and search results. The form tests work the pick lists, text fields
 * and calendar as a user would, click save, and read the employees table. The last test joins the
 * two, opening the form from the register and waiting for the register to reload on return.
 * Departments, designations and users have to be inserted before a form opens, because it loads
 * its pick lists then.
 */
#include "support/pick_list.h"
#include "services/hr_service.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/hr/employee_form_screen.h"
#include "views/hr/employees_screen.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Ids of the master rows that employees refer to; zero means not inserted.
struct Masters {
    qint64 stores = 0;
    qint64 accounts = 0;
    qint64 loader = 0;
    qint64 clerk = 0;
    qint64 user = 0;
};

// There are two departments and two designations, so a test can tell the chosen one from the
// other. STORES is in capitals to let the search test try small letters against it.
Masters addMasters(TestEnv& env)
{
    Masters m;
    m.stores = env.insert("departments", {{"name", "STORES"}});
    m.accounts = env.insert("departments", {{"name", "Accounts"}});
    m.loader = env.insert("designations", {{"name", "Loader"}});
    m.clerk = env.insert("designations", {{"name", "Clerk"}});
    m.user = env.insert("users", {{"name", "Login Name"}, {"email", "l@example.com"}});
    return m;
}

// The load signal comes from the register's frame here, not from the screen. The wait ends after
// five seconds at the latest.
EmployeesScreen* openLoaded(ScreenStage& stage)
{
    auto* s = stage.push<EmployeesScreen>();
    QSignalSpy loaded(s->frame(), &RegisterFrame::loadFinished);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return s;
}

// Waits for the pick lists' contents, since pick() can only choose a name that has been loaded.
// Given a row, the form opens for editing it.
EmployeeFormScreen* openForm(ScreenStage& stage, const std::optional<Row>& row = std::nullopt)
{
    auto* form = stage.push<EmployeeFormScreen>(row);
    QSignalSpy loaded(form, &EmployeeFormScreen::dependenciesLoaded);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return form;
}

// The box is found by object name, its click opens the list, and the name is chosen there. Returns
// nothing because QVERIFY leaves the function with a bare return.
void pick(QWidget* form, const QString& box, const QString& name)
{
    form->findChild<QPushButton*>(box)->click();
    auto* list = visibleIn<SearchableListModal>(form);
    QVERIFY(list);
    QVERIFY(chooseRow(list, name));
}

} // namespace

class TestEmployeesScreen : public QObject {
    Q_OBJECT
private slots:
    // Clears the notice kept from the test before; formChecks compares its text even in the row
    // where the error belongs to the field.
    void init() { Notice::resetLast(); }

    // The card's name, role line and code line as the register resolves them.
    void cards_data()
    {
        QTest::addColumn<bool>("linkUser");
        // Name and code are variants so that a row can hold NULL, which is treated differently
        // from an empty text: a NULL code shows N/A, an empty one shows nothing.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<bool>("knownMasters");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("codeText");
        QTest::newRow("linked user's name wins") << true << QVariant("Own Name") << QVariant("E1") << true
                                                 << "Login Name" << "LN" << "Loader • STORES" << "E1";
        // The double space stays in the shown name, but the initials are still RK.
        QTest::newRow("own name, unknown masters") << false << QVariant("Ram  Kumar") << QVariant("") << false
                                                   << "Ram  Kumar" << "RK" << "No Role • No Dept" << "";
        QTest::newRow("no name, no code") << false << QVariant() << QVariant() << true << "Unnamed" << "U"
                                          << "Loader • STORES" << "N/A";
        // A name of one space is shown as it is and not replaced by "Unnamed", yet its initial is
        // the same U.
        QTest::newRow("blank name") << false << QVariant(" ") << QVariant("E9") << true << " " << "U"
                                    << "Loader • STORES" << "E9";
    }
    // Puts one employee in the table for each data row and checks the whole card built from it,
    // along with the columns beside it.
    void cards()
    {
        QFETCH(bool, linkUser);
        QFETCH(QVariant, name);
        QFETCH(QVariant, code);
        QFETCH(bool, knownMasters);
        QFETCH(QString, shownName);
        QFETCH(QString, initials);
        QFETCH(QString, role);
        QFETCH(QString, codeText);
        TestEnv env;
        const Masters m = addMasters(env);
        // An empty variant stores NULL, so the employee has no linked user. The id 999 belongs to
        // no master row, which is how "No Role" and "No Dept" are reached.
        env.insert("employees", {{"name", name}, {"emp_code", code}, {"user_id", linkUser ? QVariant(m.user) : QVariant()},
                                 {"department_id", knownMasters ? m.stores : 999},
                                 {"designation_id", knownMasters ? m.loader : 999}, {"status", "Active"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->frame()->model()->rowCount(), 1);
        // One card of three lines: the name, then the role and the code, each after its icon.
        const RegisterCell card = s->frame()->model()->cell(0, 0);
        QCOMPARE(card.leadText, initials);
        QCOMPARE(card.text, shownName);
        QVERIFY(card.bold);
        // The second part of the cell holds two lines, for example "Loader • STORES" and then
        // "E1". The icons in the next check go with these lines in the same order.
        QCOMPARE(card.second.value_or(QString()), role + "\n" + codeText);
        QCOMPARE(card.secondIcons, QStringList({"badge", "tag"}));
        // The status chip at the right, and no action buttons: the card itself opens the employee.
        QCOMPARE(s->frame()->model()->columnCount(), 2);
        QVERIFY(s->frame()->model()->cell(0, 1).chip);
        QVERIFY(s->frame()->model()->columns().at(1).numeric);
        // Goes through the columns one by one, so an action button added to either of them fails
        // the test.
        for (int c = 0; c < s->frame()->model()->columnCount(); ++c)
            QVERIFY(s->frame()->model()->cell(0, c).actions.isEmpty());
    }

    // Letter case does not matter for "Active", and whatever else is stored counts as inactive:
    // "On leave" gets the Inactive chip.
    void statusChip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chip");
        QTest::newRow("Active") << "Active" << "Active";
        QTest::newRow("capitals") << "ACTIVE" << "Active";
        QTest::newRow("small letters") << "active" << "Active";
        QTest::newRow("Inactive") << "Inactive" << "Inactive";
        QTest::newRow("other") << "On leave" << "Inactive";
    }
    void statusChip()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chip);
        TestEnv env;
        env.insert("employees", {{"name", "Asha"}, {"status", stored}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        const RegisterCell cell = s->frame()->model()->cell(0, 1);
        QVERIFY(cell.chip);
        QCOMPARE(cell.text, chip);
        // The colour follows the text on the chip, not the stored status, so "ACTIVE" is green as
        // well.
        QCOMPARE(cell.chipColor, chip == "Active" ? Brand::emerald : Brand::red);
    }

    // A search text matches part of a department, code, designation or shown name, in any letter
    // case: "-07" finds EMP-07 and "CLERK" finds Clerk. The lists are compared in order, and the
    // employee inserted second is expected first.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("empty");
        QTest::newRow("department in small letters") << "stores" << QStringList{"Ravi"} << QString();
        QTest::newRow("part of a code") << "-07" << QStringList{"Ravi"} << QString();
        QTest::newRow("linked user's name") << "login" << QStringList{"Login Name"} << QString();
        QTest::newRow("designation") << "CLERK" << QStringList{"Login Name"} << QString();
        QTest::newRow("nothing") << "zzz" << QStringList{} << "No employees match your search.";
        QTest::newRow("empty keeps all") << "" << QStringList{"Login Name", "Ravi"} << QString();
    }
    // One employee has a name of his own, the other has an empty one and a linked user, so the
    // search has to work on the name that is shown.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(QString, empty);
        TestEnv env;
        const Masters m = addMasters(env);
        env.insert("employees", {{"name", "Ravi"}, {"emp_code", "EMP-07"}, {"department_id", m.stores},
                                 {"designation_id", m.loader}});
        // With the name empty, "Login Name" can only come from the linked user.
        env.insert("employees", {{"name", ""}, {"user_id", m.user}, {"emp_code", "X1"}, {"department_id", m.accounts},
                                 {"designation_id", m.clerk}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // Nothing is awaited after this, so the filter has to take effect within the call.
        s->frame()->searchField()->setText(text);
        QStringList names;
        // Names are built by the service from the rows still shown; the raw name column would be
        // empty for the linked employee.
        for (const Row& r : s->frame()->rows().shown())
            names << HrService::displayName(r);
        QCOMPARE(names, shown);
        // Only the search without a hit sets a text to expect; in the other rows the list is not
        // empty.
        if (!empty.isEmpty())
            QCOMPARE(s->frame()->emptyLabel()->text(), empty);
    }

    // An empty register invites the user to add staff, a different text from the one for a search
    // without hits.
    void emptyRegister()
    {
        TestEnv env;
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->frame()->emptyLabel()->text(), QString("No employees found.\nTap 'Add Staff' to create one."));
    }

    // The form's checks, in order: the name (blanks pass), then department and designation.
    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linkUser");
        QTest::addColumn<bool>("chooseMasters");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("notice");
        // The name is checked first: its error appears at the field and no notice is given. A
        // missing department or designation is told by a notice.
        QTest::newRow("empty name, no user") << "" << false << true << "Name is required" << QString();
        QTest::newRow("empty name, user linked, no masters") << "" << true << false << QString()
                                                             << "Please select Department and Designation";
        // Two blanks count as a name here, so the check goes on to department and designation.
        QTest::newRow("blank name passes, no masters") << "  " << false << false << QString()
                                                       << "Please select Department and Designation";
    }
    // Each data row must end with the form still open and no employee stored.
    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, linkUser);
        QFETCH(bool, chooseMasters);
        QFETCH(QString, fieldError);
        QFETCH(QString, notice);
        TestEnv env;
        addMasters(env);
        ScreenStage stage;
        auto* form = openForm(stage);
        if (linkUser)
            pick(form, "userId", "Login Name");
        // The name is set after the user is picked, because picking a user fills this field. In
        // the other order the row with an empty name would be tested with "Login Name" in it.
        form->findChild<QLineEdit*>("nameController")->setText(name);
        if (chooseMasters) {
            pick(form, "departmentId", "STORES");
            pick(form, "designationId", "Loader");
        }
        form->findChild<QPushButton*>("saveEmployee")->click();
        settle();
        QCOMPARE(form->findChild<QLabel*>("nameControllerError")->text(), fieldError);
        QCOMPARE(Notice::last().text, notice);
        // The stage notes when a screen returns; a refused save must leave the form where it is.
        QVERIFY(!stage.returned);
        QCOMPARE(env.query("SELECT id FROM employees").size(), 0);
    }

    // A new employee: the linked user's name fills the field; every column is written.
    void saveNew()
    {
        TestEnv env;
        const Masters m = addMasters(env);
        ScreenStage stage;
        auto* form = openForm(stage);
        pick(form, "userId", "Login Name");
        QCOMPARE(form->findChild<QLineEdit*>("nameController")->text(), QString("Login Name"));
        // Blanks around the code and the salary are typed on purpose: "  E-5 " must be stored as
        // E-5 and " 18500.50 " as 18500.5.
        form->findChild<QLineEdit*>("empCodeController")->setText("  E-5 ");
        pick(form, "departmentId", "Accounts");
        pick(form, "designationId", "Clerk");
        form->findChild<QLineEdit*>("salaryController")->setText(" 18500.50 ");
        // The date is picked in the calendar the field opens.
        form->findChild<DateField*>("joiningDate")->pick();
        // Looked up from the window, and only after pick() has opened it.
        auto* calendar = stage.window.findChild<QCalendarWidget*>("calendar");
        QVERIFY(calendar);
        // Emitting activated stands in for the double click or Enter with which a user accepts a
        // day. The date is a leap day, expected in the table as 2024-02-29.
        emit calendar->activated(QDate(2024, 2, 29));
        form->findChild<QComboBox*>("statusController")->setCurrentText("Inactive");
        form->findChild<QPushButton*>("saveEmployee")->click();
        // The form returns once the employee is saved, so the table is read after this.
        QTRY_VERIFY(stage.returned);
        const Rows rows = env.query("SELECT * FROM employees");
        QCOMPARE(rows.size(), 1);
        const Row r = rows.first();
        // The form hands back the id of the saved row. A result without an id becomes 0, which
        // does not match the stored id and fails the check.
        QCOMPARE(Navigator::savedId(stage.result).value_or(0), r.value("id").toLongLong());
        QCOMPARE(r.value("name").toString(), QString("Login Name"));
        QCOMPARE(r.value("user_id").toLongLong(), m.user);
        QCOMPARE(r.value("emp_code").toString(), QString("E-5"));
        QCOMPARE(r.value("department_id").toLongLong(), m.accounts);
        QCOMPARE(r.value("designation_id").toLongLong(), m.clerk);
        QCOMPARE(r.value("basic_salary").toDouble(), 18500.5);
        QCOMPARE(r.value("joining_date").toString(), QString("2024-02-29"));
        QCOMPARE(r.value("status").toString(), QString("Inactive"));
    }

    // An edit from the register keeps the id, fills the fields, and the register reloads on return.
    void editFromRegister()
    {
        // The search text set further down stays in place during the edit, and the new name still
        // matches it, so the row can be read from the register afterwards.
        TestEnv env;
        const Masters m = addMasters(env);
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"emp_code", "E1"}, {"department_id", m.stores},
                                                   {"designation_id", m.loader}, {"basic_salary", 12000.5},
                                                   {"joining_date", "2022-06-01"}, {"status", "Active"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        s->frame()->searchField()->setText("ravi");
        // Attached after the register's first load, so what it counts is the reload after the form
        // returns.
        QSignalSpy reloaded(s->frame(), &RegisterFrame::loadFinished);
        s->navigateToAddEditForm(s->frame()->rows().shown().first());
        // The register pushes the form itself, so it is taken from the top of the navigator and
        // openForm() is not used.
        auto* form = qobject_cast<EmployeeFormScreen*>(stage.nav->top());
        QVERIFY(form);
        // The fields and the pick boxes are compared once loading is over, when ids can be shown
        // as names.
        QTRY_VERIFY(!form->frame()->isLoading());
        // The stored 12000.5 appears without added zeros.
        QCOMPARE(form->findChild<QLineEdit*>("salaryController")->text(), QString("12000.5"));
        QCOMPARE(form->findChild<PickBox*>("departmentId")->shownText(), QString("STORES"));
        QCOMPARE(form->findChild<PickBox*>("designationId")->shownText(), QString("Loader"));
        QCOMPARE(form->findChild<DateField*>("joiningDate")->shownValue(), QString("2022-06-01"));
        form->findChild<QLineEdit*>("nameController")->setText("Ravi Shankar");
        form->findChild<QPushButton*>("saveEmployee")->click();
        QTRY_VERIFY(!reloaded.isEmpty());
        const Rows rows = env.query("SELECT id, name FROM employees");
        // One row with the former id shows that the save updated the employee and did not add a
        // second one.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("id").toLongLong(), id);
        QCOMPARE(rows.first().value("name").toString(), QString("Ravi Shankar"));
        // The reloaded cell in cellText's form: initials, name, role line and code, parted by '|'.
        // The initials follow the new name, from R for Ravi to RS.
        QCOMPARE(cellText(s->frame(), 0, 0), QString("RS|Ravi Shankar|Loader • STORES|E1"));
    }
};

// Supplies main() and the application object; the test class above is handed to QtTest, which
// finds the private slots through its moc data.
QTEST_MAIN(TestEmployeesScreen)
#include "tst_employees_screen.moc"
