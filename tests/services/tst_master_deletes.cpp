/*
 * Runs the account, group and charge deletes, then the reference scan behind the account delete.
 * Each test builds its own database, so rows left by one case cannot reach another. The
 * data-driven test picks a delete by kind and checks both its reported outcome and the row it
 * leaves or removes. The later tests call the scan directly with made-up and shipped lists, then
 * break a table to see the error come out of the delete.
 */
#include "services/master_deletes.h"
#include "services/reference_checks.h"
#include "support/test_env.h"

#include <QtTest>

class TestMasterDeletes : public QObject {
    Q_OBJECT
private slots:
    // Each delete refuses while a row names the record, and removes it otherwise.
    void deletes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<QString>("message");
        // The two refusals differ in wording: an account tells the user about transactions, a
        // group only says that the delete failed.
        QTest::newRow("ledger in use") << "account" << true << "Cannot delete account with existing transactions.";
        QTest::newRow("ledger free") << "account" << false << "";
        QTest::newRow("group in use") << "group" << true << "Delete failed";
        QTest::newRow("group free") << "group" << false << "";
        QTest::newRow("charge") << "charge" << false << "";
    }
    void deletes()
    {
        QFETCH(QString, kind);
        QFETCH(bool, referenced);
        QFETCH(QString, message);
        TestEnv env;
        QString table;
        qint64 id = 0;
        // The three deletes share one signature, so the branch picks one here and a single call
        // further down serves every kind.
        std::function<Outcome(DatabaseHandle&, qint64)> remove;
        if (kind == "account") {
            table = "accounts";
            id = env.insert(table, {{"name", "Ramesh"}, {"type", "Customer"}, {"account_group_id", 11}});
            if (referenced)
                env.insert("ledgers", {{"account_id", id}});
            remove = &MasterDeletes::deleteAccount;
        } else if (kind == "group") {
            table = "account_groups";
            id = env.insert(table, {{"name", "Mandi Buyers"}, {"type", "Assets"}});
            if (referenced)
                env.insert("accounts", {{"name", "Buyer"}, {"type", "Customer"}, {"account_group_id", id}});
            remove = &MasterDeletes::deleteAccountGroup;
        } else {
            // This branch does not look at referenced, so a charge row with true would fail at the
            // refusal check.
            table = "charges";
            id = env.insert(table, {{"name", "Hamali"}, {"type", "Addition"}, {"value_type", "Fixed"}});
            remove = &MasterDeletes::deleteCharge;
        }
        const Outcome out = env.db([&](DatabaseHandle& db) { return remove(db, id); });
        // An outcome can also be failed, so testing both flags tells a refusal from an error.
        QCOMPARE(out.isRefused(), referenced);
        QCOMPARE(out.isDone(), !referenced);
        QCOMPARE(out.message, message);
        if (!referenced)
            QCOMPARE(out.id, id);
        // A table name cannot be bound as a parameter, so it is put into the text; the id is
        // bound.
        QCOMPARE(env.query(QStringLiteral("SELECT id FROM %1 WHERE id = ?").arg(table), {id}).size(), referenced ? 1 : 0);
    }

    void referenceListsSkipAbsentTablesAndRefuseMissingColumns()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Customer"}, {"account_group_id", 11}});
        env.insert("ledgers", {{"account_id", id}});
        // The absent table comes first, so the scan has to step over it to reach the ledgers row.
        const QList<ReferenceChecks::Reference> absent = {{"no_such_table", "account_id"}, {"ledgers", "account_id"}};
        QCOMPARE(env.db([&](DatabaseHandle& db) { return ReferenceChecks::firstReference(db, absent, id); }),
                 QStringLiteral("ledgers"));
        const QList<ReferenceChecks::Reference> wrong = {{"ledgers", "no_such_column"}};
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 env.db([&](DatabaseHandle& db) { return ReferenceChecks::firstReference(db, wrong, id); }));
    }

    // The lists as shipped name only columns their tables have.
    void shippedListsMatchTheSchema()
    {
        TestEnv env;
        env.db([](DatabaseHandle& db) {
            // The id need not exist: the test only needs each list's queries to run, and a wrong
            // column name would throw.
            for (const auto* refs : {&ReferenceChecks::accountReferences(), &ReferenceChecks::productReferences(),
                                     &ReferenceChecks::godownReferences()})
                ReferenceChecks::firstReference(db, *refs, 1);
            return 0;
        });
    }

    // A failing check is a failed delete, never a pass that deletes.
    void brokenCheckFailsTheDelete()
    {
        TestEnv env;
        const qint64 id = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Customer"}, {"account_group_id", 11}});
        env.exec(QStringLiteral("DROP TABLE IF EXISTS cheques"));
        // The table exists but lacks account_id. Merely dropping it would not do, since an absent
        // table is skipped.
        env.exec(QStringLiteral("CREATE TABLE cheques (id INTEGER PRIMARY KEY, party_id INTEGER)"));
        const Outcome out = env.db([id](DatabaseHandle& db) { return MasterDeletes::deleteAccount(db, id); });
        QVERIFY(out.isFailed());
        QVERIFY(out.message.contains(QStringLiteral("account_id")));
        QCOMPARE(env.query("SELECT id FROM accounts WHERE id = ?", {id}).size(), 1);
    }
};

QTEST_MAIN(TestMasterDeletes)
#include "tst_master_deletes.moc"
