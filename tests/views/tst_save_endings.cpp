/*
 * Runs a list of save actions against real screens, each once on a writable table and once on a
 * table that refuses writes, and compares the last notice with what is expected. endings() is the
 * table that drives it: each entry pairs a table name and a success text with a function that
 * opens a screen and triggers the save. For each data row endsOneWay seeds a fresh TestEnv, adds
 * refusing triggers if the row is to fail, runs the action and waits for a notice. The state
 * shared between rows is the last notice and the fixed clock, so init sets both before each row.
 */
#include "services/clock.h"
#include "support/register_cells.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/accounting/cheques_screen.h"
#include "views/hr/departments_screen.h"
#include "views/hr/payroll_dialogs.h"
#include "views/hr/payroll_screen.h"
#include "views/hr/staff_name_sheet.h"
#include "views/masters/brands_screen.h"
#include "views/masters/categories_screen.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// The seeded payslip is for month 2 of 2025, so a clock standing on 20 March 2025 makes it last
// month's.
const QDateTime kNow(QDate(2025, 3, 20), QTime(11, 0));
// Raised by the triggers as the database error and looked for again in the notice, so both sides
// must use this one constant.
const QString kRefusal = QStringLiteral("the disk refused the write");

// What the screens below act on.
struct Books {
    qint64 party = 0;
    qint64 bank = 0;
    qint64 cheque = 0;
    qint64 cash = 0;
    qint64 designation = 0;
};

// Seeds one record for each thing an ending acts on and returns the ids the endings need. Parents
// go in first: the cheque row takes the party's id and the payslip the employee's.
Books addBooks(TestEnv& env)
{
    Books b;
    b.party = env.insert("accounts", {{"name", "Ravi Traders"}, {"type", "Customer"}});
    b.bank = env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}});
    // The balance of 50000 is more than the 30000 net salary that the salary pay ending takes from
    // this account.
    b.cash = env.insert("accounts", {{"name", "Cash Box"}, {"type", "Cash"}, {"current_balance", 50000.0}});
    b.cheque = env.insert("cheques", {{"account_id", b.party}, {"cheque_no", "001234"}, {"amount", 5000.0}});
    b.designation = env.insert("designations", {{"name", "Clerk"}});
    const qint64 asha =
        env.insert("employees", {{"name", "Asha"}, {"basic_salary", 30000.0}, {"status", "Active"}});
    env.insert("product_categories", {{"name", "Paddy"}, {"type", "Raw_Crop"}});
    // Last month's payslip, to pay; this month's is generated.
    env.insert("payroll", {{"employee_id", asha}, {"month", 2}, {"year", 2025}, {"basic_pay", 30000.0},
                           {"allowances", 0.0}, {"deductions", 0.0}, {"net_salary", 30000.0},
                           {"payment_status", "Pending"}});
    return b;
}

template <typename Screen>
Screen* openLoaded(ScreenStage& stage)
{
    auto* s = stage.push<Screen>();
    QSignalSpy loaded(s, &Screen::loadFinished);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return s;
}

// Polls the frame's loading flag instead of waiting for a signal, so a register that has already
// loaded passes at once. A timeout only warns, and the caller still gets the screen.
template <typename Screen>
Screen* openRegister(ScreenStage& stage)
{
    auto* s = stage.push<Screen>();
    if (!QTest::qWaitFor([s] { return !s->frame()->isLoading(); }, 5000))
        qWarning("the register did not load");
    return s;
}

// Clicks the visible button named `button` inside `w` (a dialog; the screen
// under it may have a button of the same name).
void clickIn(const QWidget* w, const QString& button)
{
    // A failed QVERIFY returns from this helper alone; the caller carries on, and endsOneWay finds
    // the failure through currentTestFailed().
    QVERIFY(w);
    for (QPushButton* b : w->findChildren<QPushButton*>(button)) {
        if (b->isVisible()) {
            b->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + button));
}

void saveStaffName(ScreenStage& stage, bool designation, const Books& b)
{
    auto* s = openLoaded<DepartmentsScreen>(stage);
    // Passing a row with the seeded id makes this a rename, Clerk to Stores; the department form
    // is opened with no row.
    if (designation)
        s->showDesignationForm(Row{{"id", b.designation}, {"name", "Clerk"}});
    else
        s->showDepartmentForm();
    auto* sheet = visibleIn<StaffNameSheet>(s);
    QVERIFY(sheet);
    sheet->nameField()->setText(QStringLiteral("Stores"));
    sheet->saveButton()->click();
}

// One save and how it ends. The act function need only start the save: its result is read from the
// notice afterwards.
struct Ending {
    const char* name;
    const char* table; // refuses every write when the save is to fail
    QString doneText;
    std::function<void(ScreenStage&, const Books&)> act;
};

// Built once and kept for the whole run, so the reference endsOneWay holds into the list stays
// valid.
const QList<Ending>& endings()
{
    static const QList<Ending> all = {
        {"cheque clear", "cheques", QStringLiteral("Cheque Cleared Successfully!"),
         [](ScreenStage& stage, const Books& b) {
             openRegister<ChequesScreen>(stage)->processClearance(b.cheque, b.bank, QDate(2025, 3, 20));
         }},
        {"cheque bounce", "cheques", QStringLiteral("Cheque status updated"),
         [](ScreenStage& stage, const Books& b) {
             auto* s = openRegister<ChequesScreen>(stage);
             s->showBounceDialog(Row{{"id", b.cheque}, {"cheque_no", "001234"}});
             clickIn(visibleIn<QWidget>(s, QStringLiteral("bounceDialog")), QStringLiteral("bounced"));
         }},
        {"brand save", "product_brands", QStringLiteral("Brand saved successfully"),
         [](ScreenStage& stage, const Books&) {
             openRegister<BrandsScreen>(stage)->saveBrand(Row{{"name", "Blue Leaf"}});
         }},
        {"department save", "departments", QStringLiteral("Department saved successfully!"),
         [](ScreenStage& stage, const Books& b) { saveStaffName(stage, false, b); }},
        {"designation rename", "designations", QStringLiteral("Designation saved successfully!"),
         [](ScreenStage& stage, const Books& b) { saveStaffName(stage, true, b); }},
        {"payslip generate", "payroll", QStringLiteral("Payslip generated successfully!"),
         [](ScreenStage& stage, const Books&) {
             auto* s = openLoaded<PayrollScreen>(stage);
             s->showGenerateModal();
             auto* d = visibleIn<GeneratePayslipDialog>(s);
             QVERIFY(d);
             // The spy must exist before the employee is chosen, and the button is clicked only
             // after the calculation that choice starts has been reported.
             QSignalSpy calculated(d, &GeneratePayslipDialog::calculated);
             d->employeeBox()->setCurrentIndex(0);
             QVERIFY(calculated.wait(5000));
             clickIn(d, QStringLiteral("generatePayslip"));
         }},
        {"salary pay", "payroll", QStringLiteral("Salary paid and voucher posted successfully!"),
         [](ScreenStage& stage, const Books& b) {
             auto* s = openLoaded<PayrollScreen>(stage);
             s->setPeriod(2, 2025);
             // The February row arrives some time after setPeriod, and first() on an empty list is
             // not allowed, so wait until a row shows.
             QTRY_VERIFY(!s->frame()->rows().shown().isEmpty());
             s->showPayModal(s->frame()->rows().shown().first());
             auto* d = visibleIn<PaySalaryDialog>(s);
             QVERIFY(d);
             // Picks the account by the id stored with the entry, so the order of accounts in the
             // box does not matter.
             d->accountBox()->setCurrentIndex(d->accountBox()->findData(b.cash));
             clickIn(d, QStringLiteral("confirmPaymentPost"));
         }},
        {"register delete", "product_categories", QStringLiteral("Category deleted"),
         [](ScreenStage& stage, const Books&) {
             auto* s = openRegister<CategoriesScreen>(stage);
             QVERIFY(clickAction(s->frame(), 0, QStringLiteral("deleteCategory")));
             auto* confirm = visibleIn<QDialog>(s, QStringLiteral("confirmDialog"));
             QVERIFY(confirm);
             clickIn(confirm, QStringLiteral("delete"));
         }},
    };
    return all;
}

} // namespace

// Every save a screen makes ends the one way: done shows its green text, a
// failure the one wording in red, whatever the screen.
class TestSaveEndings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before every data row. Without this reset the notice left by the
        // previous row would end the wait in endsOneWay before the new save had finished.
        Notice::resetLast();
        Clock::setFixed(kNow);
    }
    void cleanup() { Clock::setFixed({}); }

    void endsOneWay_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("fails");
        // Two rows per ending, so eight endings give sixteen. The row carries an index because an
        // int needs no metatype declaration, as Ending would.
        for (int i = 0; i < endings().size(); ++i) {
            const QString name = QString::fromLatin1(endings().at(i).name);
            QTest::newRow(qPrintable(name + QStringLiteral(", done"))) << i << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", failed"))) << i << true;
        }
    }
    void endsOneWay()
    {
        QFETCH(int, index);
        QFETCH(bool, fails);
        const Ending& e = endings().at(index);
        TestEnv env;
        const Books b = addBooks(env);
        // The triggers come after addBooks, or they would refuse the seed rows as well. Trigger
        // names must be unique in SQLite, hence the event in each: brand save gets refuse_INSERT,
        // refuse_UPDATE and refuse_DELETE on product_brands.
        if (fails) {
            for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
                env.exec(QStringLiteral("CREATE TRIGGER refuse_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%3'); END")
                             .arg(QString::fromLatin1(e.table), QString::fromLatin1(event), kRefusal));
            }
        }
        // Declared after env, so the stage and its screens are destroyed before the database
        // environment they use.
        ScreenStage stage;
        e.act(stage, b);
        // Checks that fail inside act return only from act, so stop here rather than wait ten
        // seconds for a notice that may never come.
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!Notice::last().text.isEmpty(), 10000);
        if (fails) {
            // Compares the whole text, "Error: the disk refused the write", so added or changed
            // wording fails as well.
            QCOMPARE(Notice::last().text, QStringLiteral("Error: ") + kRefusal);
            QCOMPARE(Notice::last().kind, NoticeKind::Error);
        } else {
            QCOMPARE(Notice::last().text, e.doneText);
            QCOMPARE(Notice::last().kind, NoticeKind::Success);
        }
    }
};

QTEST_MAIN(TestSaveEndings)
#include "tst_save_endings.moc"
