/*
 * Checks the figures of the Statements loaders against small books written row by row into a test
 * database. A test that loads a statement makes its own Books, inserts accounts, bills, stock,
 * advances or payslips as raw rows, then calls a loader through env.db and compares what comes
 * back. The rows have to be in before the loader is called, as the statement is worked out from
 * what the tables hold at that moment. The tests share only the group ids and a fixed present
 * time, so none depends on what another left behind. Two tests need no books and call the rules
 * for an account's side directly.
 */
#include "services/statements_service.h"
#include "services/voucher_service.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QtTest>

#include <bit>

using namespace Statements;

namespace {

// The "today" given to the outstanding and receivables loaders, fixed so that ages and interest
// come out the same on any day the tests run. day() counts back from it, so moving it shifts the
// expected figures: 2025-05-01 is 45 days old only as seen from 2025-06-15.
const QDateTime kNow(QDate(2025, 6, 15), QTime(10, 0));

// Seeded account groups (ids from the pre-built chart).
constexpr int kSundryDebtors = 11;
// The tests look this group up by its stored name, Cash-in-Hand, which also puts it ahead of the
// two Sundry groups in the trial balance.
constexpr int kCash = 13;
constexpr int kCapital = 26;
constexpr int kSundryCreditors = 19;
// Accounts of this group are expected in the profit and loss's indirectExpenses list too, beside
// those of kIndirectExpenses; see Freight Inward in profitAndLossLists.
constexpr int kDirectExpenses = 3;
constexpr int kIndirectExpenses = 2;
constexpr int kIndirectIncome = 4;

// One set of books for one test, with helpers that write rows and helpers that load statements.
// The rows are inserted as they are, without the services that would post them: a bill does not
// move its party's balance, so a test that needs both sets both. In ageingBuckets a balance of 100
// with a bill of 100 still ages as 100.
struct Books {
    TestEnv env;

    // side: a text, or an invalid QVariant for a null side.
    qint64 account(const QString& name, const QVariant& group, double balance, const QVariant& side = QStringLiteral("Dr"),
                   const Row& more = {})
    {
        // The extra columns go in first and the arguments are set over them, so more is for
        // columns that have no argument here, such as city_id or phone.
        Row r = more;
        r.insert("name", name);
        // Every account made here has the type Both, so in tests that use this helper the stored
        // side, not the type, decides between customer and supplier.
        r.insert("type", "Both");
        r.insert("account_group_id", group);
        r.insert("current_balance", balance);
        // The column is named in the row even when the side is null, which stores a real null.
        // That differs from leaving it out: suppliersStandOnTheCreditSide leaves it out to have
        // the side follow from the type, while a null written here reads as Dr.
        r.insert("current_balance_type", side.isValid() ? side : QVariant());
        return env.insert("accounts", r);
    }
    // The account is a QVariant so that a bill can have no party, or an id such as 999 that no
    // account has. With paid left at 0 the whole total is owed.
    qint64 bill(const char* type, const QVariant& account, const QString& date, double total, double paid = 0)
    {
        return env.insert("transactions", Row{{"type", type}, {"account_id", account}, {"date", date},
                                              {"total_amount", total}, {"amount_paid", paid}});
    }
    // All the rows are of product 1, and several rows add up: 10 at 25 and 2 at 12.5 make a
    // closing stock of 275.
    void stock(double qty, double cost) { env.insert("inventory", Row{{"product_id", 1}, {"quantity", qty}, {"avg_cost", cost}}); }
    // The rate is a percentage for 30 days, and interest runs from the advance's date to kNow.
    // With a rate of 0 the amount shown is the principal, which several tests use to keep their
    // totals plain.
    qint64 advance(const QVariant& account, const QString& date, double principal, double rate,
                   const QString& status = QStringLiteral("Active"))
    {
        return env.insert("farmer_advances", Row{{"account_id", account}, {"advance_date", date},
                                                 {"principal_amount", principal}, {"interest_rate_monthly", rate},
                                                 {"status", status}});
    }
    qint64 employee(const QString& name) { return env.insert("employees", Row{{"name", name}}); }
    // The month is a number from 1 for January, but is taken as a QVariant so that
    // payablesUnreadableMonthFails can store a text there.
    void payslip(qint64 employee, const QVariant& month, int year, double net, const QString& status = QStringLiteral("Pending"))
    {
        env.insert("payroll", Row{{"employee_id", employee}, {"month", month}, {"year", year}, {"net_salary", net},
                                  {"payment_status", status}});
    }

    TrialBalance trial() { return env.db([](DatabaseHandle& db) { return loadTrialBalance(db); }); }
    ProfitLoss profitLoss(const QDate& s, const QDate& e)
    {
        return env.db([s, e](DatabaseHandle& db) { return loadProfitLoss(db, s, e); });
    }
    // Like the trial balance, the sheet takes no dates: it is built from the balances as they
    // stand at the call.
    BalanceSheet sheet() { return env.db([](DatabaseHandle& db) { return loadBalanceSheet(db); }); }
    Outstanding outstanding(const QString& type)
    {
        return env.db([type](DatabaseHandle& db) { return loadOutstanding(db, type, kNow); });
    }
    // Without a range, rows of any date are listed. kNow goes along because the interest on
    // advances is reckoned up to it; payables() has no interest to reckon and passes no time.
    PartyReport receivables(const QString& filter, std::optional<DateRange> range = std::nullopt)
    {
        return env.db([filter, range](DatabaseHandle& db) { return loadReceivables(db, filter, range, kNow); });
    }
    PartyReport payables(const QString& filter, std::optional<DateRange> range = std::nullopt)
    {
        return env.db([filter, range](DatabaseHandle& db) { return loadPayables(db, filter, range); });
    }
};

// The ISO date so many days before kNow, in the form the date columns hold. A negative count gives
// a day ahead: day(-10) is 2025-06-25.
QString day(int daysAgo)
{
    return kNow.date().addDays(-daysAgo).toString(Qt::ISODate);
}

// Keeps the order of the rows, so a comparison with a list also checks how the loader sorted them.
// A null name comes out as an empty text.
QStringList names(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value("name").toString();
    return out;
}

QStringList names(const PartyRows& rows)
{
    return names(rows.toRows());
}

// Sorted here, so a comparison tells which accounts a list holds but nothing about the order the
// loader gave them.
QStringList itemNames(const QList<StatementItem>& items)
{
    QStringList out;
    for (const StatementItem& i : items)
        out << i.name;
    out.sort();
    return out;
}

// The first block of that name, or null when the group has none on that side, which tests use to
// check that a block is absent. The pointer leads into the list passed in, so the balance sheet
// has to be kept in a variable for as long as the block is used; a block found in a temporary
// sheet would dangle.
const SheetBlock* block(const QList<SheetBlock>& blocks, const QString& name)
{
    for (const SheetBlock& b : blocks)
        if (b.groupName == name)
            return &b;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once for each row of it, fetching the columns by name with
// QFETCH; a slot without a table runs once. The column names and types in the two must agree, and
// a new test has to be declared under private slots to run at all.
class TstStatementsService : public QObject {
    Q_OBJECT
private slots:
    void trialColumnsBySide_data();
    void trialColumnsBySide();
    void balancedExactlyWhenTotalsAreEqual_data();
    void balancedExactlyWhenTotalsAreEqual();
    void trialBalanceGroupsAndSubtotals();
    void totalsAddInPaise();
    void trialBalanceVoucherBooksBalance();
    void trialBalanceEmptyBooks();
    void trialBalanceGroupWithoutNameFails();
    void oddStoredBalances_data();
    void oddStoredBalances();

    void profitAndLoss_data();
    void profitAndLoss();
    void profitAndLossLists();
    void profitAndLossTakesIncomeCreditedByAVoucher();
    void profitAndLossBadBalanceEndsOnlyItsList();

    void balanceSheetSide_data();
    void balanceSheetSide();
    void balanceSheetSidesAndPlug_data();
    void balanceSheetSidesAndPlug();
    void balanceSheetGroupsAndStock();
    void balanceSheetTileHiddenAtZero();

    void suppliersStandOnTheCreditSide();
    void ageingBuckets_data();
    void ageingBuckets();
    void outstandingFilters_data();
    void outstandingFilters();
    void outstandingAgeingByLastTransaction();
    void outstandingListsWhatRoundsToAPaisa_data();
    void outstandingListsWhatRoundsToAPaisa();

    void receivablesSalesAndAdvances();
    void receivablesFilters_data();
    void receivablesFilters();
    void receivablesRangeIsInclusive();
    void receivablesWithoutAdvancesTable();
    void receivablesSameDateKeepsBillsFirst();
    void receivablesAdvancesOfADateBySize();
    void owedRoundsAsSqlRounds_data();
    void owedRoundsAsSqlRounds();

    void payablesPurchasesOweWhatIsUnpaid();
    void billsNameTheirParty_data();
    void billsNameTheirParty();
    void residuesOfEarlierBuildsAreNoDebt();
    void payablesSalaryMonths_data();
    void payablesSalaryMonths();
    void payablesMixedNewestFirst();
    void payablesUnreadableMonthFails();
};

// ------------------------------------------------------------ trial balance

void TstStatementsService::trialColumnsBySide_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<QVariant>("side");
    QTest::addColumn<double>("debit");
    QTest::addColumn<double>("credit");
    QTest::newRow("Dr") << 100.0 << QVariant("Dr") << 100.0 << 0.0;
    QTest::newRow("Cr") << 100.0 << QVariant("Cr") << 0.0 << 100.0;
    // Null and empty are different sides: null counts as Dr, but an empty text or a lower case dr
    // is neither side and leaves both columns at 0.
    QTest::newRow("null side is Dr") << 100.0 << QVariant() << 100.0 << 0.0;
    QTest::newRow("empty side") << 100.0 << QVariant("") << 0.0 << 0.0;
    QTest::newRow("lower case dr") << 100.0 << QVariant("dr") << 0.0 << 0.0;
    // A balance below 0 moves to the other column and is shown without its sign, so -40.5 on the
    // Cr side is a debit of 40.5. On an unknown side there is no other column, and it stays at 0
    // in both.
    QTest::newRow("negative Dr is a credit") << -100.0 << QVariant("Dr") << 0.0 << 100.0;
    QTest::newRow("negative Cr is a debit") << -40.5 << QVariant("Cr") << 40.5 << 0.0;
    QTest::newRow("negative null side") << -100.0 << QVariant() << 0.0 << 100.0;
    QTest::newRow("negative other side") << -100.0 << QVariant("x") << 0.0 << 0.0;
}

void TstStatementsService::trialColumnsBySide()
{
    QFETCH(double, balance);
    QFETCH(QVariant, side);
    QFETCH(double, debit);
    QFETCH(double, credit);
    // The side goes in as a QVariant to keep null and empty text apart. The pair comes back with
    // the debit first.
    const auto [d, c] = trialColumns(Money::fromRupees(balance), side);
    QCOMPARE(d.rupees(), debit);
    QCOMPARE(c.rupees(), credit);
}

// The banner is green only when the two totals are the same to the paisa:
// one paisa apart either way is out of balance, at any size (in rupees
// 1000.00 and 1000.01 differ by 0.00999999999990905).
void TstStatementsService::balancedExactlyWhenTotalsAreEqual_data()
{
    QTest::addColumn<qint64>("debitPaise");
    QTest::addColumn<qint64>("creditPaise");
    QTest::addColumn<bool>("balanced");
    QTest::newRow("equal") << qint64(100000) << qint64(100000) << true;
    QTest::newRow("nothing either side") << qint64(0) << qint64(0) << true;
    QTest::newRow("credit a paisa above") << qint64(100000) << qint64(100001) << false;
    QTest::newRow("debit a paisa above") << qint64(100001) << qint64(100000) << false;
    QTest::newRow("small, credit a paisa above") << qint64(7) << qint64(8) << false;
    QTest::newRow("small, debit a paisa above") << qint64(8) << qint64(7) << false;
    QTest::newRow("a paisa against nothing") << qint64(1) << qint64(0) << false;
    QTest::newRow("odd paise, credit a paisa above") << qint64(123456789) << qint64(123456790) << false;
    QTest::newRow("odd paise, debit a paisa above") << qint64(2345678901) << qint64(2345678900) << false;
    // The largest amounts have 13 digits in paise, 99999999999.99 in rupees. A double holds about
    // 15 digits exactly, so the test can store them as rupees without losing the paisa it is
    // about.
    QTest::newRow("large, equal") << qint64(9999999999999) << qint64(9999999999999) << true;
    QTest::newRow("large, credit a paisa above") << qint64(9999999999998) << qint64(9999999999999) << false;
    QTest::newRow("large, debit a paisa above") << qint64(9999999999999) << qint64(9999999999998) << false;
}

void TstStatementsService::balancedExactlyWhenTotalsAreEqual()
{
    QFETCH(qint64, debitPaise);
    QFETCH(qint64, creditPaise);
    QFETCH(bool, balanced);
    Books b;
    // The paise are stored as rupees, as the balance column holds them: 100001 becomes 1000.01.
    // Both totals are compared in paise before the flag, so a paisa lost on the way to the
    // database or back shows up as a wrong total, not as a puzzling flag.
    b.account("Cash", kCash, Money::fromPaise(debitPaise).rupees());
    b.account("Capital", kCapital, Money::fromPaise(creditPaise).rupees(), "Cr");
    const TrialBalance tb = b.trial();
    QCOMPARE(tb.totalDebit, Money::fromPaise(debitPaise));
    QCOMPARE(tb.totalCredit, Money::fromPaise(creditPaise));
    QCOMPARE(tb.isBalanced, balanced);
}

// Figures a binary sum leaves a residue on (0.1 + 0.2) add up exactly: the
// statements count paise.
void TstStatementsService::totalsAddInPaise()
{
    Books b;
    // As doubles 0.1 + 0.2 gives 0.30000000000000004, which is not the 0.3 on the credit side. The
    // same two amounts are entered as balances and as bills, so that every statement asked below
    // has to add them to exactly 30 paise.
    const qint64 tenPaise = b.account("Ten Paise", kSundryDebtors, 0.1);
    const qint64 twentyPaise = b.account("Twenty Paise", kSundryDebtors, 0.2);
    b.account("Thirty Paise", kSundryCreditors, 0.3, "Cr");
    b.bill("Sale", tenPaise, day(1), 0.1);
    b.bill("Sale", twentyPaise, day(2), 0.2);

    const TrialBalance tb = b.trial();
    QCOMPARE(tb.totalDebit, Money::fromPaise(30));
    QCOMPARE(tb.totalCredit, Money::fromPaise(30));
    QVERIFY(tb.isBalanced);
    QCOMPARE(b.outstanding("Customer").summary.totalDr, Money::fromPaise(30));
    QCOMPARE(b.receivables("Sales").total, Money::fromPaise(30));
    const SheetBlock* debtors = nullptr;
    const BalanceSheet bs = b.sheet();
    for (const SheetBlock& block : bs.assets)
        if (block.groupName == QLatin1String("Sundry Debtors"))
            debtors = &block;
    QVERIFY(debtors);
    QCOMPARE(debtors->total, Money::fromPaise(30));
}

void TstStatementsService::trialBalanceGroupsAndSubtotals()
{
    // Groups are expected by name, and the accounts in each by name, whatever order they were
    // entered in. A zero balance is left out, and so is an account with no group or with a group
    // that does not exist.
    Books b;
    const qint64 sharma = b.account("Sharma Traders", kSundryDebtors, 5000);
    b.account("Arora Stores", kSundryDebtors, 2500.5);
    b.account("Gupta Mills", kSundryCreditors, 4000, "Cr");
    // The empty side puts nothing in either column, but the account is still listed because its
    // balance is not 0. Its 700 is therefore in no total.
    b.account("Odd Side", kSundryCreditors, 700, "");
    b.account("Overdrawn Bank", kCash, -300);
    b.account("Cash", kCash, 1200);
    b.account("Zero", kCash, 0);
    // This 900 and the next are in no group and so in no total here, though the balance sheet does
    // gather such accounts, under Uncategorized.
    b.account("No Group", QVariant(), 900);
    b.account("Lost Group", 999, 900);
    // A second group of the same name joins the seeded one.
    const qint64 twin = b.env.insert("account_groups", Row{{"name", "Sundry Debtors"}, {"type", "Assets"}});
    b.account("Bansal & Sons", twin, 100);

    const TrialBalance tb = b.trial();
    // Three groups and not four: the two named Sundry Debtors are joined by name although their
    // ids differ.
    QCOMPARE(tb.groups.size(), 3);
    QCOMPARE(tb.groups[0].name, QString("Cash-in-Hand"));
    QCOMPARE(tb.groups[1].name, QString("Sundry Creditors"));
    QCOMPARE(tb.groups[2].name, QString("Sundry Debtors"));

    const TrialGroup& cash = tb.groups[0];
    QCOMPARE(cash.accounts.size(), 2);
    QCOMPARE(cash.accounts[0].name, QString("Cash"));
    QCOMPARE(cash.accounts[0].debit.rupees(), 1200.0);
    // Stored as -300 on the Dr side, so it adds 300 to the group's credits and takes nothing off
    // its debits of 1200.
    QCOMPARE(cash.accounts[1].name, QString("Overdrawn Bank"));
    QCOMPARE(cash.accounts[1].debit.rupees(), 0.0);
    QCOMPARE(cash.accounts[1].credit.rupees(), 300.0);
    QCOMPARE(cash.totalDr.rupees(), 1200.0);
    QCOMPARE(cash.totalCr.rupees(), 300.0);

    const TrialGroup& creditors = tb.groups[1];
    QCOMPARE(creditors.accounts.size(), 2);
    QCOMPARE(creditors.accounts[1].name, QString("Odd Side"));
    QCOMPARE(creditors.accounts[1].debit.rupees(), 0.0);
    QCOMPARE(creditors.accounts[1].credit.rupees(), 0.0);
    QCOMPARE(creditors.totalCr.rupees(), 4000.0);

    const TrialGroup& debtors = tb.groups[2];
    QCOMPARE(debtors.accounts.size(), 3);
    QCOMPARE(debtors.accounts[0].name, QString("Arora Stores"));
    QCOMPARE(debtors.accounts[1].name, QString("Bansal & Sons"));
    QCOMPARE(debtors.accounts[2].id, sharma);
    // 5000 and 2500.5 from the seeded group and 100 from its twin.
    QCOMPARE(debtors.totalDr.rupees(), 7600.5);
    QCOMPARE(debtors.totalCr.rupees(), 0.0);

    // The totals are the sums of the group columns: debits 1200 + 7600.5, credits 300 from the
    // overdrawn bank and 4000 from Gupta Mills.
    QCOMPARE(tb.totalDebit.rupees(), 8800.5);
    QCOMPARE(tb.totalCredit.rupees(), 4300.0);
    QVERIFY(!tb.isBalanced);
}

void TstStatementsService::trialBalanceVoucherBooksBalance()
{
    // Dr Cash 100 / Cr Capital 100 on fresh accounts: a voucher adds debits
    // and subtracts credits, whatever the account's side.
    Books b;
    b.account("Cash", kCash, 100);
    // The side is left at Dr here, so the trial balance has to turn -100 into a credit of 100 for
    // the books to agree.
    b.account("Capital", kCapital, -100);
    const TrialBalance tb = b.trial();
    QCOMPARE(tb.totalDebit.rupees(), 100.0);
    QCOMPARE(tb.totalCredit.rupees(), 100.0);
    QVERIFY(tb.isBalanced);
}

void TstStatementsService::trialBalanceEmptyBooks()
{
    // The seeded groups are there but hold no accounts, and a group without a line to show is not
    // listed. Two totals of 0 count as balanced.
    Books b;
    const TrialBalance tb = b.trial();
    QVERIFY(tb.groups.isEmpty());
    QCOMPARE(tb.totalDebit.rupees(), 0.0);
    QCOMPARE(tb.totalCredit.rupees(), 0.0);
    QVERIFY(tb.isBalanced);
}

void TstStatementsService::trialBalanceGroupWithoutNameFails()
{
    Books b;
    // The group exists, so its account is not simply passed over as one with a lost group would
    // be: a group that cannot be named fails the whole statement, and the exception has to reach
    // the caller through env.db.
    const qint64 nameless = b.env.insert("account_groups", Row{{"type", "Assets"}});
    b.account("Cash", nameless, 10);
    bool threw = false;
    try {
        b.trial();
    } catch (const std::exception&) {
        threw = true;
    }
    QVERIFY(threw);
}

// ---------------------------------------------------------- profit and loss

// Balances as older builds or hand edits left them: each account shows in
// the trial balance and the sheet exactly when it is worth a paisa.
void TstStatementsService::oddStoredBalances_data()
{
    QTest::addColumn<QVariant>("balance");
    QTest::addColumn<QVariant>("side");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qint64>("debit");
    QTest::addColumn<qint64>("credit");
    // Which side of the balance sheet the account falls on; it says something only in the rows
    // where shown is true.
    QTest::addColumn<bool>("asset");

    const QVariant dr = QStringLiteral("Dr"), cr = QStringLiteral("Cr");
    // The balance is rounded to whole paise first: 0.004 is 0.4 of a paisa and becomes 0, so the
    // account disappears, while 0.006 becomes 1 and is shown.
    QTest::newRow("residue") << QVariant(0.004) << dr << false << 0LL << 0LL << false;
    QTest::newRow("credit residue") << QVariant(-0.004) << cr << false << 0LL << 0LL << false;
    QTest::newRow("nearly a paisa") << QVariant(0.006) << dr << true << 1LL << 0LL << true;
    QTest::newRow("credited nearly a paisa") << QVariant(-0.006) << dr << true << 0LL << 1LL << false;
    QTest::newRow("just under a paisa") << QVariant(0.0099) << cr << true << 0LL << 1LL << false;
    QTest::newRow("a paisa") << QVariant(0.01) << dr << true << 1LL << 0LL << true;
    QTest::newRow("whole number") << QVariant(qint64(5)) << dr << true << 500LL << 0LL << true;
    // A text that is not wholly a number counts as no balance. 12.5abc is not read as 12.5, though
    // SQL's own cast to a number would take the leading digits.
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << dr << false << 0LL << 0LL << false;
    QTest::newRow("number then text") << QVariant(QStringLiteral("12.5abc")) << dr << false << 0LL << 0LL << false;
    // Bytes spelling Dr count as Dr, but a number as the side is neither Dr nor Cr. That last
    // account is listed with both columns at 0 in the trial balance and stands among the
    // liabilities with its full 40 in the sheet.
    QTest::newRow("side as bytes") << QVariant(40.0) << QVariant(QByteArray("Dr")) << true << 4000LL << 0LL << true;
    QTest::newRow("side as a number") << QVariant(40.0) << QVariant(qint64(1)) << true << 0LL << 0LL << false;
}

void TstStatementsService::oddStoredBalances()
{
    QFETCH(QVariant, balance);
    QFETCH(QVariant, side);
    QFETCH(bool, shown);
    QFETCH(qint64, debit);
    QFETCH(qint64, credit);
    QFETCH(bool, asset);

    Books b;
    // An ordinary account in the same group, so that the group shows in both statements even when
    // the odd account is left out and there is always something to count against.
    b.account("Steady", kCash, 100);
    // Inserted directly because Books::account takes the balance only as a double, and this table
    // also needs whole numbers and texts stored as they are.
    const qint64 odd = b.env.insert("accounts", Row{{"name", "Odd"}, {"type", "Both"}, {"account_group_id", kCash},
                                                    {"current_balance", balance}, {"current_balance_type", side}});

    const TrialBalance tb = b.trial();
    QCOMPARE(tb.groups.size(), 1);
    const QList<TrialLine>& accounts = tb.groups[0].accounts;
    QCOMPARE(accounts.size(), shown ? 2 : 1);
    if (shown) {
        // First by name, as Odd comes before Steady.
        QCOMPARE(accounts[0].id, odd);
        QCOMPARE(accounts[0].name, QString("Odd"));
        QCOMPARE(accounts[0].debit, Money::fromPaise(debit));
        QCOMPARE(accounts[0].credit, Money::fromPaise(credit));
    }
    // The 10000 paise are Steady's 100 rupees; the rest is what the odd account adds to each
    // column.
    QCOMPARE(tb.totalDebit, Money::fromPaise(10000 + debit));
    QCOMPARE(tb.totalCredit, Money::fromPaise(credit));

    const BalanceSheet bs = b.sheet();
    const SheetBlock* assets = block(bs.assets, "Cash-in-Hand");
    QVERIFY(assets);
    QCOMPARE(assets->accounts.size(), shown && asset ? 2 : 1);
    // The sheet lists the highest account id first, so Odd, made second, stands before Steady, and
    // Steady is last whether Odd is shown or not.
    QCOMPARE(assets->accounts.last().name, QString("Steady"));
    const SheetBlock* liabilities = block(bs.liabilities, "Cash-in-Hand");
    // Steady is an asset, so the group has a block among the liabilities only when the odd account
    // puts one there.
    QCOMPARE(liabilities != nullptr, shown && !asset);
    // At most one of debit and credit is above 0, so their sum is the amount without its sign.
    // Where the account is shown with both at 0, the side stored as a number, the sheet still
    // carries its balance of 40, which is the 4000 paise added here.
    const Money amount = Money::fromPaise(debit + credit + (shown && debit + credit == 0 ? 4000 : 0));
    if (shown) {
        const StatementItem& item = (asset ? assets : liabilities)->accounts.first();
        QCOMPARE(item.name, QString("Odd"));
        QCOMPARE(item.balance, amount);
    }
    QCOMPARE(bs.assetsTotal, Money::fromPaise(10000) + (shown && asset ? amount : Money()));
}

void TstStatementsService::profitAndLoss_data()
{
    QTest::addColumn<double>("sales");
    QTest::addColumn<double>("purchases");
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("expense");
    QTest::addColumn<double>("income");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("net");
    // Gross is sales plus closing stock less purchases, 10000 + 1500 - 6000 = 5500. Net adds the
    // other income and takes off the expenses: 5500 + 300 - 800 = 5000.
    QTest::newRow("profit") << 10000.0 << 6000.0 << 1500.0 << 800.0 << 300.0 << 5500.0 << 5000.0;
    QTest::newRow("gross loss") << 1000.0 << 2000.0 << 500.0 << 0.0 << 0.0 << -500.0 << -500.0;
    // Gross 5000 - 4000 = 1000, then 1000 + 200 - 1500 = -300: a loss is carried as a negative
    // figure.
    QTest::newRow("gross profit, net loss") << 5000.0 << 4000.0 << 0.0 << 1500.0 << 200.0 << 1000.0 << -300.0;
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TstStatementsService::profitAndLoss()
{
    QFETCH(double, sales);
    QFETCH(double, purchases);
    QFETCH(double, stock);
    QFETCH(double, expense);
    QFETCH(double, income);
    QFETCH(double, gross);
    QFETCH(double, net);
    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    if (sales > 0) {
        // Half the sales fall on the first day of the range and half on the last, so the total is
        // right only if both ends are counted.
        b.bill("Sale", party, "2025-04-01", sales / 2);
        b.bill("Sale", party, "2025-04-15", sales / 2);
    }
    if (purchases > 0)
        b.bill("Purchase", party, "2025-04-10", purchases);
    // Outside the range, or notes: no figure changes.
    b.bill("Sale", party, "2025-04-16", 999);
    b.bill("Sale", party, "2025-03-31", 999);
    b.bill("Sale_Return", party, "2025-04-05", 999);
    b.bill("Purchase_Return", party, "2025-04-05", 999);
    if (stock > 0) {
        b.stock(10, stock / 10);
    }
    // Stock that is used up or below 0 has no value. If the -4 at 50 were counted, it would take
    // 200 off the closing stock.
    b.stock(0, 50);
    b.stock(-4, 50);
    if (expense > 0)
        b.account("Rent", kIndirectExpenses, expense);
    // A credited income account, as vouchers leave it.
    if (income > 0)
        b.account("Interest Received", kIndirectIncome, -income);

    const ProfitLoss pl = b.profitLoss(QDate(2025, 4, 1), QDate(2025, 4, 15));
    QCOMPARE(pl.salesTotal.rupees(), sales);
    QCOMPARE(pl.purchaseTotal.rupees(), purchases);
    QCOMPARE(pl.closingStockValue.rupees(), stock);
    QCOMPARE(pl.grossProfit.rupees(), gross);
    QCOMPARE(pl.indirectExpenses.total.rupees(), expense);
    QCOMPARE(pl.otherIncome.total.rupees(), income);
    QCOMPARE(pl.netProfit.rupees(), net);
}

void TstStatementsService::profitAndLossLists()
{
    Books b;
    // The group is named for direct expenses, yet the account is expected in indirectExpenses, and
    // with it the total is 400 + 5 from Round Off = 405.
    b.account("Freight Inward", kDirectExpenses, 400);
    b.account("Rent", kIndirectExpenses, 1000, "Cr"); // a credit balance is no expense
    b.account("Written Off", kIndirectExpenses, 0);
    // A negative balance on the Dr side is a credit, so it is neither listed as an expense nor
    // taken off the expenses.
    b.account("Refund", kIndirectExpenses, -50);
    // Same group, side and sign as Interest Received below, yet not in the expected income. What
    // it shares with Wholesale Income, which is left out as well, is the letters "sale" in the
    // name, so the name of an account matters here and not only its group.
    b.account("Sales Commission", kIndirectIncome, -700);
    b.account("Wholesale Income", kIndirectIncome, 200, "Cr");
    b.account("Interest Received", kIndirectIncome, -500);      // credited by a voucher
    b.account("Commission Received", kIndirectIncome, 150, "Cr"); // a credit on a Cr side
    b.account("Discount Allowed", kIndirectIncome, 80);          // a debit balance is no income
    b.account("Odd Side", kIndirectIncome, -60, "");             // on neither side
    b.account("Ungrouped Expense", QVariant(), 90);
    // The group's name holds both Expense and Income, and its type is Assets, so the name is what
    // brings its accounts in. The sign then decides the list: Round Off at 5 is an expense, Rate
    // Difference at -30 an income of 30.
    const qint64 both = b.env.insert("account_groups", Row{{"name", "Expense & Income Adjustments"}, {"type", "Assets"}});
    b.account("Round Off", both, 5);
    b.account("Rate Difference", both, -30);

    const ProfitLoss pl = b.profitLoss(QDate(2025, 4, 1), QDate(2025, 4, 30));
    QCOMPARE(itemNames(pl.indirectExpenses.items), (QStringList{"Freight Inward", "Round Off"}));
    QCOMPARE(pl.indirectExpenses.total.rupees(), 405.0);
    QCOMPARE(itemNames(pl.otherIncome.items), (QStringList{"Commission Received", "Interest Received", "Rate Difference"}));
    for (const StatementItem& i : pl.otherIncome.items) {
        // Stored as -500 and shown as 500: the income list gives the size of the credit.
        if (i.name == QLatin1String("Interest Received"))
            QCOMPARE(i.balance.rupees(), 500.0);
    }
    // 500 + 150 + 30. There are no bills and no stock in these books, so the net profit is just
    // this less the 405 of expenses, 275.
    QCOMPARE(pl.otherIncome.total.rupees(), 680.0);
    QCOMPARE(pl.netProfit.rupees(), 680.0 - 405.0);
}

// A journal crediting an income account, posted as the voucher form posts it.
void TstStatementsService::profitAndLossTakesIncomeCreditedByAVoucher()
{
    Books b;
    const qint64 cash = b.account("Cash", kCash, 0);
    const qint64 interest = b.account("Interest Received", kIndirectIncome, 0);
    // Taken before the voucher is posted, so that the last check measures the change the journal
    // makes and not the whole profit.
    const ProfitLoss before = b.profitLoss(QDate(2025, 4, 1), QDate(2025, 4, 30));
    VoucherService::VoucherEntry journal;
    journal.date = QDate(2025, 4, 10);
    // The amounts are texts, debit before credit: 500 debited to Cash and 500 credited to the
    // income account, so the two sides agree.
    journal.lines = {{cash, "Cash", "500", "0"}, {interest, "Interest Received", "0", "500"}};
    // The journal goes through the voucher service and not through a raw insert, because the sign
    // and side it leaves on the income account are what the statement must be able to read.
    const Outcome posted = b.env.db([&](DatabaseHandle& db) { return VoucherService::postVoucher(db, journal, 1); });
    QVERIFY2(posted.isDone(), qPrintable(posted.message));

    const ProfitLoss pl = b.profitLoss(QDate(2025, 4, 1), QDate(2025, 4, 30));
    QCOMPARE(pl.otherIncome.items.size(), 1);
    QCOMPARE(pl.otherIncome.items.first().name, QString("Interest Received"));
    QCOMPARE(pl.otherIncome.items.first().balance.rupees(), 500.0);
    QCOMPARE(pl.netProfit.rupees(), before.netProfit.rupees() + 500);
}

void TstStatementsService::profitAndLossBadBalanceEndsOnlyItsList()
{
    Books b;
    b.account("Rent", kIndirectExpenses, 1000);
    // Books::account takes only a number, so the text is put in place of the balance afterwards.
    b.env.exec("UPDATE accounts SET current_balance = 'lots' WHERE name = 'Rent'");
    b.account("Interest Received", kIndirectIncome, 150, "Cr");
    // A sale without a party still counts in the sales total.
    b.bill("Sale", QVariant(), "2025-04-02", 500);
    // Has to be in place before the load, as the error it looks for is logged during it.
    LogCapture log;
    const ProfitLoss pl = b.profitLoss(QDate(2025, 4, 1), QDate(2025, 4, 30));
    QVERIFY(log.has("Expenses mapping error: "));
    QVERIFY(pl.indirectExpenses.items.isEmpty());
    QCOMPARE(pl.otherIncome.total.rupees(), 150.0);
    QCOMPARE(pl.salesTotal.rupees(), 500.0);
    // The unreadable expense empties its own list and is logged, but does not stop the load: sales
    // of 500 and income of 150 remain, with no expense taken off.
    QCOMPARE(pl.netProfit.rupees(), 650.0);
}

// ------------------------------------------------------------ balance sheet

void TstStatementsService::balanceSheetSide_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<QVariant>("side");
    QTest::addColumn<bool>("asset");
    QTest::newRow("Dr") << 10.0 << QVariant("Dr") << true;
    QTest::newRow("null") << 10.0 << QVariant() << true;
    QTest::newRow("Cr") << 10.0 << QVariant("Cr") << false;
    // Everything that is not exactly Dr or null counts as a liability while the balance is above
    // 0. The trial balance is different here: for an empty or lower case side it fills neither
    // column.
    QTest::newRow("empty") << 10.0 << QVariant("") << false;
    QTest::newRow("lower dr") << 10.0 << QVariant("dr") << false;
    // A balance below 0 changes sides: overdrawn on Dr it is a liability, and on Cr it is an
    // asset.
    QTest::newRow("negative Dr") << -300.0 << QVariant("Dr") << false;
    QTest::newRow("negative Cr") << -300.0 << QVariant("Cr") << true;
}

void TstStatementsService::balanceSheetSide()
{
    QFETCH(double, balance);
    QFETCH(QVariant, side);
    QFETCH(bool, asset);
    QCOMPARE(isAssetSide(balance, side), asset);
}

void TstStatementsService::balanceSheetSidesAndPlug_data()
{
    QTest::addColumn<double>("customers");
    QTest::addColumn<double>("supplier");
    QTest::addColumn<double>("netProfit");
    // The net profit is the gap between the two sides, 10000 - 6000 = 4000, and not a figure taken
    // from the bills; these books have none.
    QTest::newRow("profit") << 10000.0 << 6000.0 << 4000.0;
    QTest::newRow("loss") << 1000.0 << 3000.0 << -2000.0;
    QTest::newRow("even") << 500.0 << 500.0 << 0.0;
}

void TstStatementsService::balanceSheetSidesAndPlug()
{
    QFETCH(double, customers);
    QFETCH(double, supplier);
    QFETCH(double, netProfit);
    Books b;
    // The customers' sum is split over two accounts so that the one block has to add them up
    // again.
    b.account("Sharma Traders", kSundryDebtors, customers * 0.6);
    b.account("Arora Stores", kSundryDebtors, customers * 0.4);
    b.account("Gupta Mills", kSundryCreditors, supplier, "Cr");
    const BalanceSheet bs = b.sheet();
    QVERIFY(bs.isBalanced);
    QCOMPARE(bs.assets.size(), 1);
    QCOMPARE(bs.assets[0].groupName, QString("Sundry Debtors"));
    QCOMPARE(bs.assets[0].total.rupees(), customers);
    // Highest account id first.
    QCOMPARE(bs.assets[0].accounts[0].name, QString("Arora Stores"));
    // The net profit fills the gap in the total but is no block of its own, so the list of
    // liabilities holds just the supplier's group.
    QCOMPARE(bs.liabilities.size(), 1);
    QCOMPARE(bs.liabilities[0].total.rupees(), supplier);
    QCOMPARE(bs.closingStock.rupees(), 0.0);
    QCOMPARE(bs.assetsTotal.rupees(), customers);
    QCOMPARE(bs.netProfit.rupees(), netProfit);
    // Holds for a loss too: 3000 owed to the supplier and a result of -2000 come to 1000, the same
    // as the assets.
    QCOMPARE(bs.liabilitiesTotal, bs.assetsTotal);
}

void TstStatementsService::balanceSheetGroupsAndStock()
{
    Books b;
    b.account("Cash", kCash, 2000);
    b.account("Overdrawn Bank", kCash, -300);       // Dr side below 0: a liability
    b.account("Advance Paid", kSundryCreditors, -150, "Cr"); // Cr side below 0: an asset
    b.account("Null Side", kSundryDebtors, 50, QVariant());
    b.account("Empty Side", kSundryDebtors, 70, "");
    // Accounts without a group, or whose group is missing, are gathered under Uncategorized, so
    // that their money is not lost from the sheet. The trial balance leaves them out.
    b.account("No Group", QVariant(), 40);
    b.account("Lost Group", 999, 60);
    b.account("Zero", kCash, 0);
    b.stock(10, 25);   // 250
    b.stock(2, 12.5);  // 25
    b.stock(-3, 100);  // not stock
    const BalanceSheet bs = b.sheet();

    QVERIFY(block(bs.assets, "Cash-in-Hand"));
    QCOMPARE(block(bs.assets, "Cash-in-Hand")->total.rupees(), 2000.0);
    QCOMPARE(block(bs.liabilities, "Cash-in-Hand")->total.rupees(), 300.0);
    QCOMPARE(block(bs.liabilities, "Cash-in-Hand")->accounts[0].balance.rupees(), 300.0);
    QCOMPARE(block(bs.assets, "Sundry Creditors")->total.rupees(), 150.0);
    // One group can have a block on both sides: in Sundry Debtors the null side counts as Dr and
    // is an asset, the empty side is a liability.
    QCOMPARE(block(bs.assets, "Sundry Debtors")->accounts[0].name, QString("Null Side"));
    QCOMPARE(block(bs.liabilities, "Sundry Debtors")->accounts[0].name, QString("Empty Side"));
    const SheetBlock* other = block(bs.assets, "Uncategorized");
    QVERIFY(other);
    QCOMPARE(other->accounts.size(), 2);
    // The later account comes first, as the sheet goes from the highest id down.
    QCOMPARE(other->accounts[0].name, QString("Lost Group"));
    QCOMPARE(other->total.rupees(), 100.0);

    QCOMPARE(bs.closingStock.rupees(), 275.0);
    // The assets come to 2300 and 2575 with the stock, the liabilities to 370, so the net profit
    // that closes the gap is 2205.
    const double assets = 2000 + 150 + 50 + 100;
    const double liabilities = 300 + 70;
    QCOMPARE(bs.assetsTotal.rupees(), assets + 275);
    QCOMPARE(bs.netProfit.rupees(), assets + 275 - liabilities);
    QCOMPARE(bs.liabilitiesTotal, bs.assetsTotal);
}

void TstStatementsService::balanceSheetTileHiddenAtZero()
{
    // The braces give the name, the accounts and the total, here 0. A tile shows from a total of
    // one paisa.
    QVERIFY(!showsTile(SheetBlock{"Empty", {}, {}}));
    QVERIFY(showsTile(SheetBlock{"Cash", {{"Cash", Money::fromPaise(1)}}, Money::fromPaise(1)}));
    // A group of accounts that are all 0 forms no block at all.
    Books b;
    b.account("Nil", kCash, 0);
    const BalanceSheet bs = b.sheet();
    QVERIFY(bs.assets.isEmpty());
    QVERIFY(bs.liabilities.isEmpty());
    QCOMPARE(bs.netProfit.rupees(), 0.0);
}

// -------------------------------------------------------------- outstanding

// Parties saved without a side take it from their type: what a supplier is
// owed is a credit, in every statement that reads sides.
void TstStatementsService::suppliersStandOnTheCreditSide()
{
    Books b;
    // Writes the row without naming the side at all. Books::account would store a null there,
    // which reads as Dr and would make the 2360 owed to Kisan Mills an asset.
    const auto party = [&b](const char* name, const char* type, int group, double balance) {
        return b.env.insert("accounts", Row{{"name", name}, {"type", type}, {"account_group_id", group},
                                            {"current_balance", balance}});
    };
    party("Kisan Mills", "Supplier", kSundryCreditors, 2360);
    party("Ravi Traders", "Customer", kSundryDebtors, 392);
    // The type Both, saved without a side, stands on the debit side like a customer: 392 + 100 =
    // 492.
    party("Arora Stores", "Both", kSundryDebtors, 100);

    QCOMPARE(names(b.outstanding("Supplier").accounts), QStringList{"Kisan Mills"});
    QCOMPARE(b.outstanding("Supplier").summary.totalCr.rupees(), 2360.0);
    QCOMPARE(names(b.outstanding("Customer").accounts), (QStringList{"Ravi Traders", "Arora Stores"}));
    QCOMPARE(b.outstanding("Customer").summary.totalDr.rupees(), 492.0);

    const BalanceSheet bs = b.sheet();
    QVERIFY(block(bs.liabilities, "Sundry Creditors"));
    QCOMPARE(block(bs.liabilities, "Sundry Creditors")->total.rupees(), 2360.0);
    QVERIFY(!block(bs.assets, "Sundry Creditors"));
    QCOMPARE(block(bs.assets, "Sundry Debtors")->total.rupees(), 492.0);

    const TrialBalance tb = b.trial();
    QCOMPARE(tb.totalCredit.rupees(), 2360.0);
    QCOMPARE(tb.totalDebit.rupees(), 492.0);
}

void TstStatementsService::ageingBuckets_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("bucket");
    // The days on both sides of each limit, so a bucket that starts or ends a day off fails: 30 is
    // still the first bucket and 31 the second. Only the first pair is spelled out; it gives the
    // list its type.
    for (auto [d, bucket] : {std::pair{0, 1}, {30, 1}, {31, 2}, {60, 2}, {61, 3}, {90, 3}, {91, 4}, {400, 4}})
        QTest::addRow("%d days", d) << d << bucket;
}

void TstStatementsService::ageingBuckets()
{
    QFETCH(int, days);
    QFETCH(int, bucket);
    QCOMPARE(ageingBucket(days), bucket);
    // The same through the stored date of a last bill.
    Books b;
    const qint64 a = b.account("Party", kSundryDebtors, 100);
    // A single bill dated that many days back, so the age the loader works out from the stored
    // text must lead to the same bucket as the direct call.
    b.bill("Sale", a, day(days), 100);
    const Outstanding out = b.outstanding("All");
    QCOMPARE(out.accounts.size(), 1);
    QCOMPARE(out.accounts[0].value("days_old").toLongLong(), qint64(days));
    const QList<double> buckets{out.summary.b1.rupees(), out.summary.b2.rupees(), out.summary.b3.rupees(),
                                out.summary.b4.rupees()};
    // Buckets are numbered from 1 and the list from 0.
    QCOMPARE(buckets[bucket - 1], 100.0);
}

void TstStatementsService::outstandingFilters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<double>("totalDr");
    QTest::addColumn<double>("totalCr");
    // Customer takes balances above 0 whose side is Dr or null, Supplier only those marked Cr.
    QTest::newRow("Customer") << "Customer" << QStringList{"Sharma", "No Side"} << 1500.0 << 0.0;
    QTest::newRow("Supplier") << "Supplier" << QStringList{"Gupta"} << 0.0 << 2000.0;
    // An account on an unknown side shows only under All, where its 300 goes to the credit total:
    // 2000 + 300.
    QTest::newRow("All") << "All" << QStringList{"Gupta", "Sharma", "No Side", "Odd Side"} << 1500.0 << 2300.0;
}

void TstStatementsService::outstandingFilters()
{
    QFETCH(QString, type);
    QFETCH(QStringList, listed);
    QFETCH(double, totalDr);
    QFETCH(double, totalCr);
    Books b;
    b.account("Sharma", kSundryDebtors, 1000);
    b.account("No Side", kSundryDebtors, 500, QVariant());
    b.account("Gupta", kSundryCreditors, 2000, "Cr");
    b.account("Odd Side", kSundryCreditors, 300, "");
    // Listed nowhere, not even under Supplier, though the trial balance would show it as a credit
    // of 700.
    b.account("Negative", kSundryDebtors, -700);
    b.account("Settled", kSundryDebtors, 0);
    const Outstanding out = b.outstanding(type);
    QCOMPARE(names(out.accounts), listed); // largest balance first
    QCOMPARE(out.summary.totalDr.rupees(), totalDr);
    QCOMPARE(out.summary.totalCr.rupees(), totalCr);
}

void TstStatementsService::outstandingAgeingByLastTransaction()
{
    Books b;
    const qint64 city = b.env.insert("cities", Row{{"name", "Khanna"}});
    const qint64 busy = b.account("Busy", kSundryDebtors, 1234.5, "Dr", {{"city_id", city}, {"phone", "98140"}});
    // Three bills, 100, 45 and 50 days old, entered out of date order: the newest sets the age,
    // not the one entered last.
    b.bill("Sale", busy, day(100), 500);
    b.bill("Purchase", busy, day(45), 500); // any kind of bill counts
    b.bill("Sale_Return", busy, day(50), 10);
    const qint64 never = b.account("Never", kSundryDebtors, 10);
    // With no bill the age is counted from the account's creation, so that time has to be cleared
    // to get an account with no date at all. It then has a null date and 0 days, and its balance
    // falls in the first bucket.
    b.env.exec(QStringLiteral("UPDATE accounts SET created_at = NULL WHERE id = %1").arg(never));
    const qint64 fresh = b.account("Fresh", kSundryDebtors, 20);
    b.env.exec(QStringLiteral("UPDATE accounts SET created_at = '2025-05-01 09:30:00' WHERE id = %1").arg(fresh));
    const qint64 future = b.account("Future", kSundryDebtors, 30);
    // Dated 16 days after kNow; the age stops at 0 and does not go negative.
    b.bill("Sale", future, "2025-07-01", 30);
    // Older files stored creation times in the ISO form.
    const qint64 stamped = b.account("Stamped", kSundryDebtors, 5);
    b.env.exec(QStringLiteral("UPDATE accounts SET created_at = '2025-05-20T08:15:00.123' WHERE id = %1").arg(stamped));

    const Outstanding out = b.outstanding("All");
    // Largest balance first: 1234.5, 30, 20, 10, 5. The checks below by position depend on this
    // order.
    QCOMPARE(names(out.accounts), (QStringList{"Busy", "Future", "Fresh", "Never", "Stamped"}));
    const Row& busyRow = out.accounts[0];
    QCOMPARE(busyRow.value("last_tx_date").toString(), day(45));
    QCOMPARE(busyRow.value("days_old").toLongLong(), 45);
    QCOMPARE(busyRow.value("city_name").toString(), QString("Khanna"));
    QCOMPARE(busyRow.value("phone").toString(), QString("98140"));
    QCOMPARE(out.accounts[1].value("days_old").toLongLong(), 0);
    // Only the day is kept from the creation time, whether a space or a T stands before the hours.
    QCOMPARE(out.accounts[2].value("last_tx_date").toString(), QString("2025-05-01"));
    QCOMPARE(out.accounts[2].value("days_old").toLongLong(), 45);
    QVERIFY(out.accounts[3].value("last_tx_date").isNull());
    QCOMPARE(out.accounts[3].value("days_old").toLongLong(), 0);
    QCOMPARE(out.accounts[4].value("last_tx_date").toString(), QString("2025-05-20"));
    QCOMPARE(out.accounts[4].value("days_old").toLongLong(), 26);
    // Future 30, Never 10 and Stamped 5, which is 26 days old. The second bucket holds Busy and
    // Fresh, both 45 days old: 1234.5 + 20.
    QCOMPARE(out.summary.b1.rupees(), 45.0);
    QCOMPARE(out.summary.b2.rupees(), 1254.5);
    QCOMPARE(out.summary.b3.rupees(), 0.0);
    QCOMPARE(out.summary.b4.rupees(), 0.0);
}

// A balance lists when it rounds to a paisa or more, however it is stored,
// and adds to the totals as read to the paisa.
void TstStatementsService::outstandingListsWhatRoundsToAPaisa_data()
{
    QTest::addColumn<QVariant>("balance");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<qint64>("totalDr");
    QTest::newRow("residue") << QVariant(0.004) << false << 0LL;
    // Half a paisa rounds up to a whole one, so this is the smallest balance in the table that is
    // listed.
    QTest::newRow("half a paisa") << QVariant(0.005) << true << 1LL;
    QTest::newRow("just under a paisa") << QVariant(0.0099) << true << 1LL;
    QTest::newRow("a paisa") << QVariant(0.01) << true << 1LL;
    QTest::newRow("whole number") << QVariant(qint64(5)) << true << 500LL;
    // A number stored as text is read as that number, while a text that is no number counts as 0.
    QTest::newRow("text of a number") << QVariant(QStringLiteral("12.5")) << true << 1250LL;
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << false << 0LL;
    QTest::newRow("negative") << QVariant(-5.0) << false << 0LL;
    QTest::newRow("zero") << QVariant(0.0) << false << 0LL;
}

void TstStatementsService::outstandingListsWhatRoundsToAPaisa()
{
    QFETCH(QVariant, balance);
    QFETCH(bool, listed);
    QFETCH(qint64, totalDr);
    Books b;
    const qint64 odd = b.env.insert("accounts", Row{{"name", "Odd"}, {"type", "Both"}, {"account_group_id", kSundryDebtors},
                                                    {"current_balance", balance}, {"current_balance_type", "Dr"}});
    // The bill makes the account 10 days old, so the whole balance must land in the first bucket,
    // which is why b1 is compared with the same figure as the total.
    b.bill("Sale", odd, day(10), 100);
    const Outstanding out = b.outstanding("Customer");
    QCOMPARE(out.accounts.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(out.accounts[0].value("id").toLongLong(), odd);
        QCOMPARE(out.accounts[0].value("last_tx_date").toString(), day(10));
        QCOMPARE(out.accounts[0].value("days_old").toLongLong(), 10);
    }
    QCOMPARE(out.summary.totalDr, Money::fromPaise(totalDr));
    QCOMPARE(out.summary.b1, Money::fromPaise(totalDr));
}

// -------------------------------------------------------------- receivables

void TstStatementsService::receivablesSalesAndAdvances()
{
    Books b;
    const qint64 sharma = b.account("Sharma", kSundryDebtors, 0);
    const qint64 kisan = b.account("Kisan Lal", kSundryCreditors, 0, "Cr");
    b.bill("Sale", sharma, "2025-06-01", 1000, 400);
    b.bill("Sale", sharma, "2025-06-02", 800, 800);   // paid
    b.bill("Sale", sharma, "2025-06-03", 500, 600);   // overpaid
    b.bill("Purchase", sharma, "2025-06-04", 900);    // not a receivable
    // No account has this id. The bill is still owed, so it is listed and added to the total, only
    // with a null name.
    b.bill("Sale", 999, "2025-05-20", 250);           // party gone
    b.advance(kisan, day(45), 5000, 1.5);
    b.advance(kisan, day(20), 3000, 2);
    b.advance(kisan, day(0), 1000, 2);
    b.advance(kisan, day(-10), 2000, 2);              // dated ahead
    b.advance(kisan, day(30), 4000, 2, "Cleared");

    const PartyReport r = b.receivables("All");
    // Two bills and four advances. The paid and overpaid sales, the purchase and the cleared
    // advance are left out; an overpaid bill takes nothing off the total either.
    QCOMPARE(r.rows.size(), 6);
    QStringList dates;
    for (const Row& row : r.rows)
        dates << row.value("date").toString();
    // Newest first with bills and advances mixed; the rows are then picked by their place in this
    // order. day(20) is 2025-05-26 and day(45) is 2025-05-01.
    QCOMPARE(dates, (QStringList{day(-10), day(0), "2025-06-01", day(20), "2025-05-20", day(45)}));

    const Row& sale = r.rows[2];
    QCOMPARE(sale.value("source").toString(), QString("Sales"));
    QCOMPARE(sale.value("amount").toDouble(), 600.0);
    // Only advances carry principal and interest; the row of a bill does not have the keys at all.
    QVERIFY(!sale.contains("principal"));
    QVERIFY(r.rows[4].value("name").isNull());

    const Row& old = r.rows[5];
    QCOMPARE(old.value("source").toString(), QString("Advance"));
    QCOMPARE(old.value("name").toString(), QString("Kisan Lal"));
    QCOMPARE(old.value("principal").toDouble(), 5000.0);
    // 1.5 percent of 5000 is 75 for 30 days, and 45 days are one and a half times that: 112.5. The
    // amount owed is principal and interest together.
    QCOMPARE(old.value("interest").toDouble(), 112.5);
    QCOMPARE(old.value("amount").toDouble(), 5112.5);
    // 2 percent of 3000 is 60 for 30 days, so 20 days earn 40: part of a month counts by the day.
    QCOMPARE(r.rows[3].value("interest").toDouble(), 2.0 / 100 * 3000 * 20 / 30);
    QCOMPARE(r.rows[1].value("interest").toDouble(), 0.0);
    // An advance dated ahead earns nothing yet.
    QCOMPARE(r.rows[0].value("interest").toDouble(), 0.0);
    QCOMPARE(r.rows[0].value("amount").toDouble(), 2000.0);

    QCOMPARE(r.total.rupees(), 600 + 250 + 5112.5 + 3040 + 1000 + 2000.0);
}

void TstStatementsService::receivablesFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("sources");
    // The advance comes first because it is dated a day later than the sale. The filter is called
    // Advances, but the source in the row is Advance.
    QTest::newRow("All") << "All" << QStringList{"Advance", "Sales"};
    QTest::newRow("Sales") << "Sales" << QStringList{"Sales"};
    QTest::newRow("Advances") << "Advances" << QStringList{"Advance"};
}

void TstStatementsService::receivablesFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, sources);
    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    b.bill("Sale", party, "2025-06-01", 100);
    b.advance(party, "2025-06-02", 100, 0);
    const PartyReport r = b.receivables(filter);
    QStringList seen;
    for (const Row& row : r.rows)
        seen << row.value("source").toString();
    QCOMPARE(seen, sources);
    QCOMPARE(r.total.rupees(), 100.0 * sources.size());
}

void TstStatementsService::receivablesRangeIsInclusive()
{
    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    // Every amount is a different power of ten, so the total tells which rows were taken: 10 + 100
    // + 10000 = 10110 means both end days of the range are in and the days just outside are out,
    // for bills and advances alike.
    b.bill("Sale", party, "2024-03-31", 1);
    b.bill("Sale", party, "2024-04-01", 10);
    b.bill("Sale", party, "2024-06-30", 100);
    b.bill("Sale", party, "2024-07-01", 1000);
    b.advance(party, "2024-04-01", 10000, 0);
    b.advance(party, "2024-07-01", 100000, 0);
    const PartyReport r = b.receivables("All", DateRange{QDate(2024, 4, 1), QDate(2024, 6, 30)});
    QCOMPARE(r.rows.size(), 3);
    QCOMPARE(r.total.rupees(), 10110.0);
}

void TstStatementsService::receivablesWithoutAdvancesTable()
{
    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    b.bill("Sale", party, "2025-06-01", 100);
    // A database without this table is read as one without advances: the sales still load, and
    // asking for advances alone gives an empty list, not an error.
    b.env.exec("DROP TABLE farmer_advances");
    const PartyReport r = b.receivables("All");
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(b.receivables("Advances").rows.size(), 0);
}

// Rows of one date keep bills ahead of advances, and advances of one date
// in the order they were made; a party's several bills each show its name.
void TstStatementsService::receivablesSameDateKeepsBillsFirst()
{
    Books b;
    const qint64 asha = b.account("Asha", kSundryDebtors, 0);
    const qint64 bala = b.account("Bala", kSundryDebtors, 0);
    b.bill("Sale", asha, "2025-06-01", 100);
    b.bill("Sale", bala, "2025-05-01", 300);
    b.bill("Sale", asha, "2025-04-01", 50);
    // The two advances of this date grow in size in the order they are entered, so this test fits
    // either order; receivablesAdvancesOfADateBySize enters them mixed and settles it.
    b.advance(bala, "2025-06-01", 1000, 0);
    b.advance(asha, "2025-06-01", 2000, 0);
    b.advance(asha, "2025-05-01", 3000, 0);
    const PartyReport r = b.receivables("All");
    QStringList seen;
    for (const Row& row : r.rows)
        seen << QStringList{row.value("name").toString(), row.value("date").toString(), row.value("source").toString(),
                            QString::number(row.value("amount").toDouble())}
                    .join('|');
    QCOMPARE(seen, (QStringList{"Asha|2025-06-01|Sales|100", "Bala|2025-06-01|Advance|1000",
                                "Asha|2025-06-01|Advance|2000", "Bala|2025-05-01|Sales|300",
                                "Asha|2025-05-01|Advance|3000", "Asha|2025-04-01|Sales|50"}));
    // The exact keys and value types of a bill's row, for code that reads the rows by key: the
    // amount is a double and the date a text.
    QCOMPARE(r.rows[0].keys(), (QStringList{"amount", "date", "name", "source"}));
    QCOMPARE(r.rows[0].value("amount").typeId(), QMetaType::Double);
    QCOMPARE(r.rows[0].value("date").typeId(), QMetaType::QString);
    QCOMPARE(r.total.rupees(), 6450.0);
}

// Advances of one date stand in a fixed order, the smallest first, whatever
// order they were entered in.
void TstStatementsService::receivablesAdvancesOfADateBySize()
{
    Books b;
    const qint64 asha = b.account("Asha", kSundryDebtors, 0);
    b.advance(asha, "2025-06-01", 3000, 0);
    b.advance(asha, "2025-06-01", 1000, 0);
    b.advance(asha, "2025-06-01", 2000, 0);
    b.advance(asha, "2025-06-02", 500, 0);
    QList<double> amounts;
    for (const Row& row : b.receivables("Advances").rows)
        amounts << row.value("amount").toDouble();
    // The 500 leads because it is dated a day later; size only orders the three that share a date.
    QCOMPARE(amounts, (QList<double>{500, 1000, 2000, 3000}));
}

// What a bill still owes shows as SQL's round(owed, 2) gives it, to the
// bit; near a half paisa that is what the printed digits decide, not the
// nearest paisa of Money::fromRupees. A bill that rounds to 0 shows nowhere.
void TstStatementsService::owedRoundsAsSqlRounds_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("amount"); // 0: no row

    QTest::newRow("owed in part") << 1000.0 << 400.0 << 600.0;
    QTest::newRow("paid to a binary residue") << 250.75 << 100.1 << 150.65;
    QTest::newRow("a half stored just below it") << 83.325 << 0.0 << 83.33;
    QTest::newRow("an exact half") << 0.125 << 0.0 << 0.13;
    QTest::newRow("a half above it in binary") << 8.345 << 0.0 << 8.35;
    // The digits past the paisa decide: 2.0049996 stays below the half and gives 2.0, while
    // 2.0050004 is above it and gives 2.01.
    QTest::newRow("under a half in the seventh place") << 2.0049996 << 0.0 << 2.0;
    QTest::newRow("over a half in the seventh place") << 2.0050004 << 0.0 << 2.01;
    QTest::newRow("ten million and more") << 12345678.905 << 0.0 << 12345678.91;
    // 0.0049 is left unpaid, which rounds to 0, so the bill is expected in neither list.
    QTest::newRow("under half a paisa") << 100.0 << 99.9951 << 0.0;
}

void TstStatementsService::owedRoundsAsSqlRounds()
{
    QFETCH(double, total);
    QFETCH(double, paid);
    QFETCH(double, amount);

    Books b;
    const qint64 party = b.account("Party", kSundryDebtors, 0);
    b.bill("Sale", party, "2025-06-01", total, paid);
    b.bill("Purchase", party, "2025-06-01", total, paid);
    // The expected amount is first checked against the database's own round, so the table cannot
    // drift from the rule the loaders are held to.
    const double bySql = b.env.db([&](DatabaseHandle& db) {
        return db.querySql("SELECT round(? - ?, 2) AS r", {total, paid}).first().value("r").toDouble();
    });
    QCOMPARE(bySql, amount);

    // The same total and paid amount were entered as a sale and as a purchase, so receivables and
    // payables must round alike.
    for (const PartyReport& r : {b.receivables("Sales"), b.payables("Purchases")}) {
        QCOMPARE(r.rows.size(), amount > 0 ? 1 : 0);
        if (amount > 0) {
            const QVariant shown = r.rows.first().value("amount");
            QCOMPARE(shown.typeId(), QMetaType::Double);
            // Compared bit by bit because QCOMPARE lets two doubles differ slightly, which would
            // hide a result that is only close to SQL's.
            QCOMPARE(std::bit_cast<qint64>(shown.toDouble()), std::bit_cast<qint64>(amount));
        }
        QCOMPARE(r.total, Money::fromRupees(amount));
    }
}

// ----------------------------------------------------------------- payables

// A bill shows its party's name as stored; a bill without a party, or
// whose party is gone or has no name, shows none.
void TstStatementsService::billsNameTheirParty_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<bool>("partyKept");
    QTest::addColumn<bool>("idAfterAGap"); // the accounts' ids do not run one after another
    QTest::addColumn<QString>("shown");    // empty: no name
    // Each case runs with the ids following on and again with a gap in them, so finding a name
    // cannot depend on an id matching a place in a list.
    for (const bool gap : {false, true}) {
        const char* ids = gap ? ", ids with a gap" : "";
        QTest::addRow("named%s", ids) << QVariant("Gupta Mills") << true << gap << "Gupta Mills";
        QTest::addRow("name stored as a number%s", ids) << QVariant(qint64(42)) << true << gap << "42";
        QTest::addRow("party without a name%s", ids) << QVariant() << true << gap << "";
        QTest::addRow("party gone%s", ids) << QVariant("Gupta Mills") << false << gap << "";
    }
}

void TstStatementsService::billsNameTheirParty()
{
    QFETCH(QVariant, name);
    QFETCH(bool, partyKept);
    QFETCH(bool, idAfterAGap);
    QFETCH(QString, shown);
    Books b;
    Row account{{"name", name}, {"type", "Supplier"}};
    if (idAfterAGap) {
        b.env.insert("accounts", Row{{"name", "Earlier Party"}, {"type", "Supplier"}});
        // The id is set by hand well past that of the account before it, which leaves the gap.
        account.insert("id", 5000);
    }
    const qint64 party = b.env.insert("accounts", account);
    // When the party is to be gone, the bill gets an id 100 above the real one, which no account
    // has.
    b.bill("Purchase", partyKept ? QVariant(party) : QVariant(party + 100), "2025-06-01", 500);
    b.bill("Purchase", QVariant(), "2025-05-01", 300); // no party at all
    const PartyReport r = b.payables("Purchases");
    QCOMPARE(r.rows.size(), 2);
    const QVariant first = r.rows[0].value("name");
    // Null is checked apart from the text, because an empty name and a missing one both turn into
    // an empty text.
    QCOMPARE(first.isNull(), shown.isEmpty());
    QCOMPARE(first.toString(), shown);
    QVERIFY(r.rows[1].value("name").isNull());
}

void TstStatementsService::payablesPurchasesOweWhatIsUnpaid()
{
    Books b;
    const qint64 mill = b.account("Gupta Mills", kSundryCreditors, 0, "Cr");
    b.bill("Purchase", mill, "2025-06-01", 1180, 180);
    b.bill("Purchase", mill, "2025-06-02", 1180, 1180);
    b.bill("Purchase", 999, "2025-06-03", 1234.5);
    b.bill("Sale", mill, "2025-06-04", 500);
    const PartyReport r = b.payables("Purchases");
    // The bill paid in full and the sale are left out. What remains is 1234.5 from the unknown
    // party and 1180 - 180 = 1000, the later date first.
    QCOMPARE(r.rows.size(), 2);
    QVERIFY(r.rows[0].value("name").isNull());
    QCOMPARE(r.rows[0].value("amount").toDouble(), 1234.5);
    QCOMPARE(r.rows[1].value("amount").toDouble(), 1000.0);
    QCOMPARE(r.rows[1].value("source").toString(), QString("Purchases"));
    QCOMPARE(r.total.rupees(), 2234.5);
}

void TstStatementsService::payablesSalaryMonths_data()
{
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("no range") << false << QStringList{"2024-05-01", "2024-04-01", "2024-03-01"};
    // The range works by whole months: March is in although its row is dated 2024-03-01, before
    // the range starts on the 15th, and May is out.
    QTest::newRow("15 Mar to 10 Apr") << true << QStringList{"2024-04-01", "2024-03-01"};
}

void TstStatementsService::payablesSalaryMonths()
{
    QFETCH(bool, ranged);
    QFETCH(QStringList, dates);
    Books b;
    const qint64 ravi = b.employee("Ravi");
    b.payslip(ravi, 3, 2024, 12000);
    b.payslip(ravi, 4, 2024, 12000);
    b.payslip(ravi, 5, 2024, 12000);
    // Falls away because it is paid; the case without a range shows this, as no month is cut
    // there.
    b.payslip(ravi, 2, 2024, 12000, "Paid");
    std::optional<DateRange> range;
    if (ranged)
        range = DateRange{QDate(2024, 3, 15), QDate(2024, 4, 10)};
    const PartyReport r = b.payables("Salary", range);
    QStringList seen;
    for (const Row& row : r.rows) {
        seen << row.value("date").toString();
        QCOMPARE(row.value("source").toString(), QString("Salary"));
        QCOMPARE(row.value("name").toString(), QString("Ravi"));
    }
    QCOMPARE(seen, dates);
    QCOMPARE(r.total.rupees(), 12000.0 * dates.size());
}

void TstStatementsService::payablesMixedNewestFirst()
{
    Books b;
    const qint64 mill = b.account("Gupta Mills", kSundryCreditors, 0, "Cr");
    b.bill("Purchase", mill, "2024-04-15", 500);
    b.bill("Purchase", mill, "2024-03-31", 700);
    // A salary is dated the first of its month, here 2024-04-01, which puts it between the two
    // bills.
    b.payslip(b.employee("Ravi"), 4, 2024, 9000);
    // A missing employee gets the text Unknown Employee, where a bill whose party is missing has a
    // null name.
    b.payslip(999, 3, 2024, 8000); // employee gone
    const PartyReport r = b.payables("All");
    QCOMPARE(names(r.rows.toRows()), (QStringList{"Gupta Mills", "Ravi", "Gupta Mills", "Unknown Employee"}));
    QCOMPARE(r.rows[1].value("date").toString(), QString("2024-04-01"));
    QCOMPARE(r.total.rupees(), 18200.0);
    QCOMPARE(b.payables("Purchases").rows.size(), 2);
}

void TstStatementsService::payablesUnreadableMonthFails()
{
    Books b;
    // A month that is no number fails the whole list; the row is not quietly dropped, which would
    // make the total owed too small.
    b.payslip(b.employee("Ravi"), "April", 2024, 9000);
    bool threw = false;
    try {
        b.payables("All");
    } catch (const std::exception&) {
        threw = true;
    }
    QVERIFY(threw);
    // Without payroll the salaries are left out, not failed.
    b.env.exec("DROP TABLE payroll");
    // There are no purchases in these books, so with the salaries left out nothing remains.
    QCOMPARE(b.payables("All").rows.size(), 0);
}

// Rows of an earlier build carry binary residues below half a paisa: a bill
// paid as shown is paid, a balance of 0.00125 is none.
void TstStatementsService::residuesOfEarlierBuildsAreNoDebt()
{
    Books b;
    const qint64 sharma = b.account("Sharma", kSundryDebtors, 0.00125);
    const qint64 mill = b.account("Gupta Mills", kSundryCreditors, 2360, "Cr");
    // What is left is 0.00125, which rounds to 0 paise, so the bill counts as paid; the next sale
    // leaves a far smaller residue.
    b.bill("Sale", sharma, "2025-06-01", 87.49125, 87.49);
    b.bill("Sale", sharma, "2025-06-02", 0.30000000000000004, 0.3);
    b.bill("Purchase", mill, "2025-06-03", 1180.0000000000002, 1180);
    // The one real debt here: 100.10 less 100.09 leaves a paisa, which must still be listed when
    // the residues around it are dropped.
    b.bill("Purchase", mill, "2025-06-04", 100.10000000000001, 100.09);
    QVERIFY(b.receivables("Sales").rows.isEmpty());
    const PartyReport p = b.payables("Purchases");
    QCOMPARE(p.rows.size(), 1);
    QCOMPARE(p.rows.first().value("amount").toDouble(), 0.01);
    QCOMPARE(p.total.rupees(), 0.01);
    QCOMPARE(names(b.outstanding("All").accounts), QStringList{"Gupta Mills"});
    QStringList trialNames;
    for (const TrialGroup& g : b.trial().groups)
        for (const TrialLine& line : g.accounts)
            trialNames << line.name;
    // Sharma's 0.00125 is gone here as it is from the outstanding list, so the two statements
    // agree on who has a balance.
    QCOMPARE(trialNames, QStringList{"Gupta Mills"});
}

// Supplies the main function that runs the slots. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstStatementsService)
#include "tst_statements_service.moc"
