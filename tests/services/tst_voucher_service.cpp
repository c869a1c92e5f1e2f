/*
 * Checks the rules for double-entry vouchers: which entries are refused, how posting and editing
 * move account balances, and how stored vouchers are loaded, listed and labelled. The rule tests
 * hand lines built by line() straight to the service and compare the answer. The database tests
 * open their own TestEnv, and most seed three accounts with books(), build an entry with contra(),
 * send it through post() and read the tables back with SQL. Their expected balances are worked out
 * from the opening figures in books(), so the two must change together.
 */
#include "services/bounds.h"
#include "services/voucher_service.h"
#include "support/test_env.h"
#include "support/voucher_oracle.h"

#include <QtTest>

#include <limits>

using namespace VoucherService;
using namespace VoucherOracle;

namespace {

// Amounts stay as text, as typed, so a test can pass "", "abc" or "inf" as easily as a number.
// Account 7 gets the name "A7", and a line without an account gets an empty name.
VoucherLine line(std::optional<qint64> account, const QString& dr, const QString& cr)
{
    VoucherLine l;
    l.accountId = account;
    l.accountName = account ? QStringLiteral("A%1").arg(*account) : QString();
    l.debit = dr;
    l.credit = cr;
    return l;
}

// Holds the row ids of the seeded accounts. The number beside each field is that account's opening
// balance in the database, not the value of the field, which is 0 until books() fills it.
struct Books {
    qint64 cash = 0; // 1000
    qint64 bank = 0; // 0
    qint64 sales = 0; // 0
};

// Cash opens at 1000 so that a credit visibly lowers it, while the other two open at 0 and show
// exactly what was posted to them.
Books books(TestEnv& env)
{
    Books b;
    b.cash = env.insert("accounts", {{"name", "Cash"}, {"type", "Cash"}, {"current_balance", 1000.0}});
    b.bank = env.insert("accounts", {{"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 0.0}});
    b.sales = env.insert("accounts", {{"name", "Sales"}, {"type", "Other"}, {"current_balance", 0.0}});
    return b;
}

// Reads the stored running balance instead of adding up voucher_entries, so it shows whether
// posting really updated the account. The account must already have been inserted.
double balance(TestEnv& env, qint64 account)
{
    return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account})
        .first()
        .value("current_balance")
        .toDouble();
}

// The entry is copied into the lambda, so the database work does not depend on the caller's
// object. New vouchers and edits both go through here; the id set in the entry makes the
// difference.
Outcome post(TestEnv& env, const VoucherEntry& e)
{
    return env.db([e](DatabaseHandle& db) { return postVoucher(db, e, 1); });
}

// Debits bank and credits cash with the same text, so the two sides agree for any ordinary amount.
// The spaces around the reference and narration are there for postNew(), which expects them
// trimmed. No id is set, so a caller that wants an edit must set it afterwards.
VoucherEntry contra(const Books& b, const QString& amount)
{
    VoucherEntry e;
    e.type = "Contra";
    e.date = QDate(2024, 4, 5);
    e.refNo = "  C-1 ";
    e.narration = " cash to bank ";
    e.lines = {line(b.bank, amount, "0"), line(b.cash, "0", amount)};
    return e;
}

} // namespace

// Lets a list of lines travel through the test data table. The macro has to stand outside any
// namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QList<VoucherService::VoucherLine>)

class TestVoucherService : public QObject {
    Q_OBJECT
private slots:
    // An empty message means the lines are accepted. Most rows are built with a single fault, so
    // that no other rule could explain the refusal.
    void problems_data()
    {
        QTest::addColumn<QList<VoucherLine>>("lines");
        QTest::addColumn<QString>("message");
        // The second line lacks an account and is also zero, and the third has both sides filled.
        // The account message must win over both.
        QTest::newRow("no account before later faults")
            << QList<VoucherLine>{line(1, "100", "0"), line(std::nullopt, "0", "0"), line(2, "5", "5")}
            << "All rows must have a selected ledger account.";
        // Both sides add up to 100, so the totals agree and only the rule for a single row can
        // refuse this.
        QTest::newRow("both sides") << QList<VoucherLine>{line(1, "100", "50"), line(2, "0", "50")}
                                    << "An entry cannot have both Debit and Credit amounts.";
        // The third line has an empty debit, which counts as zero just like "0". The other two
        // lines balance at 100.
        QTest::newRow("zero row") << QList<VoucherLine>{line(1, "100", "0"), line(2, "0", "100"), line(3, "", "0")}
                                  << "Please remove zero-value rows.";
        // If "abc" were read as 0, this row would get the message about zero-value rows instead.
        QTest::newRow("letters are no amount")
            << QList<VoucherLine>{line(1, "100", "0"), line(2, "0", "100"), line(3, "abc", "0")} << "Enter a valid amount";
        QTest::newRow("out of balance") << QList<VoucherLine>{line(1, "100.02", "0"), line(2, "0", "100")}
                                        << "Total Debit must equal Total Credit!";
        // The tolerance stops short of a whole paisa: 100.01 against 100 is already out of
        // balance.
        QTest::newRow("a difference of exactly 0.01") << QList<VoucherLine>{line(1, "100.01", "0"), line(2, "0", "100")}
                                                      << "Total Debit must equal Total Credit!";
        // With no lines there is no row to fault, so the zero total is what gets reported.
        QTest::newRow("zero voucher") << QList<VoucherLine>{} << "Voucher amount cannot be zero.";
        // The sides are equal at -50, so the balance rule alone would let this through.
        QTest::newRow("negative amount") << QList<VoucherLine>{line(1, "-50", "0"), line(2, "0", "-50")}
                                         << "Amounts cannot be negative.";
        // 100.004 rounds to 100.00, which equals the credit side.
        QTest::newRow("balanced within a paisa") << QList<VoucherLine>{line(1, "100.004", "0"), line(2, "0", "100")}
                                                 << "";
    }
    void problems()
    {
        QFETCH(QList<VoucherLine>, lines);
        QFETCH(QString, message);
        VoucherEntry e;
        e.date = QDate(2026, 1, 5);
        e.lines = lines;
        QCOMPARE(problemOf(e), message);
    }

    // A voucher without a real day is refused, never stored with an empty date.
    void invalidDateIsRefused_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("no date") << QDate();
        // QDate turns an impossible day into an invalid date, so this row must end the same way as
        // the default-constructed one.
        QTest::newRow("30 February") << QDate(2026, 2, 30);
    }
    void invalidDateIsRefused()
    {
        QFETCH(QDate, date);
        TestEnv env;
        const qint64 a = env.insert("accounts", {{"name", "Cash"}, {"type", "Cash"}});
        const qint64 b = env.insert("accounts", {{"name", "Bank"}, {"type", "Bank"}});
        VoucherEntry e;
        e.type = "Contra";
        e.date = date;
        // The accounts exist and the amounts balance, which leaves the date as the only reason to
        // refuse.
        e.lines = {line(b, "100", "0"), line(a, "0", "100")};
        const qint64 before = env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toLongLong();
        const Outcome o = post(env, e);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QStringLiteral("Enter a valid date"));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toLongLong(), before);
    }

    void balancedRule_data()
    {
        QTest::addColumn<QString>("dr");
        QTest::addColumn<QString>("cr");
        QTest::addColumn<bool>("balanced");
        QTest::newRow("equal") << "500" << "500" << true;
        QTest::newRow("equal to the paisa") << "100.004" << "100" << true;
        // 100.005 rounds to 100.01, one paisa away from 100, whereas 100.004 in the row above
        // rounds down to 100.00.
        QTest::newRow("half a paisa rounds up to 0.01 apart") << "100.005" << "100" << false;
        // 0.30000000000000004 is what 0.1 + 0.2 gives in binary floating point. Rounding to the
        // paisa keeps such noise from unbalancing a voucher.
        QTest::newRow("lines adding to the paisa") << "0.3" << "0.30000000000000004" << true;
        QTest::newRow("0.02 apart") << "100.02" << "100" << false;
        // Equal sides are not enough: a voucher with nothing on either side does not count as
        // balanced.
        QTest::newRow("both zero") << "0" << "0" << false;
        QTest::newRow("letters") << "abc" << "0" << false;
        QTest::newRow("inf on both sides") << "inf" << "inf" << false;
    }
    void balancedRule()
    {
        QFETCH(QString, dr);
        QFETCH(QString, cr);
        QFETCH(bool, balanced);
        // Each side gets one line, so a total is just that line's amount. The letters row still
        // expects a valid debit total, and only the inf row expects an invalid one.
        const Totals t = totalsOf({line(1, dr, "0"), line(2, "0", cr)});
        QCOMPARE(isBalanced(t), balanced);
        // A side that reads as no finite number is no amount, never 0.
        QCOMPARE(t.debit.isValid(), dr != QLatin1String("inf"));
    }

    // Only a positive number clears the opposite side. Typing 500 into debit turns a credit of 200
    // into "0", while typing 0 or letters leaves the 200 in place.
    void typingClearsTheOtherSide_data()
    {
        QTest::addColumn<bool>("debitSide");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("other");
        QTest::newRow("500 into debit") << true << "500" << "0";
        QTest::newRow("0 into debit") << true << "0" << "200";
        QTest::newRow("letters into debit") << true << "ab" << "200";
        QTest::newRow("75 into credit") << false << "75" << "0";
    }
    void typingClearsTheOtherSide()
    {
        QFETCH(bool, debitSide);
        QFETCH(QString, typed);
        QFETCH(QString, other);
        // The line starts with 200 on the side that is not typed into, so that clearing it can be
        // seen.
        VoucherLine l = debitSide ? line(1, "0", "200") : line(1, "200", "0");
        if (debitSide)
            typeDebit(l, typed);
        else
            typeCredit(l, typed);
        QCOMPARE(debitSide ? l.credit : l.debit, other);
    }

    // A typed amount beyond the paisa is stored, and moves the balances, as shown.
    void postedToThePaisa()
    {
        TestEnv env;
        const Books b = books(env);
        const Outcome o = post(env, contra(b, "250.504"));
        QVERIFY(o.isDone());
        // Compared with == because QCOMPARE allows a small relative difference for doubles. 250.5
        // and 749.5 (1000 - 250.5) are exact in binary, so a strict comparison is fair here.
        QVERIFY(balance(env, b.bank) == 250.5);
        QVERIFY(balance(env, b.cash) == 749.5);
        for (const Row& r : env.query("SELECT amount FROM voucher_entries WHERE voucher_id = ?", {o.id}))
            QVERIFY(r.value("amount").toDouble() == 250.5);
    }

    void postNew()
    {
        TestEnv env;
        const Books b = books(env);
        const Outcome o = post(env, contra(b, "250.5"));
        QVERIFY(o.isDone());
        QCOMPARE(balance(env, b.bank), 250.5);
        QCOMPARE(balance(env, b.cash), 749.5);
        const Row v = env.query("SELECT * FROM vouchers WHERE id = ?", {o.id}).first();
        QCOMPARE(v.value("type").toString(), QString("Contra"));
        QCOMPARE(v.value("date").toString(), QString("2024-04-05"));
        QCOMPARE(v.value("ref_no").toString(), QString("C-1"));
        QCOMPARE(v.value("narration").toString(), QString("cash to bank"));
        QCOMPARE(v.value("branch_id").toInt(), 0);
        // A null posted_from marks a voucher made by hand. A filled one makes the voucher
        // read-only, as systemVoucherIsReadOnly() shows.
        QVERIFY(v.value("posted_from").isNull());
        // Ordering by id gives the order of insertion, so the checks below also prove that lines
        // are stored in the order of the entry.
        const Rows lines = env.query("SELECT type, amount, account_id FROM voucher_entries WHERE voucher_id = ? ORDER BY id",
                                     {o.id});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("type").toString(), QString("Dr"));
        QCOMPARE(lines[1].value("type").toString(), QString("Cr"));
    }

    // Edits undo the stored lines, then apply the new ones.
    void postEdit_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("bank");
        QTest::addColumn<double>("sales");
        // The first post leaves cash at 900 and bank at 100. Posting the same entry again must
        // undo that to 1000 and 0 before applying it; without the undo the result would be 800 and
        // 200.
        QTest::newRow("unchanged") << "same" << 900.0 << 100.0 << 0.0;
        QTest::newRow("100 to 150") << "raise" << 850.0 << 150.0 << 0.0;
        // The old bank line is taken back, so bank returns to 0, and sales receives the 100
        // instead.
        QTest::newRow("bank line moved to sales") << "move" << 900.0 << 0.0 << 100.0;
    }
    void postEdit()
    {
        QFETCH(QString, change);
        QFETCH(double, cash);
        QFETCH(double, bank);
        QFETCH(double, sales);
        TestEnv env;
        const Books b = books(env);
        VoucherEntry e = contra(b, "100");
        const qint64 id = post(env, e).id;
        e.id = id;
        // contra() returns a fresh entry without an id, so the id is set again; otherwise the
        // second post would not be an edit of the first voucher.
        if (change == "raise")
            e = contra(b, "150"), e.id = id;
        if (change == "move")
            e.lines[0].accountId = b.sales;
        QVERIFY(post(env, e).isDone());
        QCOMPARE(balance(env, b.cash), cash);
        QCOMPARE(balance(env, b.bank), bank);
        QCOMPARE(balance(env, b.sales), sales);
        // Two entries rather than four show that the old lines were replaced, and the single
        // voucher below shows that the edit made no second one.
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM voucher_entries WHERE voucher_id = ?", {id}).first().value("n").toInt(), 2);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toInt(), 1);
    }

    void systemVoucherIsReadOnly()
    {
        TestEnv env;
        const Books b = books(env);
        const qint64 v = env.insert("vouchers", {{"type", "Payment"}, {"date", "2024-04-05"}, {"posted_from", "Purchase Bill"}});
        // Inserted directly, without going through post(), so bank's current_balance stays at 0.
        // That is why the check at the end expects 0 and not 100.
        env.insert("voucher_entries", {{"voucher_id", v}, {"account_id", b.bank}, {"type", "Dr"}, {"amount", 100.0}});
        // The map gives names for account ids, and the last argument is the date to fall back on
        // when the stored one can't be read.
        const auto loaded = env.db([v, b](DatabaseHandle& db) {
            return loadVoucher(db, v, {{b.bank, "HDFC"}}, QDate(2025, 1, 1));
        });
        QVERIFY(loaded.found);
        QCOMPARE(loaded.postedFrom, QString("Purchase Bill"));
        QCOMPARE(readOnlyText(loaded.postedFrom),
                 QString("This voucher was posted from Purchase Bill and can't be edited here."));
        QCOMPARE(loaded.entry.lines.size(), 1);
        QCOMPARE(loaded.entry.lines[0].debit, QString("100.0"));
        QCOMPARE(loaded.entry.lines[0].accountName, QString("HDFC"));

        // The entry itself is valid, so the refusal can only come from the stored voucher being
        // posted from elsewhere.
        VoucherEntry e = contra(b, "150");
        e.id = v;
        const Outcome o = post(env, e);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, readOnlyText("Purchase Bill"));
        QCOMPARE(balance(env, b.bank), 0.0);
        QCOMPARE(balance(env, b.cash), 1000.0);
    }

    void missingVoucherIsNotWritten()
    {
        TestEnv env;
        const Books b = books(env);
        VoucherEntry e = contra(b, "10");
        // No voucher has this id. An edit of a missing voucher must not turn into an insert, nor
        // leave entries without a parent.
        e.id = 999;
        QVERIFY(post(env, e).isRefused());
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM voucher_entries").first().value("n").toInt(), 0);
        QCOMPARE(balance(env, b.cash), 1000.0);
    }

    void loadUnknownAccountAndBadDate()
    {
        TestEnv env;
        // No type is given and the date can't be parsed, so loading has to fall back to "Journal"
        // and to the date passed in.
        const qint64 v = env.insert("vouchers", {{"date", "not a date"}});
        env.insert("voucher_entries", {{"voucher_id", v}, {"account_id", 4242}, {"type", "Cr"}, {"amount", 1500}});
        const auto loaded = env.db([v](DatabaseHandle& db) { return loadVoucher(db, v, {}, QDate(2025, 2, 3)); });
        QCOMPARE(loaded.entry.type, QString("Journal"));
        QCOMPARE(loaded.entry.date, QDate(2025, 2, 3));
        QCOMPARE(loaded.entry.lines[0].accountName, QString("Unknown Account"));
        // The id is kept although no such account is known; only the name is replaced by a
        // placeholder.
        QCOMPARE(*loaded.entry.lines[0].accountId, qint64(4242));
        QCOMPARE(loaded.entry.lines[0].credit, QString("1500.0"));
        QCOMPARE(loaded.entry.lines[0].debit, QString("0"));
    }

    void registerTotals()
    {
        TestEnv env;
        const Books b = books(env);
        const qint64 receipt = env.insert("vouchers", {{"type", "Receipt"}, {"posted_from", "Sales Invoice"}});
        env.insert("voucher_entries", {{"voucher_id", receipt}, {"account_id", b.sales}, {"type", "Cr"}, {"amount", 80.0}});
        // This voucher has no entries at all. It must still be listed, with a total of 0.00.
        const qint64 salary = env.insert("vouchers", {{"type", "Payment"}, {"narration", "Salary Payment"}});
        const qint64 formMade = post(env, contra(b, "300")).id;
        const Rows rows = env.db([](DatabaseHandle& db) { return loadRegister(db); });
        QCOMPARE(rows.size(), 3);
        // The register lists the latest voucher first, so the rows come back in the reverse of the
        // order they were made above.
        QCOMPARE(rows[0].value("id").toLongLong(), formMade);
        // The voucher holds 300 on each side, and the total shows one side, not the sum of 600.
        QCOMPARE(totalText(rows[0].value("total_amount")), QString("₹300.00"));
        QCOMPARE(rows[1].value("id").toLongLong(), salary);
        QCOMPARE(totalText(rows[1].value("total_amount")), QString("₹0.00"));
        // A one-sided receipt shows its one line.
        QCOMPARE(totalText(rows[2].value("total_amount")), QString("₹80.00"));
        // The search ignores case: "PAY" finds the Payment voucher and "c-1" finds the reference
        // "C-1". An empty search keeps all rows.
        QCOMPARE(filterRegister(rows, "PAY").size(), 1);
        QCOMPARE(filterRegister(rows, "c-1").size(), 1);
        QCOMPARE(filterRegister(rows, "").size(), 3);
    }

    void badges_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("payment") << QVariant("Payment") << "PAYMENT" << QColor(0xE5, 0x39, 0x35);
        QTest::newRow("receipt") << QVariant("Receipt") << "RECEIPT" << QColor(0x43, 0xA0, 0x47);
        QTest::newRow("contra") << QVariant("Contra") << "CONTRA" << QColor(0xFB, 0x8C, 0x00);
        QTest::newRow("journal") << QVariant("Journal") << "JOURNAL" << QColor(0x7B, 0xAE, 0x37);
        // A null type is shown as a journal. Its toString() is an empty string, so typeColor()
        // must give the journal colour for that too.
        QTest::newRow("absent") << QVariant() << "JOURNAL" << QColor(0x7B, 0xAE, 0x37);
    }
    void badges()
    {
        QFETCH(QVariant, type);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(typeText(type), text);
        QCOMPARE(typeColor(type.toString()), colour);
    }

    // An amount that is not finite or is beyond the bound is refused at the
    // check and by the post, with nothing written.
    void outOfBoundAmounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message"); // empty: posted
        // A finite double, but far beyond the bound, so a test for finiteness alone would not stop
        // it.
        QTest::newRow("1e308") << "1e308" << "Enter a valid amount";
        QTest::newRow("inf") << "inf" << "Enter a valid amount";
        // The message is the one for an invalid amount, not the one for negative amounts, so the
        // finite check has to win over the sign check.
        QTest::newRow("-inf") << "-inf" << "Enter a valid amount";
        QTest::newRow("nan") << "nan" << "Enter a valid amount";
        QTest::newRow("overflow") << "1e999" << "Enter a valid amount";
        QTest::newRow("just over the bound") << "1000000000000.01" << "Enter a valid amount";
        // The bound is inclusive: 1000000000000 is posted, and one paisa more, in the row above,
        // is refused.
        QTest::newRow("the bound itself") << "1000000000000" << "";
        QTest::newRow("ordinary") << "250.50" << "";
    }
    void outOfBoundAmounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TestEnv env;
        const Books b = books(env);
        const VoucherEntry e = contra(b, amount);
        // The check is asked first without a database, then the post must refuse with the same
        // message, so neither relies on the other having been called.
        QCOMPARE(problemOf(e), message);
        const int vouchers = env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toInt();
        const Outcome out = post(env, e);
        if (message.isEmpty()) {
            QVERIFY(out.isDone());
            return;
        }
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, message);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toInt(), vouchers);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM voucher_entries").first().value("n").toInt(), 0);
        QCOMPARE(balance(env, b.cash), 1000.0);
        QCOMPARE(balance(env, b.bank), 0.0);
    }

    // Lines each within the bound whose total is beyond it.
    void totalBeyondTheBound()
    {
        TestEnv env;
        const Books b = books(env);
        VoucherEntry e = contra(b, "600000000000");
        // Each line is 600000000000, within the bound, but each side adds up to 1200000000000. The
        // sides are equal, so only the bound on the total can refuse this.
        e.lines = {line(b.bank, "600000000000", "0"), line(b.sales, "600000000000", "0"),
                   line(b.cash, "0", "600000000000"), line(b.cash, "0", "600000000000")};
        QCOMPARE(problemOf(e), QString("Enter a valid amount"));
        QVERIFY(post(env, e).isRefused());
        QCOMPARE(balance(env, b.cash), 1000.0);
    }

    // An edit of a voucher whose stored line holds an Inf is refused: undoing
    // it would leave the balances at Inf or NaN.
    void editOfStoredInfVoucherIsRefused()
    {
        TestEnv env;
        const Books b = books(env);
        const Outcome first = post(env, contra(b, "100"));
        QVERIFY(first.isDone());
        // The stored amount is changed by SQL because post() refuses such a value. Only the debit
        // row is touched.
        env.exec(QStringLiteral("UPDATE voucher_entries SET amount = 1e999 WHERE voucher_id = %1 AND type = 'Dr'")
                     .arg(first.id));
        VoucherEntry edit = contra(b, "50");
        edit.id = first.id;
        const Outcome out = post(env, edit);
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, Bounds::storedInvalid("amount of line 1"));
        // The balances are still those of the first post, 1000 - 100 and 0 + 100, so neither the
        // undo nor the new 50 was applied.
        QCOMPARE(balance(env, b.cash), 900.0);
        QCOMPARE(balance(env, b.bank), 100.0);
        // The register shows a text in place of a total that is not finite, rather than formatting
        // it as money.
        QCOMPARE(totalText(QVariant(std::numeric_limits<double>::infinity())), QString("Invalid amount"));
    }
};

// Supplies main() and runs the private slots, pairing each with the _data slot of the same name.
// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestVoucherService)
#include "tst_voucher_service.moc"
