/*
 * Pins the brokerage rules at three depths: single-row and single-text checks through data tables,
 * row building and search through the oracle on hand-made rows, and a real post through a database
 * handle that is read back with SQL. Each slot ending in _data fills a table, and the slot named
 * without that suffix runs once per table row, so the column names and types in the two must
 * agree. The slots share no fixture, and only the post test creates a TestEnv.
 */
#include "services/mandi_service.h"
#include "support/mandi_oracle.h"
#include "support/test_env.h"

#include <QtTest>

class TestBrokerageService : public QObject {
    Q_OBJECT
private slots:
    // The badge and the amount of a row, older rows included.
    void badgeAndAmount_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("payable");
        QTest::addColumn<double>("amount");
        QTest::newRow("payable") << Row{{"type", "Payable"}, {"amount", 1234.5}} << true << 1234.5;
        QTest::newRow("receivable") << Row{{"type", "Receivable"}, {"amount", 80.0}} << false << 80.0;
        // Without a type, the filled column decides both results: credit 500 reads as payable with
        // amount 500, debit 300 as not payable with amount 300.
        QTest::newRow("older credit") << Row{{"credit", 500.0}} << true << 500.0;
        QTest::newRow("older debit") << Row{{"debit", 300.0}} << false << 300.0;
        // A credit outweighs the type: the row says Receivable, yet it counts as payable for 10.
        QTest::newRow("receivable with credit") << Row{{"type", "Receivable"}, {"credit", 10.0}} << true << 10.0;
        // The type is matched case-sensitively. "payable" is not "Payable", and no credit is there
        // to decide otherwise, so the badge is false while the amount is still read.
        QTest::newRow("lower-case payable") << Row{{"type", "payable"}, {"amount", 5.0}} << false << 5.0;
        QTest::newRow("amount text") << Row{{"type", "Payable"}, {"amount", "12.5"}} << true << 12.5;
        // Text that parses, like "12.5" above, is used as the amount; "x" does not parse, so the
        // debit of 7 takes its place.
        QTest::newRow("amount letters falls back")
            << Row{{"type", "Receivable"}, {"amount", "x"}, {"debit", 7.0}} << false << 7.0;
    }
    void badgeAndAmount()
    {
        QFETCH(Row, row);
        QFETCH(bool, payable);
        QFETCH(double, amount);
        QCOMPARE(Brokerage::isPayable(row), payable);
        QCOMPARE(Brokerage::amountOf(row), amount);
    }

    void remarksAndParty_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("remarks");
        QTest::newRow("notes win") << Row{{"account_id", 1}, {"notes", "Lot 4"}, {"particulars", "old"}} << "Mohan"
                                   << "Lot 4";
        // A null text and an empty one differ here: null notes give way to particulars, while the
        // empty notes in the next row win and hide "old".
        QTest::newRow("null notes") << Row{{"account_id", 1}, {"notes", QVariant(QMetaType(QMetaType::QString))},
                                           {"particulars", "old text"}}
                                    << "Mohan" << "old text";
        QTest::newRow("empty notes") << Row{{"account_id", 1}, {"notes", ""}, {"particulars", "old"}} << "Mohan" << "";
        QTest::newRow("nothing") << Row{{"account_id", 1}} << "Mohan" << "";
        // The runner supplies just one account, id 1, so id 5 finds no name and gets the
        // placeholder, as does a row with no account_id.
        QTest::newRow("no party") << Row{{"account_id", 5}} << "Unknown Party" << "";
        QTest::newRow("no account id") << Row{} << "Unknown Party" << "";
    }
    void remarksAndParty()
    {
        QFETCH(Row, row);
        QFETCH(QString, party);
        QFETCH(QString, remarks);
        const Rows rows = BrokerageOracle::buildRows({row}, {{{"id", 1}, {"name", "Mohan"}}});
        QCOMPARE(rows[0].value("party_name").toString(), party);
        QCOMPARE(rows[0].value("particulars").toString(), remarks);
    }

    // The account list is empty and the notes are null, so the built row holds "Unknown Party" and
    // "Wheat lot". Matching "own par" shows that the placeholder itself is searched, by any
    // substring, spaces included; "wheat" shows that case is ignored.
    void search()
    {
        const Rows rows = BrokerageOracle::buildRows(
            {{{"account_id", 5}, {"notes", QVariant(QMetaType(QMetaType::QString))}, {"particulars", "Wheat lot"}}},
            {});
        QVERIFY(BrokerageOracle::matchesSearch(rows[0], "own par"));
        QVERIFY(BrokerageOracle::matchesSearch(rows[0], "wheat"));
        QVERIFY(!BrokerageOracle::matchesSearch(rows[0], "rice"));
    }

    // An empty problem text means the amount is accepted.
    void amountCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << "" << "Required";
        QTest::newRow("zero") << "0" << "Must be > 0";
        QTest::newRow("negative") << "-5" << "Must be > 0";
        QTest::newRow("letters") << "abc" << "Enter a valid amount";
        QTest::newRow("grouped") << "10,000" << "";
        QTest::newRow("decimal") << "12.5" << "";
        // 1e308 is a finite double, so parsing alone would let it through; it is the size limit
        // that turns it away, with the same message as letters.
        QTest::newRow("1e308") << "1e308" << "Enter a valid amount";
        QTest::newRow("inf") << "inf" << "Enter a valid amount";
        QTest::newRow("nan") << "nan" << "Enter a valid amount";
        // The limit is inclusive: exactly 1000000000000 passes.
        QTest::newRow("the bound itself") << "1000000000000" << "";
    }
    void amountCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(Brokerage::checkAmount(text), problem);
    }

    // A post writes one row; blank remarks are kept as empty text; a post
    // without a party writes nothing.
    void post()
    {
        TestEnv env;
        const qint64 party = env.insert("accounts", {{"name", "Broker"}, {"type", "Other"}});
        Brokerage::BrokerageEntry e;
        e.amount = "12.5";
        e.notes = "   ";
        e.type = "Receivable";
        e.date = QDate(2025, 3, 5);
        // The account is the one field left unset. The same entry succeeds below once it is filled
        // in, which pins the refusal on the missing party.
        Outcome out = env.db([&](DatabaseHandle& db) { return Brokerage::postBrokerage(db, e, 1); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Please select a Broker / Party."));
        QCOMPARE(env.query("SELECT id FROM brokerage").size(), 0);

        e.accountId = party;
        out = env.db([&](DatabaseHandle& db) { return Brokerage::postBrokerage(db, e, 1); });
        QVERIFY(out.isDone());
        QCOMPARE(out.message, QString("Dalali Posted Successfully!"));
        const Row r = env.query("SELECT * FROM brokerage").first();
        QCOMPARE(r.value("amount").toDouble(), 12.5);
        QCOMPARE(r.value("date").toString(), QString("2025-03-05"));
        QCOMPARE(r.value("type").toString(), QString("Receivable"));
        // Checked before the text, because a null value would also read as "" and pass the next
        // comparison.
        QVERIFY(!r.value("notes").isNull());
        QCOMPARE(r.value("notes").toString(), QString(""));
        QCOMPARE(r.value("account_id").toLongLong(), party);

        Rows accounts;
        const Rows reg = env.db([&](DatabaseHandle& db) { return BrokerageOracle::loadRegister(db, &accounts); });
        QCOMPARE(reg.size(), 1);
        QCOMPARE(reg[0].value("party_name").toString(), QString("Broker"));
        QVERIFY(!accounts.isEmpty());
    }
};

QTEST_MAIN(TestBrokerageService)
#include "tst_brokerage_service.moc"
