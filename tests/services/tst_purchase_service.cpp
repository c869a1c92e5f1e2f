/*
 * Follows purchase bills through saving, editing, paying and deleting, and checks what each step
 * leaves in the tables. A Godown sets up a database with known suppliers, products, stock and
 * slips, and its small helpers run one service call or read one number, so the tests read as a
 * sequence of steps. The supplier balance ties the steps together: a bill raises it by its unpaid
 * part, a payment lowers it, and an edit or a delete takes back what the bill still owes. Stock
 * follows a weighted average cost that purchases move and reversals leave alone. Refused or failed
 * calls are followed by reads that show nothing has changed.
 */
#include "services/bounds.h"
#include "services/purchase_service.h"
#include "support/document_oracle.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace PurchaseService;
using namespace PurchaseOracle;

// Needed so that a whole entry can be a column of a test table. It has to stand outside any
// namespace and before the first use as a column.
Q_DECLARE_METATYPE(PurchaseService::PurchaseEntry)

namespace {

// One bought line in the rows of weightedAverageOnStock_data. The product is left out because its
// id exists only once the test has built its Godown.
struct StockLine {
    double quantity;
    double rate;
};

// Two suppliers, rice with a main stock row of 100 at 10, dal without one,
// two free weighbridge slips.
struct Godown {
    // Each Godown has a database of its own, so a test starts from the same rows whatever ran
    // before it.
    TestEnv env;
    qint64 kisan = 0;
    qint64 mehta = 0;
    qint64 rice = 0;
    qint64 dal = 0;
    qint64 slipA = 0;
    qint64 slipB = 0;

    // Accounts are inserted without a balance and slips without a bill. The tests count on that:
    // balances start from 0 and both slips are free at first.
    Godown()
    {
        kisan = env.insert("accounts", Row{{"name", "Kisan Traders"}, {"type", "Supplier"}});
        mehta = env.insert("accounts", Row{{"name", "Mehta Agro"}, {"type", "Supplier"}});
        rice = env.insert("products", Row{{"name", "Rice"}});
        dal = env.insert("products", Row{{"name", "Dal"}});
        // 100 at 10 makes a stock value of 1000, the number that returns in the average costs
        // worked out by the tests below.
        env.insert("inventory",
                   Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}, {"avg_cost", 10.0}});
        slipA = env.insert("weighbridge_slips", Row{{"slip_no", "WB-1"}, {"net_weight", 500.0}});
        slipB = env.insert("weighbridge_slips", Row{{"slip_no", "WB-2"}, {"net_weight", 700.0}});
    }

    // The plain bill most tests start from: one line of rice, no GST, nothing paid, no charges and
    // no slip. Its total is quantity times rate, and all of it goes to the supplier's balance.
    PurchaseEntry credit(qint64 supplier, double qty, double rate) const
    {
        PurchaseEntry e;
        e.accountId = supplier;
        e.date = QDate(2026, 3, 2);
        e.invoiceNo = "PB-1";
        e.items = {PurchaseItem{rice, qty, rate, 0}};
        return e;
    }

    // Returns the outcome and does not check it, because many tests expect a refusal or a failure
    // here.
    Outcome save(const PurchaseEntry& e)
    {
        return env.db([&](DatabaseHandle& db) { return savePurchase(db, e, 1); });
    }
    Outcome pay(qint64 bill, double amount)
    {
        // The payment is dated 9 March and the bill 2 March, so a ledger line that took the bill's
        // date would be noticed.
        return env.db([&](DatabaseHandle& db) { return payPurchase(db, bill, Money::fromRupees(amount), 1, QDate(2026, 3, 9)); });
    }
    Outcome remove(qint64 bill)
    {
        return env.db([&](DatabaseHandle& db) { return deletePurchase(db, bill, 1); });
    }
    // Positive means that the supplier is owed money, negative that he has been paid too much. The
    // account must exist, as the first row is read without a check.
    double balance(qint64 account)
    {
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account}).first().value("current_balance").toDouble();
    }
    Row stock(qint64 product)
    {
        const Rows rows = env.query("SELECT quantity, avg_cost FROM inventory WHERE product_id = ?", {product});
        // A product without a stock row gives an empty Row, and its values then read as 0. Tests
        // that need to know the row is there count it separately.
        return rows.isEmpty() ? Row{} : rows.first();
    }
    QVariant slipBill(qint64 slip)
    {
        return env.query("SELECT transaction_id FROM weighbridge_slips WHERE id = ?", {slip}).first().value("transaction_id");
    }
    // Reads the first column of the first row, so it serves any query that gives one whole number
    // and not just counts. The query must return at least one row.
    int count(const QString& sql, const QVariantList& args = {})
    {
        return env.query(sql, args).first().first().toInt();
    }
};

} // namespace

// The declaration must be at global scope, so it stands after the unnamed namespace has closed.
// The columns use it inside a QList.
Q_DECLARE_METATYPE(StockLine)

class TestPurchaseService : public QObject {
    Q_OBJECT

private slots:
    // A slot ending in _data fills the rows for the test named before the suffix, which QtTest
    // then runs once for each row.
    void weightedAverageOnStock_data();
    void weightedAverageOnStock();
    void checks_data();
    void checks();
    void headerAndLines();
    void gstOffStoresNoTax();
    void blankInvoiceGetsNumber();
    void editMovesBalanceAndStock();
    void editOfVanishedBillWritesNothing();
    void slipLinkedAndFreedOnEdit();
    void paymentWritesLedgerVoucherAndOneEntry();
    void paymentRefusesBadAmounts_data();
    void paymentRefusesBadAmounts();
    void deleteReversesAndFreesSlip_data();
    void deleteReversesAndFreesSlip();
    void registerListsNewestFirstAndSearches();
    void advanceOfferSumsActiveAdvances_data();
    void advanceOfferSumsActiveAdvances();
    void storedBillLoadsWithItsSlip();
    void paymentOfVanishedBillWritesNothing();
    void deleteOfStoredInfBillIsRefused();
};

// A bill stored by an earlier build with an Inf line: deleting it would take
// the real stock to nothing, so it is refused and nothing moves.
void TestPurchaseService::deleteOfStoredInfBillIsRefused()
{
    Godown g;
    const Outcome bill = g.save(g.credit(g.kisan, 10, 10));
    QVERIFY(bill.isDone());
    // 1e999 is larger than a double can hold and is stored as infinity. The statement goes past
    // savePurchase, which would have refused such a quantity.
    g.env.exec(QStringLiteral("UPDATE transaction_items SET quantity = 1e999, amount = 1e999 WHERE transaction_id = %1")
                   .arg(bill.id));
    // Read after the bill was saved, so it is 110 and not the 100 of the setup. The refused delete
    // must leave this number as it is.
    const double stock = g.stock(g.rice).value("quantity").toDouble();
    const Outcome out = g.remove(bill.id);
    QVERIFY(out.isRefused());
    // The message names the first stored value found to be invalid, with lines counted from 1. It
    // is the amount that is named, although the quantity is infinite too.
    QCOMPARE(out.message, Bounds::storedInvalid("amount of line 1"));
    QCOMPARE(g.stock(g.rice).value("quantity").toDouble(), stock);
    QCOMPARE(g.balance(g.kisan), 100.0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM transactions WHERE type = 'Purchase'"), 1);
    // An edit first has to take the stored lines back out of stock, so it meets the same infinite
    // line and must be refused with the same text, even though the new entry is in order.
    PurchaseEntry edit = g.credit(g.kisan, 5, 10);
    edit.purchaseId = bill.id;
    QCOMPARE(g.save(edit).message, Bounds::storedInvalid("amount of line 1"));
    QCOMPARE(g.balance(g.kisan), 100.0);
}

// The new average is (held x average + bought x rate) / (held + bought), taken line by line. The
// rows cover a missing stock row, a sum of zero and stock below zero.
void TestPurchaseService::weightedAverageOnStock_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("average");
    QTest::addColumn<QList<StockLine>>("lines");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("avgCost");

    // With nothing held the average is the rate of the purchase.
    QTest::newRow("no row") << false << 0.0 << 0.0 << QList<StockLine>{{10, 12}} << 10.0 << 12.0;
    // (20 x 10 + 10 x 13) / 30 = 330 / 30 = 11.
    QTest::newRow("mean of held and bought") << true << 20.0 << 10.0 << QList<StockLine>{{10, 13}} << 30.0 << 11.0;
    // -10 + 10 leaves 0, which cannot be divided by, so the rate of the line becomes the average.
    QTest::newRow("new stock zero takes rate") << true << -10.0 << 9.0 << QList<StockLine>{{10, 15}} << 0.0 << 15.0;
    // The first line gives 5 at 10, the second (5 x 10 + 5 x 20) / 10 = 15. The second line has to
    // build on what the first one wrote, otherwise the quantity would end at 5.
    QTest::newRow("two lines one product") << true << 0.0 << 0.0 << QList<StockLine>{{5, 10}, {5, 20}} << 10.0 << 15.0;
    // Negative stock goes into the formula with its sign: (-5 x 10 + 10 x 12) / 5 = 70 / 5 = 14,
    // which is above both rates.
    QTest::newRow("negative stock kept in formula") << true << -5.0 << 10.0 << QList<StockLine>{{10, 12}} << 5.0 << 14.0;
}

void TestPurchaseService::weightedAverageOnStock()
{
    QFETCH(bool, hasRow);
    QFETCH(double, stock);
    QFETCH(double, average);
    QFETCH(QList<StockLine>, lines);
    QFETCH(double, quantity);
    QFETCH(double, avgCost);

    Godown g;
    // Dal is used because the setup gives it no stock row, so the test can decide whether there is
    // one.
    if (hasRow)
        g.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", g.dal}, {"quantity", stock},
                                      {"avg_cost", average}});
    // Borrows the supplier, date and invoice number and throws away the rice line.
    PurchaseEntry e = g.credit(g.kisan, 0, 0);
    e.items.clear();
    for (const StockLine& l : lines)
        e.items.append(PurchaseItem{g.dal, l.quantity, l.rate, 0});
    QVERIFY(g.save(e).isDone());

    // A purchase must add to the row that is there. A second row for the product would split the
    // stock, and the reads that follow would see only one part.
    QCOMPARE(g.count("SELECT COUNT(*) FROM inventory WHERE product_id = ?", {g.dal}), 1);
    const Row row = g.stock(g.dal);
    QCOMPARE(row.value("quantity").toDouble(), quantity);
    QCOMPARE(row.value("avg_cost").toDouble(), avgCost);
}

void TestPurchaseService::checks_data()
{
    QTest::addColumn<PurchaseEntry>("entry");
    QTest::addColumn<QString>("refusal");

    // Refused before anything is read: any ids do.
    PurchaseEntry ok;
    // An entry that breaks no rule, with a total of 1 x 10 = 10. Each case copies it and spoils
    // one thing, so the refusal can have one cause only.
    ok.accountId = 1;
    ok.date = QDate(2026, 3, 2);
    ok.items = {PurchaseItem{1, 1, 10, 0}};
    PurchaseEntry e = ok;
    e.accountId = QVariant();
    QTest::newRow("no supplier") << e << "Please select a Supplier/Party";
    e = ok;
    e.items.clear();
    QTest::newRow("no rows") << e << "Please add at least one product";
    e = ok;
    // A first line without a product gets the same text as no lines at all, while an empty line
    // further down has a text of its own.
    e.items.first().productId = QVariant();
    QTest::newRow("first row empty") << e << "Please add at least one product";
    e = ok;
    e.items.append(PurchaseItem{});
    QTest::newRow("later row empty") << e << "Please select a product on every item row.";
    e = ok;
    // The amount is what makes the missing name matter. headerAndLines enters an unnamed charge of
    // 0, which is left out without a refusal.
    e.charges = {PurchaseCharge{"", "Addition", Money::fromRupees(5)}};
    QTest::newRow("unnamed charge with amount") << e << "Please choose a charge for every charge row.";
    e = ok;
    e.items.first().rate = 0;
    QTest::newRow("zero total") << e << "Grand total must be > 0.";
    e = ok;
    // 10 - 20 is -10: a deduction may lower the total but not to zero or below.
    e.charges = {PurchaseCharge{"Advance Deduction", "Deduction", Money::fromRupees(20)}};
    QTest::newRow("deduction below zero") << e << "Grand total must be > 0.";
    e = ok;
    // A finite number but far out of bounds, so a test for infinity alone would let it through.
    e.items.first().quantity = 1e308;
    QTest::newRow("qty 1e308") << e << "Enter a valid quantity";
    e = ok;
    e.items.first().rate = qInf();
    QTest::newRow("rate inf") << e << "Enter a valid rate";
    e = ok;
    // Comparisons with NaN are false, so a rule on the total could miss it. The bounds must be
    // checked first, and the expected text shows that they are.
    e.items.first().rate = qQNaN();
    QTest::newRow("nan rate before the zero-total rule") << e << "Enter a valid rate";
    e = ok;
    // The amount has passed through Money by the time it is checked, and it must still be
    // recognised there as out of bounds.
    e.charges = {PurchaseCharge{"Freight", "Addition", Money::fromRupees(1e308)}};
    QTest::newRow("charge 1e308") << e << "Enter a valid amount";
    e = ok;
    e.amountPaid = Money::fromRupees(qInf());
    QTest::newRow("amount paid inf") << e << "Enter a valid amount";
}

// The rules are tested twice, once in checkPurchase alone and once through a save, so they hold
// even for a caller that did not check beforehand.
void TestPurchaseService::checks()
{
    QFETCH(PurchaseEntry, entry);
    QFETCH(QString, refusal);
    QCOMPARE(checkPurchase(entry), refusal);

    Godown g;
    const Outcome out = g.save(entry);
    QVERIFY(out.isRefused());
    QCOMPARE(out.message, refusal);
    QCOMPARE(g.count("SELECT COUNT(*) FROM transactions WHERE type = 'Purchase'"), 0);
}

// One bill with everything on it: two GST rates, an addition, a deduction, an empty charge and a
// part payment. The header, lines, charges, balance and stock are then each checked against sums
// done by hand.
void TestPurchaseService::headerAndLines()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 10, 50);
    // Stored without the blanks, and the save returns the same trimmed number as its message.
    e.invoiceNo = "  PB-77 ";
    e.isGstBill = true;
    e.items = {PurchaseItem{g.rice, 10, 50, 5}, PurchaseItem{g.dal, 2, 100, 12}};
    // Three charges are entered and two are stored, because the one with neither name nor amount
    // is dropped.
    e.charges = {PurchaseCharge{"Hamali", "Addition", Money::fromRupees(30)}, PurchaseCharge{"", "Addition", Money::fromRupees(0)},
                 PurchaseCharge{"Advance (Kisan Traders)", "Deduction", Money::fromRupees(300)}};
    e.paymentMethod = "Cash";
    e.amountPaid = Money::fromRupees(100);
    const Outcome out = g.save(e);
    QVERIFY2(out.isDone(), qPrintable(out.message));
    QCOMPARE(out.message, QString("PB-77"));

    const Row h = g.env.query("SELECT * FROM transactions WHERE id = ?", {out.id}).first();
    QCOMPARE(h.value("type").toString(), QString("Purchase"));
    QCOMPARE(h.value("invoice_no").toString(), QString("PB-77"));
    QCOMPARE(h.value("date").toString(), QString("2026-03-02"));
    QCOMPARE(h.value("branch_id").toInt(), 0);
    // 500 + 200, tax 25 + 24, charges +30 -300
    QCOMPARE(h.value("subtotal").toDouble(), 700.0);
    // The tax of 25 + 24 = 49 is split evenly between the two parts.
    QCOMPARE(h.value("cgst_amount").toDouble(), 24.5);
    QCOMPARE(h.value("sgst_amount").toDouble(), 24.5);
    // 700 + 49 + 30 - 300 = 479.
    QCOMPARE(h.value("total_amount").toDouble(), 479.0);
    QCOMPARE(h.value("amount_paid").toDouble(), 100.0);
    QCOMPARE(h.value("payment_method").toString(), QString("Cash"));

    const Rows lines = g.env.query("SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY id", {out.id});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).value("amount").toDouble(), 200.0);
    QCOMPARE(lines.at(1).value("gst_amount").toDouble(), 24.0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM transaction_charges WHERE transaction_id = ?", {out.id}), 2);
    // The bill also has a row in purchases under the same id as its transaction.
    QCOMPARE(g.count("SELECT COUNT(*) FROM purchases WHERE id = ?", {out.id}), 1);

    // Only the unpaid part goes to the supplier: 479 - 100 = 379.
    QCOMPARE(g.balance(g.kisan), 379.0);
    QCOMPARE(g.stock(g.rice).value("quantity").toDouble(), 110.0);
    // The average uses the line amounts before tax and charges: 100 held at 10 and 10 bought at 50
    // give 1500 / 110, about 13.64.
    QCOMPARE(g.stock(g.rice).value("avg_cost").toDouble(), (1000.0 + 500.0) / 110.0);
}

void TestPurchaseService::gstOffStoresNoTax()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 4, 25);
    // A rate is entered while the bill is not marked as a GST bill. The flag decides: the total
    // stays at 4 x 25 = 100, and the line is stored with a rate of 0 so that line and header
    // agree.
    e.items.first().gstRate = 18;
    const Outcome out = g.save(e);
    QVERIFY(out.isDone());
    const Row h = g.env.query("SELECT * FROM transactions WHERE id = ?", {out.id}).first();
    QCOMPARE(h.value("cgst_amount").toDouble(), 0.0);
    QCOMPARE(h.value("total_amount").toDouble(), 100.0);
    const Row line = g.env.query("SELECT * FROM transaction_items WHERE transaction_id = ?", {out.id}).first();
    QCOMPARE(line.value("gst_rate").toDouble(), 0.0);
    QCOMPARE(line.value("gst_amount").toDouble(), 0.0);
}

void TestPurchaseService::blankInvoiceGetsNumber()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 1, 10);
    // Blanks count as no number, so the save makes one up: PUR- and eight digits. The test checks
    // the form, as the digits are not known in advance.
    e.invoiceNo = "   ";
    const Outcome out = g.save(e);
    QVERIFY(out.isDone());
    QVERIFY2(QRegularExpression("^PUR-\\d{8}$").match(out.message).hasMatch(), qPrintable(out.message));
}

// An edit undoes the stored bill and then applies the new one, even when the supplier changes. The
// test pays part of the bill in between, so the undoing has to allow for money already paid.
void TestPurchaseService::editMovesBalanceAndStock()
{
    Godown g;
    const Outcome first = g.save(g.credit(g.kisan, 10, 12));
    QVERIFY(first.isDone());
    QCOMPARE(g.balance(g.kisan), 120.0);
    QVERIFY(g.pay(first.id, 50).isDone());
    QCOMPARE(g.balance(g.kisan), 70.0);

    // Same bill, now from Mehta, 8 units; the form carries the 50 paid.
    PurchaseEntry e = g.credit(g.mehta, 8, 12);
    e.purchaseId = first.id;
    // The edited entry states the full amount paid. Leaving it at 0 would charge Mehta the whole
    // 96.
    e.amountPaid = Money::fromRupees(50);
    QVERIFY(g.save(e).isDone());
    // Kisan gives back the 70 still owed; Mehta owes 96 less the 50 carried.
    QCOMPARE(g.balance(g.kisan), 0.0);
    QCOMPARE(g.balance(g.mehta), 46.0);
    // 110 -> 100 (average untouched: 1120/110), then +8 at 12
    const double held = 100.0;
    // Taking the 10 units back lowers the quantity but keeps the average at 1120 / 110, about
    // 10.18. It does not return to the 10 from before the bill.
    const double avg = (1000.0 + 120.0) / 110.0;
    QCOMPARE(g.stock(g.rice).value("quantity").toDouble(), 108.0);
    // The 8 new units are then averaged in: (100 x 10.18 + 96) / 108, about 10.32.
    QCOMPARE(g.stock(g.rice).value("avg_cost").toDouble(), (held * avg + 96.0) / 108.0);
    // The new line takes the place of the old one; lines left over would be counted twice by a
    // later edit or delete.
    QCOMPARE(g.count("SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?", {first.id}), 1);
}

void TestPurchaseService::editOfVanishedBillWritesNothing()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 5, 10);
    // No bill has this id. The save must fail and not turn into a new bill, and the lines, balance
    // and stock read below must be unchanged.
    e.purchaseId = 999;
    const Outcome out = g.save(e);
    QVERIFY(out.isFailed());
    QCOMPARE(out.message, QString("Error: Exception: Document not found"));
    QCOMPARE(g.count("SELECT COUNT(*) FROM transaction_items"), 0);
    QCOMPARE(g.balance(g.kisan), 0.0);
    QCOMPARE(g.stock(g.rice).value("quantity").toDouble(), 100.0);
}

// A slip points to its bill, so changing the slip of a bill means two updates: the old slip is let
// go and the new one linked. Otherwise the first slip would stay taken by a bill that no longer
// uses it.
void TestPurchaseService::slipLinkedAndFreedOnEdit()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 5, 10);
    e.slipId = g.slipA;
    const Outcome out = g.save(e);
    QVERIFY(out.isDone());
    QCOMPARE(g.slipBill(g.slipA).toLongLong(), out.id);
    QVERIFY(g.slipBill(g.slipB).isNull());

    e.purchaseId = out.id;
    e.slipId = g.slipB;
    QVERIFY(g.save(e).isDone());
    QVERIFY(g.slipBill(g.slipA).isNull());
    QCOMPARE(g.slipBill(g.slipB).toLongLong(), out.id);

    // A null slip on an edit means that the bill has none any more, so the linked one becomes free
    // and nothing takes its place.
    e.slipId = QVariant();
    QVERIFY(g.save(e).isDone());
    QVERIFY(g.slipBill(g.slipB).isNull());
}

// A payment shows up in four places that must agree: the supplier's balance, the amount paid on
// the bill, the party ledger and a voucher. Here 400 is paid on a bill of 1000, leaving 600.
void TestPurchaseService::paymentWritesLedgerVoucherAndOneEntry()
{
    Godown g;
    const Outcome bill = g.save(g.credit(g.kisan, 100, 10));
    QVERIFY(bill.isDone());
    const Outcome paid = g.pay(bill.id, 400);
    QVERIFY2(paid.isDone(), qPrintable(paid.message));
    QCOMPARE(g.balance(g.kisan), 600.0);
    QCOMPARE(g.env.query("SELECT amount_paid FROM transactions WHERE id = ?", {bill.id}).first().first().toDouble(), 400.0);

    // The bill's own line, then the payment's.
    QCOMPARE(g.count("SELECT COUNT(*) FROM party_ledgers WHERE account_id = ? AND ref_type = 'Purchase'", {g.kisan}), 1);
    const Rows ledger =
        g.env.query("SELECT * FROM party_ledgers WHERE account_id = ? AND ref_type = 'Payment'", {g.kisan});
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(ledger.first().value("ref_type").toString(), QString("Payment"));
    QCOMPARE(ledger.first().value("particulars").toString(), QString("Payment against PB-1"));
    // Paying is a debit to the supplier. The balance type is still Cr because 600 remains owed to
    // him.
    QCOMPARE(ledger.first().value("debit").toDouble(), 400.0);
    QCOMPARE(ledger.first().value("credit").toDouble(), 0.0);
    QCOMPARE(ledger.first().value("balance_type").toString(), QString("Cr"));
    QCOMPARE(ledger.first().value("date").toString(), QString("2026-03-09"));

    // The outcome of a payment carries the id of the voucher, not that of the bill.
    const Row voucher = g.env.query("SELECT * FROM vouchers WHERE id = ?", {paid.id}).first();
    QCOMPARE(voucher.value("type").toString(), QString("Payment"));
    QCOMPARE(voucher.value("narration").toString(), QString("Payment recorded against Purchase Bill #PB-1"));
    QCOMPARE(voucher.value("posted_from").toString(), QString("Purchase Bill"));
    const Rows entries = g.env.query("SELECT * FROM voucher_entries WHERE voucher_id = ?", {paid.id});
    // The voucher has one entry, the debit to the supplier. Code that expects a matching credit
    // entry will not find one here.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().value("type").toString(), QString("Dr"));
    QCOMPARE(entries.first().value("account_id").toLongLong(), g.kisan);
    QCOMPARE(entries.first().value("amount").toDouble(), 400.0);

    // Overpaying is accepted and lowers the balance by all of it.
    QVERIFY(g.pay(bill.id, 1500).isDone());
    // 600 - 1500 = -900: the payment is not cut down to what the bill still owes.
    QCOMPARE(g.balance(g.kisan), -900.0);
}

void TestPurchaseService::paymentRefusesBadAmounts_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
    // NaN is neither below nor equal to zero, so a check for amounts of 0 or less does not catch
    // it.
    QTest::newRow("nan") << qQNaN();
    QTest::newRow("infinite") << qInf();
}

void TestPurchaseService::paymentRefusesBadAmounts()
{
    QFETCH(double, amount);
    Godown g;
    const Outcome bill = g.save(g.credit(g.kisan, 10, 10));
    const Outcome out = g.pay(bill.id, amount);
    QVERIFY(out.isRefused());
    QCOMPARE(out.message, QString("Enter a valid amount"));
    // Narrowed to vouchers posted by a bill payment, so the count concerns the refused payment and
    // nothing the bill itself may have written.
    QCOMPARE(g.count("SELECT COUNT(*) FROM vouchers WHERE posted_from = 'Purchase Bill'"), 0);
    QCOMPARE(g.balance(g.kisan), 100.0);
}

// The bill is 100 x 10 = 1000 in each row. Deleting it takes its payment back too, up to the value
// of the bill, so paying 400 or 1000 both end at 0. Of 1500 paid, 500 is beyond the bill and stays
// as -500.
void TestPurchaseService::deleteReversesAndFreesSlip_data()
{
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("balanceAfter");
    QTest::newRow("credit with part paid") << 400.0 << 0.0;
    QTest::newRow("fully paid") << 1000.0 << 0.0;
    QTest::newRow("overpaid keeps the excess") << 1500.0 << -500.0;
}

void TestPurchaseService::deleteReversesAndFreesSlip()
{
    QFETCH(double, paid);
    QFETCH(double, balanceAfter);
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 100, 10);
    e.slipId = g.slipA;
    e.charges = {PurchaseCharge{"Hamali", "Addition", Money::fromRupees(0)}};
    const Outcome bill = g.save(e);
    QVERIFY(bill.isDone());
    QVERIFY(g.pay(bill.id, paid).isDone());

    const Outcome out = g.remove(bill.id);
    QVERIFY2(out.isDone(), qPrintable(out.message));
    // With 400 paid the balance before the delete is 600, so taking off the full 1000 of the bill
    // and ignoring the payment would leave -400.
    QCOMPARE(g.balance(g.kisan), balanceAfter);
    QCOMPARE(g.stock(g.rice).value("quantity").toDouble(), 100.0);
    QVERIFY(g.slipBill(g.slipA).isNull());
    QCOMPARE(g.count("SELECT COUNT(*) FROM transactions WHERE id = ?", {bill.id}), 0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?", {bill.id}), 0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM transaction_charges WHERE transaction_id = ?", {bill.id}), 0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM purchases WHERE id = ?", {bill.id}), 0);
    // The bill's lines and its payment's come off the khata with the
    // payment's voucher; an overpaid bill's excess stays on the supplier as a
    // line.
    QCOMPARE(g.count("SELECT COUNT(*) FROM party_ledgers WHERE ref_type IN ('Purchase', 'Payment') AND ref_id = ?",
                     {bill.id}),
             0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM ledgers WHERE ref_type IN ('Purchase', 'Payment') AND ref_id = ?", {bill.id}),
             0);
    // The excess needs a line of its own, since the lines that explained it have just been
    // removed. Without an excess there must be no such line.
    QCOMPARE(g.count("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Adjustment' AND ref_id = ? AND account_id = ?",
                     {bill.id, g.kisan}),
             balanceAfter != 0 ? 1 : 0);
    // ... and on the cash it was paid from.
    QCOMPARE(g.count("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Adjustment' AND ref_id = ? AND account_id <> ?",
                     {bill.id, g.kisan}),
             balanceAfter != 0 ? 1 : 0);
    // ... and in the payment's voucher, cut down to it.
    QCOMPARE(g.count("SELECT COUNT(*) FROM vouchers WHERE posted_from = 'Purchase Bill'"), balanceAfter != 0 ? 1 : 0);
    // Reads the amount itself through count, which works because one entry is left. For the
    // balance of -500 it must be 500, down from the 1500 paid.
    if (balanceAfter != 0)
        QCOMPARE(g.count("SELECT amount FROM voucher_entries"), int(-balanceAfter));

    // Deleting twice counts as done, whereas editing or paying a bill that is gone fails.
    QVERIFY(g.remove(bill.id).isDone()); // already gone
}

void TestPurchaseService::registerListsNewestFirstAndSearches()
{
    Godown g;
    PurchaseEntry a = g.credit(g.kisan, 1, 10);
    a.invoiceNo = "PUR-100";
    PurchaseEntry b = g.credit(g.mehta, 1, 10);
    b.invoiceNo = "X-9";
    QVERIFY(g.save(a).isDone());
    QVERIFY(g.save(b).isDone());
    // A sale in the same table, which the purchase register must leave out: three transactions,
    // two rows.
    g.env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-1"}});

    const Rows rows = RegisterReads::windows(g.env, &loadPurchasesPage);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().value("invoice_no").toString(), QString("X-9"));
    QCOMPARE(rows.first().value("party_name").toString(), QString("Mehta Agro"));
    // The search ignores case and looks at the invoice number as well as the party name. An empty
    // search matches the row.
    QVERIFY(matchesSearch(rows.at(1), "pur-"));
    QVERIFY(!matchesSearch(rows.first(), "pur-"));
    QVERIFY(matchesSearch(rows.first(), "MEHTA"));
    QVERIFY(matchesSearch(rows.first(), ""));
}


// An advance described without ids or dates, because the rows are made before any database exists.
// The test turns ofKisan into an account id and daysAgo into a date.
struct Advance {
    bool ofKisan;
    double principal;
    double rate;
    int daysAgo;
    QString status;
};
Q_DECLARE_METATYPE(Advance)

void TestPurchaseService::advanceOfferSumsActiveAdvances_data()
{
    QTest::addColumn<QList<Advance>>("advances");
    QTest::addColumn<double>("principal");
    QTest::addColumn<double>("interest");

    QTest::newRow("none") << QList<Advance>{} << 0.0 << 0.0;
    // 2 % of 10000 is 200 a month. 45 days count as 45 / 30 = 1.5 months, so the interest is 300.
    QTest::newRow("10000 at 2 %, 45 days") << QList<Advance>{{true, 10000, 2, 45, "Active"}} << 10000.0 << 300.0;
    QTest::newRow("dated today: principal only") << QList<Advance>{{true, 10000, 2, 0, "Active"}} << 10000.0 << 0.0;
    // Interest is worked out for each advance and then added: 300 as above, and 5000 x 3 % x 1
    // month = 150, together 450.
    QTest::newRow("two advances summed")
        << QList<Advance>{{true, 10000, 2, 45, "Active"}, {true, 5000, 3, 30, "Active"}} << 15000.0 << 450.0;
    // Just the last advance counts: 1000 x 1 % x 1 month = 10. The others fail on status or on
    // account.
    QTest::newRow("cleared and other farmer's left out")
        << QList<Advance>{{true, 10000, 2, 45, "Cleared"}, {false, 8000, 2, 45, "Active"}, {true, 1000, 1, 30, "Active"}}
        << 1000.0 << 10.0;
}

void TestPurchaseService::advanceOfferSumsActiveAdvances()
{
    QFETCH(QList<Advance>, advances);
    QFETCH(double, principal);
    QFETCH(double, interest);

    Godown g;
    // The clock is passed in, so the results do not depend on the day of the run. The afternoon
    // hour matters: advances are stored as dates, and part of a day must not add interest, or the
    // one dated today would not give 0.
    const QDateTime now(QDate(2026, 5, 20), QTime(15, 30));
    for (const Advance& a : advances)
        g.env.insert("farmer_advances", Row{{"account_id", a.ofKisan ? g.kisan : g.mehta},
                                            {"advance_date", now.date().addDays(-a.daysAgo).toString("yyyy-MM-dd")},
                                            {"principal_amount", a.principal},
                                            {"interest_rate_monthly", a.rate},
                                            {"status", a.status}});
    const AdvanceOffer offer = g.env.db([&](DatabaseHandle& db) { return advanceOffer(db, g.kisan, now); });
    QCOMPARE(offer.principal, principal);
    QCOMPARE(offer.interest, interest);
}

// What a save writes must come back in one piece: header, lines in the order entered, charges and
// the linked slip. The slip is found through its own reference to the bill.
void TestPurchaseService::storedBillLoadsWithItsSlip()
{
    Godown g;
    PurchaseEntry e = g.credit(g.kisan, 10, 12);
    e.slipId = g.slipB;
    e.items.append(PurchaseItem{g.dal, 3, 40, 0});
    e.charges = {PurchaseCharge{kAdvancePrincipal, "Deduction", Money::fromRupees(20)}};
    const Outcome out = g.save(e);
    QVERIFY(out.isDone());

    const auto stored = g.env.db([&](DatabaseHandle& db) { return loadPurchase(db, out.id); });
    QVERIFY(stored.has_value());
    QCOMPARE(stored->header.value("invoice_no").toString(), QString("PB-1"));
    QCOMPARE(stored->lines.size(), 2);
    QCOMPARE(stored->lines.at(1).value("product_id").toLongLong(), g.dal);
    QCOMPARE(stored->charges.size(), 1);
    // The form can tell an advance deduction from other charges by its stored name alone. "advance
    // fee" at the end shows that starting with the word is not enough.
    QVERIFY(isAdvanceCharge(stored->charges.first().value("charge_name").toString()));
    QVERIFY(stored->slip.has_value());
    QCOMPARE(stored->slip->value("slip_no").toString(), QString("WB-2"));

    // WB-2 now belongs to the bill, so WB-1 is the single slip still on offer.
    const Rows free = g.env.db([](DatabaseHandle& db) { return loadFreeSlips(db); });
    QCOMPARE(free.size(), 1);
    QCOMPARE(free.first().value("slip_no").toString(), QString("WB-1"));
    QVERIFY(!g.env.db([](DatabaseHandle& db) { return loadPurchase(db, 999); }).has_value());
    QVERIFY(!isAdvanceCharge("advance fee"));
}

void TestPurchaseService::paymentOfVanishedBillWritesNothing()
{
    Godown g;
    // The amount is valid, so the payment passes that check and fails on the missing bill. Both
    // tables are counted whole, which works because no bill was saved in this database.
    const Outcome out = g.pay(4242, 100);
    QVERIFY(out.isFailed());
    QCOMPARE(out.message, QString("Error: Exception: Document not found"));
    QCOMPARE(g.count("SELECT COUNT(*) FROM vouchers"), 0);
    QCOMPARE(g.count("SELECT COUNT(*) FROM party_ledgers"), 0);
}

// Supplies main. The moc include that follows brings in the generated code for the class, which is
// defined in this .cpp file and has no header of its own.
QTEST_MAIN(TestPurchaseService)
#include "tst_purchase_service.moc"
