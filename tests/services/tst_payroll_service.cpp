/*
 * Follows a payslip from proposal through generation to payment, each test on its own database.
 * The proposal turns the month's absences into a deduction, generation parses the text fields and
 * stores a pending payslip, and payment posts a voucher, lowers the chosen account and marks the
 * payslip paid. Payment tests start from a shared fixture that already holds a pending payslip.
 * After a refusal or failure the tables are read again, because a half-done payment would leave
 * money and payslip out of step.
 */
#include "services/payroll_service.h"
#include "support/test_env.h"

#include <QtTest>

using namespace PayrollService;

namespace {

// Handed to the payment as its date, so the expected voucher and payslip dates do not depend on
// the day of the run.
const QDate kToday(2025, 4, 2);

struct PayFixture {
    qint64 ravi = 0;  // basic 30000
    qint64 cash = 0;  // balance 50000
    qint64 slip = 0;  // March 2025, net 29000, Pending
};

// Builds the usual start of a payment test. The payslip goes through generatePayslip, so a fault
// there shows up in the payment tests as well. Its net is 30000 + 1000 - 2000 = 29000.
PayFixture payFixture(TestEnv& env)
{
    PayFixture f;
    f.ravi = env.insert("employees", {{"name", "Ravi Kumar"}, {"emp_code", "E-1"}, {"basic_salary", 30000.0},
                                      {"status", "Active"}});
    f.cash = env.insert("accounts", {{"name", "Cash in Hand"}, {"type", "Cash"}, {"current_balance", 50000.0}});
    // The amounts are text, as typed into the fields; the service does the parsing.
    PayslipEntries e{f.ravi, 3, 2025, "30000.00", "1000", "2000.00"};
    f.slip = env.db([e](DatabaseHandle& db) { return generatePayslip(db, e, 1); }).id;
    return f;
}

Outcome pay(TestEnv& env, qint64 slip, std::optional<qint64> account)
{
    // Captures by value, so the lambda holds its own slip id and optional account.
    return env.db([=](DatabaseHandle& db) { return paySalary(db, slip, account, 1, kToday); });
}

double balance(TestEnv& env, qint64 account)
{
    // Takes the first row without checking for one, so the account must exist; first() on an empty
    // list is not allowed.
    return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account}).first().value("current_balance").toDouble();
}

Row payslip(TestEnv& env, qint64 id)
{
    // Returns the whole row, which lets a test compare a payslip before and after an action in one
    // step. The id must exist.
    return env.query("SELECT * FROM payroll WHERE id = ?", {id}).first();
}

int count(TestEnv& env, const QString& table)
{
    return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toInt();
}

void mark(TestEnv& env, qint64 employee, const QString& date, const QString& status)
{
    // The date is stored as the text given, in the yyyy-MM-dd form that the month match relies on.
    env.insert("attendance", {{"employee_id", employee}, {"date", date}, {"status", status}});
}

} // namespace

class TestPayrollService : public QObject {
    Q_OBJECT
private slots:
    // ---- proposal ----

    void proposal_data()
    {
        QTest::addColumn<double>("basic");
        QTest::addColumn<QStringList>("absentDates");
        QTest::addColumn<int>("month");
        QTest::addColumn<qint64>("absent");
        QTest::addColumn<QString>("basicText");
        QTest::addColumn<QString>("deductionText");
        // A day costs a thirtieth of the basic pay: 30000 / 30 = 1000, so two days make 2000.00.
        QTest::newRow("two absences in March")
            << 30000.0 << QStringList{"2025-03-03", "2025-03-18"} << 3 << qint64(2) << "30000.00" << "2000.00";
        QTest::newRow("no absence") << 30000.0 << QStringList{} << 3 << qint64(0) << "30000.00" << "0.00";
        // 28000 / 30 x 3 is 2800. Dividing by February's 28 days would give 3000, so this row pins
        // the fixed base of 30.
        QTest::newRow("February still counts a thirtieth")
            << 28000.0 << QStringList{"2025-02-03", "2025-02-04", "2025-02-28"} << 2 << qint64(3) << "28000.00" << "2800.00";
        // 1000 / 30 is 33.333..., shown as 33.33.
        QTest::newRow("rounded to the paisa") << 1000.0 << QStringList{"2025-03-03"} << 3 << qint64(1) << "1000.00" << "33.33";
        // All 31 days absent at 100 a day make 3100, more than the 3000 earned. The deduction is
        // not capped at the basic pay.
        QTest::newRow("deduction above the basic pay")
            << 3000.0 << [] {
                   QStringList days;
                   // Pads the day to two digits, so day 1 becomes 2025-03-01 like the other stored
                   // dates.
                   for (int d = 1; d <= 31; ++d)
                       days.append(QStringLiteral("2025-03-%1").arg(d, 2, 10, QLatin1Char('0')));
                   return days;
               }() << 3 << qint64(31) << "3000.00" << "3100.00";
    }
    void proposal()
    {
        QFETCH(double, basic);
        QFETCH(QStringList, absentDates);
        QFETCH(int, month);
        QFETCH(qint64, absent);
        QFETCH(QString, basicText);
        QFETCH(QString, deductionText);
        TestEnv env;
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"basic_salary", basic}, {"status", "Active"}});
        // The second employee's absences fall in the months under test, so a count without an
        // employee filter would come out too high.
        const qint64 other = env.insert("employees", {{"name", "Sita"}, {"basic_salary", 1.0}, {"status", "Active"}});
        for (const QString& d : absentDates)
            mark(env, id, d, "Absent");
        // Noise that must not count: the same month of another year,
        // another month, another employee.
        mark(env, id, "2024-03-05", "Absent");
        mark(env, id, "2024-02-05", "Absent");
        mark(env, id, "2025-04-01", "Absent");
        mark(env, other, "2025-03-05", "Absent");
        mark(env, other, "2025-02-05", "Absent");

        // The year is 2025 for every row; the 2024 marks above have the same months and must be
        // left out.
        const PayProposal p = env.db([=](DatabaseHandle& db) { return proposePay(db, id, month, 2025); });
        QVERIFY(p.ok);
        QCOMPARE(p.absentDays, absent);
        QCOMPARE(p.basicText, basicText);
        QCOMPARE(p.deductionText, deductionText);
        // The line must repeat the very text of the deduction field, so that the explanation and
        // the proposed figure agree.
        QCOMPARE(p.infoLine, QStringLiteral("Base: 30 Days. Absent: %1. Auto-calculated deduction: ₹%2.")
                                 .arg(absent)
                                 .arg(deductionText));
    }

    // The month's absences are those a LIKE of "yyyy-MM-%" finds, however
    // the date was stored: as text, as text with a time, or as a blob (which
    // this SQLite's LIKE may or may not match: the count follows it).
    void monthOfStoredDates_data()
    {
        // Holds a piece of SQL, quotes included, which lets a row choose the storage type: quoted
        // text, a bare number or a blob cast.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("absent"); // -1: as the LIKE takes it
        QTest::newRow("text of the month") << "'2025-03-09'" << qint64(1);
        QTest::newRow("the month's last day") << "'2025-03-31'" << qint64(1);
        QTest::newRow("with a time of day") << "'2025-03-09T10:00:00'" << qint64(1);
        QTest::newRow("the next month's first") << "'2025-04-01'" << qint64(0);
        // The pattern needs the dash after the month, so a bare 2025-03 does not match.
        QTest::newRow("the month without its dash") << "'2025-03'" << qint64(0);
        QTest::newRow("digits alone") << "20250309" << qint64(0);
        QTest::newRow("blob of the month") << "CAST('2025-03-09' AS BLOB)" << qint64(-1);
        QTest::newRow("blob of the next month") << "CAST('2025-04-09' AS BLOB)" << qint64(0);
    }
    void monthOfStoredDates()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, absent);
        TestEnv env;
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"basic_salary", 30000.0}, {"status", "Active"}});
        // The value is pasted in as an expression. Binding it would store the CAST itself as text.
        env.exec(QStringLiteral("INSERT INTO attendance (employee_id, date, status) VALUES (%1, %2, 'Absent')")
                     .arg(id)
                     .arg(stored));
        // No employee filter is needed, since the table holds just the row inserted above.
        const qint64 liked = env.query("SELECT COUNT(*) AS n FROM attendance WHERE date LIKE '2025-03-%'")
                                 .first()
                                 .value("n")
                                 .toLongLong();
        // Checks the expected count against the database's own LIKE first; the -1 row leaves that
        // answer open.
        if (absent >= 0)
            QCOMPARE(liked, absent);
        const PayProposal p = env.db([=](DatabaseHandle& db) { return proposePay(db, id, 3, 2025); });
        QVERIFY(p.ok);
        // Compared with the LIKE count, not the expected column, so the service must agree with
        // LIKE even for the blob.
        QCOMPARE(p.absentDays, liked);
    }

    void halfDayAndLeaveCostNothing()
    {
        TestEnv env;
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"basic_salary", 30000.0}, {"status", "Active"}});
        // Only the status Absent costs pay. Half Day, Leave and Present are all inside the month
        // and still give a count of 0.
        mark(env, id, "2025-03-03", "Half Day");
        mark(env, id, "2025-03-04", "Leave");
        mark(env, id, "2025-03-05", "Present");
        const PayProposal p = env.db([=](DatabaseHandle& db) { return proposePay(db, id, 3, 2025); });
        QCOMPARE(p.absentDays, qint64(0));
        QCOMPARE(p.deduction, 0.0);
    }

    void proposalFailures()
    {
        TestEnv env;
        // No employee has this id, so the proposal reports a failure in its info line instead of
        // throwing to the caller.
        const PayProposal missing = env.db([](DatabaseHandle& db) { return proposePay(db, 404, 3, 2025); });
        QVERIFY(!missing.ok);
        QCOMPARE(missing.infoLine, QString("Error calculating attendance: Exception: Employee not found"));

        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"basic_salary", 30000.0}});
        // The employee exists here, so the failure can only come from reading the attendance. It
        // must not pass as zero absences.
        env.exec("DROP TABLE attendance");
        const PayProposal broken = env.db([=](DatabaseHandle& db) { return proposePay(db, id, 3, 2025); });
        QVERIFY(!broken.ok);
        QVERIFY(broken.infoLine.startsWith("Error calculating attendance: "));
        QVERIFY(broken.infoLine.contains("attendance"));
    }

    // ---- generation ----

    void generateStoresPendingPayslip()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        const Row p = payslip(env, f.slip);
        QCOMPARE(p.value("employee_id").toLongLong(), f.ravi);
        QCOMPARE(p.value("month").toInt(), 3);
        QCOMPARE(p.value("year").toInt(), 2025);
        QCOMPARE(p.value("basic_pay").toDouble(), 30000.0);
        QCOMPARE(p.value("allowances").toDouble(), 1000.0);
        QCOMPARE(p.value("deductions").toDouble(), 2000.0);
        QCOMPARE(p.value("net_salary").toDouble(), 29000.0);
        QCOMPARE(p.value("payment_status").toString(), QString("Pending"));
        // The date and voucher stay null until payment, which fills both.
        QVERIFY(p.value("payment_date").isNull());
        QVERIFY(p.value("ref_voucher_id").isNull());
        QCOMPARE(p.value("tenant_id").toLongLong(), 1);
    }

    void generateReadsFields_data()
    {
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("allowances");
        QTest::addColumn<QString>("deductions");
        QTest::addColumn<double>("net");
        // 1000 - 33.33 is 966.67. The net uses the deduction as typed, not the unrounded 33.333...
        // behind it.
        QTest::newRow("shown deduction, not the quotient") << "1000.00" << "0" << "33.33" << 966.67;
        // The blank basic pay counts as 0 and the commas are dropped: 0 + 1250 - 1000 = 250.
        QTest::newRow("blank is 0, grouping reads") << "" << "1,250" << "1,000" << 250.0;
        QTest::newRow("blanks around") << " 500 " << " 50" << "25 " << 525.0;
        // 3000 - 3100 gives -100, which is stored as it is; deductions may exceed the pay.
        QTest::newRow("negative net accepted") << "3000.00" << "0" << "3100.00" << -100.0;
        // The deduction 0.005 becomes 0.01 before the sum, so 0.10 + 0.20 - 0.01 = 0.29. Summing
        // first would give 0.295.
        QTest::newRow("each part to the paisa") << "0.1" << "0.2" << "0.005" << 0.29;
    }
    void generateReadsFields()
    {
        QFETCH(QString, basic);
        QFETCH(QString, allowances);
        QFETCH(QString, deductions);
        QFETCH(double, net);
        TestEnv env;
        // The employee has no basic salary on record, so the stored net can only come from the
        // entries.
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"status", "Active"}});
        const PayslipEntries e{id, 3, 2025, basic, allowances, deductions};
        const Outcome o = env.db([e](DatabaseHandle& db) { return generatePayslip(db, e, 1); });
        QVERIFY(o.isDone());
        QVERIFY(o.message.isEmpty());
        // Exactly the figure shown: no binary residue of the sum.
        QVERIFY2(payslip(env, o.id).value("net_salary").toDouble() == net, qPrintable(payslip(env, o.id).value("net_salary").toString()));
    }

    // A field or net that is not finite or beyond the bound is refused and
    // no payslip is stored.
    void generateRefusesOutOfBoundAmounts_data()
    {
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("allowances");
        QTest::newRow("basic 1e308") << "1e308" << "0";
        QTest::newRow("basic inf") << "inf" << "0";
        QTest::newRow("allowances nan") << "3000" << "nan";
        // The two fields add up to 1200000000000, so this row tests the sum, not a malformed
        // field.
        QTest::newRow("net beyond the bound") << "600000000000" << "600000000000";
        // The text has the letter O where zeros belong. It is refused, whereas a blank field would
        // count as 0.
        QTest::newRow("basic not a number") << "5O,OOO" << "0";
        QTest::newRow("allowances not a number") << "3000" << "5k";
    }
    void generateRefusesOutOfBoundAmounts()
    {
        QFETCH(QString, basic);
        QFETCH(QString, allowances);
        TestEnv env;
        const qint64 id = env.insert("employees", {{"name", "Ravi"}, {"status", "Active"}});
        // The deduction is a plain 0, so the refusal must come from the basic pay, the allowances
        // or their sum.
        const PayslipEntries e{id, 3, 2025, basic, allowances, "0"};
        const Outcome o = env.db([e](DatabaseHandle& db) { return generatePayslip(db, e, 1); });
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QString("Enter a valid amount"));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM payroll").first().value("n").toInt(), 0);
    }

    void generateRefusals()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        const Outcome noEmployee = env.db([](DatabaseHandle& db) {
            return generatePayslip(db, PayslipEntries{std::nullopt, 3, 2025, "1", "0", "0"}, 1);
        });
        QVERIFY(noEmployee.isRefused());
        QCOMPARE(noEmployee.message, QString("Please select an employee"));

        // The fixture already made the March 2025 payslip, so the same employee and month are
        // refused even with other amounts.
        const Outcome twice = env.db([&](DatabaseHandle& db) {
            return generatePayslip(db, PayslipEntries{f.ravi, 3, 2025, "99", "0", "0"}, 1);
        });
        QVERIFY(twice.isRefused());
        QCOMPARE(twice.message, QString("Exception: Payroll already generated for this employee for 3/2025"));
        QCOMPARE(count(env, "payroll"), 1);
        // The old basic pay is still there, so the refused entry with 99 did not overwrite it.
        QCOMPARE(payslip(env, f.slip).value("basic_pay").toDouble(), 30000.0);

        // Another month for the same employee is accepted, so the duplicate check looks at the
        // period as well as the employee.
        const Outcome april = env.db([&](DatabaseHandle& db) {
            return generatePayslip(db, PayslipEntries{f.ravi, 4, 2025, "30000", "0", "0"}, 1);
        });
        QVERIFY(april.isDone());
        QCOMPARE(count(env, "payroll"), 2);
    }

    void loadOfTheMonth()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        const qint64 inactive = env.insert("employees", {{"name", "Gone"}, {"status", "Inactive"}});
        const qint64 bank = env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}});
        const qint64 both = env.insert("accounts", {{"name", "Partner"}, {"type", "Both"}});
        env.insert("accounts", {{"name", "Rent"}, {"type", "Expense"}});
        env.insert("accounts", {{"name", "Buyer"}, {"type", "Customer"}});
        // No employee has id 999. The payslip must still be listed, with a null name, so that a
        // stored salary does not vanish from the month.
        const qint64 orphan = env.insert("payroll", {{"employee_id", 999}, {"month", 3}, {"year", 2025}});
        // Same month of another year; a load that matched on the month alone would return three
        // payslips.
        env.insert("payroll", {{"employee_id", inactive}, {"month", 3}, {"year", 2024}});

        const PayrollData d = env.db([](DatabaseHandle& db) { return loadPayroll(db, 3, 2025); });
        // The inactive employee is left out of the choices.
        QCOMPARE(d.employees.size(), 1);
        QCOMPARE(d.employees.first().value("id").toLongLong(), f.ravi);
        QList<qint64> accounts;
        for (const Row& a : d.accounts)
            accounts.append(a.value("id").toLongLong());
        // Only Cash, Bank and Both can pay, so Rent and Buyer are missing. The accounts come in
        // order of insertion here, not by name: Partner is last.
        QCOMPARE(accounts, (QList<qint64>{f.cash, bank, both}));
        QCOMPARE(d.payslips.size(), 2);
        // The orphan was added after the fixture's payslip and comes first, so newer payslips lead
        // the list.
        QCOMPARE(d.payslips.at(0).value("id").toLongLong(), orphan);
        QVERIFY(d.payslips.at(0).value("name").isNull());
        QCOMPARE(d.payslips.at(1).value("name").toString(), QString("Ravi Kumar"));
        QCOMPARE(d.payslips.at(1).value("emp_code").toString(), QString("E-1"));
        // The label shows a whole amount with one decimal, unlike the net salary cell, which shows
        // two.
        QCOMPARE(employeeChoiceLabel(d.employees.first()), QString("Ravi Kumar (Basic: ₹30000.0)"));
    }

    void yearField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year"); // 0: keeps the previous year
        QTest::newRow("four digits") << "2024" << 2024;
        // Fewer or more than four characters give no year, so a year still being typed does not
        // change the period.
        QTest::newRow("three digits") << "202" << 0;
        QTest::newRow("five digits") << "20245" << 0;
        QTest::newRow("four, not a number") << "20a4" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void yearField()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        // An empty result is turned into 0 to fit the int column.
        QCOMPARE(yearFromField(text).value_or(0), year);
    }

    void periodChoices()
    {
        // The choices run from the year before to the year after the given one.
        QCOMPARE(yearChoices(2025), (QList<int>{2024, 2025, 2026}));
        // Thirteen names for twelve months: index 0 is empty, so a month number from 1 to 12 can
        // be used as the index directly.
        QCOMPARE(monthNames().size(), 13);
        QCOMPARE(monthNames().at(0), QString());
        QCOMPARE(monthNames().at(3), QString("March"));
        QCOMPARE(monthNames().at(12), QString("December"));
    }

    // ---- payment ----

    void paymentPostsVoucherAndLowersAccount()
    {
        TestEnv env;
        // The inactive year goes in before the active one, so simply taking the first one added
        // would not pass.
        env.insert("financial_years", {{"name", "2023-24"}, {"is_active", 0}});
        const qint64 active = env.insert("financial_years", {{"name", "2024-25"}, {"is_active", 1}});
        const PayFixture f = payFixture(env);
        const Outcome o = pay(env, f.slip, f.cash);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.message, QString("Salary paid and voucher posted successfully!"));
        // 50000 - 29000 = 21000: the account falls by the net salary, not by the basic pay.
        QCOMPARE(balance(env, f.cash), 21000.0);

        const Rows vouchers = env.query("SELECT * FROM vouchers");
        QCOMPARE(vouchers.size(), 1);
        const Row v = vouchers.first();
        // The outcome's id is that of the new voucher, not of the payslip.
        QCOMPARE(v.value("id").toLongLong(), o.id);
        QCOMPARE(v.value("type").toString(), QString("Payment"));
        QCOMPARE(v.value("date").toString(), QString("2025-04-02"));
        QCOMPARE(v.value("narration").toString(), QString("Salary Payment for Ravi Kumar (Month: 3/2025)"));
        QCOMPARE(v.value("posted_from").toString(), QString("Payroll"));
        QCOMPARE(v.value("financial_year_id").toLongLong(), active);
        QCOMPARE(v.value("branch_id").toLongLong(), 0);
        QCOMPARE(v.value("tenant_id").toLongLong(), 1);
        QVERIFY(v.value("ref_no").isNull());
        // The payment writes the voucher header alone; the balance change is made on the account
        // itself.
        QCOMPARE(count(env, "voucher_entries"), 0);

        const Row p = payslip(env, f.slip);
        QCOMPARE(p.value("payment_status").toString(), QString("Paid"));
        QCOMPARE(p.value("payment_date").toString(), QString("2025-04-02"));
        // This link leads from a paid payslip to the voucher that paid it.
        QCOMPARE(p.value("ref_voucher_id").toLongLong(), o.id);
        QCOMPARE(statusText(p), QString("Paid"));
        QCOMPARE(actionText(p), QString("Cleared"));
    }

    void secondPaymentRefused()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        // The second attempt uses another account, so a repeated deduction would show on either
        // balance.
        const qint64 bank = env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}, {"current_balance", 1000.0}});
        QVERIFY(pay(env, f.slip, f.cash).isDone());
        const Row paid = payslip(env, f.slip);
        const Outcome again = pay(env, f.slip, bank);
        QVERIFY(again.isRefused());
        QCOMPARE(again.message, QString("Payslip already paid"));
        QCOMPARE(count(env, "vouchers"), 1);
        QCOMPARE(balance(env, f.cash), 21000.0);
        QCOMPARE(balance(env, bank), 1000.0);
        // The whole row is compared, so the refused attempt may not change the payment date or the
        // voucher link either.
        QCOMPARE(payslip(env, f.slip), paid);
    }

    void payingAccounts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pays");
        QTest::newRow("Cash") << "Cash" << true;
        QTest::newRow("Bank") << "Bank" << true;
        QTest::newRow("Both") << "Both" << true;
        QTest::newRow("Expense") << "Expense" << false;
        QTest::newRow("Customer") << "Customer" << false;
    }
    void payingAccounts()
    {
        QFETCH(QString, type);
        QFETCH(bool, pays);
        TestEnv env;
        const PayFixture f = payFixture(env);
        const qint64 account = env.insert("accounts", {{"name", "X"}, {"type", type}, {"current_balance", 100.0}});
        const Outcome o = pay(env, f.slip, account);
        QCOMPARE(o.isDone(), pays);
        // A paying account holding 100 ends at -28900. The payment does not require enough money
        // in the account.
        QCOMPARE(balance(env, account), pays ? 100.0 - 29000.0 : 100.0);
        QCOMPARE(count(env, "vouchers"), pays ? 1 : 0);
        QCOMPARE(payslip(env, f.slip).value("payment_status").toString(), QString(pays ? "Paid" : "Pending"));
        // An account of the wrong type gets the same message as no account at all.
        if (!pays)
            QCOMPARE(o.message, QString("Please select an account to pay from"));
    }

    void noAccountChosen()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        const Outcome o = pay(env, f.slip, std::nullopt);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QString("Please select an account to pay from"));
        QCOMPARE(count(env, "vouchers"), 0);
        // The fixture's cash account is not used as a default when none is chosen.
        QCOMPARE(balance(env, f.cash), 50000.0);
    }

    void financialYearWithoutActiveYear()
    {
        TestEnv env;
        env.insert("financial_years", {{"name", "2023-24"}, {"is_active", 0}});
        const PayFixture f = payFixture(env);
        QVERIFY(pay(env, f.slip, f.cash).isDone());
        // With no active year the payment still goes through, and the voucher carries year id 1.
        QCOMPARE(env.query("SELECT financial_year_id FROM vouchers").first().value("financial_year_id").toLongLong(), 1);
    }

    void failedBalanceUpdateRollsBack()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        // The trigger stops only updates of the balance column, so the rest of the payment can run
        // before the abort. It is created after the fixture, whose own rows need no such update.
        env.exec("CREATE TRIGGER refuse_balance BEFORE UPDATE OF current_balance ON accounts "
                 "BEGIN SELECT RAISE(ABORT, 'balance locked'); END");
        const Outcome o = pay(env, f.slip, f.cash);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QString("Error: balance locked"));
        // Voucher, payslip and balance must all read as before the call, which holds only if the
        // steps share one transaction.
        QCOMPARE(count(env, "vouchers"), 0);
        const Row p = payslip(env, f.slip);
        QCOMPARE(p.value("payment_status").toString(), QString("Pending"));
        QVERIFY(p.value("payment_date").isNull());
        QVERIFY(p.value("ref_voucher_id").isNull());
        QCOMPARE(balance(env, f.cash), 50000.0);
    }

    void zeroNetSalaryPays()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        // Uses May because the fixture has already taken March for this employee.
        const PayslipEntries e{f.ravi, 5, 2025, "0", "0", "0"};
        const qint64 slip = env.db([e](DatabaseHandle& db) { return generatePayslip(db, e, 1); }).id;
        QVERIFY(pay(env, slip, f.cash).isDone());
        QCOMPARE(balance(env, f.cash), 50000.0);
        // A salary of 0 leaves the balance alone but still gets its voucher, so the payslip can be
        // closed like the others.
        QCOMPARE(count(env, "vouchers"), 1);
    }

    // A payslip whose employee row is gone still pays, named "Unknown".
    void missingEmployeeNamedUnknown()
    {
        TestEnv env;
        const PayFixture f = payFixture(env);
        // The employee goes after the payslip was made, so the payment has no name to look up for
        // the narration.
        env.exec("DELETE FROM employees");
        QVERIFY(pay(env, f.slip, f.cash).isDone());
        QCOMPARE(env.query("SELECT narration FROM vouchers").first().value("narration").toString(),
                 QString("Salary Payment for Unknown (Month: 3/2025)"));
    }

    // ---- list cells ----

    void cells_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("net");
        QTest::addColumn<QString>("statusShown");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("netShown");
        QTest::newRow("paid") << QVariant("Paid") << QVariant(29000.0) << "Paid" << "Cleared" << "₹ 29000.00";
        // 966.666 is shown rounded to two decimals as 966.67.
        QTest::newRow("pending") << QVariant("Pending") << QVariant(966.666) << "Pending" << "Pay Now" << "₹ 966.67";
        QTest::newRow("no status") << QVariant() << QVariant() << "Pending" << "Pay Now" << "₹ 0.00";
        // The match with Paid is exact, so lower case counts as pending. The net is text here and
        // is still read as a number: 12.5 becomes 12.50.
        QTest::newRow("small letters are not paid") << QVariant("paid") << QVariant("12.5") << "Pending" << "Pay Now"
                                                    << "₹ 12.50";
        // An unknown status offers payment like a pending one, and text that is not a number shows
        // as 0.00.
        QTest::newRow("unreadable amount") << QVariant("Other") << QVariant("n/a") << "Pending" << "Pay Now" << "₹ 0.00";
    }
    void cells()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, net);
        QFETCH(QString, statusShown);
        QFETCH(QString, action);
        QFETCH(QString, netShown);
        const Row row{{"payment_status", status}, {"net_salary", net}};
        QCOMPARE(statusText(row), statusShown);
        QCOMPARE(actionText(row), action);
        QCOMPARE(netSalaryText(row), netShown);
        // Ties isPaid to the shown status, so the label and the action cannot disagree about
        // whether a payslip is paid.
        QCOMPARE(isPaid(row), statusShown == "Paid");
    }
};

QTEST_MAIN(TestPayrollService)
#include "tst_payroll_service.moc"
