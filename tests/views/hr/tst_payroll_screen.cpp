/*
 * Drives the payroll screen and its generate and pay dialogs as a user would, against a test
 * database, and checks the cells shown, the notices raised and the rows written. Every test seeds
 * its records first and only then opens the screen on a stage, because the list shows what its
 * load finds. Work behind a click may end later, so a test sets a signal spy before the click and
 * waits on it, or lets the event loop settle, before it reads results. The clock stands at 20
 * March 2025 throughout, which makes March 2025 the period that the list and the dialogs start on.
 */
#include "support/register_cells.h"
#include "services/clock.h"
#include "support/narrow_fit.h"
#include "support/screen_stage.h"
#include "support/test_env.h"
#include "ui/notice.h"
#include "views/hr/payroll_dialogs.h"
#include "views/hr/payroll_screen.h"
#include "widgets/register_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// The seeded month, the 3/2025 in the messages and the payment date 2025-03-20 all rest on this
// moment, so moving it to another month breaks the expected figures.
const QDateTime kNow(QDate(2025, 3, 20), QTime(11, 0));

// Ids of the seeded records that a test has to name later; 0 stands in each until addBooks fills
// it.
struct Books {
    qint64 asha = 0;
    qint64 cash = 0;
    qint64 both = 0;
};

// Sets records that should count beside records that should not: an active and an inactive
// employee, whole absences and a half day, this March and the last, accounts to pay from and an
// expense account. Changing one row here moves the expected figures of several tests.
Books addBooks(TestEnv& env)
{
    Books b;
    // A basic of 30000 over the 30 day base makes 1000 a day, so a deduction reads directly as a
    // number of absent days.
    b.asha = env.insert("employees", {{"name", "Asha"}, {"emp_code", "E-1"}, {"basic_salary", 30000.0}, {"status", "Active"}});
    // Inactive, so the employee box must leave this one out and count 1.
    env.insert("employees", {{"name", "Old Hand"}, {"basic_salary", 9000.0}, {"status", "Inactive"}});
    for (const char* day : {"2025-03-03", "2025-03-04"})
        env.insert("attendance", {{"employee_id", b.asha}, {"date", day}, {"status", "Absent"}});
    // A half day adds nothing to the absent count: the proposed deduction stays 2000.00, not
    // 2500.00.
    env.insert("attendance", {{"employee_id", b.asha}, {"date", "2025-03-05"}, {"status", "Half Day"}});
    // The same month a year back. It must not count for 2025, and as the only absence of 2024 it
    // gives the 1000.00 that yearField expects.
    env.insert("attendance", {{"employee_id", b.asha}, {"date", "2024-03-05"}, {"status", "Absent"}});
    b.cash = env.insert("accounts", {{"name", "Cash Box"}, {"type", "Cash"}, {"current_balance", 50000.0}});
    // An account of type Both can be paid from just as one of type Cash can; the Expense account
    // after it must not be offered.
    b.both = env.insert("accounts", {{"name", "Trader"}, {"type", "Both"}, {"current_balance", 0.0}});
    env.insert("accounts", {{"name", "Rent"}, {"type", "Expense"}, {"current_balance", 0.0}});
    return b;
}

// Runs the event loop until the screen reports its first load, for five seconds at most. The spy
// can only be attached once push has returned the screen, so it hears a load that finishes after
// that point. The screen is returned either way, and what it holds is for the caller to check.
PayrollScreen* openLoaded(ScreenStage& stage)
{
    auto* s = stage.push<PayrollScreen>();
    QSignalSpy loaded(s, &PayrollScreen::loadFinished);
    if (loaded.isEmpty())
        loaded.wait(5000);
    return s;
}

// Gives null when no generate dialog is visible in the screen; the tests use the same lookup to
// tell whether the dialog has closed.
GeneratePayslipDialog* openGenerate(PayrollScreen* s)
{
    s->showGenerateModal();
    return visibleIn<GeneratePayslipDialog>(s);
}

// Picks an employee and returns once the dialog has worked out the absences, so that the fields
// can be read. The index must differ from the current one, since a combo box signals only a
// change. A failed QVERIFY here marks the test as failed but leaves this helper only, not the test
// that called it.
void chooseEmployee(GeneratePayslipDialog* d, int index)
{
    QSignalSpy calculated(d, &GeneratePayslipDialog::calculated);
    d->employeeBox()->setCurrentIndex(index);
    QVERIFY(calculated.wait(5000));
}

// Stores a March 2025 payslip directly, past the dialog. Basic pay equals the net and the other
// two figures are zero, so the record adds up for whatever net is passed.
qint64 payslip(TestEnv& env, qint64 employee, double net, const char* status = "Pending")
{
    return env.insert("payroll", {{"employee_id", employee}, {"month", 3}, {"year", 2025}, {"basic_pay", net},
                                  {"allowances", 0.0}, {"deductions", 0.0}, {"net_salary", net},
                                  {"payment_status", status}});
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. init and cleanup run around every such row, not just once per
// slot.
class TestPayrollScreen : public QObject {
    Q_OBJECT
private slots:
    // The last notice outlives a test, so without the reset a check on its text could pass on a
    // message left by the test before.
    void init()
    {
        Notice::resetLast();
        Clock::setFixed(kNow);
    }
    // Runs after a failed test too, so the fixed day never reaches code outside the test.
    void cleanup() { Clock::setFixed({}); }

    // Two absences in March 2025 propose 2000.00 off a 30000 basic; the payslip stores what the fields hold.
    void generateWithAbsences()
    {
        TestEnv env;
        const Books b = addBooks(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->frame()->emptyLabel()->text(), QString("No payroll generated for this month."));
        auto* d = openGenerate(s);
        QVERIFY(d);
        QCOMPARE(d->employeeBox()->count(), 1);
        QCOMPARE(d->employeeBox()->itemText(0), QString("Asha (Basic: ₹30000.0)"));
        // Nothing is chosen on opening, even with a single employee in the box.
        QCOMPARE(d->infoLine()->text(), QString("Select an employee to calculate absent days."));
        chooseEmployee(d, 0);
        QCOMPARE(d->basicField()->text(), QString("30000.00"));
        QCOMPARE(d->deductionsField()->text(), QString("2000.00"));
        QCOMPARE(d->infoLine()->text(), QString("Base: 30 Days. Absent: 2. Auto-calculated deduction: ₹2000.00."));
        // The net now has all three parts: 30000 + 1000 - 2000 = 29000.
        d->allowancesField()->setText("1000");
        // Set after the first load and before the click, so the load it catches is the one that
        // follows the new payslip.
        QSignalSpy loaded(s, &PayrollScreen::loadFinished);
        d->findChild<QPushButton*>("generatePayslip")->click();
        QTRY_VERIFY(!loaded.isEmpty());
        QVERIFY(!visibleIn<GeneratePayslipDialog>(s));
        const Rows rows = env.query("SELECT * FROM payroll");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("employee_id").toLongLong(), b.asha);
        QCOMPARE(rows.first().value("net_salary").toDouble(), 29000.0);
        QCOMPARE(rows.first().value("payment_status").toString(), QString("Pending"));
        QCOMPARE(cellText(s->frame(), 0, 0), QString("Asha|E-1"));
        QCOMPARE(cellText(s->frame(), 0, 2), QString("+1000.00"));
        QCOMPARE(cellText(s->frame(), 0, 3), QString("-2000.00"));
        QCOMPARE(cellText(s->frame(), 0, 4), QString("29000.00"));
        QCOMPARE(cellText(s->frame(), 0, 5), QString("Pending"));
    }

    // The dialog takes the height of its information line as wrapped: with
    // room in the window, its figures never scroll.
    void generateDialogFitsItsWrappedLine()
    {
        const QSize window(1280, 720);
        TestEnv env;
        addBooks(env);
        // Roomy enough for the whole dialog, so a scroll bar could come only from a height worked
        // out for an unwrapped line.
        ScreenStage stage(ScreenStage::BlankBase, window);
        auto* s = openLoaded(stage);
        auto* d = openGenerate(s);
        QVERIFY(d);
        chooseEmployee(d, 0);
        auto* line = d->infoLine();
        // One and a half line spacings lie between one line and two: with a spacing of 16 the
        // limit is 24, which one line of 16 stays under and two lines of 32 pass. The wait allows
        // for the layout to follow the new text.
        QTRY_VERIFY(line->height() > line->fontMetrics().lineSpacing() * 3 / 2); // wrapped
        auto* area = d->findChild<QScrollArea*>();
        QVERIFY(area);
        // Staying at least 100 pixels short of the window shows that the content sets the area's
        // height and not the window's edge.
        QTRY_VERIFY(area->height() < window.height() - 100);
        // A maximum of 0 means that there is nothing to scroll to.
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        // Whenever the dialog is placed, its hint covers the wrapped content.
        QVERIFY(area->widget()->hasHeightForWidth());
        QVERIFY(area->sizeHint().height() >= area->widget()->heightForWidth(area->viewport()->width()));
    }

    // At the window sizes of a desktop the whole dialog fits: no scroll bar,
    // and the padding under its button is whole, before and after the
    // information line wraps.
    void generateDialogShowsNoScrollBar_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("chosen");
        // Four widths share the height of 768 because the width decides where the line wraps. Six
        // sizes, each before and after choosing an employee, make twelve rows.
        for (const QSize size : {QSize(1024, 768), QSize(1152, 768), QSize(1200, 768), QSize(1280, 768),
                                 QSize(1366, 768), QSize(1920, 1080)}) {
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(name + ", as opened") << size << false;
            QTest::newRow(name + ", employee chosen") << size << true;
        }
    }
    void generateDialogShowsNoScrollBar()
    {
        QFETCH(QSize, window);
        QFETCH(bool, chosen);
        // Declared first and so destroyed last, after the stage and its widgets are gone.
        const NarrowFit::Themed themed;
        TestEnv env;
        addBooks(env);
        ScreenStage stage(ScreenStage::BlankBase, window);
        auto* s = openLoaded(stage);
        auto* d = openGenerate(s);
        QVERIFY(d);
        if (chosen)
            chooseEmployee(d, 0);
        settle();
        auto* area = d->findChild<QScrollArea*>();
        QVERIFY(area);
        QCOMPARE(area->verticalScrollBar()->maximum(), 0);
        QVERIFY(!area->verticalScrollBar()->isVisible());
        auto* button = d->findChild<QPushButton*>("generatePayslip");
        QVERIFY(button);
        // The space between the button's lower edge and the panel's, both in panel coordinates. A
        // panel 400 high with a button 40 high at y 340 leaves 400 - 380 = 20, the least that
        // passes.
        const int below = d->panel()->height() - (button->mapTo(d->panel(), QPoint()).y() + button->height());
        QVERIFY2(below >= 20, qPrintable(QString::number(below)));
        // QRect counts its bottom as top + height - 1, so in a window 768 high the last row
        // allowed is 767, hence the strict comparison.
        QVERIFY(d->panelGeometry().top() >= 0 && d->panelGeometry().bottom() < window.height());
    }

    // The year field changes the month's count only once four digits stand in it.
    void yearField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("deduction");
        QTest::newRow("three digits") << "202" << 2025 << "2000.00";
        QTest::newRow("2024") << "2024" << 2024 << "1000.00";
        // Four characters long, so a calculation does run, but the dialog keeps 2025 and its two
        // absences.
        QTest::newRow("four, not a number") << "20x4" << 2025 << "2000.00";
    }
    void yearField()
    {
        QFETCH(QString, typed);
        QFETCH(int, year);
        QFETCH(QString, deduction);
        TestEnv env;
        addBooks(env);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        auto* d = openGenerate(s);
        chooseEmployee(d, 0);
        QSignalSpy calculated(d, &GeneratePayslipDialog::calculated);
        d->yearField()->setText(typed);
        // Only four characters start a calculation. For three there is no signal to wait for, and
        // settle gives a wrong one time to show itself in the figures.
        if (typed.size() == 4)
            QVERIFY(calculated.wait(5000));
        settle();
        QCOMPARE(d->year(), year);
        QCOMPARE(d->deductionsField()->text(), deduction);
    }

    void generateRefusals_data()
    {
        QTest::addColumn<bool>("chooseOne");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no employee") << false << "Please select an employee";
        QTest::newRow("already generated")
            << true << "Exception: Payroll already generated for this employee for 3/2025";
    }
    // Both refusals end alike: an error notice, the dialog still open for another try, and the one
    // payslip stored beforehand still the only one.
    void generateRefusals()
    {
        QFETCH(bool, chooseOne);
        QFETCH(QString, notice);
        TestEnv env;
        const Books b = addBooks(env);
        // Already there for March 2025, so generating again for the same employee and month has to
        // be refused.
        payslip(env, b.asha, 28000);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        auto* d = openGenerate(s);
        if (chooseOne)
            chooseEmployee(d, 0);
        QSignalSpy ended(d, &GeneratePayslipDialog::generateEnded);
        d->findChild<QPushButton*>("generatePayslip")->click();
        QTRY_VERIFY(!ended.isEmpty());
        QCOMPARE(Notice::last().text, notice);
        QCOMPARE(Notice::last().kind, NoticeKind::Error);
        QVERIFY(visibleIn<GeneratePayslipDialog>(s));
        QCOMPARE(env.query("SELECT id FROM payroll").size(), 1);
    }

    // Paying posts the voucher and lowers the account once; the list then shows "Cleared".
    void payOnce()
    {
        TestEnv env;
        const Books b = addBooks(env);
        const qint64 slip = payslip(env, b.asha, 29000);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // Kept from before the payment, with the status Pending still in it, for the second
        // attempt further down.
        const Row row = s->frame()->rows().shown().first();
        QVERIFY(clickAction(s->frame(), 0, "payNow"));
        auto* d = visibleIn<PaySalaryDialog>(s);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLineEdit*>("payingTo")->text(), QString("Asha"));
        QCOMPARE(d->findChild<QLineEdit*>("netSalaryAmount")->text(), QString("₹ 29000.00"));
        QStringList offered;
        for (int i = 0; i < d->accountBox()->count(); ++i)
            offered << d->accountBox()->itemText(i);
        QVERIFY(offered.contains("Cash Box"));
        QVERIFY(offered.contains("Trader"));
        QVERIFY(!offered.contains("Rent"));
        // The box carries the account id as item data, so the choice does not depend on the order
        // of the names.
        d->accountBox()->setCurrentIndex(d->accountBox()->findData(b.cash));
        QSignalSpy loaded(s, &PayrollScreen::loadFinished);
        d->findChild<QPushButton*>("confirmPaymentPost")->click();
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(Notice::last().text, QString("Salary paid and voucher posted successfully!"));
        // 50000 - 29000 = 21000.
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {b.cash}).first().value("current_balance").toDouble(),
                 21000.0);
        const Rows vouchers = env.query("SELECT * FROM vouchers");
        QCOMPARE(vouchers.size(), 1);
        QCOMPARE(vouchers.first().value("type").toString(), QString("Payment"));
        QCOMPARE(vouchers.first().value("narration").toString(), QString("Salary Payment for Asha (Month: 3/2025)"));
        QCOMPARE(vouchers.first().value("posted_from").toString(), QString("Payroll"));
        const Row paid = env.query("SELECT * FROM payroll WHERE id = ?", {slip}).first();
        QCOMPARE(paid.value("payment_status").toString(), QString("Paid"));
        QCOMPARE(paid.value("payment_date").toString(), QString("2025-03-20"));
        // The payslip points at the voucher that paid it, so the two can be traced to each other.
        QCOMPARE(paid.value("ref_voucher_id").toLongLong(), vouchers.first().value("id").toLongLong());
        QCOMPARE(cellText(s->frame(), 0, 5), QString("✓ Paid"));
        QCOMPARE(cellText(s->frame(), 0, 6), QString("Cleared"));
        // A paid row no longer offers the action, which is why the second attempt opens the dialog
        // directly with the old row.
        QVERIFY(!clickAction(s->frame(), 0, "payNow"));

        // A dialog still open on the old row cannot pay a second time.
        s->showPayModal(row);
        d = visibleIn<PaySalaryDialog>(s);
        d->accountBox()->setCurrentIndex(d->accountBox()->findData(b.cash));
        QSignalSpy ended(d, &PaySalaryDialog::payEnded);
        d->findChild<QPushButton*>("confirmPaymentPost")->click();
        QTRY_VERIFY(!ended.isEmpty());
        QCOMPARE(Notice::last().text, QString("Payslip already paid"));
        // Still one voucher and still 21000; a second posting would have left 21000 - 29000 =
        // -8000.
        QCOMPARE(env.query("SELECT id FROM vouchers").size(), 1);
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {b.cash}).first().value("current_balance").toDouble(),
                 21000.0);
    }

    void payWithoutAccount()
    {
        TestEnv env;
        const Books b = addBooks(env);
        payslip(env, b.asha, 29000);
        ScreenStage stage;
        auto* s = openLoaded(stage);
        s->showPayModal(s->frame()->rows().shown().first());
        auto* d = visibleIn<PaySalaryDialog>(s);
        // The account box is left untouched, so the refusal must come before anything is posted.
        d->findChild<QPushButton*>("confirmPaymentPost")->click();
        settle();
        QCOMPARE(Notice::last().text, QString("Please select an account to pay from"));
        QVERIFY(visibleIn<PaySalaryDialog>(s));
        QCOMPARE(env.query("SELECT id FROM vouchers").size(), 0);
    }

    // Allowances and deductions carry their sign in the net; one that rounds
    // to zero reads 0.00 with no sign before it.
    void signedFigures_data()
    {
        // The figures are variants so that one row can store no value at all, next to whole
        // numbers and fractions.
        QTest::addColumn<QVariant>("allowances");
        QTest::addColumn<QVariant>("deductions");
        QTest::addColumn<QString>("allowancesShown");
        QTest::addColumn<QString>("deductionsShown");
        QTest::newRow("both zero") << QVariant(0.0) << QVariant(0.0) << "0.00" << "0.00";
        QTest::newRow("whole zero") << QVariant(0) << QVariant(0) << "0.00" << "0.00";
        // Plain number formatting can keep the sign of a negative zero and print -0.00, so the
        // sign has to be decided on the rounded figure.
        QTest::newRow("negative zero") << QVariant(-0.0) << QVariant(-0.0) << "0.00" << "0.00";
        QTest::newRow("below half a paisa") << QVariant(0.004999) << QVariant(0.004) << "0.00" << "0.00";
        QTest::newRow("below half a paisa, negative") << QVariant(-0.001) << QVariant(-0.004999) << "0.00"
                                                      << "0.00";
        QTest::newRow("none stored") << QVariant() << QVariant() << "0.00" << "0.00";
        QTest::newRow("figures") << QVariant(1000.0) << QVariant(2000.0) << "+1000.00" << "-2000.00";
        // 0.006 rounds up to 0.01 and so earns its sign, while 0.004999 above rounds down to 0.00
        // and does not.
        QTest::newRow("a paisa") << QVariant(0.006) << QVariant(0.01) << "+0.01" << "-0.01";
    }
    void signedFigures()
    {
        QFETCH(QVariant, allowances);
        QFETCH(QVariant, deductions);
        QFETCH(QString, allowancesShown);
        QFETCH(QString, deductionsShown);
        TestEnv env;
        const Books b = addBooks(env);
        // Deductions are stored as positive amounts and get their minus sign on display: 2000
        // reads -2000.00.
        env.insert("payroll", {{"employee_id", b.asha}, {"month", 3}, {"year", 2025}, {"basic_pay", 30000.0},
                               {"allowances", allowances}, {"deductions", deductions}, {"net_salary", 30000.0},
                               {"payment_status", "Pending"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        QCOMPARE(s->frame()->rows().shown().size(), 1);
        QCOMPARE(cellText(s->frame(), 0, 2), allowancesShown);
        QCOMPARE(cellText(s->frame(), 0, 3), deductionsShown);
    }

    // Another month's payslip shows only once that month is chosen.
    void periodChange()
    {
        TestEnv env;
        const Books b = addBooks(env);
        env.insert("payroll", {{"employee_id", b.asha}, {"month", 2}, {"year", 2025}, {"net_salary", 100.0},
                               {"payment_status", "Pending"}});
        ScreenStage stage;
        auto* s = openLoaded(stage);
        // The clock opens the list on March, so the February payslip is not in it yet.
        QCOMPARE(s->frame()->rows().shown().size(), 0);
        QSignalSpy loaded(s, &PayrollScreen::loadFinished);
        s->setPeriod(2, 2025);
        QTRY_VERIFY(!loaded.isEmpty());
        QCOMPARE(s->frame()->rows().shown().size(), 1);
        auto* years = s->findChild<QComboBox*>("yearSelect");
        // The years offered begin one before the clock's year, with that year itself selected.
        QCOMPARE(years->itemText(0), QString("2024"));
        QCOMPARE(years->currentText(), QString("2025"));
    }
};

// Creates the application object that widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPayrollScreen)
#include "tst_payroll_screen.moc"
