/*
 * Checks how cheque entries become stored rows, how status changes alter those rows, and how
 * stored rows become the ones shown, filtered and coloured. The tests that need a database build
 * their own TestEnv, post rows through ApiService and read the table back with SQL, so they
 * compare what was stored and not only what was answered. The others hand made-up rows or values
 * straight to the functions. Balances of 700 and 100 from the fixture give the 800 that shows no
 * money has moved.
 */
#include "services/api_service.h"
#include "services/cheque_service.h"
#include "support/cheque_oracle.h"
#include "support/test_env.h"

#include <QtTest>

using namespace ChequeService;
using namespace ChequeOracle;

namespace {

// The row is copied into the lambda that env.db runs with the handle. The reply comes back as a
// raw envelope, so callers pass it to Outcome::fromEnvelope for the id or the result.
QVariantMap post(TestEnv& env, const Row& row)
{
    return env.db([row](DatabaseHandle& db) { return ApiService::postApiOn(db, "cheques", row, std::nullopt); });
}

// The id must exist: first() is taken without looking for an empty result.
Row stored(TestEnv& env, qint64 id)
{
    return env.query("SELECT * FROM cheques WHERE id = ?", {id}).first();
}

// The number, bank and notes carry outer blanks so that the stored text shows the trimming.
// Neither id nor type is set: chequeRow then gives a row without an id, and the type falls to its
// default, expected as "Receivable".
ChequeEntries entries(qint64 party)
{
    ChequeEntries e;
    e.accountId = party;
    e.chequeNo = " 001234 ";
    e.bankName = " HDFC Bank ";
    e.amount = "5000";
    e.issueDate = QDate(2025, 3, 1);
    e.dueDate = QDate(2025, 3, 5);
    e.securityOnly = true;
    e.notes = " pdc ";
    return e;
}

struct ChequeFixture {
    qint64 party = 0;
    qint64 bank = 0;
    qint64 cheque = 0;
};

// The accounts go in first because the cheque needs the party's id.
ChequeFixture fixture(TestEnv& env)
{
    ChequeFixture f;
    f.party = env.insert("accounts", {{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 700.0}});
    f.bank = env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}, {"current_balance", 100.0}});
    f.cheque = Outcome::fromEnvelope(post(env, chequeRow(entries(f.party)))).id;
    return f;
}

// Sums every account, so the expected 800 also relies on any account the environment starts with
// adding nothing.
double sumOfBalances(TestEnv& env)
{
    return env.query("SELECT SUM(current_balance) AS s FROM accounts").first().value("s").toDouble();
}

} // namespace

// Qt Test runs each private slot as a test; one with a twin named with _data runs once for each
// row the twin adds.
class TestChequeService : public QObject {
    Q_OBJECT
private slots:
    void saveNewKeepsTextAndLeavesStatusEmpty()
    {
        TestEnv env;
        const ChequeFixture f = fixture(env);
        const Row c = stored(env, f.cheque);
        QCOMPARE(c.value("cheque_no").toString(), QString("001234"));
        QCOMPARE(c.value("party_bank_name").toString(), QString("HDFC Bank"));
        QCOMPARE(c.value("amount").toDouble(), 5000.0);
        QCOMPARE(c.value("issue_date").toString(), QString("2025-03-01"));
        QCOMPARE(c.value("due_date").toString(), QString("2025-03-05"));
        QCOMPARE(c.value("is_security_only").toInt(), 1);
        QCOMPARE(c.value("notes").toString(), QString("pdc"));
        QCOMPARE(c.value("type").toString(), QString("Receivable"));
        // The status must be NULL and not an empty text: shownCheques turns a missing status into
        // "Pending" but leaves "" as it is (see shownRows).
        QVERIFY(c.value("status").isNull());
        QCOMPARE(sumOfBalances(env), 800.0);
    }

    void amountAndNumberEdges_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("chequeNo");
        QTest::addColumn<double>("storedAmount");
        QTest::addColumn<QString>("storedNo");
        // An amount that is no number becomes 0, a number of blanks only becomes empty, and eleven
        // digits are neither cut nor refused.
        QTest::newRow("letters") << "abc" << "12" << 0.0 << "12";
        QTest::newRow("blank number") << "10.5" << "   " << 10.5 << "";
        QTest::newRow("any length") << "1" << "12345678901" << 1.0 << "12345678901";
    }
    void amountAndNumberEdges()
    {
        QFETCH(QString, amount);
        QFETCH(QString, chequeNo);
        QFETCH(double, storedAmount);
        QFETCH(QString, storedNo);
        // Party 1 need not exist, since the row is only built here and never posted.
        ChequeEntries e = entries(1);
        e.amount = amount;
        e.chequeNo = chequeNo;
        const Row r = chequeRow(e);
        QCOMPARE(r.value("amount").toDouble(), storedAmount);
        QCOMPARE(r.value("cheque_no").toString(), storedNo);
        // Leaving out the status is what lets a later edit keep it: statusChanges posts such a row
        // over a cleared cheque and still finds "Cleared".
        QVERIFY(!r.contains("id"));
        QVERIFY(!r.contains("status"));
    }

    void statusChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::newRow("clear") << "clear" << "Cleared";
        QTest::newRow("returned") << "Returned" << "Returned";
        QTest::newRow("bounced") << "Bounced" << "Bounced";
    }
    // A status change writes its own columns only and moves no money.
    void statusChanges()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        TestEnv env;
        const ChequeFixture f = fixture(env);
        // "clear" is only a tag that picks clearanceRow; the other two actions are themselves the
        // status handed to dishonourRow.
        const Row row = action == "clear" ? clearanceRow(f.cheque, f.bank, QDate(2025, 3, 5))
                                          : dishonourRow(f.cheque, action);
        QVERIFY(Outcome::fromEnvelope(post(env, row)).isDone());
        const Row c = stored(env, f.cheque);
        QCOMPARE(c.value("status").toString(), status);
        QCOMPARE(c.value("cheque_no").toString(), QString("001234"));
        QCOMPARE(c.value("amount").toDouble(), 5000.0);
        QCOMPARE(c.value("account_id").toLongLong(), f.party);
        QCOMPARE(c.value("is_security_only").toInt(), 1);
        // Only a clearance names our bank and a date; after a dishonour the bank column must still
        // be NULL.
        if (action == "clear") {
            QCOMPARE(c.value("our_bank_account_id").toLongLong(), f.bank);
            QCOMPARE(c.value("cleared_on").toString(), QString("2025-03-05"));
        } else {
            QVERIFY(c.value("our_bank_account_id").isNull());
        }
        QCOMPARE(sumOfBalances(env), 800.0);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toInt(), 0);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM ledgers").first().value("n").toInt(), 0);

        // an edit afterwards keeps the status
        const Row shown = shownCheques({c}, {}).first();
        // The edit is made with 1 June as today, yet the due date must stay 5 March: today stands
        // in only for a date that can't be read, as editEntries shows.
        QVERIFY(Outcome::fromEnvelope(post(env, chequeRow(entriesFrom(shown, QDate(2025, 6, 1))))).isDone());
        QCOMPARE(stored(env, f.cheque).value("status").toString(), status);
        QCOMPARE(stored(env, f.cheque).value("due_date").toString(), QString("2025-03-05"));
    }

    void bankAccountsForClearing_data()
    {
        QTest::addColumn<Rows>("accounts");
        QTest::addColumn<int>("banks");
        // The type is matched with its exact case, so "bank" in the second row does not count and
        // the result is 0.
        QTest::newRow("with a bank") << Rows{{{"id", 1}, {"type", "Cash"}}, {{"id", 2}, {"type", "Bank"}}} << 1;
        QTest::newRow("without a bank") << Rows{{{"id", 1}, {"type", "Cash"}}, {{"id", 3}, {"type", "bank"}}} << 0;
    }
    void bankAccountsForClearing()
    {
        QFETCH(Rows, accounts);
        QFETCH(int, banks);
        QCOMPARE(bankAccounts(accounts).size(), banks);
    }

    void shownRows()
    {
        // The rows cover a missing, an empty and a lower-case status, an unknown party, and an
        // account id held as text. "1" must still find account 1, which is why "ravi" below
        // matches two rows.
        const Rows cheques{{{"id", 3}, {"account_id", 1}, {"cheque_no", "000111"}},
                           {{"id", 2}, {"account_id", 99}, {"status", ""}, {"cheque_no", "222"}},
                           {{"id", 1}, {"account_id", "1"}, {"status", "cleared"}}};
        // Two accounts share id 1; the first one's name is the one shown.
        const Rows accounts{{{"id", 1}, {"name", "Ravi Traders"}}, {{"id", 1}, {"name", "Second"}}};
        const Rows shown = shownCheques(cheques, accounts);
        QCOMPARE(shown[0].value("status").toString(), QString("Pending"));
        QVERIFY(isPending(shown[0]));
        QCOMPARE(shown[0].value("party_name").toString(), QString("Ravi Traders"));
        QCOMPARE(shown[1].value("status").toString(), QString(""));
        QVERIFY(!isPending(shown[1]));
        QCOMPARE(shown[1].value("party_name").toString(), QString("Unknown Party"));
        QVERIFY(!isPending(shown[2]));
        // The filter ignores case and looks in the status, the party name and inside the cheque
        // number: "0011" is found within "000111". An empty filter keeps all three rows.
        QCOMPARE(filterCheques(shown, "PEND").size(), 1);
        QCOMPARE(filterCheques(shown, "unknown").size(), 1);
        QCOMPARE(filterCheques(shown, "0011").size(), 1);
        QCOMPARE(filterCheques(shown, "ravi").size(), 2);
        QCOMPARE(filterCheques(shown, "").size(), 3);
    }

    void chips_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // Case does not matter to the colour, and an empty status takes the same colour as
        // "Pending".
        QTest::newRow("Cleared") << "Cleared" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("cleared") << "cleared" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("BOUNCED") << "BOUNCED" << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("Returned") << "Returned" << QColor(0x75, 0x75, 0x75);
        QTest::newRow("Pending") << "Pending" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("empty") << "" << QColor(0xF5, 0x9E, 0x0B);
    }
    void chips()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QCOMPARE(statusColor(status), colour);
    }

    void securityFlag_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("set");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("0") << QVariant(0) << false;
        // QVariant::toBool would read "yes" as true, so the flag can't be a plain conversion: the
        // text "1" sets it and "yes" does not.
        QTest::newRow("text yes") << QVariant("yes") << false;
        QTest::newRow("absent") << QVariant() << false;
    }
    void securityFlag()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, set);
        QCOMPARE(isSecurity(flag), set);
    }

    void editEntries()
    {
        const QDate today(2025, 6, 1);
        // Party 55 has no known name and the issue date can't be read. The id must survive the
        // edit all the same, and the date falls back to today.
        const Row shown{{"id", 4}, {"account_id", 55}, {"party_name", "Unknown Party"}, {"amount", 5000.0},
                        {"issue_date", "garbage"}, {"is_security_only", "1"}, {"status", "Pending"}};
        const ChequeEntries e = entriesFrom(shown, today);
        QCOMPARE(*e.id, qint64(4));
        QCOMPARE(*e.accountId, qint64(55));
        QCOMPARE(e.type, QString("Receivable"));
        // The amount keeps a decimal when turned to text, so 5000.0 reads "5000.0" and not "5000".
        QCOMPARE(e.amount, QString("5000.0"));
        QCOMPARE(e.issueDate, today);
        QVERIFY(e.securityOnly);
        // Building the row again shows that the fallback date and the text flag "1" reach the
        // database form as 2025-06-01 and 1.
        const Row r = chequeRow(e);
        QCOMPARE(r.value("is_security_only").toInt(), 1);
        QCOMPARE(r.value("account_id").toLongLong(), qint64(55));
        QCOMPARE(r.value("issue_date").toString(), QString("2025-06-01"));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestChequeService)
#include "tst_cheque_service.moc"
