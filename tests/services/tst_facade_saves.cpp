/*
 * Runs facade saves and direct service calls against a fresh TestEnv database and checks how a
 * failed write and a refused value come back to the caller. For a failure, the test seeds the
 * masters, adds triggers that abort writes to the case's table, runs the write, then compares the
 * message, the log and the table's rows. Both kinds of write are wrapped in one function type, so
 * the same test body drives a future from ApiService and a plain call on a DatabaseHandle. Seeding
 * must come before the triggers, or the seed rows would be refused too. The refusal tests add no
 * triggers, so the message they read comes from a check and not from the database.
 */
#include "services/api_service.h"
#include "services/cheque_service.h"
#include "services/hr_service.h"
#include "services/master_deletes.h"
#include "services/product_service.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>

#include <functional>

namespace {

const QString kRefusal = QStringLiteral("the disk refused the write");

// One row of each master the facade saves, to edit, delete, clear or bounce.
struct Masters {
    // The ids that env.insert returns; zero stands until addMasters fills them in.
    qint64 party = 0;
    qint64 bank = 0;
    qint64 group = 0;
    qint64 category = 0;
    qint64 brand = 0;
    qint64 godown = 0;
    qint64 charge = 0;
    qint64 cheque = 0;
    qint64 department = 0;
    qint64 designation = 0;
};

// Must run before refuseWrites, whose INSERT trigger would abort the seed row of the table under
// test.
Masters addMasters(TestEnv& env)
{
    Masters m;
    // Neither account below names this group, which is what lets the "group delete" case get past
    // a check for ledgers and reach the database.
    m.group = env.insert("account_groups", {{"name", "Debtors"}, {"type", "Assets"}});
    m.party = env.insert("accounts", {{"name", "Ravi Traders"}, {"type", "Customer"}});
    m.bank = env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}});
    m.category = env.insert("product_categories", {{"name", "Grains"}});
    m.brand = env.insert("product_brands", {{"name", "Tata"}});
    m.godown = env.insert("godowns", {{"name", "Main"}});
    m.charge = env.insert("charges", {{"name", "Freight"}});
    // Comes after the party because it carries the party's id.
    m.cheque = env.insert("cheques", {{"account_id", m.party}, {"cheque_no", "001234"}, {"amount", 5000.0}});
    m.department = env.insert("departments", {{"name", "Stores"}});
    m.designation = env.insert("designations", {{"name", "Clerk"}});
    return m;
}

using Write = std::function<Outcome(TestEnv&, const Masters&)>;

// A screen's save through the facade, as the screen makes it.
Write facadeSave(const char* endpoint, std::function<Row(const Masters&)> row)
{
    // The captures are copies, since the returned function outlives this call. The row is built
    // when the write runs, not when the case table is made, because the seeded ids are unknown
    // until then.
    return [endpoint, row](TestEnv&, const Masters& m) {
        auto future = ApiService().save(QString::fromLatin1(endpoint), row(m));
        waitFor(future);
        return future.result();
    };
}

// Fits a service call that needs an open handle into the Write shape; the Outcome passes through
// env.db unchanged.
Write onDatabase(std::function<Outcome(DatabaseHandle&, const Masters&)> write)
{
    return [write](TestEnv& env, const Masters& m) {
        // Capturing by reference is enough here: env.db hands back the call's result, so the inner
        // function has run before the locals go.
        return env.db([&](DatabaseHandle& db) { return write(db, m); });
    };
}

ChequeService::ChequeEntries chequeEntries(qint64 party)
{
    // The amount is text, as a form holds it. The number differs from the seeded cheque's 001234,
    // so the case does not turn on a duplicate.
    ChequeService::ChequeEntries e;
    e.accountId = party;
    e.chequeNo = QStringLiteral("000777");
    e.bankName = QStringLiteral("HDFC Bank");
    e.amount = QStringLiteral("2500");
    e.issueDate = QDate(2025, 3, 1);
    e.dueDate = QDate(2025, 3, 5);
    return e;
}

HrService::EmployeeEntries employee(const Masters& m)
{
    // Starts from the service's own blank entries, so fields not set here keep its starting
    // values. The result must pass the checks, as one case needs it to reach the database and the
    // date test spoils just one field of it.
    HrService::EmployeeEntries e = HrService::newEmployeeEntries(QDate(2025, 3, 1));
    e.name = QStringLiteral("Asha");
    e.departmentId = m.department;
    e.designationId = m.designation;
    e.salary = QStringLiteral("18000");
    return e;
}

// A write that must fail at the database. The table is used twice, for the triggers and for the
// before and after comparison, so it has to be one the write really touches; otherwise the write
// would succeed and the case would fail.
struct Case {
    const char* name;
    const char* table; // refuses every write, so the save fails inside its transaction
    Write write;
};

// Returns a static list, so an index or a reference taken from it holds for the whole run.
const QList<Case>& cases()
{
    using namespace ChequeService;
    using HrService::StaffList;
    // The account edit and the brand save carry a seeded id, while the other plain master saves
    // carry none. A case need not say which statement it leads to, because refuseWrites covers
    // insert, update and delete alike.
    static const QList<Case> all = {
        {"account save", "accounts",
         facadeSave("accounts", [](const Masters& m) {
             return Row{{"name", "Kisan Mills"}, {"type", "Supplier"}, {"account_group_id", m.group}};
         })},
        {"account edit", "accounts",
         facadeSave("accounts", [](const Masters& m) { return Row{{"id", m.party}, {"name", "Ravi & Sons"}}; })},
        {"group save", "account_groups",
         facadeSave("account_groups", [](const Masters&) { return Row{{"name", "Creditors"}, {"type", "Liabilities"}}; })},
        {"category save", "product_categories",
         facadeSave("product_categories", [](const Masters&) { return Row{{"name", "Pulses"}}; })},
        {"godown save", "godowns", facadeSave("godowns", [](const Masters&) { return Row{{"name", "Annexe"}}; })},
        {"charge save", "charges", facadeSave("charges", [](const Masters&) { return Row{{"name", "Loading"}}; })},
        {"brand save", "product_brands",
         facadeSave("product_brands", [](const Masters& m) { return Row{{"id", m.brand}, {"name", "Tata Sampann"}}; })},
        {"cheque save", "cheques",
         facadeSave("cheques", [](const Masters& m) { return chequeRow(chequeEntries(m.party)); })},
        {"cheque clear", "cheques",
         facadeSave("cheques", [](const Masters& m) { return clearanceRow(m.cheque, m.bank, QDate(2025, 3, 6)); })},
        {"cheque bounce", "cheques",
         facadeSave("cheques", [](const Masters& m) { return dishonourRow(m.cheque, QStringLiteral("Bounced")); })},
        {"department save", "departments", onDatabase([](DatabaseHandle& db, const Masters&) {
             // No id here, so a name is added; the rename below passes the seeded designation's id
             // instead.
             return HrService::saveStaffName(db, StaffList::Departments, std::nullopt, QStringLiteral("Sales"), 1);
         })},
        {"designation rename", "designations", onDatabase([](DatabaseHandle& db, const Masters& m) {
             return HrService::saveStaffName(db, StaffList::Designations, m.designation, QStringLiteral("Cashier"), 1);
         })},
        {"employee save", "employees", onDatabase([](DatabaseHandle& db, const Masters& m) {
             return HrService::saveEmployee(db, employee(m), std::nullopt, 1);
         })},
        // Their deletes fail the same way.
        {"account delete", "accounts",
         onDatabase([](DatabaseHandle& db, const Masters& m) { return MasterDeletes::deleteAccount(db, m.bank); })},
        {"group delete", "account_groups", onDatabase([](DatabaseHandle& db, const Masters& m) {
             // The group holds no ledger.
             return MasterDeletes::deleteAccountGroup(db, m.group);
         })},
        {"charge delete", "charges",
         onDatabase([](DatabaseHandle& db, const Masters& m) { return MasterDeletes::deleteCharge(db, m.charge); })},
        {"category delete", "product_categories",
         onDatabase([](DatabaseHandle& db, const Masters& m) { return ProductService::deleteCategory(db, m.category); })},
        {"brand delete", "product_brands",
         onDatabase([](DatabaseHandle& db, const Masters& m) { return ProductService::deleteBrand(db, m.brand); })},
        {"godown delete", "godowns",
         onDatabase([](DatabaseHandle& db, const Masters& m) { return ProductService::deleteGodown(db, m.godown); })},
    };
    return all;
}

// An SQLite trigger answers one kind of statement, hence three of them. They fire per row, so an
// update or delete that matched nothing would pass untouched, which is why the edits and deletes
// aim at seeded rows.
void refuseWrites(TestEnv& env, const QString& table)
{
    for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
        // For godowns the first is refuse_godowns_INSERT. Names cannot be bound as parameters, so
        // the text is formatted in, and the message must hold no single quote. ABORT undoes just
        // the failing statement; earlier ones in the transaction stay until it is rolled back.
        env.exec(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, '%3'); END")
                     .arg(table, QString::fromLatin1(event), kRefusal));
    }
}

} // namespace

// The saves and deletes of the masters, cheques and staff that go through the
// request facade: a failure reads as every failure does, a refusal as its
// check words it.
class TestFacadeSaves : public QObject {
    Q_OBJECT

private slots:
    void failureReadsOneWay_data()
    {
        QTest::addColumn<int>("index");
        // Passes the index rather than the Case, so the data table needs only an int column.
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void failureReadsOneWay()
    {
        QFETCH(int, index);
        const Case& c = cases().at(index);
        TestEnv env;
        const Masters m = addMasters(env);
        const QString table = QString::fromLatin1(c.table);
        refuseWrites(env, table);
        // The fixed order lets the two readings be compared row by row.
        const QString read = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
        const Rows before = env.query(read);
        // Created after the setup, so the lines it holds date from the write.
        LogCapture log;
        const Outcome o = c.write(env, m);
        // Failed and refused are separate states: this one means the database said no, not a
        // check.
        QVERIFY2(o.isFailed(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("Error: ") + kRefusal);
        bool logged = false;
        // One matching line is enough. The text before the colon is left open, so the wording of
        // the context may change without breaking the test.
        for (const QString& line : log.lines())
            logged = logged || line.endsWith(QStringLiteral(": ") + kRefusal);
        QVERIFY2(logged, qPrintable(log.lines().join(QLatin1Char('\n'))));
        QCOMPARE(env.query(read), before);
    }

    // A value its column cannot store is the check's refusal, worded as the
    // check words it; nothing is written.
    void refusalReadsAsItsCheck_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("refusal");
        // "12abc" starts with digits, so a lenient reader could take it for 12.
        QTest::newRow("account, amount") << "accounts"
                                         << QVariantMap{{"name", "Kisan"}, {"type", "Supplier"}, {"opening_balance", "12abc"}}
                                         << "accounts" << "Enter a valid amount";
        // February 2025 has 28 days, so the text has the shape of a date but names none.
        QTest::newRow("cheque, date") << "cheques"
                                      << QVariantMap{{"cheque_no", "9"}, {"amount", 10.0}, {"due_date", "2025-02-30"}}
                                      << "cheques" << "Enter a valid date";
        // 1e308 is still a finite double, so it is its size that must be refused.
        QTest::newRow("godown, capacity") << "godowns" << QVariantMap{{"name", "Annexe"}, {"capacity_in_qtl", 1e308}}
                                          << "godowns" << "Enter a valid amount";
    }
    void refusalReadsAsItsCheck()
    {
        QFETCH(QString, endpoint);
        QFETCH(QVariantMap, row);
        QFETCH(QString, table);
        TestEnv env;
        const QString read = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table);
        // Read from the database rather than assumed empty, so rows that TestEnv may start with do
        // no harm.
        const Rows before = env.query(read);
        auto future = ApiService().save(endpoint, row);
        // Stops the test here if the save does not finish, before its result is read.
        QVERIFY(waitFor(future));
        const Outcome o = future.result();
        QVERIFY2(o.isRefused(), qPrintable(o.message));
        // QTEST looks up the expected column by its name, which is why refusal is not fetched
        // above.
        QTEST(o.message, "refusal");
        QCOMPARE(env.query(read), before);
    }

    // The staff saves answer the same refusal through the staff service.
    void employeeRefusalReadsAsItsCheck()
    {
        TestEnv env;
        const Masters m = addMasters(env);
        HrService::EmployeeEntries e = employee(m);
        e.joiningDate = QDate(); // no date: the facade's check refuses it
        const Outcome o = env.db([&](DatabaseHandle& db) { return HrService::saveEmployee(db, e, std::nullopt, 1); });
        QVERIFY2(o.isRefused(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("Enter a valid date"));
        // addMasters seeds no employee, so a count of zero proves that nothing was saved.
        QCOMPARE(env.query("SELECT id FROM employees").size(), 0);
    }
};

// Supplies main. The moc include after it is needed because the Q_OBJECT class is declared in a
// source file.
QTEST_MAIN(TestFacadeSaves)
#include "tst_facade_saves.moc"
