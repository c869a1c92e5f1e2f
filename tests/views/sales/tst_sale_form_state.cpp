/*
 * Drives the sale form's state with no widget on screen: a test fills a State through apply(),
 * then calls the choose, type, add and remove methods and reads back lines, charges, payment,
 * totals and the validation text. Most tests start from newForm(), a load result built by hand, so
 * they need no database; the stored-sale and list tests go through State::load on a TestEnv
 * database instead. Typed quantities, rates and amounts stay text as entered, so many expectations
 * compare strings such as "77" or "90.00". The order of calls matters, because a later choice of
 * product, tier or payment method can overwrite what was typed before it.
 */
#include "services/clock.h"
#include "services/format.h"
#include "support/test_env.h"
#include "views/sales/sale_form_screen.h"

#include <QtTest>

namespace {
using State = SaleFormScreenState;

// Prices are QVariant rather than double so that a product can come without one, as Urea does for
// wholesale. The default unit and brand are what productText() later joins, as in "Kisan - Basmati
// (Kg)".
Row product(qint64 id, const QString& name, const QVariant& sale, const QVariant& wholesale, const QVariant& mrp,
            double gst = 0.0, const QVariant& unit = QStringLiteral("Kg"), const QVariant& brand = QStringLiteral("Kisan"))
{
    return {{"id", id},     {"name", name},          {"sale_price", sale}, {"wholesale_price", wholesale},
            {"mrp", mrp},   {"default_gst_rate", gst}, {"unit", unit},     {"brand_name", brand},
            {"category_name", "Grains"}};
}

// A new form over a few products and charges, as the opening leaves it.
State newForm()
{
    State s;
    State::Loaded l;
    // Account 7 serves as the customer in the validation tests and account 9 as the broker.
    l.accounts = {Row{{"id", 7}, {"name", "Ramesh Traders"}, {"phone", "98100"}}, Row{{"id", 9}, {"name", "Broker Lal"}}};
    // Urea's null wholesale price covers a tier for which a product has no price; its GST rate of
    // 12 differs from Basmati's 5, so a mixed-up product shows in the tax rate too.
    l.products = {product(1, "Basmati", 100.0, 90.0, 120.0, 5.0), product(2, "Urea", 50.0, QVariant(), 60.0, 12.0)};
    // The three charges cover a fixed amount, a percentage of the subtotal, and a deduction with
    // neither a default nor a value type.
    l.mandiCharges = {Row{{"id", 1}, {"name", "Hamali"}, {"type", "Addition"}, {"default_value", 20.0}, {"value_type", "Fixed_Amount"}},
                      Row{{"id", 2}, {"name", "Market Fee"}, {"type", "Addition"}, {"default_value", 2.0}, {"value_type", "Percentage"}},
                      Row{{"id", 3}, {"name", "Discount"}, {"type", "Deduction"}, {"default_value", QVariant()}}};
    // The false says that this is a new sale, which gives the form its one blank line. With true
    // and no sale loaded, the form is left without lines.
    s.apply(l, false);
    return s;
}

// Fills line i through the same calls the form uses. The GST rate is written straight to the
// field, so it has to come before the typing calls, which bring the totals and the amount received
// up to date.
void setLine(State& s, int i, const QString& qty, const QString& rate, double gst)
{
    // Blank rows are added until line i exists: i = 2 on a form with one row adds two. A row that
    // is already there is overwritten, not added again.
    while (s.items.size() <= i)
        s.addItemRow();
    s.items[i].gstRate = gst;
    s.typeQty(i, qty);
    s.typeRate(i, rate);
}
} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending, which then runs once per row.
class TestSaleFormState : public QObject {
    Q_OBJECT
private slots:
    // A new form takes its date from the clock, so the date checked in newInvoiceStartsEmpty()
    // holds on whatever day the tests run.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }
    // Runs after each test and each data row, even a failed one, so the March date set in init()
    // does not carry over.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The blank line counts as 1 x 0, so the total is 0 although a row exists. Credit is the
    // starting method, and it hides the amount received.
    void newInvoiceStartsEmpty()
    {
        State s = newForm();
        QVERIFY(!s.isLoading);
        QCOMPARE(s.items.size(), 1);
        QVERIFY(!s.items.first().hasProduct());
        QCOMPARE(s.items.first().qty, QStringLiteral("1"));
        QCOMPARE(s.items.first().rate, QStringLiteral("0"));
        QCOMPARE(s.priceTier, QStringLiteral("sale_price"));
        QCOMPARE(s.payment.method, QStringLiteral("Credit"));
        QCOMPARE(s.payment.amount, QStringLiteral("0"));
        QVERIFY(!s.payment.amountShown());
        QVERIFY(!s.isGstBill);
        QCOMPARE(s.selectedDate.date(), QDate(2026, 3, 5));
        QCOMPARE(s.totals.grandTotal.rupees(), 0.0);
    }

    // The expected figures are in rupees, and grand is subtotal + tax + chargesTotal in each row.
    void totals_data()
    {
        QTest::addColumn<QStringList>("lines");   // "qty|rate|gst"
        QTest::addColumn<QStringList>("charges"); // "type|amount"
        QTest::addColumn<bool>("gst");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("chargesTotal");
        QTest::addColumn<double>("grand");
        QTest::newRow("2 x 100 at 18, GST on") << QStringList{"2|100|18"} << QStringList{} << true << 200.0 << 36.0 << 0.0 << 236.0;
        // The line keeps its rate of 18, but with the bill's GST flag off no tax is taken from it:
        // the total stays 200 instead of 236.
        QTest::newRow("GST off keeps the line's rate out") << QStringList{"2|100|18"} << QStringList{} << false << 200.0 << 0.0 << 0.0 << 200.0;
        // 10 x 50 = 500 at 5 % gives 25 and 2 x 100 = 200 at 12 % gives 24, so the tax is 49; with
        // the charge of 20 the total is 700 + 49 + 20 = 769.
        QTest::newRow("worked example") << QStringList{"10|50|5", "2|100|12"} << QStringList{"Addition|20"} << true << 700.0
                                        << 49.0 << 20.0 << 769.0;
        // Only "Addition" adds; a type that is neither of the two known ones is subtracted like a
        // deduction: 100 - 40 - 10 = 50.
        QTest::newRow("addition, deduction, other type") << QStringList{"1|0|0"} << QStringList{"Addition|100", "Deduction|40", "Other|10"}
                                                        << false << 0.0 << 0.0 << 50.0 << 50.0;
        // Nothing is cut off at zero: 10 - 50 leaves a grand total of -40.
        QTest::newRow("negative charges total") << QStringList{"1|10|0"} << QStringList{"Deduction|50"} << false << 10.0 << 0.0
                                               << -50.0 << -40.0;
        // Text that is no number makes its factor 0, not the whole bill invalid: 0 x 100, 2 x 0
        // and 3 x 1.5 add up to 4.5, and the charge "junk" adds nothing.
        QTest::newRow("unreadable numbers count as 0") << QStringList{"abc|100|5", "2|x|5", "3|1.5|0"} << QStringList{"Addition|junk"}
                                                      << true << 4.5 << 0.0 << 0.0 << 4.5;
        // 3 x 0.335 is 1.005, half a paisa that must go up to 1.01. The tax on it comes to 0.18,
        // and the total of 1.19 agrees with the two rounded figures shown above it.
        QTest::newRow("to the paisa") << QStringList{"3|0.335|18"} << QStringList{} << true << 1.01 << 0.18 << 0.0 << 1.19;
    }
    void totals()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, charges);
        QFETCH(bool, gst);
        State s = newForm();
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList p = lines.at(i).split('|');
            setLine(s, i, p.at(0), p.at(1), p.at(2).toDouble());
        }
        for (int i = 0; i < charges.size(); ++i) {
            s.addChargeRow();
            const QStringList p = charges.at(i).split('|');
            // The type is set on the field directly, which by itself updates no totals; the typing
            // call after it does.
            s.charges[i].type = p.at(0);
            s.typeChargeAmount(i, p.at(1));
        }
        // Switched last, when all lines and charges are in place, so the final totals include them
        // with the flag of this data row.
        s.setGstBill(gst);
        QFETCH(double, subtotal);
        QFETCH(double, tax);
        QFETCH(double, chargesTotal);
        QFETCH(double, grand);
        // The rupee values are doubles, and sums such as 1.01 + 0.18 need not be exact in binary.
        // The tolerance is far below one paisa, so a rounding error of the form itself still
        // fails.
        QVERIFY(qAbs(s.totals.subtotal.rupees() - subtotal) < 1e-9);
        QVERIFY(qAbs(s.totals.taxAmount.rupees() - tax) < 1e-9);
        QVERIFY(qAbs(s.totals.chargesTotal.rupees() - chargesTotal) < 1e-9);
        QVERIFY2(qAbs(s.totals.grandTotal.rupees() - grand) < 1e-9, qPrintable(QString::number(s.totals.grandTotal.rupees(), 'f', 6)));
    }

    // The amount received follows the grand total until the user types one. Choosing a method
    // drops a typed amount and starts the following again, except for Credit, which puts the
    // amount at 0 and keeps it there.
    void amountReceivedFollowsTheGrandTotal()
    {
        State s = newForm();
        s.chooseProduct(0, 2, "Urea", s.products.at(1)); // 1 x 50.00
        s.typeRate(0, "875.5");
        s.choosePaymentMethod("Cash");
        // The rate was typed as "875.5", but the amount is written from the total with two
        // decimals.
        QCOMPARE(s.payment.amount, QStringLiteral("875.50"));
        QVERIFY(s.payment.amountShown());
        setLine(s, 1, "2", "10", 0);
        // The new line adds 2 x 10 = 20 to 875.50, and the amount moves along without a call of
        // its own.
        QCOMPARE(s.payment.amount, QStringLiteral("895.50"));
        s.typeAmountPaid("500");
        setLine(s, 2, "1", "4.5", 0);
        // Turning GST on raises the total by 12 % of the Urea line, 105.06, on top of the 4.5 just
        // added. Neither change may touch the typed 500.
        s.setGstBill(true);
        QCOMPARE(s.payment.amount, QStringLiteral("500"));
        s.choosePaymentMethod("UPI");
        // The lines come to 875.50 + 20 + 4.50 = 900, so with the tax the amount is now 1005.06
        // and the typed 500 is gone.
        QCOMPARE(s.payment.amount, Format::fixed2(s.totals.grandTotal));
        s.choosePaymentMethod("Credit");
        QCOMPARE(s.payment.amount, QStringLiteral("0"));
        QVERIFY(!s.payment.amountShown());
        // A line worth 100 changes the total, but on Credit the amount must not start to follow
        // it.
        setLine(s, 3, "1", "100", 0);
        QCOMPARE(s.payment.amount, QStringLiteral("0"));
    }

    // The product column is an index into the products of newForm(): 0 is Basmati, 1 is Urea.
    void choosingAProductPricesTheLineByTier_data()
    {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<int>("product");
        QTest::addColumn<QString>("rate");
        QTest::newRow("retail") << "sale_price" << 0 << "100.00";
        QTest::newRow("wholesale") << "wholesale_price" << 0 << "90.00";
        QTest::newRow("mrp") << "mrp" << 0 << "120.00";
        // A missing price gives a rate of 0.00; it does not fall back on the sale price of 50.
        QTest::newRow("no wholesale price") << "wholesale_price" << 1 << "0.00";
        QTest::newRow("unknown tier reads sale_price") << "other" << 1 << "50.00";
    }
    void choosingAProductPricesTheLineByTier()
    {
        QFETCH(QString, tier);
        QFETCH(int, product);
        State s = newForm();
        s.setPriceTier(tier);
        // Typed before the product is chosen, to show that the choice fills the rate and GST rate
        // but leaves the quantity alone.
        s.typeQty(0, "3");
        const Row p = s.products.at(product);
        s.chooseProduct(0, p.value("id"), p.value("name").toString(), p);
        // QTEST compares with the "rate" column of the current data row, which is why that column
        // is not fetched above.
        QTEST(s.items.first().rate, "rate");
        QCOMPARE(s.items.first().qty, QStringLiteral("3"));
        QCOMPARE(s.items.first().gstRate, Format::readNumber(p.value("default_gst_rate")));
        QCOMPARE(s.items.first().productText(), QStringLiteral("Kisan - %1 (Kg)").arg(p.value("name").toString()));
        // The hints take the product's unit, so a line sold by another unit would name that one
        // instead of Kg.
        QCOMPARE(s.items.first().qtyHint(), QStringLiteral("Qty (Kg)"));
        QCOMPARE(s.items.first().rateHint(), QStringLiteral("Rate / Kg (₹)"));
    }

    // A tier change goes over the lines that have a product and overwrites their rate, even one
    // typed by hand. A line without a product has no price to look up and is left as it is.
    void changingTheTierRepricesEveryChosenLine()
    {
        State s = newForm();
        s.chooseProduct(0, 1, "Basmati", s.products.at(0));
        s.typeRate(0, "77"); // typed over, yet re-priced
        s.addItemRow();
        s.typeRate(1, "33"); // no product: keeps its rate
        s.addItemRow();
        s.chooseProduct(2, 2, "Urea", s.products.at(1));
        s.setPriceTier("wholesale_price");
        QCOMPARE(s.items.at(0).rate, QStringLiteral("90.00"));
        QCOMPARE(s.items.at(1).rate, QStringLiteral("33"));
        // Urea has no wholesale price, so its former 50.00 becomes 0.00.
        QCOMPARE(s.items.at(2).rate, QStringLiteral("0.00"));
        // Each quantity is still the starting 1, so the subtotal is 90 + 33 + 0 = 123, which also
        // shows that the totals were brought up to date by the tier change.
        QCOMPARE(s.totals.subtotal.rupees(), 90.0 + 33.0);
    }

    void brokerCanBeCleared()
    {
        State s = newForm();
        const Rows choices = s.brokerChoices();
        QCOMPARE(choices.first().value("name").toString(), QStringLiteral(".. No Commission .."));
        // The first choice carries no id at all, so picking it hands on a null id, as the later
        // call with an empty QVariant does.
        QVERIFY(!choices.first().contains("id"));
        // The two accounts plus the entry for no commission; accounts are not filtered by type
        // here.
        QCOMPARE(choices.size(), 3);
        s.chooseBroker(9, "Broker Lal");
        QCOMPARE(s.selectedCommissionId, std::optional<qint64>(9));
        QCOMPARE(s.selectedCommissionName, std::optional<QString>("Broker Lal"));
        // A null id clears the name as well. If the entry's text were stored as the broker's name,
        // the form would hold a name that belongs to no account.
        s.chooseBroker(QVariant(), ".. No Commission ..");
        QVERIFY(!s.selectedCommissionId);
        QVERIFY(!s.selectedCommissionName);
    }

    // Follows a charge through its three sources of an amount: a fixed default, a percentage of
    // the subtotal, and what the user types.
    void chargesStartAtTheirDefault()
    {
        State s = newForm();
        // The subtotal has to be there before the percentage charge is chosen, or its first amount
        // would be 2 % of 0.
        s.typeRate(0, "1000");
        for (int i = 0; i < 3; ++i)
            s.addChargeRow();
        // A fresh charge row has no name but already counts as an addition.
        QCOMPARE(s.charges.first().name, std::nullopt);
        QCOMPARE(s.charges.first().type, QStringLiteral("Addition"));
        s.chooseCharge(0, s.mandiCharges.at(0));
        s.chooseCharge(1, s.mandiCharges.at(1));
        s.chooseCharge(2, s.mandiCharges.at(2));
        // A fixed default appears as the number's own text, "20.0", while an amount worked out
        // from a percentage is written with two decimals, "20.00".
        QCOMPARE(s.charges.at(0).amount, QStringLiteral("20.0"));
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("20.00")); // 2 % of 1000
        QCOMPARE(s.charges.at(2).amount, QStringLiteral("0"));     // empty default
        QCOMPARE(s.charges.at(2).type, QStringLiteral("Deduction"));
        // 20 + 20 - 0: the deduction with an empty default takes nothing off.
        QCOMPARE(s.totals.chargesTotal.rupees(), 40.0);
        // The percentage follows the subtotal until the user types an amount.
        s.typeRate(0, "2000");
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("40.00"));
        QCOMPARE(s.totals.grandTotal.rupees(), 2060.0);
        // 2 % of 0.75 is 0.015: half a paisa, rounded away from zero.
        s.typeRate(0, "0.75");
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("0.02"));
        // 0.75 + 20 + 0.02 = 20.77: the charge enters the total as its rounded text shows it, not
        // as 0.015.
        QCOMPARE(s.totals.grandTotal.rupees(), 20.77);
        // From here on the charge is the user's. At a rate of 3000 the percentage would give
        // 60.00, but the 15 stays and the total is 3000 + 20 + 15 = 3035.
        s.typeChargeAmount(1, "15");
        s.typeRate(0, "3000");
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("15"));
        QCOMPARE(s.totals.grandTotal.rupees(), 3035.0);
    }

    void removingRows()
    {
        State s = newForm();
        setLine(s, 0, "1", "10", 0);
        setLine(s, 1, "1", "20", 0);
        s.addChargeRow();
        s.typeChargeAmount(0, "5");
        s.removeItemRow(0);
        QCOMPARE(s.totals.subtotal.rupees(), 20.0);
        s.removeChargeRow(0);
        QCOMPARE(s.totals.grandTotal.rupees(), 20.0);
        s.removeItemRow(0);
        // The last line can be removed too; the state does not put a blank one back.
        QVERIFY(s.items.isEmpty());
        QCOMPARE(s.totals.grandTotal.rupees(), 0.0);
        s.removeItemRow(5); // out of range: nothing
        QCOMPARE(s.validationMessage(), QStringLiteral("Please select a Customer"));
    }

    // The checks run in a fixed order and the first that fails gives the message: customer, then
    // products, then charges. An empty message means the sale can be saved.
    void validation_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QList<int>>("products"); // per row: product index, -1 none
        QTest::addColumn<QStringList>("charges"); // "name|amount", name empty for none
        QTest::addColumn<QString>("message");
        QTest::newRow("no customer first") << false << QList<int>{-1} << QStringList{} << "Please select a Customer";
        QTest::newRow("no rows") << true << QList<int>{} << QStringList{} << "Please add at least one product";
        // A first row without a product gets the same message as no rows at all, even though the
        // second row has one.
        QTest::newRow("first row without product") << true << QList<int>{-1, 0} << QStringList{} << "Please add at least one product";
        QTest::newRow("later row without product") << true << QList<int>{0, -1} << QStringList{}
                                                   << "Please select a product on every item row.";
        // A charge row that was added but never filled in does not block the save; it does once it
        // has an amount, as in the next case.
        QTest::newRow("nameless charge of 0 is left out") << true << QList<int>{0} << QStringList{"|0"} << "";
        QTest::newRow("nameless charge with an amount") << true << QList<int>{0, 1} << QStringList{"Hamali|5", "|12"}
                                                        << "Please choose a charge for every charge row.";
        QTest::newRow("product checks come before charges") << true << QList<int>{0, -1} << QStringList{"|12"}
                                                            << "Please select a product on every item row.";
        QTest::newRow("complete") << true << QList<int>{0, 1} << QStringList{"Hamali|5"} << "";
    }
    void validation()
    {
        QFETCH(bool, customer);
        QFETCH(QList<int>, products);
        QFETCH(QStringList, charges);
        State s = newForm();
        // The blank line is taken away so that each case has just the rows it lists, including
        // none.
        s.removeItemRow(0);
        if (customer)
            s.chooseParty(7, "Ramesh Traders");
        for (int p : products) {
            s.addItemRow();
            // The name "x" does not come from the product; the expected messages do not depend on
            // it.
            if (p >= 0)
                s.chooseProduct(s.items.size() - 1, s.products.at(p).value("id"), "x", s.products.at(p));
        }
        for (const QString& c : charges) {
            s.addChargeRow();
            const QStringList parts = c.split('|');
            // The name is set directly instead of through chooseCharge(), which would also bring
            // in a default amount.
            if (!parts.at(0).isEmpty())
                s.charges.last().name = parts.at(0);
            s.typeChargeAmount(s.charges.size() - 1, parts.at(1));
        }
        QTEST(s.validationMessage(), "message");
    }

    // Saves a sale by hand in the tables and opens it. The sale refers to an inactive product and
    // to a broker without an account, and its stored total of 1000 differs from what its lines add
    // up to, so each check shows which source the form uses.
    void storedSaleOpensAsSaved()
    {
        TestEnv env;
        const qint64 cat = env.insert("product_categories", {{"name", "Grains"}});
        const qint64 brand = env.insert("product_brands", {{"name", "Kisan"}});
        const qint64 rice = env.insert("products", {{"name", "Basmati"}, {"unit", "Kg"}, {"category_id", cat}, {"brand_id", brand},
                                                    {"sale_price", 100.0}, {"wholesale_price", 90.0}, {"is_active", 1},
                                                    {"product_type", "General"}});
        // Inactive, so the loaded product list leaves it out, yet the sale's second line still
        // points to it.
        const qint64 old = env.insert("products", {{"name", "Old Seed"}, {"sale_price", 10.0}, {"is_active", 0},
                                                   {"product_type", "General"}});
        const qint64 cust = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Customer"}});
        const qint64 sale = env.insert("transactions", {{"type", "Sale"}, {"account_id", cust}, {"commission_account_id", 999},
                                                        {"invoice_no", "INV-1"}, {"date", "2025-03-05"}, {"is_gst_bill", 1},
                                                        {"total_amount", 1000.0}, {"amount_paid", 500.0},
                                                        {"payment_method", "Cash"}});
        env.insert("transaction_items", {{"transaction_id", sale}, {"product_id", rice}, {"quantity", 4.0}, {"rate", 95.0},
                                         {"gst_rate", 5.0}});
        // A null GST rate on the line has to open as 0.
        env.insert("transaction_items", {{"transaction_id", sale}, {"product_id", old}, {"quantity", 2.0}, {"rate", 25.0},
                                         {"gst_rate", QVariant()}});
        env.insert("transaction_charges", {{"transaction_id", sale}, {"charge_name", "Hamali"}, {"type", "Deduction"}, {"amount", 30.0}});

        State s;
        // The load runs on the handle that env.db() passes in and returns its result whole; the
        // state itself is filled afterwards by apply().
        const State::Loaded l = env.db([sale](DatabaseHandle& db) { return State::load(db, sale); });
        QVERIFY2(l.error.isEmpty(), qPrintable(l.error));
        s.apply(l, true);
        QCOMPARE(s.selectedAccountId, std::optional<qint64>(cust));
        QCOMPARE(s.selectedAccountName, std::optional<QString>("Ramesh"));
        QCOMPARE(s.selectedCommissionId, std::optional<qint64>(999));
        QVERIFY(!s.selectedCommissionName); // broker gone: the field shows its hint
        QCOMPARE(s.invoiceNo, QStringLiteral("INV-1"));
        QCOMPARE(s.selectedDate.date(), QDate(2025, 3, 5));
        QVERIFY(s.isGstBill);
        QCOMPARE(s.payment.method, QStringLiteral("Cash"));
        QCOMPARE(s.payment.amount, QStringLiteral("500.0")); // the stored amount, not the total
        // The stored 500 does not count as typed, which is what lets the amount follow the total
        // once a line changes further down.
        QVERIFY(!s.payment.manual);
        QCOMPARE(s.items.size(), 2);
        QCOMPARE(s.items.at(0).productText(), QStringLiteral("Kisan - Basmati (Kg)"));
        QCOMPARE(s.items.at(0).rate, QStringLiteral("95.0"));
        QCOMPARE(s.items.at(1).productText(), QStringLiteral("Unknown Product"));
        // The line shows "Unknown Product" but keeps the product's id, so it still counts as
        // having a product and the validation passes.
        QCOMPARE(s.items.at(1).productId, std::optional<qint64>(old));
        QCOMPARE(s.items.at(1).gstRate, 0.0);
        QCOMPARE(s.charges.size(), 1);
        QCOMPARE(s.charges.first().signedAmount(), -30.0);
        // The total is worked out anew, not taken from the stored 1000: 4 x 95 = 380, 2 x 25 = 50,
        // 5 % of 380 = 19, less the deduction of 30, makes 419.
        QCOMPARE(s.totals.grandTotal.rupees(), 380.0 + 50.0 + 19.0 - 30.0);
        QVERIFY(s.validationMessage().isEmpty());

        // A change of the lines makes the amount follow, since nothing was typed.
        s.typeQty(0, "5");
        // With quantity 5 the first line is 475 and its tax 23.75, so the amount goes from 500.0
        // to 475 + 50 + 23.75 - 30 = 518.75.
        QCOMPARE(s.payment.amount, Format::fixed2(s.totals.grandTotal));
        // A tier change re-prices the unknown product to 0.00.
        s.setPriceTier("wholesale_price");
        QCOMPARE(s.items.at(0).rate, QStringLiteral("90.00"));
        QCOMPARE(s.items.at(1).rate, QStringLiteral("0.00"));
    }

    // An id without a transaction is not an error: the load returns no sale, and the form opens
    // with no lines and no longer loading.
    void missingStoredSaleOpensWithoutLines()
    {
        TestEnv env;
        const State::Loaded l = env.db([](DatabaseHandle& db) { return State::load(db, 4242); });
        QVERIFY(l.error.isEmpty());
        QVERIFY(!l.sale);
        State s;
        s.apply(l, true);
        QVERIFY(s.items.isEmpty());
        QVERIFY(!s.isLoading);
    }

    void loadedListsFilterInactiveRows()
    {
        TestEnv env;
        env.insert("products", {{"name", "On"}, {"is_active", 1}, {"product_type", "General"}});
        env.insert("products", {{"name", "Off"}, {"is_active", 0}, {"product_type", "General"}});
        env.insert("charges", {{"name", "Gone"}, {"type", "Addition"}, {"is_active", 0}});
        // Inserted in the opposite order to the one expected, so the order of insertion alone
        // cannot satisfy the check.
        env.insert("accounts", {{"name", "zeta"}, {"type", "Supplier"}});
        env.insert("accounts", {{"name", "Alpha"}, {"type", "Customer"}});
        // No sale id: this is the load for a new sale, which still brings the lists.
        const State::Loaded l = env.db([](DatabaseHandle& db) { return State::load(db, std::nullopt); });
        QVERIFY(l.error.isEmpty());
        QStringList names;
        for (const Row& p : l.products)
            names << p.value("name").toString();
        QVERIFY(names.contains("On"));
        QVERIFY(!names.contains("Off"));
        for (const Row& c : l.mandiCharges)
            QVERIFY(c.value("name").toString() != "Gone");
        // Every account, by name ascending, whatever its type.
        QStringList accountNames;
        for (const Row& a : l.accounts)
            accountNames << a.value("name").toString();
        QVERIFY(accountNames.indexOf("Alpha") < accountNames.indexOf("zeta"));
    }

    // Typed numbers that are not finite or beyond their bound are refused at
    // the save with the field's text; the totals show them as an error.
    void outOfBoundTyping_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("qty 1e308") << "1e308" << "10" << "Enter a valid quantity";
        QTest::newRow("qty inf") << "inf" << "10" << "Enter a valid quantity";
        QTest::newRow("qty nan") << "nan" << "10" << "Enter a valid quantity";
        // 1e999 is too large for a double. It must be refused like inf, not read as 0 in the way
        // letters are.
        QTest::newRow("qty overflow") << "1e999" << "10" << "Enter a valid quantity";
        QTest::newRow("rate 1e308") << "10" << "1e308" << "Enter a valid rate";
        QTest::newRow("rate inf") << "10" << "inf" << "Enter a valid rate";
        QTest::newRow("rate -inf") << "10" << "-inf" << "Enter a valid rate";
        QTest::newRow("rate nan") << "10" << "NaN" << "Enter a valid rate";
        // Quantity and rate each pass on their own, but their product, 1001000000000, is more than
        // a line may amount to.
        QTest::newRow("line beyond the amount bound") << "1000000000" << "1001" << "Enter a valid amount";
        // A quantity of 1000000000 is still accepted, so that bound is inclusive.
        QTest::newRow("at the bounds") << "1000000000" << "1" << "";
        QTest::newRow("letters still read as 0") << "abc" << "10" << "";
    }
    void outOfBoundTyping()
    {
        QFETCH(QString, qty);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        State s = newForm();
        s.chooseParty(7, "Ramesh Traders");
        s.chooseProduct(0, s.products.at(0).value("id"), "x", s.products.at(0));
        // The product is chosen first because that sets the rate; typing afterwards puts this
        // row's rate in its place.
        setLine(s, 0, qty, rate, 0);
        QCOMPARE(s.validationMessage(), message);
        // This display is checked for a bad quantity or rate only, not for the line whose amount
        // alone is too large.
        if (!message.isEmpty() && message != QLatin1String("Enter a valid amount"))
            QCOMPARE(Format::money(s.totals.grandTotal.rupees()), QStringLiteral("Invalid amount"));
    }

    void outOfBoundAmountReceived_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("1e308") << "1e308";
        QTest::newRow("inf") << "inf";
        QTest::newRow("nan") << "nan";
    }
    void outOfBoundAmountReceived()
    {
        QFETCH(QString, amount);
        State s = newForm();
        s.chooseParty(7, "Ramesh Traders");
        // With a customer and a priced product the rest of the form is valid, so only the amount
        // received can cause the message.
        s.chooseProduct(0, s.products.at(0).value("id"), "x", s.products.at(0));
        // The method is chosen before the amount is typed, since choosing one afterwards would
        // replace the typed text.
        s.choosePaymentMethod("Cash");
        s.typeAmountPaid(amount);
        QCOMPARE(s.validationMessage(), QStringLiteral("Enter a valid amount"));
    }
};

// Supplies main() with the application object the tests run under. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestSaleFormState)
#include "tst_sale_form_state.moc"
