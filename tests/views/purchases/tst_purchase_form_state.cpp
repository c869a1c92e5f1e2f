/*
 * Tests the purchase form's rules on its state object alone, with no window and no database.
 * Hand-made lists go in through apply(), the tests then call the methods that stand for typing and
 * choosing, and read back texts, totals and messages. Item rows, charges, payment and totals hang
 * together in that state, so a change in one is checked by its effect on the others. The clock is
 * fixed around each test so that today's date cannot sway a result.
 */
#include "services/clock.h"
#include "services/format.h"
#include "support/test_env.h"
#include "views/purchases/purchase_form_screen.h"

#include <QtTest>

namespace {
using State = PurchaseFormScreenState;

// An empty QVariant stands for a NULL column. That differs from 0.0, and the choice of rate
// depends on the difference.
Row product(qint64 id, const QString& name, const QVariant& purchase, const QVariant& last = QVariant(), double gst = 0.0)
{
    return {{"id", id},
            {"name", name},
            {"purchase_price", purchase},
            {"last_purchase_rate", last},
            {"default_gst_rate", gst},
            {"unit", "Qtl"},
            {"brand_name", QVariant()},
            {"category_name", "Grains"}};
}

State::Loaded lists()
{
    // Each product is one case of the rate choice: Paddy has a purchase price, Wheat only a last
    // rate, Maize a price of 0, Barley neither. Product n must stay at index n - 1, as the rate
    // test looks it up that way.
    State::Loaded l;
    l.accounts = {Row{{"id", 7}, {"name", "Baldev Singh"}}, Row{{"id", 9}, {"name", "Mehta Agro"}}};
    l.products = {product(1, "Paddy", 2320.0, QVariant(), 5.0), product(2, "Wheat", QVariant(), 42.0),
                  product(3, "Maize", 0.0), product(4, "Barley", QVariant(), QVariant())};
    l.mandiCharges = {Row{{"id", 1}, {"name", "Hamali"}, {"type", "Deduction"}, {"default_value", 150.0}}};
    // The second slip has no net weight, for the case where linking has nothing to fill in.
    l.freeSlips = {Row{{"id", 31}, {"slip_no", "WB-1"}, {"vehicle_no", "PB 10 AX 4521"}, {"net_weight", 1250.0}},
                   Row{{"id", 32}, {"slip_no", "WB-2"}, {"vehicle_no", "HR 26 K 1"}, {"net_weight", QVariant()}}};
    return l;
}

// The false marks a new bill; the test of a stored one passes true together with its purchase.
State newForm()
{
    State s;
    s.apply(lists(), false);
    return s;
}

// Marks read-only rows with "!", so one compare covers the names, their order and which of them
// are locked.
QStringList chargeNames(const State& s)
{
    QStringList names;
    for (const DocumentChargeRow& c : s.charges)
        names.append(c.name.value_or(QString()) + (c.readOnly ? "!" : ""));
    return names;
}
} // namespace

class TestPurchaseFormState : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row, and cleanup() after it even
    // when it failed, so the fixed time does not leak into the next.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    void newBillStartsEmpty()
    {
        State s = newForm();
        QVERIFY(!s.isLoading);
        QCOMPARE(s.items.size(), 1);
        QVERIFY(!s.items.first().hasProduct());
        QCOMPARE(s.payment.method, QStringLiteral("Credit"));
        QVERIFY(!s.payment.amountShown());
        QCOMPARE(s.totals.grandTotal.rupees(), 0.0);
        QVERIFY(s.showsSlipField());
        QCOMPARE(s.slipText(), QStringLiteral("No Slip Linked"));
        // The total is 0 as well at this point, so the message also shows that the supplier is
        // checked first.
        QCOMPARE(s.validationMessage(), QStringLiteral("Please select a Supplier/Party"));
    }

    void productRateFromPurchasePrice_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<QString>("rate");
        // A price above 0 is written with two decimals, while a stored 0 comes through as its
        // plain text "0.0" and does not fall back to the last rate.
        QTest::newRow("purchase price above 0") << 1 << "2320.00";
        QTest::newRow("empty price, last rate 42") << 2 << "42.00";
        QTest::newRow("price 0 taken as its text") << 3 << "0.0";
        QTest::newRow("neither keeps the rate") << 4 << "17";
    }
    void productRateFromPurchasePrice()
    {
        QFETCH(int, productId);
        QFETCH(QString, rate);
        State s = newForm();
        // Typed before the product is chosen: the quantity must survive the choice, and the 17
        // shows up again only when the product has no rate to offer.
        s.typeQty(0, "3");
        s.typeRate(0, "17");
        const Row p = s.products.at(productId - 1);
        s.chooseProduct(0, productId, p.value("name").toString(), p);
        QCOMPARE(s.items.first().rate, rate);
        QCOMPARE(s.items.first().qty, QStringLiteral("3"));
        QCOMPARE(*s.items.first().productId, qint64(productId));
    }

    void slipFillsFirstQuantity()
    {
        State s = newForm();
        s.chooseProduct(0, 1, "Paddy", s.products.at(0));
        const auto notice = s.onSlipSelected(31, "WB-1", s.freeSlips.at(0));
        QCOMPARE(notice.value_or(QString()), QStringLiteral("Net Weight (1250.0) auto-filled."));
        QCOMPARE(s.items.first().qty, QStringLiteral("1250.0"));
        QCOMPARE(s.items.first().rate, QStringLiteral("2320.00"));
        // The subtotal is weight times rate, 1250 x 2320 = 2900000, without Paddy's 5 % GST.
        QCOMPARE(s.totals.subtotal.rupees(), 1250.0 * 2320.0);
        QCOMPARE(s.slipText(), QStringLiteral("WB-1 - PB 10 AX 4521"));
        QCOMPARE(s.entry(std::nullopt).slipId.toLongLong(), 31);

        // Replaced by a slip without a weight: linked, nothing filled, no notice.
        QVERIFY(!s.onSlipSelected(32, "WB-2", s.freeSlips.at(1)));
        QCOMPARE(*s.selectedSlipId, qint64(32));
        QCOMPARE(s.items.first().qty, QStringLiteral("1250.0"));

        State empty = newForm();
        // With no item row there is no quantity to fill, so no notice comes, but the slip is
        // linked all the same.
        empty.removeItemRow(0);
        QVERIFY(!empty.onSlipSelected(31, "WB-1", empty.freeSlips.at(0)));
        QVERIFY(empty.selectedSlipId.has_value());
    }

    void advanceRowsReplacedNotAppended()
    {
        State s = newForm();
        s.chooseProduct(0, 1, "Paddy", s.products.at(0));
        s.typeQty(0, "10");
        s.chooseSupplier(7, "Baldev Singh");
        s.addChargeRow();
        s.chooseCharge(0, s.mandiCharges.at(0));
        s.applyAdvanceDeductions(10000, 300);
        QCOMPARE(chargeNames(s), (QStringList{"Hamali", "Advance Principal Repayment!", "Advance Interest Deduction!"}));
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("10000.00"));
        QCOMPARE(s.charges.at(2).amount, QStringLiteral("300.00"));
        // 10 x 2320 = 23200, less 150 Hamali, less 10000 + 300 of the advance, leaves 12750. The
        // deductions lower what is paid out.
        QCOMPARE(s.totals.grandTotal.rupees(), 23200.0 - 150.0 - 10300.0);

        // "Yes, Deduct" again: still one pair.
        s.applyAdvanceDeductions(10000, 300);
        QCOMPARE(s.charges.size(), 3);
        // Read-only rows take no typing, no other charge and no removal.
        s.typeChargeAmount(1, "5");
        s.chooseCharge(1, s.mandiCharges.at(0));
        s.removeChargeRow(1);
        QCOMPARE(chargeNames(s), (QStringList{"Hamali", "Advance Principal Repayment!", "Advance Interest Deduction!"}));
        QCOMPARE(s.charges.at(1).amount, QStringLiteral("10000.00"));

        // The same supplier again keeps them; another supplier takes them away.
        s.chooseSupplier(7, "Baldev Singh");
        QCOMPARE(s.charges.size(), 3);
        // The advance belongs to the supplier who owes it, so a change of supplier must drop its
        // rows, while the hand-added Hamali stays and the total returns to 23050.
        s.chooseSupplier(9, "Mehta Agro");
        QCOMPARE(chargeNames(s), QStringList{"Hamali"});
        QCOMPARE(s.totals.grandTotal.rupees(), 23200.0 - 150.0);

        // No interest: the principal row alone.
        s.applyAdvanceDeductions(5000, 0);
        QCOMPARE(chargeNames(s), (QStringList{"Hamali", "Advance Principal Repayment!"}));
    }

    void advanceOfferText()
    {
        QCOMPARE(State::advanceOfferText(10000, 300),
                 QStringLiteral("This farmer owes ₹10000.00 in principal and ₹300.00 in interest.\n\n"
                                "Auto-deduct this from their final payout?"));
    }

    void paymentFollowsUntilTyped()
    {
        State s = newForm();
        s.chooseProduct(0, 1, "Paddy", s.products.at(0));
        s.typeRate(0, "875.5");
        s.choosePaymentMethod("Cash");
        // Choosing Cash fills in the grand total: one piece, the quantity a fresh row starts with,
        // at 875.5. The second row then adds 100 to it.
        QCOMPARE(s.payment.amount, QStringLiteral("875.50"));
        s.addItemRow();
        s.typeRate(1, "100");
        QCOMPARE(s.payment.amount, QStringLiteral("975.50"));
        s.typeAmountPaid("500");
        // The total is now 2 x 875.5 + 100 = 1851, but a typed amount is left alone. Choosing a
        // payment method ends that and takes the total over again.
        s.typeQty(0, "2");
        QCOMPARE(s.payment.amount, QStringLiteral("500"));
        s.choosePaymentMethod("Bank");
        QCOMPARE(s.payment.amount, QStringLiteral("1851.00"));
        s.choosePaymentMethod("Credit");
        QCOMPARE(s.payment.amount, QStringLiteral("0"));
        QVERIFY(!s.payment.amountShown());
    }

    void storedBillLoads()
    {
        State::Loaded l = lists();
        PurchaseService::StoredPurchase stored;
        stored.header = {{"id", 5},           {"account_id", 7},      {"invoice_no", "PB-9"}, {"date", "2026-02-14"},
                         {"is_gst_bill", 0},  {"amount_paid", 500.0}, {"total_amount", 1000.0},
                         {"payment_method", "Cash"}};
        stored.lines = {Row{{"product_id", 1}, {"quantity", 10.0}, {"rate", 100.0}, {"gst_rate", 0.0}},
                        Row{{"product_id", 99}, {"quantity", 1.0}, {"rate", 50.0}, {"gst_rate", QVariant()}}};
        // Only the first row is one of the form's own advance rows and gets locked; a name that
        // merely begins with "advance" stays editable.
        stored.charges = {Row{{"charge_name", "Advance Principal Repayment"}, {"type", "Deduction"}, {"amount", 50.0}},
                          Row{{"charge_name", "advance fee"}, {"type", "Addition"}, {"amount", 0.0}}};
        // The bill's own slip is not among the free ones, so its text has to come from the
        // purchase.
        stored.slip = Row{{"id", 30}, {"slip_no", "WB-0"}, {"vehicle_no", "PB 01"}};
        l.purchase = stored;
        State s;
        s.apply(l, true);
        QCOMPARE(s.selectedAccountName.value_or(QString()), QStringLiteral("Baldev Singh"));
        QCOMPARE(s.invoiceNo, QStringLiteral("PB-9"));
        QCOMPARE(s.selectedDate.date(), QDate(2026, 2, 14));
        QCOMPARE(s.payment.amount, QStringLiteral("500.0"));
        QCOMPARE(s.items.at(1).productName.value_or(QString()), QStringLiteral("Unknown Product"));
        QCOMPARE(chargeNames(s), (QStringList{"Advance Principal Repayment!", "advance fee"}));
        QCOMPARE(s.slipText(), QStringLiteral("WB-0 - PB 01"));
        // 10 x 100 + 1 x 50 = 1050, less the deduction of 50, plus an addition of 0. With quantity
        // 20 below it is 2000 + 50 - 50 = 2000.
        QCOMPARE(s.totals.grandTotal.rupees(), 1000.0);
        // Loading is not typing: a later change makes the amount follow.
        s.typeQty(0, "20");
        QCOMPARE(s.payment.amount, QStringLiteral("2000.00"));
    }

    void checks_data()
    {
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no supplier") << false << "10" << "Please select a Supplier/Party";
        QTest::newRow("grand total 0") << true << "0" << "Grand total must be > 0.";
        QTest::newRow("fine") << true << "10" << "";
    }
    void checks()
    {
        QFETCH(bool, supplier);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        State s = newForm();
        if (supplier)
            s.chooseSupplier(7, "Baldev Singh");
        // Barley brings no rate, so the typed one alone decides the total: "0" gives a total of 0
        // and its message, "10" gives 10 and an empty message.
        s.chooseProduct(0, 4, "Barley", s.products.at(3));
        s.typeRate(0, rate);
        QCOMPARE(s.validationMessage(), message);
    }
};

QTEST_MAIN(TestPurchaseFormState)
#include "tst_purchase_form_state.moc"
