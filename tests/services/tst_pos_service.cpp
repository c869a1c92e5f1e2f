/*
 * Tests point-of-sale billing: the catalogue, cart sums, barcode lookup, checkout, cash shifts,
 * voids and sales history. Tests that need a database build their own Counter, which seeds
 * accounts, products and stock, run the service through env.db and then read the tables back with
 * SQL, so the returned Outcome is checked against what was stored. Pure functions such as the
 * badge, time and payment label are called directly. A slot with a _data twin runs once for each
 * row the twin adds. Many expected amounts rest on the cart of Counter::sale, so changing a seeded
 * price, tax rate or quantity moves numbers in many tests.
 */
#include "services/bounds.h"
#include "services/clock.h"
#include "services/pos_service.h"
#include "services/sale_service.h"
#include "support/pos_oracle.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace PosService;
using namespace PosOracle;
using Documents::DiscountType;

namespace {

// A counter: a walk-in account and a named customer; rice with a main stock
// row of 10 and a godown row of 5, dal with a row of 1, salt with none.
struct Counter {
    // The ids below are filled by the constructor and name rows of this environment, so they mean
    // nothing in another Counter.
    TestEnv env;
    qint64 walkIn = 0;
    qint64 ravi = 0;
    qint64 rice = 0;
    qint64 dal = 0;
    qint64 salt = 0;

    // Products go in as Rice, Dal, Salt, and the filter test expects them back in that order.
    Counter()
    {
        // The opening balance of 100 shows whether a sale touched the account: a credit sale of
        // 223 makes it 323, a paid one leaves 100.
        ravi = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 100.0}});
        walkIn = env.insert("accounts", Row{{"name", "Walk-in Customer"}, {"type", "Customer"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}, {"wholesale_price", 45.0},
                                          {"mrp", 60.0}, {"default_gst_rate", 18.0}, {"barcode", "8901234567890"},
                                          {"is_active", 1}, {"category_id", 1}});
        // The tax rate is stored as text and the wholesale price is left out on purpose for
        // cartChanges, which expects a rate of 5 and a wholesale price of 0.
        dal = env.insert("products", Row{{"name", "Dal"}, {"sale_price", 100.0}, {"default_gst_rate", "5"},
                                         {"barcode", "AB-12"}, {"is_active", 1}, {"category_id", 2}});
        // Salt has neither a stock row nor a tax rate, so it serves the tests where checkout or a
        // void finds no inventory row.
        salt = env.insert("products", Row{{"name", "Salt"}, {"sale_price", 40.0}, {"barcode", "SALT"}, {"is_active", 1}});
        // The inactive twin shares Salt's barcode. Its id is not kept, because the tests only need
        // it to stay out of the catalogue and out of barcode matches.
        env.insert("products", Row{{"name", "Old Salt"}, {"sale_price", 10.0}, {"barcode", "SALT"}, {"is_active", 0}});
        // Branch 0 is the main row, the one that sales and voids change and mainStock reads.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 10.0},
                                    {"avg_cost", 30.0}});
        // The branch 3 row counts towards the catalogue's stock of 15 but must stay at 5 through
        // sales and voids.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 3}, {"product_id", rice}, {"quantity", 5.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", dal}, {"quantity", 1.0}});
    }

    // Loads afresh on each call, so a catalogue taken before a checkout does not show the stock
    // after it.
    Catalogue catalogue()
    {
        return env.db([](DatabaseHandle& db) { return loadCatalogue(db); });
    }
    // Searches a freshly loaded catalogue, so an inactive or unknown id gives an empty Row rather
    // than an error.
    Row product(qint64 id)
    {
        const Catalogue c = catalogue();
        for (const Row& p : c.products.toRows())
            if (p.value("id").toLongLong() == id)
                return p;
        return {};
    }
    Outcome checkout(const CheckoutEntry& e, qint64 tenant = 1)
    {
        // The PosService:: prefix is needed: inside Counter the plain name finds this member,
        // which hides the service function. The same holds for openShift below.
        return env.db([&](DatabaseHandle& db) { return PosService::checkout(db, e, tenant); });
    }
    // Takes the cash as typed text, since reading and refusing it is part of what is tested. The
    // opening time is fixed at 09:05, which shiftOpenAndClose expects in the stored row.
    Outcome openShift(const QString& cash, qint64 tenant = 1)
    {
        return env.db([&](DatabaseHandle& db) {
            return PosService::openShift(db, tenant, cash, QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
        });
    }
    // Empty when the tenant has no open shift, so a test must have opened one before it
    // dereferences the result.
    std::optional<Shift> shift(qint64 tenant = 1)
    {
        return env.db([&](DatabaseHandle& db) { return openShiftOf(db, tenant); });
    }
    // Reads the first column of the first row. No row gives NaN, which equals none of the expected
    // numbers, so a missing row fails the check instead of passing as 0.
    double value(const QString& sql, const QVariantList& args = {})
    {
        const Rows rows = env.query(sql, args);
        return rows.isEmpty() ? qQNaN() : rows.first().first().toDouble();
    }
    double balance(qint64 account) { return value("SELECT current_balance FROM accounts WHERE id = ?", {account}); }
    // Reads branch 0 alone: rice starts at 10 here, while the catalogue shows 15.
    double mainStock(qint64 product)
    {
        return value("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 0", {product});
    }
    // A cart of 2 rice (100 at 18 %) and 1 dal (100 at 5 %).
    CheckoutEntry sale(const QString& payMode, bool gst = true)
    {
        // The totals come to 200 before tax and 23 of tax, 223 in all, or 200 with gst false. The
        // customer is the named one, so credit sales can be followed in the balance.
        CheckoutEntry e;
        e.cart.gstOn = gst;
        e.cart.add(product(rice));
        // The second add raises the first line to quantity 2, so the cart has two lines, with rice
        // first. Tests that change lines.first() rely on that.
        e.cart.add(product(rice));
        e.cart.add(product(dal));
        e.customerId = ravi;
        e.billNo = "POS-12345678";
        e.payMode = payMode;
        // The 250 milliseconds are there to show that created_at keeps them.
        e.now = QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15, 250));
        return e;
    }
};

} // namespace

// QtTest runs the private slots as tests and pairs each name with its _data twin. Some slots share
// a name with a service function, so their bodies must write PosService:: to reach the function
// and not themselves.
class TestPosService : public QObject {
    Q_OBJECT

private slots:
    void catalogueSumsStockRowsAndSkipsInactive();
    void defaultCustomer_data();
    void defaultCustomer();
    void stockBadge_data();
    void stockBadge();
    void cartTotals_data();
    void cartTotals();
    void cartChanges();
    void filter_data();
    void filter();
    void barcode_data();
    void barcode();
    void barcodeSharedByTwoActiveProducts();
    void checkoutByPayMode_data();
    void checkoutByPayMode();
    void checkoutWritesTheSaleModel();
    void checkoutRefusals_data();
    void checkoutRefusals();
    void checkoutRefusesOutOfBoundNumbers_data();
    void checkoutRefusesOutOfBoundNumbers();
    void voidOfStoredInfSaleIsRefused();
    void checkoutInsertsMissingMainRow();
    void checkoutIntoNewestOpenShiftOfAnyTenant();
    void checkoutFailureRollsBack();
    void checkoutWithoutNumberMakesOne();
    void checkoutWithoutTimeTakesTheProgramClock();
    void shiftOpenAndClose();
    void shiftOpenRefusesEmptyAndText();
    void shiftOfOtherTenantIsNotShown();
    void shiftTime_data();
    void shiftTime();
    void voidCreditSale();
    void voidPaidSaleKeepsBalanceAndShift();
    void voidMissingSale();
    void posSalesOnlyInHistory();
    void historySearch_data();
    void historySearch();
    void paymentDisplay_data();
    void paymentDisplay();
};

void TestPosService::catalogueSumsStockRowsAndSkipsInactive()
{
    Counter c;
    const Catalogue cat = c.catalogue();
    // Four products are seeded, and the inactive one is left out.
    QCOMPARE(cat.products.size(), 3);
    QCOMPARE(cat.accounts.size(), 2);
    QCOMPARE(c.product(c.rice).value("stock").toDouble(), 15.0); // main 10 + godown 5
    QCOMPARE(c.product(c.dal).value("stock").toDouble(), 1.0);
    // A product without any inventory row is still listed, and its stock reads as 0.
    QCOMPARE(c.product(c.salt).value("stock").toDouble(), 0.0);
}

// The expected number is a position in the list, with -1 for no customer at all.
void TestPosService::defaultCustomer_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("expected");
    QTest::newRow("walk-in any case") << QStringList{"Ravi", "WALK-IN Buyer"} << 1;
    // The first name that matches either word wins, whichever word it is: Cash Sales at position 1
    // comes before Walk-in at position 2.
    QTest::newRow("cash first wins") << QStringList{"Ravi", "Cash Sales", "Walk-in"} << 1;
    QTest::newRow("walk-in before cash") << QStringList{"Walk-in", "Cash"} << 0;
    QTest::newRow("neither: first") << QStringList{"Ravi", "Meena"} << 0;
    QTest::newRow("none") << QStringList{} << -1;
}

void TestPosService::defaultCustomer()
{
    QFETCH(QStringList, names);
    QFETCH(int, expected);
    // Ids start at 1 while positions start at 0, so a function that returned the id instead of the
    // index would fail.
    RowTable accounts({"id", "name"});
    for (int i = 0; i < names.size(); ++i)
        accounts.append({i + 1, names.at(i)});
    QCOMPARE(defaultCustomerIndex(accounts).value_or(-1), expected);
}

void TestPosService::stockBadge_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("badge");
    QTest::newRow("whole") << 3.0 << "3.0";
    QTest::newRow("fraction") << 2.5 << "2.5";
    QTest::newRow("twelve") << 12.0 << "12.0";
    // Zero and anything below it show the same badge, since stock can go negative when more is
    // sold than is held.
    QTest::newRow("zero") << 0.0 << "Out";
    QTest::newRow("negative") << -2.0 << "Out";
}

void TestPosService::stockBadge()
{
    QFETCH(double, stock);
    QFETCH(QString, badge);
    QCOMPARE(PosService::stockBadge(stock), badge);
}

void TestPosService::cartTotals_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("gstRate");
    QTest::addColumn<bool>("gst");
    QTest::addColumn<QString>("discountType");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("billDiscount");
    QTest::addColumn<double>("grand");
    // Tax is taken on the full subtotal and the bill discount does not lower it: 2 x 50 = 100, tax
    // 18, less 10 gives 108.
    QTest::newRow("fixed 10 on 2 x 50 at 18") << 2.0 << 50.0 << 18.0 << true << "Fixed" << "10" << 100.0 << 18.0 << 10.0 << 108.0;
    // 150 % of 200 would be 300, but the discount stops at the subtotal of 200. The tax of 36 is
    // still owed, so the grand total is 36 and not below zero.
    QTest::newRow("percent 150 capped") << 2.0 << 100.0 << 18.0 << true << "Percentage" << "150" << 200.0 << 36.0 << 200.0 << 36.0;
    QTest::newRow("fixed 250 capped, GST off") << 2.0 << 100.0 << 18.0 << false << "Fixed" << "250" << 200.0 << 0.0 << 200.0 << 0.0;
    // Text that is no number counts as a discount of 0 in the totals.
    QTest::newRow("unreadable discount") << 2.0 << 100.0 << 0.0 << false << "Fixed" << "abc" << 200.0 << 0.0 << 0.0 << 200.0;
    QTest::newRow("percent 10") << 2.0 << 100.0 << 5.0 << true << "Percentage" << "10" << 200.0 << 10.0 << 20.0 << 190.0;
    // With type None the typed 40 has no effect.
    QTest::newRow("none ignores number") << 1.0 << 100.0 << 0.0 << false << "None" << "40" << 100.0 << 0.0 << 0.0 << 100.0;
}

void TestPosService::cartTotals()
{
    QFETCH(double, qty);
    QFETCH(double, rate);
    QFETCH(double, gstRate);
    QFETCH(bool, gst);
    QFETCH(QString, discountType);
    QFETCH(QString, discount);
    // The line is built by hand, not through add or a setter, so calculate must be called before
    // the totals are read.
    Cart cart;
    cart.gstOn = gst;
    cart.billDiscountType = Documents::discountTypeFrom(discountType);
    cart.discountText = discount;
    CartLine line;
    line.product = Row{{"id", 1}};
    line.qty = qty;
    line.rate = rate;
    line.gstRate = gstRate;
    cart.lines.append(line);
    cart.calculate();
    QFETCH(double, subtotal);
    QFETCH(double, tax);
    QFETCH(double, billDiscount);
    QFETCH(double, grand);
    QCOMPARE(cart.subtotal.rupees(), subtotal);
    QCOMPARE(cart.taxTotal.rupees(), tax);
    QCOMPARE(cart.billDiscount.rupees(), billDiscount);
    QCOMPARE(cart.grandTotal.rupees(), grand);
    // A line's total includes its own tax but no share of the bill discount: the first data row
    // gives 2 x 50 x 1.18 = 118 although the bill comes to 108.
    QCOMPARE(cart.lines.first().lineTotal.rupees(), qty * rate * (1 + (gst ? gstRate / 100 : 0)));
}

void TestPosService::cartChanges()
{
    Counter c;
    const Row rice = c.product(c.rice);
    const Row dal = c.product(c.dal);
    Cart cart;
    cart.add(rice);
    cart.add(rice); // same line, quantity 2
    QCOMPARE(cart.lines.size(), 1);
    QCOMPARE(cart.lines.first().qty, 2.0);
    QCOMPARE(cart.lines.first().gstRate, 18.0);
    // Changing the tier reprices lines already in the cart, here from 50 to 45, and later adds use
    // the new tier too.
    cart.setTier("wholesale_price");
    QCOMPARE(cart.lines.first().rate, 45.0);
    cart.add(dal); // a product without a wholesale price is priced 0
    QCOMPARE(cart.lines.at(1).rate, 0.0);
    QCOMPARE(cart.lines.at(1).gstRate, 5.0); // read leniently from text
    cart.add(rice);
    QCOMPARE(cart.lines.first().rate, 45.0);
    // Counts quantities, not lines: 3 rice and 1 dal make 4.
    QCOMPARE(cart.itemCount(), 4.0);
    cart.setGst(true);
    // Only rice adds tax, 3 x 45 x 0.18 = 24.30, because dal is priced 0 in this tier.
    QCOMPARE(cart.taxTotal.rupees(), 3 * 45.0 * 0.18);
    cart.setGst(false);
    // Turning GST off zeroes the tax but leaves the rate on the line, so it can be turned on again
    // without losing the rate.
    QCOMPARE(cart.lines.first().gstRate, 18.0);
    QCOMPARE(cart.taxTotal.rupees(), 0.0);
    cart.setDiscountType(DiscountType::Percentage);
    cart.setDiscountText("10");
    // 10 % of the 135 subtotal.
    QCOMPARE(cart.billDiscount.rupees(), 13.5);
    cart.setDiscountType(DiscountType::Fixed); // the number stays, read as money
    QCOMPARE(cart.billDiscount.rupees(), 10.0);
    // Unlike the switch from percentage to fixed, choosing None resets the typed number.
    cart.setDiscountType(DiscountType::None);
    QCOMPARE(cart.discountText, QString("0"));
    cart.changeQty(1, -1); // dal at 1 goes
    QCOMPARE(cart.lines.size(), 1);
    // Taking off the whole quantity, 3 - 3 = 0, removes the line, and the totals follow without a
    // separate calculate.
    cart.changeQty(0, -cart.lines.first().qty);
    QVERIFY(cart.lines.isEmpty());
    QCOMPARE(cart.grandTotal.rupees(), 0.0);
    cart.add(rice);
    cart.setGst(true);
    // Clearing empties the lines but keeps the GST switch and the price tier for the next bill.
    cart.clear();
    QVERIFY(cart.lines.isEmpty());
    QVERIFY(cart.gstOn);
    QCOMPARE(cart.priceTier, QString("wholesale_price"));
}

// Category 0 stands for all categories, and an empty search matches every product.
void TestPosService::filter_data()
{
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all") << qint64(0) << "" << QStringList{"Rice", "Dal", "Salt"};
    QTest::newRow("category") << qint64(2) << "" << QStringList{"Dal"};
    QTest::newRow("name part") << qint64(0) << "al" << QStringList{"Dal", "Salt"};
    // A name matches on any part of it, but a barcode only as a whole, in any letter case: ab-12
    // finds Dal and ab-1 finds nothing.
    QTest::newRow("barcode any case") << qint64(0) << "ab-12" << QStringList{"Dal"};
    QTest::newRow("barcode part is no match") << qint64(0) << "ab-1" << QStringList{};
    // Both conditions must hold. Category 1 contains only Rice, whose name lacks the searched
    // text.
    QTest::newRow("category and text") << qint64(1) << "al" << QStringList{};
}

void TestPosService::filter()
{
    QFETCH(qint64, category);
    QFETCH(QString, search);
    QFETCH(QStringList, names);
    Counter c;
    const Catalogue cat = c.catalogue();
    // filterProducts returns row positions in the catalogue, not ids, so the names must be read
    // from the same catalogue.
    QStringList shown;
    for (int i : filterProducts(cat, category, search))
        shown << cat.products.value(i, "name").toString();
    QCOMPARE(shown, names);
}

void TestPosService::barcode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::newRow("found") << "8901234567890" << int(BarcodeStatus::Found) << "Rice";
    QTest::newRow("found, trimmed") << "  AB-12 \t" << int(BarcodeStatus::Found) << "Dal";
    // A scan compares letter case exactly, unlike the search box filter, though it trims spaces
    // and tabs around the code.
    QTest::newRow("case kept") << "ab-12" << int(BarcodeStatus::Unknown) << "";
    QTest::newRow("unknown") << "999" << int(BarcodeStatus::Unknown) << "";
    QTest::newRow("blank") << "   " << int(BarcodeStatus::Blank) << "";
    QTest::newRow("empty") << "" << int(BarcodeStatus::Blank) << "";
    // Two products carry this code, but the inactive one is not in the catalogue, so the match is
    // not a duplicate.
    QTest::newRow("inactive twin ignored") << "SALT" << int(BarcodeStatus::Found) << "Salt";
}

void TestPosService::barcode()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(QString, name);
    Counter c;
    const BarcodeMatch m = findBarcode(c.catalogue(), typed);
    QCOMPARE(int(m.status), status);
    // The index is a row position, set only for Found and -1 otherwise. Reading it against a
    // second load works here because nothing is written between the two loads.
    if (m.status == BarcodeStatus::Found)
        QCOMPARE(c.catalogue().products.value(m.index, "name").toString(), name);
    else
        QCOMPARE(m.index, -1);
}

// A code two active products carry is neither's, on every scan of one
// catalogue; the others still find theirs.
void TestPosService::barcodeSharedByTwoActiveProducts()
{
    Counter c;
    // Gives a new active product the code that Rice already has.
    c.env.insert("products", Row{{"name", "Rice Bag"}, {"sale_price", 500.0}, {"barcode", "8901234567890"},
                                 {"is_active", 1}});
    const Catalogue cat = c.catalogue();
    // The second pass uses the same catalogue object, so it would catch a lookup whose answer
    // changes once the catalogue has been searched.
    for (int scan = 0; scan < 2; ++scan) {
        QCOMPARE(int(findBarcode(cat, "8901234567890").status), int(BarcodeStatus::Duplicate));
        const BarcodeMatch dal = findBarcode(cat, "AB-12");
        QCOMPARE(int(dal.status), int(BarcodeStatus::Found));
        QCOMPARE(cat.products.value(dal.index, "name").toString(), QString("Dal"));
    }
}

void TestPosService::checkoutByPayMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("shiftOpen");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("cashSales");
    QTest::addColumn<double>("onlineSales");
    QTest::addColumn<double>("balance");
    // The cart: 2 x 50 at 18 % and 1 x 100 at 5 %: 100 + 18 + 100 + 5 = 223.
    QTest::newRow("cash, shift") << "Cash" << true << 223.0 << 223.0 << 0.0 << 100.0;
    QTest::newRow("card (Bank), shift") << "Bank" << true << 223.0 << 0.0 << 223.0 << 100.0;
    QTest::newRow("UPI, shift") << "UPI" << true << 223.0 << 0.0 << 223.0 << 100.0;
    // A credit sale is stored with nothing paid and adds to neither shift total. The whole bill
    // goes on the account: 100 + 223 = 323.
    QTest::newRow("udhaar (Credit), shift") << "Credit" << true << 0.0 << 0.0 << 0.0 << 323.0;
    // A sale needs no open shift. The two sales columns are not compared in rows without one.
    QTest::newRow("cash, no shift") << "Cash" << false << 223.0 << 0.0 << 0.0 << 100.0;
    QTest::newRow("udhaar, no shift") << "Credit" << false << 0.0 << 0.0 << 0.0 << 323.0;
}

void TestPosService::checkoutByPayMode()
{
    QFETCH(QString, mode);
    QFETCH(bool, shiftOpen);
    Counter c;
    if (shiftOpen)
        QVERIFY(c.openShift("500").isDone());
    const Outcome o = c.checkout(c.sale(mode));
    QVERIFY2(o.isDone(), qPrintable(o.message));
    const Row sale = c.env.query("SELECT * FROM transactions WHERE id = ?", {o.id}).first();
    QCOMPARE(sale.value("payment_method").toString(), mode);
    QCOMPARE(sale.value("total_amount").toDouble(), 223.0);
    // QTEST compares with the named column of the current data row, so no QFETCH is needed for it.
    QTEST(sale.value("amount_paid").toDouble(), "paid");
    QTEST(c.balance(c.ravi), "balance");
    if (shiftOpen) {
        const Shift s = *c.shift();
        QTEST(s.cashSales.rupees(), "cashSales");
        QTEST(s.onlineSales.rupees(), "onlineSales");
        QCOMPARE(s.openingCash.rupees(), 500.0);
    } else {
        // Checkout must not open a shift by itself.
        QCOMPARE(c.value("SELECT COUNT(*) FROM pos_registers"), 0.0);
    }
    // Main stock falls by the quantity sold, rice 10 - 2 = 8 and dal 1 - 1 = 0, while the branch 3
    // row keeps its 5.
    QCOMPARE(c.mainStock(c.rice), 8.0);
    QCOMPARE(c.value("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 3", {c.rice}), 5.0);
    QCOMPARE(c.mainStock(c.dal), 0.0);
}

void TestPosService::checkoutWritesTheSaleModel()
{
    Counter c;
    CheckoutEntry e = c.sale("Cash");
    // The discount is written straight to the fields with no calculate after it, yet the stored
    // discount is right, so checkout works out the totals itself.
    e.cart.billDiscountType = DiscountType::Percentage;
    e.cart.discountText = "10";
    const Outcome o = c.checkout(e);
    QVERIFY(o.isDone());
    // On success the message carries the bill number and the id carries the transaction.
    QCOMPARE(o.message, QString("POS-12345678"));
    const Row t = c.env.query("SELECT * FROM transactions WHERE id = ?", {o.id}).first();
    QCOMPARE(t.value("type").toString(), QString("Sale"));
    QCOMPARE(t.value("is_pos").toInt(), 1);
    QCOMPARE(t.value("tenant_id").toInt(), 1);
    QCOMPARE(t.value("financial_year_id").toInt(), 1);
    QCOMPARE(t.value("account_id").toLongLong(), c.ravi);
    QCOMPARE(t.value("date").toString(), QString("2026-12-14"));
    QCOMPARE(t.value("created_at").toString(), QString("2026-12-14T10:30:15.250"));
    QCOMPARE(t.value("invoice_no").toString(), QString("POS-12345678"));
    QCOMPARE(t.value("is_gst_bill").toInt(), 1);
    QCOMPARE(t.value("subtotal").toDouble(), 200.0);
    QCOMPARE(t.value("discount_type").toString(), QString("Percentage"));
    QCOMPARE(t.value("discount_value").toDouble(), 10.0);
    QCOMPARE(t.value("discount_amount").toDouble(), 20.0);
    // The tax of 18 + 5 = 23 is split evenly between the two columns.
    QCOMPARE(t.value("cgst_amount").toDouble(), 11.5);
    QCOMPARE(t.value("sgst_amount").toDouble(), 11.5);
    // 200 + 23 - 20, where 20 is 10 % of the subtotal before tax.
    QCOMPARE(t.value("total_amount").toDouble(), 203.0);
    // Both NULL and 0 are accepted for the main branch.
    QVERIFY(t.value("branch_id").isNull() || t.value("branch_id").toInt() == 0);
    QVERIFY(t.value("commission_account_id").isNull());
    const Rows lines = c.env.query("SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY id", {o.id});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).value("quantity").toDouble(), 2.0);
    QCOMPARE(lines.at(0).value("rate").toDouble(), 50.0);
    QCOMPARE(lines.at(0).value("amount").toDouble(), 100.0); // as on every document: without its tax
    QCOMPARE(lines.at(0).value("gst_rate").toDouble(), 18.0);
    QCOMPARE(lines.at(0).value("gst_amount").toDouble(), 18.0);
    QCOMPARE(lines.at(0).value("discount_type").toString(), QString("None"));
    QCOMPARE(c.value("SELECT COUNT(*) FROM transaction_charges"), 0.0);

    // Without GST the lines keep the product's rate and carry no tax.
    const Outcome plain = c.checkout(c.sale("Cash", false));
    // Both sales carry the same bill number, so each must be looked up by its id.
    const Row p = c.env.query("SELECT * FROM transactions WHERE id = ?", {plain.id}).first();
    QCOMPARE(p.value("is_gst_bill").toInt(), 0);
    QCOMPARE(p.value("cgst_amount").toDouble(), 0.0);
    QCOMPARE(p.value("discount_type").toString(), QString("None"));
    const Row l = c.env.query("SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY id", {plain.id}).first();
    QCOMPARE(l.value("gst_rate").toDouble(), 18.0);
    QCOMPARE(l.value("gst_amount").toDouble(), 0.0);
    QCOMPARE(l.value("amount").toDouble(), 100.0);
}

// The customer flag is false only in the second row, where the entry is given no customer id.
void TestPosService::checkoutRefusals_data()
{
    QTest::addColumn<bool>("emptyCart");
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty cart") << true << true << "Cart is empty!";
    QTest::newRow("no customer") << false << false << "Select a customer to bill.";
}

// A typed bill discount or a line that is not finite or beyond its bound.
void TestPosService::checkoutRefusesOutOfBoundNumbers_data()
{
    QTest::addColumn<QString>("discount");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    // 1e308 is a finite double, so a check for inf and nan alone would let it through; the
    // amount's bound must refuse it.
    QTest::newRow("discount 1e308") << "1e308" << 1.0 << "Enter a valid amount";
    QTest::newRow("discount inf") << "inf" << 1.0 << "Enter a valid amount";
    QTest::newRow("discount nan") << "nan" << 1.0 << "Enter a valid amount";
    QTest::newRow("qty 1e308") << "0" << 1e308 << "Enter a valid quantity";
    // A double holds 1000000001 exactly, so this row tests a quantity just past 1e9, where 1e308
    // is far beyond it.
    QTest::newRow("qty beyond the bound") << "0" << 1e9 + 1 << "Enter a valid quantity";
}

void TestPosService::checkoutRefusesOutOfBoundNumbers()
{
    QFETCH(QString, discount);
    QFETCH(double, qty);
    Counter c;
    // A credit sale is used because it would also move the balance, so a refusal that came too
    // late would show there as well as in stock.
    CheckoutEntry e = c.sale("Credit");
    e.cart.setDiscountType(DiscountType::Fixed);
    e.cart.setDiscountText(discount);
    // Written straight to the line, past the cart's own methods, so the refusal has to come from
    // checkout.
    e.cart.lines.first().qty = qty;
    const Outcome o = c.checkout(e);
    QVERIFY(o.isRefused());
    QTEST(o.message, "message");
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions"), 0.0);
    QCOMPARE(c.mainStock(c.rice), 10.0);
    QCOMPARE(c.balance(c.ravi), 100.0);
}

void TestPosService::voidOfStoredInfSaleIsRefused()
{
    Counter c;
    const Outcome sale = c.checkout(c.sale("Credit"));
    QVERIFY(sale.isDone());
    // Taken after the sale, so it includes the 223 and the later check shows that the refused void
    // gave nothing back.
    const double balance = c.balance(c.ravi);
    // 1e999 is too large for a double and SQLite stores it as infinity, which gives the void an
    // amount it cannot take off a balance.
    c.env.exec(QStringLiteral("UPDATE transactions SET total_amount = 1e999 WHERE id = %1").arg(sale.id));
    const Outcome v = c.env.db([&](DatabaseHandle& db) { return voidSale(db, sale.id, 1); });
    QVERIFY(v.isRefused());
    QCOMPARE(v.message, Bounds::storedInvalid("total amount"));
    QCOMPARE(c.balance(c.ravi), balance);
    // Stock stays at the 8 left by the sale: the void is refused whole, without returning the
    // goods first.
    QCOMPARE(c.mainStock(c.rice), 8.0);
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions"), 1.0);
}

void TestPosService::checkoutRefusals()
{
    QFETCH(bool, emptyCart);
    QFETCH(bool, customer);
    Counter c;
    CheckoutEntry e = c.sale("Cash");
    if (emptyCart)
        e.cart.lines.clear();
    // An invalid QVariant stands for no customer chosen.
    if (!customer)
        e.customerId = QVariant();
    const Outcome o = c.checkout(e);
    QVERIFY(o.isRefused());
    QTEST(o.message, "message");
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions"), 0.0);
}

void TestPosService::checkoutInsertsMissingMainRow()
{
    Counter c;
    // Bill number, pay mode and time are left at their defaults, and checkout must still go
    // through.
    CheckoutEntry e;
    e.customerId = c.walkIn;
    e.cart.add(c.product(c.salt));
    e.cart.add(c.product(c.salt));
    e.cart.lines.first().rate = 40;
    QVERIFY(c.checkout(e).isDone());
    // With no row to update, checkout inserts one holding minus the quantity sold, 0 - 2 = -2. Its
    // average cost is 40, the same as the line's rate.
    const Row row = c.env.query("SELECT * FROM inventory WHERE product_id = ?", {c.salt}).first();
    QCOMPARE(row.value("quantity").toDouble(), -2.0);
    QCOMPARE(row.value("avg_cost").toDouble(), 40.0);
    // Dal has 1: selling 3 leaves -2.
    CheckoutEntry d;
    d.customerId = c.walkIn;
    d.cart.add(c.product(c.dal));
    // Selling more than is held is allowed: 1 - 3 = -2, with no refusal.
    d.cart.lines.first().qty = 3;
    QVERIFY(c.checkout(d).isDone());
    QCOMPARE(c.mainStock(c.dal), -2.0);
    // An udhaar sale of 0 leaves the balance alone.
    CheckoutEntry z = c.sale("Credit", false);
    // Without GST the bill is 200, and a 100 % discount brings it to 0. The sale is still
    // accepted.
    z.cart.billDiscountType = DiscountType::Percentage;
    z.cart.discountText = "100";
    QVERIFY(c.checkout(z).isDone());
    QCOMPARE(c.balance(c.ravi), 100.0);
}

void TestPosService::checkoutIntoNewestOpenShiftOfAnyTenant()
{
    Counter c;
    QVERIFY(c.openShift("100", 1).isDone());
    // Both shifts have the same fixed opening time, so only the later insert makes this one the
    // newest.
    const qint64 other = c.openShift("50", 2).id;
    QVERIFY(c.checkout(c.sale("Cash")).isDone());
    QCOMPARE(c.value("SELECT total_cash_sales FROM pos_registers WHERE id = ?", {other}), 223.0);
    QCOMPARE(c.shift(1)->cashSales.rupees(), 0.0);
}

void TestPosService::checkoutFailureRollsBack()
{
    Counter c;
    QVERIFY(c.openShift("0").isDone());
    // A trigger makes the second line's insert fail.
    c.env.exec("CREATE TRIGGER fail_second BEFORE INSERT ON transaction_items WHEN "
               "(SELECT COUNT(*) FROM transaction_items) >= 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger lets the first line in, as the items table is then empty, and aborts on the
    // second, when it counts one. The failure thus comes in the middle of the writes.
    const CheckoutEntry e = c.sale("Credit");
    const Outcome o = c.checkout(e);
    // A database error gives a failed Outcome with the error text, whereas input that breaks a
    // rule gives a refused one.
    QVERIFY(o.isFailed());
    QVERIFY(o.message.contains("disk full"));
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions"), 0.0);
    QCOMPARE(c.mainStock(c.rice), 10.0);
    QCOMPARE(c.balance(c.ravi), 100.0);
    c.env.exec("DROP TRIGGER fail_second");
    // The same entry, bill number included, must go through once the cause is gone, which shows
    // that the failed try left nothing in the way.
    const Outcome again = c.checkout(e);
    QVERIFY(again.isDone());
    QCOMPARE(again.message, QString("POS-12345678"));
}

void TestPosService::checkoutWithoutNumberMakesOne()
{
    Counter c;
    CheckoutEntry e = c.sale("Cash");
    e.billNo.clear();
    const Outcome o = c.checkout(e);
    QVERIFY(o.message.startsWith("POS-"));
    // The four characters of the prefix and eight more, the same shape as the number in
    // Counter::sale.
    QCOMPARE(o.message.size(), 12);
}

// A checkout given no time stamps the program's clock, which tests fix, not
// the system's.
void TestPosService::checkoutWithoutTimeTakesTheProgramClock()
{
    Counter c;
    Clock::setFixed(QDateTime(QDate(2031, 7, 9), QTime(8, 15, 30, 5)));
    CheckoutEntry e = c.sale("Cash");
    e.now = QDateTime();
    const Outcome o = c.checkout(e);
    // Cleared before the first check, because a failing QVERIFY returns at once and would leave
    // the clock fixed for the tests that follow.
    Clock::setFixed({});
    QVERIFY(o.isDone());
    const Row t = c.env.query("SELECT date, created_at FROM transactions WHERE id = ?", {o.id}).first();
    QCOMPARE(t.value("date").toString(), QString("2031-07-09"));
    // The 5 milliseconds are padded to three digits.
    QCOMPARE(t.value("created_at").toString(), QString("2031-07-09T08:15:30.005"));
}

void TestPosService::shiftOpenAndClose()
{
    Counter c;
    QVERIFY(!c.shift());
    const Outcome opened = c.openShift("500");
    QVERIFY(opened.isDone());
    QCOMPARE(opened.message, QString("Shift Opened Successfully!"));
    Shift s = *c.shift();
    QCOMPARE(s.openedAt, QString("2026-12-14T09:05:00.000"));
    // Cash sales of 250.5 make an expected drawer of 750.50; online sales stay out of it.
    c.env.exec(QStringLiteral("UPDATE pos_registers SET total_cash_sales = 250.5, total_online_sales = 99 WHERE id = %1")
                   .arg(s.id));
    // The shift is a copy taken before the update, so it must be read again to see the new totals.
    s = *c.shift();
    QCOMPARE(s.expectedCash(), Money::fromPaise(75050));

    // Uses the id held in s, which stays usable after closing, when c.shift() has nothing left to
    // return.
    auto close = [&](const QString& counted) {
        return c.env.db([&](DatabaseHandle& db) {
            return closeShift(db, s.id, counted, QDateTime(QDate(2026, 12, 14), QTime(20, 0)));
        });
    };
    // An empty count is refused and the shift stays open, so the cashier can try again.
    const Outcome refused = close("");
    QVERIFY(refused.isRefused());
    QCOMPARE(refused.message, QString("Please enter the actual cash counted."));
    QVERIFY(c.shift());
    // The count need not match the expected 750.50: closing takes 740 and stores it as counted.
    const Outcome closed = close("740");
    QVERIFY(closed.isDone());
    QCOMPARE(closed.message, QString("Shift Closed Successfully!"));
    QVERIFY(!c.shift());
    const Row row = c.env.query("SELECT * FROM pos_registers WHERE id = ?", {s.id}).first();
    QCOMPARE(row.value("status").toString(), QString("Closed"));
    QCOMPARE(row.value("closing_cash_balance").toDouble(), 740.0);
    QCOMPARE(row.value("closed_at").toString(), QString("2026-12-14T20:00:00.000"));
    // Closing leaves the sales totals as they were, so the difference from the count can still be
    // worked out.
    QCOMPARE(row.value("total_cash_sales").toDouble(), 250.5);
    QCOMPARE(row.value("total_online_sales").toDouble(), 99.0);
}

void TestPosService::shiftOpenRefusesEmptyAndText()
{
    Counter c;
    const Outcome empty = c.openShift("");
    QVERIFY(empty.isRefused());
    // An empty amount is refused without any message, unlike text that is no number.
    QVERIFY(empty.message.isEmpty());
    QCOMPARE(c.value("SELECT COUNT(*) FROM pos_registers"), 0.0);
    // Text that is not a number is refused, never opened as 0; grouping reads.
    const Outcome letters = c.openShift("abc");
    QVERIFY(letters.isRefused());
    QCOMPARE(letters.message, QStringLiteral("Enter a valid amount"));
    QCOMPARE(c.value("SELECT COUNT(*) FROM pos_registers"), 0.0);
    // Commas are dropped wherever they stand, so Indian grouping reads as 100000.
    QVERIFY(c.openShift("1,00,000").isDone());
    QCOMPARE(c.shift()->openingCash.rupees(), 100000.0);
    QVERIFY(c.openShift("-20").isDone()); // no sign check; the newer shows
    QCOMPARE(c.shift()->openingCash.rupees(), -20.0);
    // A number that is not finite or beyond the bound is refused.
    for (const QString& bad : {QStringLiteral("1e308"), QStringLiteral("inf"), QStringLiteral("nan")}) {
        const Outcome o = c.openShift(bad);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QStringLiteral("Enter a valid amount"));
    }
    // Two rows, from the two accepted openings, 100000 and -20; none of the refused amounts added
    // one.
    QCOMPARE(c.value("SELECT COUNT(*) FROM pos_registers"), 2.0);
}

void TestPosService::shiftOfOtherTenantIsNotShown()
{
    Counter c;
    QVERIFY(c.openShift("10", 2).isDone());
    // The lookup keeps to the tenant asked for, so a shift of tenant 2 does not show for tenant 1.
    QVERIFY(!c.shift(1));
    QVERIFY(c.shift(2));
}

void TestPosService::shiftTime_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("iso") << "2026-12-14T09:05:00.000" << "14 Dec 2026, 09:05 AM";
    QTest::newRow("afternoon") << "2026-01-02T15:30:00" << "02 Jan 2026, 03:30 PM";
    // Absent and unreadable times differ: an empty value shows as Unknown, while text that cannot
    // be read as a time is shown as it stands.
    QTest::newRow("absent") << "" << "Unknown";
    QTest::newRow("unreadable") << "yesterday" << "yesterday";
}

void TestPosService::shiftTime()
{
    QFETCH(QString, stored);
    QTEST(PosService::shiftTime(stored), "shown");
}

void TestPosService::voidCreditSale()
{
    Counter c;
    QVERIFY(c.openShift("0").isDone());
    const Outcome cash = c.checkout(c.sale("Cash"));
    const Outcome credit = c.checkout(c.sale("Credit"));
    // Only the credit sale moved the balance, 100 + 223, while both took stock: 10 - 2 - 2 = 6.
    QCOMPARE(c.balance(c.ravi), 323.0);
    QCOMPARE(c.mainStock(c.rice), 6.0);
    // A statement line of the sale goes with it, as when an invoice is deleted.
    c.env.insert("party_ledgers", Row{{"account_id", c.ravi}, {"ref_type", "Sale"}, {"ref_id", credit.id}, {"debit", 223.0}});
    const Outcome v = c.env.db([&](DatabaseHandle& db) { return voidSale(db, credit.id, 1); });
    QVERIFY(v.isDone());
    QCOMPARE(v.message, QString("POS Sale Voided Successfully."));
    // The void takes the unpaid 223 back off the account and returns the 2 rice to the main row, 6
    // + 2 = 8, not to branch 3.
    QCOMPARE(c.balance(c.ravi), 100.0);
    QCOMPARE(c.mainStock(c.rice), 8.0);
    QCOMPARE(c.value("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 3", {c.rice}), 5.0);
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions WHERE id = ?", {credit.id}), 0.0);
    QCOMPARE(c.value("SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?", {credit.id}), 0.0);
    QCOMPARE(c.value("SELECT COUNT(*) FROM party_ledgers WHERE ref_type = 'Sale' AND ref_id = ?", {credit.id}), 0.0);
    // The cash sale has the same customer, goods and bill number, so this shows that the void goes
    // by id alone.
    QCOMPARE(c.value("SELECT COUNT(*) FROM transactions WHERE id = ?", {cash.id}), 1.0);
    QCOMPARE(c.shift()->cashSales.rupees(), 223.0);
}

void TestPosService::voidPaidSaleKeepsBalanceAndShift()
{
    Counter c;
    QVERIFY(c.openShift("0").isDone());
    CheckoutEntry e;
    e.customerId = c.ravi;
    e.payMode = "UPI";
    e.cart.add(c.product(c.salt)); // no stock row: the void makes none
    const Outcome sale = c.checkout(e);
    // Checkout has just inserted a main row for salt, so it is deleted here to make the void meet
    // a product without one.
    c.env.exec("DELETE FROM inventory WHERE product_id = " + QString::number(c.salt));
    QVERIFY(c.env.db([&](DatabaseHandle& db) { return voidSale(db, sale.id, 1); }).isDone());
    // The sale was paid by UPI and never reached the balance, so the void has nothing to give back
    // there.
    QCOMPARE(c.balance(c.ravi), 100.0);
    QCOMPARE(c.value("SELECT COUNT(*) FROM inventory WHERE product_id = ?", {c.salt}), 0.0);
    // Voiding does not take the amount off the shift: its online total keeps the 40.
    QCOMPARE(c.shift()->onlineSales.rupees(), 40.0);
}

void TestPosService::voidMissingSale()
{
    Counter c;
    const Outcome o = c.env.db([](DatabaseHandle& db) { return voidSale(db, 4242, 1); });
    // An id that does not exist is reported as a failure, not a refusal, and the error text is
    // part of the message.
    QVERIFY(o.isFailed());
    QCOMPARE(o.message, QString("Error: Exception: Transaction not found"));
}

void TestPosService::posSalesOnlyInHistory()
{
    Counter c;
    const Outcome pos = c.checkout(c.sale("Cash"));
    // An ordinary invoice for the same customer, saved through the other service, gives each list
    // something it must leave out.
    SaleService::SaleEntry invoice;
    invoice.accountId = c.ravi;
    invoice.date = QDate(2026, 12, 14);
    invoice.items = {SaleService::SaleItem{c.rice, 1, 50, 0}};
    const Outcome inv = c.env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, invoice, 1); });
    QVERIFY(inv.isDone());
    // The register of sale windows shows only the invoice, and the history further down only the
    // counter sale.
    const auto reg = RegisterReads::saleWindows(c.env);
    QCOMPARE(reg.size(), 1);
    QCOMPARE(reg.first().id, inv.id);
    const Rows history = c.env.db([](DatabaseHandle& db) { return loadHistory(db); });
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().value("id").toLongLong(), pos.id);
    QCOMPARE(history.first().value("party_name").toString(), QString("Ravi Traders"));
    QCOMPARE(history.first().value("invoice_no").toString(), QString("POS-12345678"));
    // Shown to the minute on a 12-hour clock; the seconds and milliseconds of the sale are
    // dropped.
    QCOMPARE(historyTime(history.first()), QString("14 Dec 2026, 10:30 AM"));
}

void TestPosService::historySearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("method") << "upi" << true;
    QTest::newRow("number part, other case") << "pos-12" << true;
    QTest::newRow("customer") << "RAVI" << true;
    // The query is not trimmed, so the leading space counts, and no field of the row has a space
    // before that word.
    QTest::newRow("untrimmed") << " ravi" << false;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("walk-in label is not searched") << "walk-in" << false;
}

void TestPosService::historySearch()
{
    QFETCH(QString, query);
    const Row row{{"invoice_no", "POS-12345678"}, {"party_name", "Ravi Traders"}, {"payment_method", "UPI"}};
    QTEST(historyMatches(row, query), "matches");
    // The data row for walk-in runs against a sale with a customer. This sale has none, and the
    // word must still not match.
    QVERIFY(!historyMatches(Row{{"invoice_no", "POS-1"}}, "walk-in"));
}

void TestPosService::paymentDisplay_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::newRow("cash") << "Cash" << int(PayKind::Cash) << "CASH" << "payments";
    QTest::newRow("upi") << "UPI" << int(PayKind::Online) << "UPI" << "qr_code_scanner";
    QTest::newRow("bank") << "Bank" << int(PayKind::Online) << "BANK" << "qr_code_scanner";
    QTest::newRow("credit") << "Credit" << int(PayKind::Credit) << "CREDIT" << "money_off";
    // The kind ignores letter case but the icon does not: lower-case cash counts as Cash yet gets
    // the icon used for everything that is neither Cash nor Credit exactly.
    QTest::newRow("lower cash: colour by case, icon exact") << "cash" << int(PayKind::Cash) << "CASH" << "qr_code_scanner";
    QTest::newRow("other") << "Cheque" << int(PayKind::Other) << "CHEQUE" << "qr_code_scanner";
    // A sale without a stored method is treated as cash in kind, label and icon alike.
    QTest::newRow("absent") << "" << int(PayKind::Cash) << "CASH" << "payments";
}

void TestPosService::paymentDisplay()
{
    QFETCH(QString, method);
    QFETCH(int, kind);
    QCOMPARE(int(payKindOf(method)), kind);
    QTEST(payLabel(method), "label");
    QTEST(payIcon(method), "icon");
}

// Supplies main() and runs the slots. The include below it is needed because a class with Q_OBJECT
// defined in a .cpp file must pull in its own generated code.
QTEST_MAIN(TestPosService)
#include "tst_pos_service.moc"
