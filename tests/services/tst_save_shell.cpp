/*
 * Makes service writes fail by dropping a table they need, and checks the Outcome and the log line
 * that come back; then tests on a scratch table which rows Saving::save keeps. A Case pairs a
 * table with a lambda that calls one service, and the first test fetches its case from cases() by
 * index. The scratch test builds saves from small lambdas so that one can run inside another. The
 * last test calls Saving::failure directly, without a database, to pin down its two wordings.
 */
#include "services/admin/communications.h"
#include "services/admin/financial_years.h"
#include "services/admin/firm_profile.h"
#include "services/admin/staff.h"
#include "services/attendance_service.h"
#include "services/inventory_service.h"
#include "services/line_documents.h"
#include "services/mandi_service.h"
#include "services/master_deletes.h"
#include "services/payroll_service.h"
#include "services/pos_service.h"
#include "services/product_service.h"
#include "services/purchase_service.h"
#include "services/quotation_service.h"
#include "services/return_service.h"
#include "services/sale_service.h"
#include "services/saving.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>

#include <functional>

namespace {

using Write = std::function<Outcome(DatabaseHandle&)>;

const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};
// A fixed time for the shift cases, so their result does not depend on the clock.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// One write and the table whose absence must break it. A new service write is covered by adding an
// entry to cases(); the test itself needs no change.
struct Case {
    // Becomes the test row's name, so it should be unique enough to find the failing write.
    const char* name;
    const char* table; // dropped, so the write fails inside its transaction
    Write write;
};

// The list is a function-local static, built on the first call and alive until the program ends,
// so references to its elements stay valid between calls.
const QList<Case>& cases()
{
    // The entries must be complete enough to get past a service's own checks. A write refused
    // before it reaches the dropped table would not return the "Error: " message the test asks
    // for.
    static const QList<Case> all = {
        {"user save", "users",
         [](DatabaseHandle& db) {
             Staff::UserForm f;
             f.name = QStringLiteral("Ravi");
             f.email = QStringLiteral("ravi@shop.in");
             f.phone = QStringLiteral("9876543210");
             f.password = QStringLiteral("secret12");
             f.roleId = 1;
             return Staff::saveUser(db, f, 1, kAdmin);
         }},
        {"financial year add", "financial_years",
         [](DatabaseHandle& db) {
             // A full year, from 1 April 2027 to 31 March 2028, so the dates give no reason for a
             // refusal.
             return FinancialYears::add(db, QStringLiteral("FY 2027"), QStringLiteral("2027-04-01"),
                                        QStringLiteral("2028-03-31"), kAdmin);
         }},
        {"financial year switch", "financial_years",
         [](DatabaseHandle& db) { return FinancialYears::activate(db, 1, kAdmin); }},
        {"firm profile", "company_profile",
         [](DatabaseHandle& db) {
             FirmProfile::Profile p;
             p.businessName = QStringLiteral("Shree Traders");
             return FirmProfile::save(db, p, 1, kAdmin);
         }},
        {"messaging settings", "communications",
         [](DatabaseHandle& db) {
             return Communications::save(db, Communications::Settings{}, 1, kAdmin, QByteArray(32, 'k'));
         }},
        {"attendance", "attendance",
         [](DatabaseHandle& db) {
             AttendanceService::DayRow r;
             r.employeeId = 1;
             r.status = QStringLiteral("Present");
             return AttendanceService::saveDay(db, QDate(2026, 12, 16), {r}, 1);
         }},
        {"payslip", "payroll",
         [](DatabaseHandle& db) {
             PayrollService::PayslipEntries e;
             e.employeeId = 1;
             e.month = 11;
             e.year = 2026;
             e.basicPay = QStringLiteral("15000");
             return PayrollService::generatePayslip(db, e, 1);
         }},
        {"salary payment", "payroll",
         [](DatabaseHandle& db) { return PayrollService::paySalary(db, 1, 1, 1, QDate(2026, 12, 16)); }},
        {"batch", "product_batches",
         [](DatabaseHandle& db) {
             InventoryService::BatchEntry e;
             e.productId = 1;
             e.batchNumber = QStringLiteral("B-1");
             e.quantityText = QStringLiteral("5");
             return InventoryService::saveBatch(db, e, 1);
         }},
        {"shift open", "pos_registers",
         [](DatabaseHandle& db) { return PosService::openShift(db, 1, QStringLiteral("500"), kNow); }},
        {"shift close", "pos_registers",
         [](DatabaseHandle& db) { return PosService::closeShift(db, 1, QStringLiteral("500"), kNow); }},
        {"product save", "products",
         [](DatabaseHandle& db) {
             ProductService::ProductEntries e;
             e.name = QStringLiteral("Rice");
             return ProductService::saveProduct(db, e, 1, std::nullopt, QStringLiteral("2026-12-16T10:00:00.000"));
         }},
        {"slip save", "weighbridge_slips",
         [](DatabaseHandle& db) {
             Weighbridge::SlipEntry e;
             e.vehicleNo = QStringLiteral("MH12AB1234");
             e.date = QDate(2026, 12, 16);
             // Gross 100 over tare 20 leaves a positive 80, so the weights themselves are
             // plausible.
             e.gross = QStringLiteral("100");
             e.tare = QStringLiteral("20");
             return Weighbridge::saveSlip(db, e, std::nullopt, 1);
         }},
        {"bag type save", "bag_types",
         [](DatabaseHandle& db) {
             return Bardana::saveBagType(db, {{"name", QStringLiteral("Jute")}}, std::nullopt, 1);
         }},
        // Deletes are writes like any other.
        {"POS void", "transactions", [](DatabaseHandle& db) { return PosService::voidSale(db, 1, 1); }},
        {"sale delete", "transactions", [](DatabaseHandle& db) { return SaleService::deleteSale(db, 1, 1); }},
        {"purchase delete", "transactions",
         [](DatabaseHandle& db) { return PurchaseService::deletePurchase(db, 1, 1); }},
        {"note delete", "transactions", [](DatabaseHandle& db) { return ReturnService::deleteReturn(db, 1, 1); }},
        {"quotation delete", "quotation_items",
         [](DatabaseHandle& db) { return QuotationService::deleteQuotation(db, 1); }},
        {"order delete", "order_items",
         [](DatabaseHandle& db) {
             // Takes the document table, its line table and the linking column. The case drops the
             // line table, so the delete must fail there although orders still exists.
             return LineDocuments::remove(db, LineDocuments::Tables{"orders", "order_items", "order_id"}, 1);
         }},
        {"account delete", "accounts", [](DatabaseHandle& db) { return MasterDeletes::deleteAccount(db, 1); }},
        {"product delete", "products", [](DatabaseHandle& db) { return ProductService::deleteProduct(db, 1); }},
        {"slip delete", "weighbridge_slips", [](DatabaseHandle& db) { return Weighbridge::deleteSlip(db, 1); }},
        {"bag type delete", "bardana_tracking", [](DatabaseHandle& db) { return Bardana::deleteBagType(db, 1); }},
        {"bardana entry delete", "bardana_tracking",
         [](DatabaseHandle& db) { return Bardana::deleteMovement(db, 1); }},
    };
    return all;
}

} // namespace

// Every save and delete fails the same way: a failed outcome (never a throw)
// reading "Error: " and the database's own text once, written to the console.
class TestSaveShell : public QObject {
    Q_OBJECT

private slots:
    // Passes only the position in cases(), because a plain int needs no meta-type registration
    // while a Case holding a std::function would.
    void oneWordingForEveryFailure_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << i;
    }
    void oneWordingForEveryFailure()
    {
        QFETCH(int, index);
        const Case& c = cases().at(index);
        TestEnv env;
        // With foreign keys on, SQLite's DROP TABLE first deletes the table's rows implicitly,
        // which rows in other tables that refer to them could block or be changed by.
        env.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        env.exec(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(c.table)));
        // Capture starts after the drop, so the lines checked below come from the write and not
        // from the setup.
        LogCapture log;
        bool threw = false;
        // Catches inside the callback, so an escaping exception is recorded as such instead of
        // surfacing through env.db().
        const Outcome o = env.db([&c, &threw](DatabaseHandle& db) {
            try {
                return c.write(db);
            } catch (const std::exception&) {
                threw = true;
                // Only satisfies the return type; the check of threw comes first and ends the test
                // before this outcome is judged.
                return Outcome::done();
            }
        });
        QVERIFY2(!threw, "the failure escaped the shell");
        QVERIFY2(o.isFailed(), qPrintable(o.message));
        QVERIFY2(o.message.startsWith(QStringLiteral("Error: ")), qPrintable(o.message));
        // "Error: " is 7 characters long, so "Error: disk is full" leaves "disk is full".
        const QString error = o.message.mid(7);
        // A second "Error" in the rest would mean the prefix was added twice, as in "Error: Error:
        // disk is full". The search is case-sensitive, so a lower-case "error" in the database's
        // text passes.
        QVERIFY2(!error.isEmpty() && !error.contains(QStringLiteral("Error")), qPrintable(o.message));
        bool logged = false;
        // Compares only the end of each line, since a service may log its own prefix, as in "Sale
        // Save Error: disk is full".
        for (const QString& line : log.lines())
            logged = logged || line.endsWith(error);
        QVERIFY2(logged, qPrintable(log.lines().join(QLatin1Char('\n'))));
    }

    // Only a done write is kept. A write that inserts a row and then answers
    // a refusal or a failure leaves no row, also when it runs inside another
    // save; an inner save that is kept still goes with an outer that is not.
    void onlyADoneWriteIsKept_data()
    {
        QTest::addColumn<QString>("outer"); // "" runs the inner save alone
        QTest::addColumn<QString>("inner");
        // Listed alphabetically, because the names are read back with ORDER BY name.
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("done") << "" << "done" << QStringList{"inner"};
        QTest::newRow("refused") << "" << "refused" << QStringList{};
        QTest::newRow("failed") << "" << "failed" << QStringList{};
        QTest::newRow("both done") << "done" << "done" << QStringList{"inner", "outer"};
        // The inner row goes while the outer row, inserted before it in the same transaction,
        // stays. The inner save must therefore undo its own part alone and not roll back
        // everything.
        QTest::newRow("inner refused, outer done") << "done" << "refused" << QStringList{"outer"};
        QTest::newRow("inner failed, outer done") << "done" << "failed" << QStringList{"outer"};
        // The reverse: an inner save that answered done is not final until the outer one is done
        // too.
        QTest::newRow("inner done, outer refused") << "refused" << "done" << QStringList{};
        QTest::newRow("inner done, outer failed") << "failed" << "done" << QStringList{};
    }
    void onlyADoneWriteIsKept()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QStringList, kept);
        TestEnv env;
        env.exec(QStringLiteral("CREATE TABLE scratch (id INTEGER PRIMARY KEY, name TEXT)"));
        LogCapture log;
        // Turns the word from the data table into an outcome; anything other than "refused" or
        // "failed" counts as done and carries the new row's id.
        auto answer = [](const QString& how, qint64 id) {
            if (how == QLatin1String("refused"))
                return Outcome::refused(QStringLiteral("Please select a return product"));
            if (how == QLatin1String("failed"))
                return Saving::failure(QStringLiteral("disk is full"), QStringLiteral("Scratch Save Error: "));
            return Outcome::done(id);
        };
        // Inserts first, then runs the nested save if there is one, and answers last. By the time
        // a refusal or failure is returned there is already a row to take back.
        auto save = [&](DatabaseHandle& db, const QString& name, const QString& how, const Write& more) {
            return Saving::save(db, QString(), QStringLiteral("Scratch Save Error: "), [&](DatabaseHandle& tx) {
                const qint64 id = tx.insertRow(QStringLiteral("scratch"), {{QStringLiteral("name"), name}});
                // An empty Write tests as false, which ends the nesting. The nested outcome is
                // dropped, so the outer answer depends on its own word alone.
                if (more)
                    more(tx);
                return answer(how, id);
            });
        };
        const Outcome o = env.db([&](DatabaseHandle& db) {
            const Write innerSave = [&](DatabaseHandle& h) { return save(h, QStringLiteral("inner"), inner, {}); };
            // An empty outer word runs the inner save directly on the handle; otherwise it is
            // passed as the step to run inside the outer save.
            return outer.isEmpty() ? innerSave(db) : save(db, QStringLiteral("outer"), outer, innerSave);
        });
        // The result is that of the outermost save: outer "done" with inner "refused" still
        // reports done.
        QCOMPARE(o.isDone(), (outer.isEmpty() ? inner : outer) == QLatin1String("done"));
        QStringList names;
        for (const Row& r : env.query(QStringLiteral("SELECT name FROM scratch ORDER BY name")))
            names << r.value(QStringLiteral("name")).toString();
        QCOMPARE(names, kept);
        // Whatever the answers were, no transaction may stay open, or later writes on this
        // connection would become part of it.
        QVERIFY(!env.db([](DatabaseHandle& db) { return db.inTransactionNow(); }));
    }

    // The caller's prefix goes to the log only, while the message for the user gets the common
    // "Error: ".
    void failureReadsAndLogsOnce()
    {
        LogCapture log;
        const Outcome o = Saving::failure(QStringLiteral("disk is full"), QStringLiteral("Sale Save Error: "));
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QStringLiteral("Error: disk is full"));
        // Compares the whole list, so a second logged line would fail the test as well.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Sale Save Error: disk is full")});
    }
};

QTEST_MAIN(TestSaveShell)
#include "tst_save_shell.moc"
