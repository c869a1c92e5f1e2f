// A process saving, editing, receiving against and deleting sales is killed
// at random moments; every time, the database must be whole: integrity
// check "ok", each stored sale with all its lines and charges, and stock
// and balances equal to what the stored sales imply.
#include "services/local_db_service.h"
#include "services/sale_service.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Marks a process as the child: the test puts the database path in it before starting its own
// executable again, and main looks for it.
constexpr const char* kChildVariable = "KESTRO_SALE_CRASH_CHILD";
constexpr int kCustomers = 3;
constexpr int kProducts = 5;
constexpr double kOpeningStock = 1000;
constexpr int kKills = 20;

// The child: works on the database given in the environment until killed.
// Each sale's number says how many lines and charges it has ("C-n-L-K").
int runChild(const QString& path)
{
    LocalDatabaseService::instance().setDatabasePath(path);
    QRandomGenerator rng(quint32(QCoreApplication::applicationPid()));
    // The parent starts its random delay only after this output. Into a pipe stdout is
    // block-buffered, so without the flush the word would stay in the buffer and the parent's wait
    // would run out.
    std::printf("ready\n");
    std::fflush(stdout);
    // The parent kills it long before; the limit only keeps an orphan from
    // running on when the parent itself died.
    QElapsedTimer alive;
    alive.start();
    for (qint64 n = 0; alive.elapsed() < 60000; ++n) {
        // 0 deletes, 1 and 2 receive a payment, 3 edits and 4 to 9 save a new sale. While no sale
        // is stored, 0 to 3 save a new one as well.
        const int op = rng.bounded(10);
        // Waiting for each job keeps at most one operation in flight, so the kill hits either a
        // single operation or the gap between two.
        LocalDatabaseService::instance()
            .run([&](DatabaseHandle& db) {
                const Rows ids = db.querySql(QStringLiteral("SELECT id, total_amount, amount_paid FROM transactions "
                                                            "ORDER BY RANDOM() LIMIT 1"));
                if (op == 0 && !ids.isEmpty()) {
                    SaleService::deleteSale(db, ids.first().value("id").toLongLong(), 1);
                    return;
                }
                if (op <= 2 && !ids.isEmpty()) {
                    const double pending = ids.first().value("total_amount").toDouble()
                                           - ids.first().value("amount_paid").toDouble();
                    // Above 1 the bound int(pending) is at least 1, and the receipt lies between 1
                    // and int(pending): with 250.40 pending, 1 to 250 rupees, so it does not
                    // exceed what is owed.
                    if (pending > 1)
                        SaleService::receivePayment(db, ids.first().value("id").toLongLong(),
                                                    Money::fromRupees(1 + rng.bounded(int(pending))), 1, QDate::currentDate());
                    return;
                }
                SaleService::SaleEntry e;
                if (op == 3 && !ids.isEmpty())
                    e.saleId = ids.first().value("id").toLongLong();
                const int lines = 1 + rng.bounded(13);
                const int charges = rng.bounded(3);
                e.accountId = 1 + rng.bounded(kCustomers);
                e.date = QDate(2026, 1, 1);
                // C-7-3-1 is the child's eighth pass with three lines and one charge. An edit
                // rewrites the number together with the rows, so the parent can hold a stored sale
                // against its own number. n starts again at 0 in each child, so numbers can repeat
                // across rounds.
                e.invoiceNo = QStringLiteral("C-%1-%2-%3").arg(n).arg(lines).arg(charges);
                e.isGstBill = rng.bounded(2) == 1;
                for (int i = 0; i < lines; ++i)
                    e.items.append(SaleService::SaleItem{1 + rng.bounded(kProducts), double(1 + rng.bounded(20)),
                                                         double(10 + rng.bounded(500)), 18});
                for (int i = 0; i < charges; ++i)
                    e.charges.append(SaleService::SaleCharge{QStringLiteral("Freight"),
                                                             i % 2 ? QStringLiteral("Deduction")
                                                                   : QStringLiteral("Addition"),
                                                             Money::fromPaise(100 * rng.bounded(50))});
                const double total = SaleService::saleTotals(e).grandTotal.rupees();
                // Never more than the total, so no receipt runs past it
                // and a delete puts the balance back exactly.
                e.amountReceived = Money::fromRupees(total >= 1 ? rng.bounded(int(total)) : 0);
                SaleService::saveSale(db, e, 1);
            })
            .waitForFinished();
    }
    return 0;
}

// Gives the first column of the first row, with args bound in order. No row gives NaN, which
// equals no expected figure, so a missing inventory or account row fails the comparison instead of
// passing as 0.
double scalar(sqlite3* db, const QByteArray& sql, const QList<qint64>& args = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    for (int i = 0; i < args.size(); ++i)
        sqlite3_bind_int64(st, i + 1, args[i]);
    double v = qQNaN();
    if (sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return v;
}

QString text(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

} // namespace

class TestSaleCrash : public QObject {
    Q_OBJECT
private slots:
    // One database lives through all rounds: each child goes on from whatever the previous kill
    // left, and after each kill the parent recomputes stock and balances from the stored rows.
    void killedSaverLeavesConsistentBooks()
    {
        TestEnv env;
        // The child draws customers and products as 1 to kCustomers and 1 to kProducts, so the ids
        // must come out exactly so.
        for (int i = 1; i <= kCustomers; ++i)
            QCOMPARE(env.insert("accounts", Row{{"name", QStringLiteral("Customer %1").arg(i)}, {"type", "Customer"}}),
                     qint64(i));
        for (int i = 1; i <= kProducts; ++i) {
            QCOMPARE(env.insert("products", Row{{"name", QStringLiteral("Product %1").arg(i)}}), qint64(i));
            env.insert("inventory", Row{{"tenant_id", 1}, {"product_id", i}, {"quantity", kOpeningStock}});
        }
        LocalDatabaseService::instance().close();

        qint64 totalSalesSeen = 0;
        for (int round = 0; round < kKills; ++round) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(kChildVariable, env.dbPath());
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(20000));
            QTest::qWait(20 + QRandomGenerator::global()->bounded(300));
            child.kill(); // SIGKILL
            // The child must be gone, and its file locks with it, before the database is opened
            // here.
            QVERIFY(child.waitForFinished());

            sqlite3* db = nullptr;
            // A plain SQLite connection, not the service, judges the file. Its first read also
            // settles whatever journal the killed process left behind.
            QCOMPARE(sqlite3_open(env.dbPath().toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(text(db, "PRAGMA integrity_check"), QString("ok"));

            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT id, invoice_no FROM transactions", -1, &st, nullptr);
            qint64 sales = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++sales;
                const qint64 id = sqlite3_column_int64(st, 0);
                const QStringList parts =
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).split('-');
                QCOMPARE(parts.size(), 4);
                QCOMPARE(scalar(db, "SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?", {id}),
                         parts[2].toDouble());
                QCOMPARE(scalar(db, "SELECT COUNT(*) FROM transaction_charges WHERE transaction_id = ?", {id}),
                         parts[3].toDouble());
                QCOMPARE(scalar(db, "SELECT COUNT(*) FROM sales WHERE id = ?", {id}), 1.0);
            }
            sqlite3_finalize(st);
            totalSalesSeen += sales;
            // No line, charge or mirror row outlives its sale.
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM transaction_items WHERE transaction_id NOT IN "
                                "(SELECT id FROM transactions)"),
                     0.0);
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM transaction_charges WHERE transaction_id NOT IN "
                                "(SELECT id FROM transactions)"),
                     0.0);
            // With the check per id above, equal counts mean one mirror row for each sale and no
            // stray one.
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM sales"), double(sales));

            for (qint64 p = 1; p <= kProducts; ++p) {
                const double sold =
                    scalar(db, "SELECT IFNULL(SUM(quantity), 0) FROM transaction_items WHERE product_id = ?", {p});
                // Opening stock less the lines still stored: lines of 5, 10 and 2 must leave 983.
                // Quantities are whole numbers, so the doubles stay exact and need no tolerance.
                QCOMPARE(scalar(db, "SELECT quantity FROM inventory WHERE product_id = ?", {p}), kOpeningStock - sold);
            }
            // A second row for a product would escape the check above, which reads only the first.
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM inventory"), double(kProducts));
            for (qint64 c = 1; c <= kCustomers; ++c) {
                const double unpaid = scalar(
                    db, "SELECT IFNULL(SUM(total_amount - amount_paid), 0) FROM transactions WHERE account_id = ?", {c});
                const double balance = scalar(db, "SELECT current_balance FROM accounts WHERE id = ?", {c});
                // Balances are built up by many additions and subtractions of rupee fractions in
                // doubles, so a tiny rounding difference from the fresh sum is allowed.
                QVERIFY2(qAbs(balance - unpaid) < 1e-6,
                         qPrintable(QStringLiteral("customer %1: %2 vs %3").arg(c).arg(balance).arg(unpaid)));
            }
            sqlite3_close(db);
        }
        qDebug() << "sales found over all rounds:" << totalSalesSeen;
        // Without stored sales the checks would pass on an empty register and prove nothing.
        QVERIFY(totalSalesSeen > 0);
    }
};

// Written out instead of QTEST_MAIN because the child must branch off before the tests run;
// otherwise it would start children of its own.
int main(int argc, char** argv)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (!child.isEmpty()) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(child));
    }
    QCoreApplication app(argc, argv);
    TestSaleCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sale_crash.moc"
