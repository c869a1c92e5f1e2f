/*
 * Checks what the pre-built accounts table does on its own when rows are inserted or change type,
 * and how creation times are written. Each test opens its own TestEnv, writes through a raw
 * insert, a raw UPDATE or the request facade, then reads the stored row back. None of these writes
 * does any balance arithmetic, so a side or sign that differs from what was sent has come from
 * below the caller. The slots ending in _data supply the rows that Qt Test runs the slot of the
 * same name with.
 */
#include "services/api_service.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QtTest>

// The accounts table as the pre-built database ships it: the side of the
// live balance follows the account's type, whoever writes the row.
class TestAccountsSchema : public QObject {
    Q_OBJECT

    static Row account(TestEnv& env, qint64 id)
    {
        // first() needs a row to be there, so call this only with an id that an insert has just
        // returned.
        return env.query("SELECT type, current_balance, current_balance_type FROM accounts WHERE id = ?", {id}).first();
    }

private slots:
    void insertTakesTheSideOfItsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("side");
        QTest::newRow("Supplier") << "Supplier" << "Cr";
        QTest::newRow("Customer") << "Customer" << "Dr";
        QTest::newRow("Both") << "Both" << "Dr";
        QTest::newRow("Bank") << "Bank" << "Dr";
        QTest::newRow("Cash") << "Cash" << "Dr";
        QTest::newRow("Expense") << "Expense" << "Dr";
        QTest::newRow("Other") << "Other" << "Dr";
        // The type is matched with its case: "supplier" is not "Supplier", so it falls to the Dr
        // side like the other types.
        QTest::newRow("lower-case supplier is no supplier") << "supplier" << "Dr";
    }
    void insertTakesTheSideOfItsType()
    {
        QFETCH(QString, type);
        QFETCH(QString, side);
        TestEnv env;
        // The row leaves out current_balance_type, so the side read back is the one filled in for
        // it. The 700.0 must come back unsigned for Cr types too: an insert sets the side and
        // never turns the balance.
        const qint64 direct = env.insert("accounts", Row{{"name", "Direct"}, {"type", type}, {"current_balance", 700.0}});
        QCOMPARE(account(env, direct).value("current_balance_type").toString(), side);
        QCOMPARE(account(env, direct).value("current_balance").toDouble(), 700.0);
        // The same through the request facade the account form saves with.
        const QVariantMap saved = env.db([&type](DatabaseHandle& db) {
            return ApiService::postApiOn(db, QStringLiteral("accounts"), {{"name", "Form"}, {"type", type}}, std::nullopt);
        });
        QVERIFY(!saved.value("error").toBool());
        const qint64 id = saved.value("data").toMap().value("id").toLongLong();
        QCOMPARE(account(env, id).value("current_balance_type").toString(), side);
    }

    // A side that the writer names is kept (rows of earlier files, fixtures).
    void namedSideIsKept()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", Row{{"name", "Ravi"}, {"type", "Customer"}, {"current_balance_type", "Cr"}});
        QCOMPARE(account(env, id).value("current_balance_type").toString(), QString("Cr"));
    }

    // What is owed stays owed: a move to the other side negates the balance.
    void typeChange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("side");
        // A customer with 250.0 on the Dr side becomes a supplier, whose side is Cr: the same debt
        // then reads -250.0 Cr. The rows that keep their side keep +250.0.
        QTest::newRow("customer becomes supplier") << "Customer" << "Supplier" << -250.0 << "Cr";
        QTest::newRow("supplier becomes both") << "Supplier" << "Both" << -250.0 << "Dr";
        QTest::newRow("supplier becomes bank") << "Supplier" << "Bank" << -250.0 << "Dr";
        QTest::newRow("customer becomes both") << "Customer" << "Both" << 250.0 << "Dr";
        QTest::newRow("supplier stays supplier") << "Supplier" << "Supplier" << 250.0 << "Cr";
        QTest::newRow("cash becomes other") << "Cash" << "Other" << 250.0 << "Dr";
    }
    void typeChange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, balance);
        QFETCH(QString, side);
        TestEnv env;
        const qint64 id = env.insert("accounts", Row{{"name", "Party"}, {"type", from}, {"current_balance", 250.0}});
        // Only the type is written here, so the new side and the turned sign must both follow from
        // this one statement.
        env.exec(QStringLiteral("UPDATE accounts SET type = '%1' WHERE id = %2").arg(to).arg(id));
        const Row after = account(env, id);
        QCOMPARE(after.value("current_balance").toDouble(), balance);
        QCOMPARE(after.value("current_balance_type").toString(), side);
    }

    void zeroBalanceStaysPositiveZero()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", Row{{"name", "Party"}, {"type", "Customer"}});
        env.exec(QStringLiteral("UPDATE accounts SET type = 'Supplier' WHERE id = %1").arg(id));
        // A turned zero could become -0.0, which a comparison of doubles counts as equal to 0.0.
        // Comparing the text form shows the sign.
        QCOMPARE(env.query("SELECT CAST(current_balance AS TEXT) AS t FROM accounts WHERE id = ?", {id}).first().value("t"),
                 QVariant("0.0"));
    }

    // A side that was already the new one (written by hand) is not turned twice.
    void typeChangeOntoItsOwnSideKeepsTheBalance()
    {
        TestEnv env;
        // A customer already holding 90.0 on the Cr side: the move to Supplier finds the side it
        // wants, so the balance must not become -90.0.
        const qint64 id = env.insert("accounts", Row{{"name", "Party"}, {"type", "Customer"}, {"current_balance", 90.0},
                                                      {"current_balance_type", "Cr"}});
        env.exec(QStringLiteral("UPDATE accounts SET type = 'Supplier' WHERE id = %1").arg(id));
        QCOMPARE(account(env, id).value("current_balance").toDouble(), 90.0);
        QCOMPARE(account(env, id).value("current_balance_type").toString(), QString("Cr"));
    }

    void creationTimeIsStoredWithASpace_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Row>("row");
        QTest::newRow("accounts") << "accounts" << Row{{"name", "Party"}, {"type", "Customer"}};
        QTest::newRow("tenants") << "tenants" << Row{{"business_name", "Second"}};
        QTest::newRow("users") << "users" << Row{{"name", "Clerk"}};
    }
    void creationTimeIsStoredWithASpace()
    {
        QFETCH(QString, table);
        QFETCH(Row, row);
        TestEnv env;
        // None of the rows names created_at, so the value read back is the one supplied on insert.
        const qint64 id = env.insert(table, row);
        const QString at = env.query(QStringLiteral("SELECT created_at FROM %1 WHERE id = ?").arg(table), {id})
                               .first().value("created_at").toString();
        // The pattern fixes the shape, with a space and no "T" or milliseconds. The parse below it
        // then rejects a well-shaped text that is no real time, such as month 13.
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        QVERIFY2(form.match(at).hasMatch(), qPrintable(at));
        QVERIFY(QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    }
};

QTEST_MAIN(TestAccountsSchema)
#include "tst_accounts_schema.moc"
