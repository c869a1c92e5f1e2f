/*
 * Checks the bookkeeping reads and postings against figures worked out by hand or by SQL: the day
 * book, the cash and bank book, the party ledger and account interest. Tests that need a database
 * build their own TestEnv, insert accounts first because lines refer to them by id, then call the
 * service inside env.db and compare the result. The cash and bank totals and the interest
 * calculation are also fed plain Rows, with no database. Day book and interest posting work on the
 * ledgers table, while the party ledger reads party_ledgers, so a line seeded in one is not seen
 * through the other.
 */
#include "services/books_service.h"
#include "services/format.h"
#include "support/test_env.h"

#include <QtTest>

using namespace BooksService;

namespace {

// Returns the new account's id, which the lines inserted later need. The side is a QVariant so
// that a test can pass "Dr", "Cr", an empty text or no value, cases the service tells apart.
qint64 account(TestEnv& env, const QString& name, const QString& type, double opening, const QVariant& side)
{
    Row r{{"name", name}, {"type", type}, {"opening_balance", opening}};
    r.insert("opening_balance_type", side);
    return env.insert("accounts", r);
}

// The fixed fields are written over a copy of the extra ones, so an account, date or amount given
// in "more" is replaced by the argument. The date is a QVariant and is not checked here, which
// lets tests store text that is no date; nor is the account id, so a line may point to no account.
qint64 ledgerLine(TestEnv& env, qint64 accountId, const QVariant& date, double dr, double cr, const Row& more = {})
{
    Row r = more;
    r.insert("account_id", accountId);
    r.insert("date", date);
    r.insert("debit", dr);
    r.insert("credit", cr);
    return env.insert("ledgers", r);
}

// The day whose book is opened. The seeded dates are placed around it and the SQL in
// daybookOpeningSumsAsSql repeats it as a literal, so moving it means changing those too.
const QDate kDay(2024, 4, 5);

} // namespace

// QtTest runs a slot once for each row of its _data partner, calling the function anew each time.
// A TestEnv made inside the function therefore starts fresh for each row, and no row sees
// another's accounts or lines.
class TestBooksService : public QObject {
    Q_OBJECT
private slots:
    // ---- day book ----
    void daybookOpening_data()
    {
        QTest::addColumn<double>("cashOpening");
        QTest::addColumn<QString>("bankSide");
        QTest::addColumn<double>("cashDebitBefore");
        QTest::addColumn<double>("cashCreditBefore");
        QTest::addColumn<double>("opening");
        QTest::addColumn<QString>("label");
        // Debit counts up and credit down, across cash and bank together. With a bank opening of
        // 300 the rows give 1000 - 300 + 200 = 900, 1000 + 300 = 1300 and 100 + 300 - 550 = -150.
        // The label turns to overdraft for the negative figure.
        QTest::newRow("liquidity") << 1000.0 << "Cr" << 200.0 << 0.0 << 900.0 << "OPENING LIQUIDITY (DR)";
        QTest::newRow("bank Dr") << 1000.0 << "Dr" << 0.0 << 0.0 << 1300.0 << "OPENING LIQUIDITY (DR)";
        QTest::newRow("overdraft") << 100.0 << "Dr" << 0.0 << 550.0 << -150.0 << "OPENING OVERDRAFT (CR)";
    }
    void daybookOpening()
    {
        QFETCH(double, cashOpening);
        QFETCH(QString, bankSide);
        QFETCH(double, cashDebitBefore);
        QFETCH(double, cashCreditBefore);
        QFETCH(double, opening);
        QFETCH(QString, label);
        TestEnv env;
        const qint64 cash = account(env, "Cash", "Cash", cashOpening, "Dr");
        account(env, "HDFC", "Bank", 300, bankSide);
        const qint64 customer = account(env, "Ravi", "Customer", 5000, "Dr");
        ledgerLine(env, cash, "2024-04-04", cashDebitBefore, cashCreditBefore);
        // The odd amounts of this and the following lines make a wrongly counted line easy to
        // recognise in a failed opening. The blank, slashed and 30 February dates all sort before
        // 2024-04-05 as text, so a bare text comparison would add them in; they must be left out
        // because they do not read as days.
        ledgerLine(env, cash, "2024-04-06", 7777, 0);   // after the day
        ledgerLine(env, customer, "2024-04-01", 999, 0); // not cash or bank
        ledgerLine(env, cash, "", 5555, 0);              // no date
        ledgerLine(env, cash, "04/04/2024", 4444, 0);    // does not read
        ledgerLine(env, cash, "2024-02-30", 3333, 0);    // no such day
        const Daybook d = env.db([](DatabaseHandle& db) { return loadDaybook(db, kDay); });
        QCOMPARE(d.openingBalance.rupees(), opening);
        QCOMPARE(daybookOpeningLabel(d.openingBalance), label);
        // No line is dated on the day itself, so the lines with unreadable dates must not turn up
        // among its entries either.
        QVERIFY(d.entries.isEmpty());
    }

    // The opening is the SQL sum of the earlier cash and bank lines whose
    // date reads, to the last bit, however the dates repeat, fail to read or
    // the amounts are stored.
    void daybookOpeningSumsAsSql_data()
    {
        QTest::addColumn<QVariantList>("dates"); // one line per date, cash and bank in turn
        QTest::addColumn<QVariantList>("debits");
        QTest::addColumn<QVariantList>("credits");
        QVariantList dates, debits, credits;
        // Sixty lines over seven dates, 1 to 7 March, so each date repeats for both accounts.
        // Amounts such as 0.17 have no exact binary form, which makes the sum depend on the order
        // and grouping of the additions; a sum built per date could differ in its last bits from
        // one SQL SUM.
        for (int i = 0; i < 60; ++i) {
            dates << QString("2024-03-%1").arg(1 + i % 7, 2, 10, QChar('0'));
            debits << 0.1 * (i % 11) + 0.07;
            credits << 0.3 * (i % 5) + 0.01;
        }
        QTest::newRow("paise over repeated dates") << dates << debits << credits;
        // Only a real day followed by nothing, a blank or a T counts. "2024-03-01T09:15:00" and
        // "2024-03-01 09:15" are in, while "2024-03-01x" and both kinds of 30 February or slashed
        // text are out. The repeated bad dates check that a date refused once is refused again.
        QTest::newRow("dates that do not read")
            << QVariantList{"2024-03-01", "2024-02-30", "2024-02-30", "2024-03-01T09:15:00", "2024-03-01 09:15",
                            "2024-03-01x", "04/03/2024", "", QVariant(20240301), QVariant(2460000.5), "2024-03-02",
                            "2024-02-30"}
            << QVariantList{10.1, 20.2, 30.3, 40.4, 50.5, 60.6, 70.7, 80.8, 90.9, 11.11, 12.12, 13.13}
            << QVariantList{0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3};
        // 1900 and 2023 have no 29 February, 2000 and 2024 do. The eleventh character decides the
        // next cases: a trailing blank is accepted, a trailing tab is not. "2023-1-01" lacks the
        // two-digit month and does not count.
        QTest::newRow("calendar edges")
            << QVariantList{"0000-02-29", "1900-02-29", "2000-02-29", "2023-02-29", "2024-02-29", "2023-13-01",
                            "2023-00-10", "2023-01-00", "2023-04-31", "2023-01-01\t", "2023-01-01 ", "2023-1-01"}
            << QVariantList{1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, 11.5, 12.5}
            << QVariantList{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2};
        // SQLite's SUM takes the leading number of a text and skips nulls. The debits add up to 12
        // + 5.25 + 100 = 117.25 and the credits to 0.5 + 0 + 0.25 = 0.75, and the service has to
        // read the stored values the same way.
        QTest::newRow("amounts stored as text and null")
            << QVariantList{"2024-03-01", "2024-03-01", "2024-03-02", "2024-03-03"}
            << QVariantList{"12abc", 5.25, QVariant(), "1e2"} << QVariantList{0.5, "", 0.25, QVariant()};
    }
    void daybookOpeningSumsAsSql()
    {
        QFETCH(QVariantList, dates);
        QFETCH(QVariantList, debits);
        QFETCH(QVariantList, credits);
        TestEnv env;
        const qint64 funds[] = {account(env, "Cash", "Cash", 1000.35, "Dr"), account(env, "HDFC", "Bank", 250.1, "Cr")};
        // The openings alone, before any line.
        Money expected = env.db([](DatabaseHandle& db) { return loadDaybook(db, kDay); }).openingBalance;
        // Lines alternate between cash and bank. The starting figure was read through loadDaybook
        // before any line existed, so the comparison below tests just what the lines add.
        for (int i = 0; i < dates.size(); ++i)
            env.insert("ledgers", {{"account_id", funds[i % 2]}, {"date", dates[i]}, {"debit", debits[i]},
                                   {"credit", credits[i]}});
        // The '+0 days' modifier makes SQLite normalise the date: 2024-02-30 becomes 2024-03-01,
        // no longer equals its own text and drops out. The last condition admits a longer value
        // only when a blank or T follows the ten characters.
        const Rows sums = env.query(
            "SELECT SUM(debit) AS dr, SUM(credit) AS cr FROM ledgers WHERE account_id IN "
            "(SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < '2024-04-05' "
            "AND date(substr(date, 1, 10), '+0 days') = substr(date, 1, 10) "
            "AND (length(date) = 10 OR substr(date, 11, 1) IN (' ', 'T'))");
        // Each sum becomes Money before the subtraction, and that order matters once amounts are
        // whole paise: 0.006 less 0.004 is one paisa when each side is rounded first, but nothing
        // when the difference is.
        expected += Money::fromRupees(Format::readNumber(sums[0].value("dr")))
                    - Money::fromRupees(Format::readNumber(sums[0].value("cr")));
        const Daybook d = env.db([](DatabaseHandle& db) { return loadDaybook(db, kDay); });
        QVERIFY2(d.openingBalance == expected,
                 qPrintable(QString("%1 != %2").arg(d.openingBalance.paise()).arg(expected.paise())));
    }

    // A stored date reads as Qt reads its first ten characters as yyyy-MM-dd,
    // followed by nothing, a blank or a T.
    void readDayAsQtReadsIt_data()
    {
        QTest::addColumn<QString>("text");
        // Each row is named after its own text, so a failure shows the value at fault. The text
        // passes through fromUtf8 because one case has full-width digits, which are not ASCII.
        for (const char* t : {"2024-04-05", " 2024-04-05 ", "2024-04-05 10:30", "2024-04-05T10:30", "2024-04-05x",
                              "2024-02-29", "2023-02-29", "2024-04-31", "2024-13-01", "2024-00-01", "2024-01-00",
                              "0000-01-01", "0001-01-01", "9999-12-31", "2024-4-05", "2024/04/05", "+024-04-05",
                              "-024-04-05", "2024-04-0x", "２０２４-04-05", "2024-04-05	", "", "2024-04"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void readDayAsQtReadsIt()
    {
        QFETCH(QString, text);
        // Trimming comes first, so blanks or a tab around a date do no harm. The size test must
        // stay ahead of at(10), which is out of range for a ten-character text. "2024-04-05x" has
        // a good date in front but is refused for its eleventh character.
        const QString t = text.trimmed();
        std::optional<QDate> expected;
        if (t.size() >= 10 && (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T'))) {
            const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                expected = d;
        }
        QCOMPARE(readDay(text), expected);
    }

    void daybookDay()
    {
        TestEnv env;
        const qint64 cash = account(env, "Cash", "Cash", 1000, "Dr");
        const qint64 customer = account(env, "Ravi", "Customer", 0, "Dr");
        ledgerLine(env, customer, "2024-04-05", 300, 0, {{"particulars", "Sale"}, {"voucher_type", "Sales"}, {"voucher_no", "S-9"}});
        // This line has neither particulars nor voucher fields: its notes must stand in for the
        // particulars, and ref_type with ref_id for the voucher type and number.
        ledgerLine(env, cash, "2024-04-05 10:30:00", 0, 120.5, {{"notes", "Old note"}, {"ref_type", "Payment"}, {"ref_id", "7"}});
        // No account has this id. The line must still be listed, under a fallback name, rather
        // than vanish for want of a matching account. Without a voucher number its reference is
        // the type alone.
        ledgerLine(env, 4242, "2024-04-05", 0, 0, {{"particulars", "Interest Applied"}, {"voucher_type", "Journal"}});
        // The day is followed by a letter, so the line is refused: three entries remain and its 50
        // is missing from the debit total of 300.
        ledgerLine(env, cash, "2024-04-05junk", 50, 0);
        const Daybook d = env.db([](DatabaseHandle& db) { return loadDaybook(db, kDay); });
        QCOMPARE(d.openingBalance.rupees(), 1000.0); // the day's own cash line is not opening
        QCOMPARE(d.entries.size(), 3);
        QCOMPARE(d.totalDebit.rupees(), 300.0);
        QCOMPARE(d.totalCredit.rupees(), 120.5);
        // Entries come last inserted first. The second line carries a time of day yet stays in the
        // middle, so the time does not move it ahead.
        QCOMPARE(d.entries.value(0, "account_name").toString(), QString("Unknown Account"));
        QCOMPARE(referenceText(d.entries.row(0)), QString("Journal"));
        QCOMPARE(d.entries.value(1, "particulars").toString(), QString("Old note"));
        QCOMPARE(referenceText(d.entries.row(1)), QString("Payment • 7"));
        QCOMPARE(d.entries.value(2, "account_name").toString(), QString("Ravi"));
        QCOMPARE(referenceText(d.entries.row(2)), QString("Sales • S-9"));
    }

    // ---- cash and bank book ----
    void cashBank_data()
    {
        QTest::addColumn<QVariant>("bankSide");
        QTest::addColumn<double>("bankTotal");
        QTest::addColumn<double>("liquidity");
        QTest::addColumn<QString>("shownSide");
        // The side gives the bank's 2000 its sign before it joins the 5000 of cash: 5000 - 2000 =
        // 3000 for credit, 5000 + 2000 = 7000 for debit. An empty side counts as credit but is
        // shown as stored, unlike an absent one, which is shown as "Dr".
        QTest::newRow("Cr bank") << QVariant("Cr") << -2000.0 << 3000.0 << "Cr";
        QTest::newRow("absent side is Dr") << QVariant() << 2000.0 << 7000.0 << "Dr";
        QTest::newRow("empty side is credit") << QVariant("") << -2000.0 << 3000.0 << "";
    }
    void cashBank()
    {
        QFETCH(QVariant, bankSide);
        QFETCH(double, bankTotal);
        QFETCH(double, liquidity);
        QFETCH(QString, shownSide);
        Row bank{{"id", 2}, {"name", "HDFC"}, {"type", "Bank"}, {"current_balance", 2000.0}};
        if (bankSide.isValid())
            bank.insert("current_balance_type", bankSide);
        // Types match by exact case, so the account of type "cash" is left out along with the
        // customer, and its 9 does not reach the cash total. The bank is second of the two that
        // remain.
        const Rows accounts{
            {{"id", 3}, {"name", "Cash"}, {"type", "Cash"}, {"current_balance", 5000.0}, {"current_balance_type", "Dr"}},
            bank,
            {{"id", 1}, {"name", "cash"}, {"type", "cash"}, {"current_balance", 9.0}},
            {{"id", 4}, {"name", "Ravi"}, {"type", "Customer"}, {"current_balance", 9.0}}};
        const CashBankBook b = computeCashBankBook(accounts);
        QCOMPARE(b.accounts.size(), 2);
        QCOMPARE(b.cashTotal.rupees(), 5000.0);
        QCOMPARE(b.bankTotal.rupees(), bankTotal);
        QCOMPARE(b.liquidity.rupees(), liquidity);
        QCOMPARE(balanceSide(b.accounts[1]), shownSide);
    }

    void cashBankReadsLiveBalances()
    {
        TestEnv env;
        env.insert("accounts", {{"name", "Cash"}, {"type", "Cash"}, {"current_balance", -400.0}});
        env.insert("accounts", {{"name", "SBI"}, {"type", "Bank"}, {"current_balance", 100.0}});
        const CashBankBook b = env.db([](DatabaseHandle& db) { return loadCashBankBook(db); });
        QCOMPARE(b.accounts.first().value("name").toString(), QString("SBI")); // newest first
        // A negative stored balance keeps its sign: -400 + 100 = -300.
        QCOMPARE(b.liquidity.rupees(), -300.0);
    }

    // ---- party ledger ----
    void partyLedgerOpening_data()
    {
        QTest::addColumn<QVariant>("side");
        QTest::addColumn<double>("opening");
        QTest::addColumn<QString>("openingType");
        // The opening comes back as a positive amount with its side apart, so a credit of 100 is
        // 100 and "Cr", not -100. Only the exact text "Dr" or no value at all counts as debit.
        QTest::newRow("Dr") << QVariant("Dr") << 100.0 << "Dr";
        QTest::newRow("absent counts as Dr") << QVariant() << 100.0 << "Dr";
        QTest::newRow("Cr") << QVariant("Cr") << 100.0 << "Cr";
        QTest::newRow("empty is credit") << QVariant("") << 100.0 << "Cr";
        QTest::newRow("lower-case dr is credit") << QVariant("dr") << 100.0 << "Cr";
    }
    void partyLedgerOpening()
    {
        QFETCH(QVariant, side);
        QFETCH(double, opening);
        QFETCH(QString, openingType);
        TestEnv env;
        const qint64 a = account(env, "Ravi", "Customer", 100, side);
        // Sets NULL outright, so the case holds whatever the insert stored for a side without a
        // value.
        if (!side.isValid())
            env.exec(QString("UPDATE accounts SET opening_balance_type = NULL WHERE id = %1").arg(a));
        const PartyLedger l = env.db([a](DatabaseHandle& db) {
            return loadPartyLedger(db, a, QDate(2025, 4, 1), QDate(2025, 4, 17));
        });
        QVERIFY(l.accountFound);
        QCOMPARE(l.accountName, QString("Ravi"));
        QCOMPARE(l.openingBalance.rupees(), opening);
        QCOMPARE(l.openingType, openingType);
    }

    void partyLedgerRunning()
    {
        TestEnv env;
        const qint64 a = account(env, "Ravi", "Customer", 5000, "Cr");
        const qint64 other = account(env, "Other", "Customer", 0, "Dr");
        // Each line is stored with a running balance of 0 and side "Dr". Those values are wrong
        // for most of these lines, so the figures checked below show that the read works the
        // balances out itself.
        auto line = [&](qint64 acc, const QString& date, double dr, double cr) {
            return env.insert("party_ledgers", {{"account_id", acc}, {"date", date}, {"debit", dr}, {"credit", cr},
                                                {"running_balance", 0.0}, {"balance_type", "Dr"}});
        };
        line(a, "2025-03-31", 1000, 0);                    // folded into the opening: 4000 Cr
        // Inserted before the two lines of 1 April but expected after them: entries go by date,
        // and lines of one date keep the order they were inserted in. Both end dates of the range
        // are included; 18 April falls outside.
        const qint64 later = line(a, "2025-04-17", 0, 500); // the end date, listed last
        const qint64 first = line(a, "2025-04-01", 6000, 0);
        const qint64 second = line(a, "2025-04-01", 0, 2000);
        line(a, "2025-04-18", 99, 0);
        line(other, "2025-04-02", 99, 0);
        // Another account's ledger read just before on the same connection
        // leaves nothing behind in the statements the read keeps.
        const PartyLedger l = env.db([a, other](DatabaseHandle& db) {
            // The test macros return nothing, so they cannot be used in a lambda that returns a
            // value. A wrong first read hands back an empty ledger instead, and the checks below
            // then fail.
            const PartyLedger before = loadPartyLedger(db, other, QDate(2025, 4, 2), QDate(2025, 4, 2));
            if (before.entries.size() != 1 || before.accountName != QLatin1String("Other"))
                return PartyLedger{};
            return loadPartyLedger(db, a, QDate(2025, 4, 1), QDate(2025, 4, 17));
        });
        QVERIFY(l.accountFound);
        QCOMPARE(l.openingBalance.rupees(), 4000.0);
        QCOMPARE(l.openingType, QString("Cr"));
        QCOMPARE(l.entries.size(), 3);
        const QList<qint64> ids{first, second, later};
        // From 4000 Cr, a debit of 6000 gives 2000 Dr, a credit of 2000 gives 0, and a credit of
        // 500 gives 500 Cr. Balances are shown without a sign, and a zero balance is "Dr".
        const QList<double> balances{2000.0, 0.0, 500.0};
        const QStringList sides{"Dr", "Dr", "Cr"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(l.entries.value(i, "id").toLongLong(), ids[i]);
            QCOMPARE(l.entries.value(i, "running_balance").toDouble(), balances[i]);
            QCOMPARE(l.entries.value(i, "balance_type").toString(), sides[i]);
        }
    }

    // 0.3 less 0.1 less 0.2 is nothing: a binary residue below 0 must not
    // turn the balance to "Cr".
    void partyLedgerRunsInPaise()
    {
        TestEnv env;
        const qint64 a = account(env, "Ravi", "Customer", 0, "Dr");
        for (const auto& [dr, cr] : {std::pair{0.3, 0.0}, std::pair{0.0, 0.1}, std::pair{0.0, 0.2}})
            env.insert("party_ledgers", {{"account_id", a}, {"date", "2025-04-02"}, {"debit", dr}, {"credit", cr}});
        const PartyLedger l = env.db([a](DatabaseHandle& db) {
            return loadPartyLedger(db, a, QDate(2025, 4, 1), QDate(2025, 4, 17));
        });
        QCOMPARE(l.entries.size(), 3);
        // Compared with == because QCOMPARE allows doubles a small difference. In plain doubles
        // 0.3 - 0.1 is 0.19999999999999998, so the exact 0.2 checked below also needs the sum to
        // run in paise.
        QVERIFY(l.entries.value(2, "running_balance").toDouble() == 0.0);
        QCOMPARE(l.entries.value(2, "balance_type").toString(), QString("Dr"));
        QVERIFY(l.entries.value(1, "running_balance").toDouble() == 0.2);
    }

    void partyLedgerUnknownAccount()
    {
        TestEnv env;
        const PartyLedger l = env.db([](DatabaseHandle& db) {
            return loadPartyLedger(db, 999, QDate(2025, 4, 1), QDate(2025, 4, 17));
        });
        // An unknown id is an answer, not an error: not found, no entries and a zero opening on
        // the debit side.
        QVERIFY(!l.accountFound);
        QCOMPARE(l.openingBalance.rupees(), 0.0);
        QCOMPARE(l.openingType, QString("Dr"));
        QVERIFY(l.entries.isEmpty());
        QCOMPARE(defaultLedgerStart(QDate(2025, 4, 17)), QDate(2025, 4, 1));
    }

    // ---- interest ----
    void interestThreeChanges()
    {
        const Row acc{{"id", 7}, {"opening_balance", 10000.0}, {"opening_balance_type", "Dr"}};
        // The lines are out of date order and must be sorted first. The third has its account id
        // and debit as text and a null credit, and still counts.
        const Rows lines{{{"account_id", 7}, {"date", "2024-04-20"}, {"debit", 0.0}, {"credit", 20000.0}},
                         {{"account_id", 7}, {"date", "2024-04-10"}, {"debit", 5000.0}, {"credit", 0.0}},
                         {{"account_id", "7"}, {"date", "2024-05-01"}, {"debit", "3000"}, {"credit", QVariant()}},
                         {{"account_id", 7}, {"date", "2024-05-12"}, {"debit", 99999.0}}, // after as-on
                         {{"account_id", 8}, {"date", "2024-04-15"}, {"debit", 99999.0}}};
        // The opening of 10000 becomes 15000 Dr on 10 April, 5000 Cr on the 20th and 2000 Cr on 1
        // May. Each balance earns balance * days * rate / 36500, as in 15000 * 10 * 12 / 36500 =
        // 49.32. The first period starts at the first line, and the rate is read despite its
        // blanks.
        const InterestResult r =
            calculateInterest(acc, lines, " 12 ", QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
        QCOMPARE(r.table.size(), 3);
        const QStringList from{"10/04/2024", "20/04/2024", "01/05/2024"};
        const QStringList to{"20/04/2024", "01/05/2024", "11/05/2024"};
        const QList<int> days{10, 11, 10};
        const QStringList balances{"15000.00", "5000.00", "2000.00"};
        const QStringList types{"Dr", "Cr", "Cr"};
        const QStringList interest{"49.32", "18.08", "6.58"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.table[i].value("from_date").toString(), from[i]);
            QCOMPARE(r.table[i].value("to_date").toString(), to[i]);
            QCOMPARE(r.table[i].value("days").toInt(), days[i]);
            QCOMPARE(r.table[i].value("balance").toString(), balances[i]);
            QCOMPARE(r.table[i].value("type").toString(), types[i]);
            QCOMPARE(r.table[i].value("interest").toString(), interest[i]);
        }
        // The three rounded figures would add up to 73.98, while the true sum is about 73.97.
        // Debit and credit periods both add to the total; the side is told apart by finalType.
        QVERIFY(qAbs(r.total - 2700000.0 / 36500.0) < 1e-9); // unrounded sum
        QCOMPARE(r.finalType, QString("Cr"));
    }

    void interestFromFirstApril_data()
    {
        QTest::addColumn<QDateTime>("asOn");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("interest");
        // Without lines one period runs from the latest 1 April to the as-on date: 10000 * 60 * 12
        // / 36500 = 197.26. The 15:00 case must not add to the 60 days. A rate that is no number
        // counts as 0, yet the period is still listed.
        QTest::newRow("31 May") << QDateTime(QDate(2024, 5, 31), QTime(0, 0)) << "12" << "01/04/2024" << 60 << "197.26";
        QTest::newRow("time of day of an unpicked date") << QDateTime(QDate(2024, 5, 31), QTime(15, 0)) << "12"
                                                         << "01/04/2024" << 60 << "197.26";
        QTest::newRow("January: the year before") << QDateTime(QDate(2025, 1, 15), QTime(0, 0)) << "12"
                                                   << "01/04/2024" << 289 << "950.14";
        QTest::newRow("rate 0") << QDateTime(QDate(2024, 5, 31), QTime(0, 0)) << "abc" << "01/04/2024" << 60 << "0.00";
    }
    void interestFromFirstApril()
    {
        QFETCH(QDateTime, asOn);
        QFETCH(QString, rate);
        QFETCH(QString, from);
        QFETCH(int, days);
        QFETCH(QString, interest);
        const Row acc{{"id", 7}, {"opening_balance", 10000.0}, {"opening_balance_type", "Dr"}};
        const InterestResult r = calculateInterest(acc, {}, rate, asOn);
        QCOMPARE(r.table.size(), 1);
        QCOMPARE(r.table[0].value("from_date").toString(), from);
        QCOMPARE(r.table[0].value("days").toInt(), days);
        QCOMPARE(r.table[0].value("interest").toString(), interest);
        QCOMPARE(r.finalType, QString("Dr"));
    }

    void interestEdges()
    {
        const Row acc{{"id", 7}, {"opening_balance", 0.0}, {"opening_balance_type", "Dr"}};
        const QDateTime asOn(QDate(2024, 5, 31), QTime(0, 0));
        // a zero balance earns nothing; a line on the as-on date only turns the side
        const InterestResult r = calculateInterest(
            acc, {{{"account_id", 7}, {"date", "2024-05-31"}, {"credit", 500.0}}}, "12", asOn);
        QVERIFY(r.table.isEmpty());
        QCOMPARE(r.total, 0.0);
        QCOMPARE(r.finalType, QString("Cr"));
        // a counted line whose date does not read fails the calculation
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 calculateInterest(acc, {{{"account_id", 7}, {"date", "2024-13-01x"}}}, "12",
                                                   QDateTime(QDate(2025, 1, 1), QTime(0, 0))));
        // a negative rate gives a negative total
        const Row owed{{"id", 7}, {"opening_balance", 1000.0}, {"opening_balance_type", "Cr"}};
        // The rate's sign goes into the interest, here 1000 * 60 * -5 / 36500 = -8.22, while the
        // row's side still follows the balance.
        const InterestResult neg = calculateInterest(owed, {}, "-5", asOn);
        QVERIFY(neg.total < 0);
        QCOMPARE(neg.table[0].value("type").toString(), QString("Cr"));
    }

    // Interest is posted at the paisa figure the confirmation shows,
    // rounded half away from zero as every figure of the books; an
    // interest that rounds to nothing posts nothing.
    void interestPosting_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("shown");  // the confirmation's figure; empty: refused
        QTest::addColumn<double>("posted");
        QTest::newRow("a credit balance's interest") << 12.3456789 << "Cr" << "12.35" << 12.35;
        QTest::newRow("a debit balance's interest") << 7.891 << "Dr" << "7.89" << 7.89;
        // The double nearest 2.675 lies slightly below it, so plain two-decimal formatting would
        // give 2.67. The next row, 0.125, is exact in binary and would become 0.12 under rounding
        // to even.
        QTest::newRow("half a paisa, rounded up") << 2.675 << "Dr" << "2.68" << 2.68;
        QTest::newRow("an eighth of a rupee") << 0.125 << "Cr" << "0.13" << 0.13;
        QTest::newRow("less than half a paisa") << 0.004 << "Dr" << "" << 0.0;
        QTest::newRow("none") << 0.0 << "Dr" << "" << 0.0;
    }
    void interestPosting()
    {
        QFETCH(double, total);
        QFETCH(QString, side);
        QFETCH(QString, shown);
        QFETCH(double, posted);
        TestEnv env;
        const qint64 a = account(env, "Ravi", "Customer", 1000, "Cr");
        // A balance unlike any posted figure, so the check at the end can tell that posting left
        // it alone.
        env.exec(QString("UPDATE accounts SET current_balance = 250 WHERE id = %1").arg(a));
        const Outcome o = env.db([&](DatabaseHandle& db) { return postInterest(db, 1, a, QDate(2024, 5, 31), total, side); });
        // A refusal must leave nothing behind: the ledger stays empty as well as the message being
        // given.
        if (shown.isEmpty()) {
            QVERIFY(o.isRefused());
            QCOMPARE(o.message, QString("Nothing to post."));
            QCOMPARE(env.query("SELECT COUNT(*) AS n FROM ledgers").first().value("n").toInt(), 0);
            return;
        }
        QVERIFY(o.isDone());
        QCOMPARE(interestConfirmText(total, "Ravi"),
                 QString("This will post ₹%1 as interest to Ravi's ledger. Proceed?").arg(shown));
        const Row line = env.query("SELECT * FROM ledgers WHERE id = ?", {o.id}).first();
        QCOMPARE(line.value("date").toString(), QString("2024-05-31"));
        QCOMPARE(line.value("particulars").toString(), QString("Interest Applied"));
        QCOMPARE(line.value("voucher_type").toString(), QString("Journal"));
        // The stored double is exactly the one of the figure shown.
        QVERIFY2(line.value(side == "Dr" ? "debit" : "credit").toDouble() == posted,
                 qPrintable(QString::number(line.value(side == "Dr" ? "debit" : "credit").toDouble(), 'g', 17)));
        // Checks the data row itself: the posted double and the text shown must be the same
        // figure.
        QCOMPARE(QString::number(posted, 'f', 2), shown);
        QCOMPARE(line.value(side == "Dr" ? "credit" : "debit").toDouble(), 0.0);
        // Posting writes a ledger line and nothing more: the account's current balance stays at
        // 250, and no voucher is made although the line calls itself a Journal.
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = ?", {a}).first().value("current_balance").toDouble(), 250.0);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM vouchers").first().value("n").toInt(), 0);
        // the posted line counts in the next calculation
        const Rows lines = env.db([a](DatabaseHandle& db) { return loadInterestLines(db, a); });
        QCOMPARE(lines.size(), 1);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// slots to be found and linked.
QTEST_MAIN(TestBooksService)
#include "tst_books_service.moc"
