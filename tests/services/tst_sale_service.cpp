/*
 * Runs the sale service against a real SQLite database and compares what it stores with figures
 * worked out by hand. The tests on saves, receipts and deletes build a Shop, which seeds
 * customers, products and stock, vary its example sale, send it through save, receive or remove,
 * and read the tables back with plain queries. An Outcome is done, refused for what was entered or
 * stored, or failed by an error during the work; after the last two the tests also check that
 * nothing was left written. The register tests insert rows directly and compare the windowed reads
 * with a plain read or with the search rule in C++.
 */
#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/sale_service.h"
#include "support/document_oracle.h"
#include "support/log_capture.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QtTest>

#include <cmath>
#include <limits>

using namespace SaleService;
using namespace SaleOracle;

// addColumn and QFETCH carry a whole SaleEntry through QVariant in refusals, which needs the type
// declared to Qt; the macro has to stand at global scope.
Q_DECLARE_METATYPE(SaleService::SaleEntry)

namespace {

// Two customers, three products: rice and dal with stock rows of 100 and
// 50, salt without one.
struct Shop {
    TestEnv env;
    qint64 ravi = 0;
    qint64 meena = 0;
    qint64 rice = 0;
    qint64 dal = 0;
    qint64 salt = 0;

    // The ids come out the same in each shop because the inserts run in a fixed order on a fresh
    // database; refusals relies on it.
    Shop()
    {
        ravi = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}});
        meena = env.insert("accounts", Row{{"name", "Meena Stores"}, {"type", "Customer"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}});
        dal = env.insert("products", Row{{"name", "Dal"}, {"sale_price", 100.0}});
        salt = env.insert("products", Row{{"name", "Salt"}, {"sale_price", 20.0}});
        // These belong to tenant 1 and branch 0, the rows that a save with the default tenant
        // takes stock from.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", dal}, {"quantity", 50.0}});
    }

    // The worked example: 10 x 50 at 5 %, 2 x 100 at 12 %, GST, Addition 20, Cash, following the total.
    SaleEntry example() const
    {
        // Goods 500 + 200 = 700, tax 25 + 24 = 49, charge 20, so the total is 769 and the 769
        // received settles it. Without GST it is 720. Many figures expected below start from
        // these.
        SaleEntry e;
        e.accountId = ravi;
        e.date = QDate(2026, 1, 5);
        e.invoiceNo = "INV-1";
        e.isGstBill = true;
        e.paymentMethod = "Cash";
        e.amountReceived = Money::fromRupees(769);
        e.items = {SaleItem{rice, 10, 50, 5}, SaleItem{dal, 2, 100, 12}};
        e.charges = {SaleCharge{"Labour (Hamali)", "Addition", Money::fromRupees(20)}};
        return e;
    }

    // env.db hands the lambda a database handle and returns its result, so a test sees the Outcome
    // as the service gave it. The tenant can be varied because stock rows are kept per tenant.
    Outcome save(const SaleEntry& e, qint64 tenant = 1)
    {
        return env.db([&](DatabaseHandle& db) { return saveSale(db, e, tenant); });
    }
    // The receipt date is fixed so that the ledger and voucher dates can be checked, and it
    // differs from the example sale's own date.
    Outcome receive(qint64 sale, double amount)
    {
        return env.db([&](DatabaseHandle& db) { return receivePayment(db, sale, Money::fromRupees(amount), 1, QDate(2026, 2, 1)); });
    }
    Outcome remove(qint64 sale)
    {
        return env.db([&](DatabaseHandle& db) { return deleteSale(db, sale, 1); });
    }

    // Positive is what the customer owes, negative what was paid beyond the bills. The account
    // must exist, since first() needs a row.
    double balance(qint64 account)
    {
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account})
            .first()
            .value("current_balance")
            .toDouble();
    }
    // NaN stands for no stock row at all, which is a different state from a row with 0: a sale
    // creates the missing row with a negative quantity, and no expected number compares equal to
    // NaN.
    double stock(qint64 product)
    {
        const Rows rows = env.query("SELECT quantity FROM inventory WHERE product_id = ?", {product});
        return rows.isEmpty() ? qQNaN() : rows.first().value("quantity").toDouble();
    }
    int count(const QString& table)
    {
        return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toInt();
    }
    // value(0) gives an empty Row when the sale is gone, so later lookups yield null values
    // instead of an assertion.
    Row sale(qint64 id) { return env.query("SELECT * FROM transactions WHERE id = ?", {id}).value(0); }
    // Nothing written: no sale, line or charge; stock and balance as the shop began.
    bool untouched()
    {
        // Ravi's balance stands for the accounts here, because the example sale is his. The check
        // makes sense only on a shop whose tables no test has altered before.
        return count("transactions") == 0 && count("transaction_items") == 0 && count("transaction_charges") == 0
            && stock(rice) == 100.0 && stock(dal) == 50.0 && balance(ravi) == 0.0;
    }
};

// A sale stored by an earlier build with an Inf total and a 1e308 line.
qint64 storeInfSale(Shop& shop)
{
    // The balance of 500 and the shop's stock are known starting points, so a refused delete or
    // edit can be shown to have moved neither.
    shop.env.exec(QStringLiteral("UPDATE accounts SET current_balance = 500 WHERE id = %1").arg(shop.ravi));
    // Plain SQL is used because saveSale refuses such figures. The literal 1e999 is beyond the
    // range of a double, and SQLite reads it as infinity.
    shop.env.exec(QStringLiteral("INSERT INTO transactions (type, account_id, invoice_no, total_amount, amount_paid) "
                                 "VALUES ('Sale', %1, 'INV-INF', 1e999, 0)")
                      .arg(shop.ravi));
    const qint64 id = shop.env.query("SELECT MAX(id) AS id FROM transactions").first().value("id").toLongLong();
    shop.env.exec(QStringLiteral("INSERT INTO transaction_items (transaction_id, product_id, quantity, rate, amount) "
                                 "VALUES (%1, %2, 1e308, 10, 1e999)")
                      .arg(id)
                      .arg(shop.rice));
    return id;
}

} // namespace

// Each test builds a shop or environment of its own, so none depends on what another wrote or on
// the order of running. A slot ending in _data fills the table for the slot of the same name,
// which then runs once per row.
class TestSaleService : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and each row of a table, so the time fixed by
    // invoiceNumber cannot leak into a later one.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // ---- save --------------------------------------------------------------

    void workedExampleToThePaisa()
    {
        Shop shop;
        // Two years are active at once, so the test settles which one a sale is booked to: the one
        // with the lower id.
        shop.env.insert("financial_years", Row{{"name", "2025-26"}, {"is_active", 1}});
        shop.env.insert("financial_years", Row{{"name", "2026-27"}, {"is_active", 1}});
        // Tenant 3 differs from the 1 of the shop's stock, which puts both the tenant on the bill
        // and the choice of stock rows to the test.
        const Outcome out = shop.save(shop.example(), 3);
        QVERIFY2(out.isDone(), qPrintable(out.message));
        QCOMPARE(out.message, QString("INV-1"));

        const Row t = shop.sale(out.id);
        QCOMPARE(t.value("type").toString(), QString("Sale"));
        QCOMPARE(t.value("is_pos").toInt(), 0);
        QCOMPARE(t.value("branch_id").toInt(), 0);
        QCOMPARE(t.value("tenant_id").toInt(), 3);
        QCOMPARE(t.value("financial_year_id").toInt(), 1); // the first active year
        QCOMPARE(t.value("account_id").toLongLong(), shop.ravi);
        QVERIFY(t.value("commission_account_id").isNull());
        QCOMPARE(t.value("date").toString(), QString("2026-01-05"));
        QCOMPARE(t.value("is_gst_bill").toInt(), 1);
        // 700 is goods alone. The tax of 49 is split evenly into 24.5 each for CGST and SGST, and
        // the charge of 20 appears only in the total.
        QCOMPARE(t.value("subtotal").toDouble(), 700.0);
        QCOMPARE(t.value("cgst_amount").toDouble(), 24.5);
        QCOMPARE(t.value("sgst_amount").toDouble(), 24.5);
        QCOMPARE(t.value("total_amount").toDouble(), 769.0);
        QCOMPARE(t.value("amount_paid").toDouble(), 769.0);
        QCOMPARE(t.value("payment_method").toString(), QString("Cash"));
        // A sale of this kind leaves these columns null, not 0.
        QVERIFY(t.value("igst_amount").isNull());
        QVERIFY(t.value("mandi_tax_amount").isNull());

        // Ordering by id gives the lines in the order they were entered: 500 at 5 % is 25, then
        // 200 at 12 % is 24. The tax is kept apart from the line's amount.
        const Rows lines = shop.env.query("SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY id",
                                          {out.id});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].value("amount").toDouble(), 500.0);
        QCOMPARE(lines[0].value("gst_rate").toDouble(), 5.0);
        QCOMPARE(lines[0].value("gst_amount").toDouble(), 25.0);
        QCOMPARE(lines[1].value("amount").toDouble(), 200.0);
        QCOMPARE(lines[1].value("gst_amount").toDouble(), 24.0);
        const Rows charges = shop.env.query("SELECT * FROM transaction_charges WHERE transaction_id = ?", {out.id});
        QCOMPARE(charges.size(), 1);
        QCOMPARE(charges[0].value("charge_name").toString(), QString("Labour (Hamali)"));
        QCOMPARE(charges[0].value("type").toString(), QString("Addition"));
        QCOMPARE(charges[0].value("amount").toDouble(), 20.0);

        // Tenant 3 has no stock rows: the sale inserts its own main rows and
        // leaves tenant 1's alone.
        QCOMPARE(shop.stock(shop.rice), 100.0);
        // Rows created by the sale start below zero, at minus the quantity sold, and take the sale
        // rate as their average cost.
        const Rows own = shop.env.query("SELECT quantity, avg_cost FROM inventory WHERE tenant_id = 3 ORDER BY id");
        QCOMPARE(own.size(), 2);
        QCOMPARE(own[0].value("quantity").toDouble(), -10.0);
        QCOMPARE(own[0].value("avg_cost").toDouble(), 50.0);
        QCOMPARE(own[1].value("quantity").toDouble(), -2.0);
        // The bill adds 769 and the amount received takes 769 off again. Compared with 0.0,
        // QCOMPARE leaves no tolerance.
        QCOMPARE(shop.balance(shop.ravi), 0.0);

        // The GST summaries see the bill.
        const Row mirror = shop.env.query("SELECT * FROM sales WHERE id = ?", {out.id}).value(0);
        QCOMPARE(mirror.value("total_amount").toDouble(), 769.0);
        QCOMPARE(mirror.value("cgst_amount").toDouble(), 24.5);
    }

    // A typed charge or receipt with more than two decimals is stored as the
    // totals count it: to the paisa, and the balance moves by what is shown.
    void typedFiguresAreStoredToThePaisa()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.isGstBill = false;
        // 20.005 becomes 20.01 and 500.004 becomes 500.00, so the bill is 700 + 20.01 = 720.01 and
        // 220.01 stays owed. The balance would drift from the shown figures if it moved by the
        // unrounded ones.
        e.charges = {SaleCharge{"Labour (Hamali)", "Addition", Money::fromRupees(20.005)}};
        e.amountReceived = Money::fromRupees(500.004);
        const Outcome out = shop.save(e);
        QVERIFY2(out.isDone(), qPrintable(out.message));
        const Row t = shop.sale(out.id);
        // Uses == and not QCOMPARE, which accepts doubles that differ slightly: the stored value
        // has to be the very double that the written figure has.
        QVERIFY(t.value("total_amount").toDouble() == 720.01);
        QVERIFY(t.value("amount_paid").toDouble() == 500.0);
        QVERIFY(shop.env.query("SELECT amount FROM transaction_charges WHERE transaction_id = ?", {out.id}).first().value("amount").toDouble()
                == 20.01);
        QVERIFY(shop.balance(shop.ravi) == 220.01);
    }

    void stockAndBalanceMoves_data()
    {
        // The balance moves by the total less the amount received: 769 - 300 = 469, and 769 - 1000
        // = -231 leaves the customer in credit. Without GST the total is 720.
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("received");
        QTest::addColumn<bool>("gst");
        QTest::addColumn<double>("balance");
        QTest::newRow("cash following the total") << "Cash" << 769.0 << true << 0.0;
        QTest::newRow("credit") << "Credit" << 0.0 << true << 769.0;
        QTest::newRow("part paid by UPI") << "UPI" << 300.0 << true << 469.0;
        QTest::newRow("more than the total") << "Bank" << 1000.0 << true << -231.0;
        QTest::newRow("credit without GST") << "Credit" << 0.0 << false << 720.0;
    }
    void stockAndBalanceMoves()
    {
        QFETCH(QString, method);
        QFETCH(double, received);
        QFETCH(bool, gst);
        QFETCH(double, balance);
        Shop shop;
        SaleEntry e = shop.example();
        e.paymentMethod = method;
        e.amountReceived = Money::fromRupees(received);
        e.isGstBill = gst;
        const Outcome out = shop.save(e);
        QVERIFY2(out.isDone(), qPrintable(out.message));
        QCOMPARE(shop.balance(shop.ravi), balance);
        // Stock moves by the quantities alone, 100 - 10 and 50 - 2, in each row of the table, paid
        // or not.
        QCOMPARE(shop.stock(shop.rice), 90.0);
        QCOMPARE(shop.stock(shop.dal), 48.0);
        QCOMPARE(shop.sale(out.id).value("amount_paid").toDouble(), received);
    }

    void missingStockRowIsCreatedNegative()
    {
        Shop shop;
        SaleEntry e = shop.example();
        // Salt has no stock row. Selling 3 must succeed and leave one new row at -3, with the rate
        // of 20 as its cost, so a lack of stock does not stop a sale.
        e.items = {SaleItem{shop.salt, 3, 20, 0}};
        e.charges.clear();
        QVERIFY(shop.save(e).isDone());
        const Rows rows = shop.env.query("SELECT * FROM inventory WHERE product_id = ?", {shop.salt});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("quantity").toDouble(), -3.0);
        QCOMPARE(rows[0].value("avg_cost").toDouble(), 20.0);
        QCOMPARE(rows[0].value("branch_id").toInt(), 0);
        QCOMPARE(rows[0].value("tenant_id").toInt(), 1);
    }

    void saleWithoutGstStoresNoTax()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.isGstBill = false;
        const Outcome out = shop.save(e);
        QVERIFY(out.isDone());
        const Row t = shop.sale(out.id);
        QCOMPARE(t.value("is_gst_bill").toInt(), 0);
        QCOMPARE(t.value("cgst_amount").toDouble(), 0.0);
        QCOMPARE(t.value("sgst_amount").toDouble(), 0.0);
        QCOMPARE(t.value("total_amount").toDouble(), 720.0);
        // The lines came in with rates of 5 and 12. On a bill without GST the rate itself is
        // stored as 0, not merely the tax amount.
        for (const Row& line : shop.env.query("SELECT * FROM transaction_items")) {
            QCOMPARE(line.value("gst_rate").toDouble(), 0.0);
            QCOMPARE(line.value("gst_amount").toDouble(), 0.0);
        }
    }

    void invoiceNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A typed number is trimmed; one that is empty after trimming is replaced by INV- and the
        // last eight digits of the fixed time in milliseconds: 1735689600123 gives 89600123.
        QTest::newRow("typed with blanks") << "  A/17  " << "A/17";
        QTest::newRow("left empty") << "" << "INV-89600123";
        QTest::newRow("blanks only") << "   " << "INV-89600123";
    }
    void invoiceNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The time must be fixed before the save, as the generated number is taken from it. The
        // second save below then generates the same number again, which must be allowed.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        Shop shop;
        SaleEntry e = shop.example();
        e.invoiceNo = typed;
        const Outcome out = shop.save(e);
        QVERIFY(out.isDone());
        QCOMPARE(shop.sale(out.id).value("invoice_no").toString(), stored);
        // Numbers need not be unique.
        QVERIFY(shop.save(e).isDone());
        QCOMPARE(shop.env.query("SELECT id FROM transactions WHERE invoice_no = ?", {stored}).size(), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<SaleEntry>("entry");
        QTest::addColumn<QString>("message");
        Shop shop;
        SaleEntry e = shop.example();
        e.accountId = QVariant();
        QTest::newRow("no customer") << e << "Please select a Customer";
        e = shop.example();
        e.items.clear();
        QTest::newRow("no items") << e << "Please add at least one product";
        e = shop.example();
        // A first row without a product counts as no items at all; only on a later row is the
        // missing product named as such.
        e.items.first().productId = QVariant();
        QTest::newRow("first row without product") << e << "Please add at least one product";
        e = shop.example();
        e.items.append(SaleItem{QVariant(), 1, 10, 0});
        QTest::newRow("later row without product") << e << "Please select a product on every item row.";
        e = shop.example();
        // An unnamed charge is refused only for its amount, of either sign, and a name of blanks
        // counts as unnamed. unnamedChargeOfZeroIsLeftOut covers the other case.
        e.charges.append(SaleCharge{"", "Addition", Money::fromRupees(15)});
        QTest::newRow("unnamed charge with an amount") << e << "Please choose a charge for every charge row.";
        e = shop.example();
        e.charges.append(SaleCharge{"  ", "Deduction", Money::fromRupees(-2)});
        QTest::newRow("blank-named charge with an amount") << e << "Please choose a charge for every charge row.";
        // An invalid day was stored as an empty date.
        e = shop.example();
        e.date = QDate();
        QTest::newRow("no date") << e << "Enter a valid date";
        e = shop.example();
        // QDate turns an impossible day into an invalid date, so this arrives the same way as no
        // date.
        e.date = QDate(2026, 2, 30);
        QTest::newRow("30 February") << e << "Enter a valid date";
    }
    void refusals()
    {
        QFETCH(SaleEntry, entry);
        QFETCH(QString, message);
        Shop shop;
        // The table was built with another shop's ids; both shops make the same ids.
        const Outcome out = shop.save(entry);
        // Refused, not failed: the entry is turned down for its content, with the bare message and
        // no error prefix.
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, message);
        QVERIFY(shop.untouched());
    }

    void unnamedChargeOfZeroIsLeftOut()
    {
        Shop shop;
        SaleEntry e = shop.example();
        // Placed before the named charge, so leaving it out must not lose the one after it. The
        // total stays 769.
        e.charges.prepend(SaleCharge{"", "Addition", Money::fromRupees(0)});
        const Outcome out = shop.save(e);
        QVERIFY(out.isDone());
        QCOMPARE(shop.count("transaction_charges"), 1);
        QCOMPARE(shop.sale(out.id).value("total_amount").toDouble(), 769.0);
    }

    void failureRollsEverythingBack()
    {
        Shop shop;
        // The trigger makes just the charge insert fail, so whatever the save wrote before it has
        // to be undone.
        shop.env.exec("CREATE TRIGGER no_charges BEFORE INSERT ON transaction_charges "
                      "BEGIN SELECT RAISE(ABORT, 'charges are full'); END");
        LogCapture log;
        SaleEntry e = shop.example();
        // Nothing is received, so a balance change that was not undone would show as 769; the
        // fully paid example would net to 0 and hide it.
        e.paymentMethod = "Credit";
        e.amountReceived = Money::fromRupees(0);
        const Outcome out = shop.save(e);
        QVERIFY(out.isFailed());
        QVERIFY2(out.message.contains("charges are full"), qPrintable(out.message));
        QVERIFY(log.has("Offline Sale Save Error: "));
        QCOMPARE(shop.count("transactions"), 0);
        QCOMPARE(shop.count("transaction_items"), 0);
        QCOMPARE(shop.count("sales"), 0);
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.balance(shop.ravi), 0.0);
    }

    // ---- edit --------------------------------------------------------------

    void unchangedEditNetsToZero()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.paymentMethod = "Credit";
        // 769 - 100 leaves 669, and the edit must end at the same figure, because the old sale is
        // taken back before the new one counts. Booked on top of the old one it would give 1338.
        e.amountReceived = Money::fromRupees(100);
        const Outcome first = shop.save(e);
        QVERIFY(first.isDone());
        // Remembers the line ids, because the edit replaces the lines by new rows rather than
        // changing them; line ids held from before an edit no longer lead anywhere.
        const QList<qint64> oldLines = [&] {
            QList<qint64> ids;
            for (const Row& r : shop.env.query("SELECT id FROM transaction_items"))
                ids << r.value("id").toLongLong();
            return ids;
        }();
        QCOMPARE(shop.balance(shop.ravi), 669.0);

        e.saleId = first.id;
        const Outcome edit = shop.save(e);
        QVERIFY2(edit.isDone(), qPrintable(edit.message));
        QCOMPARE(edit.id, first.id);
        QCOMPARE(shop.balance(shop.ravi), 669.0);
        QCOMPARE(shop.stock(shop.rice), 90.0);
        QCOMPARE(shop.stock(shop.dal), 48.0);
        QCOMPARE(shop.count("transactions"), 1);
        QCOMPARE(shop.count("transaction_charges"), 1);
        const Rows lines = shop.env.query("SELECT id FROM transaction_items");
        QCOMPARE(lines.size(), 2);
        for (const Row& r : lines)
            QVERIFY(!oldLines.contains(r.value("id").toLongLong()));
        QCOMPARE(shop.count("sales"), 1);
    }

    void editAfterReceiptKeepsReceipts()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.paymentMethod = "Credit";
        e.amountReceived = Money::fromRupees(0);
        const Outcome first = shop.save(e);
        QVERIFY(shop.receive(first.id, 400).isDone());
        QCOMPARE(shop.balance(shop.ravi), 369.0);
        // The form loads amount_paid (400) into the field and saves it back.
        e.saleId = first.id;
        // On an edit amountReceived is the whole amount paid so far, not a further payment. The
        // balance must stay at 369; counted as another 400 it would end at -31.
        e.amountReceived = Money::fromRupees(400);
        QVERIFY(shop.save(e).isDone());
        QCOMPARE(shop.balance(shop.ravi), 369.0);
        QCOMPARE(shop.sale(first.id).value("amount_paid").toDouble(), 400.0);
    }

    void editToAnotherCustomer()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.paymentMethod = "Credit";
        e.amountReceived = Money::fromRupees(0);
        const Outcome first = shop.save(e);
        e.saleId = first.id;
        // Customer and goods change together. The reversal goes by what is stored, the new booking
        // by the entry: Ravi falls from 769 to 0, Meena rises to 4 x 50 = 200, rice goes 90 + 10 -
        // 4 = 96 and dal comes back to 50.
        e.accountId = shop.meena;
        e.items = {SaleItem{shop.rice, 4, 50, 0}};
        e.isGstBill = false;
        e.charges.clear();
        QVERIFY(shop.save(e).isDone());
        QCOMPARE(shop.balance(shop.ravi), 0.0);
        QCOMPARE(shop.balance(shop.meena), 200.0);
        QCOMPARE(shop.stock(shop.rice), 96.0);
        QCOMPARE(shop.stock(shop.dal), 50.0);
        QCOMPARE(shop.sale(first.id).value("account_id").toLongLong(), shop.meena);
        QCOMPARE(shop.env.query("SELECT account_id FROM sales").first().value("account_id").toLongLong(), shop.meena);
    }

    void editKeepsWhatItDoesNotWrite()
    {
        Shop shop;
        const Outcome first = shop.save(shop.example());
        // Sets columns that a save does not write, to show that the edit updates the header in
        // place. Replacing the row would lose the discount and the quotation link.
        shop.env.exec(QStringLiteral("UPDATE transactions SET discount_type = 'Fixed', discount_value = 5, "
                                     "discount_amount = 5, linked_quotation_id = 42 WHERE id = %1")
                          .arg(first.id));
        shop.env.insert("financial_years", Row{{"name", "Next"}, {"is_active", 1}});
        SaleEntry e = shop.example();
        e.saleId = first.id;
        QVERIFY(shop.save(e, 2).isDone());
        const Row t = shop.sale(first.id);
        QCOMPARE(t.value("discount_type").toString(), QString("Fixed"));
        QCOMPARE(t.value("discount_amount").toDouble(), 5.0);
        QCOMPARE(t.value("linked_quotation_id").toInt(), 42);
        // The tenant follows the edit, while the financial year stays the one chosen at the first
        // save.
        QCOMPARE(t.value("tenant_id").toInt(), 2);
        QCOMPARE(t.value("financial_year_id").toInt(), 1);
    }

    void editOfLineWithoutStockRow()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.items = {SaleItem{shop.salt, 3, 20, 0}};
        const Outcome first = shop.save(e);
        // With the row gone, the reversal has no place to put the 3 back. Had it created one at
        // +3, the new line would bring it to 0 instead of -3.
        shop.env.exec("DELETE FROM inventory WHERE product_id = " + QString::number(shop.salt));
        e.saleId = first.id;
        QVERIFY(shop.save(e).isDone());
        // The reversal created nothing; the new line inserted its row.
        QCOMPARE(shop.stock(shop.salt), -3.0);
    }

    void editOfVanishedSaleWritesNothing()
    {
        Shop shop;
        SaleEntry e = shop.example();
        // No sale has this id. The error comes up while saving, so the outcome is failed with an
        // error text, and no new lines or charges may be left behind without a header.
        e.saleId = 999;
        LogCapture log;
        const Outcome out = shop.save(e);
        QVERIFY(out.isFailed());
        QCOMPARE(out.message, QString("Error: Exception: Document not found"));
        QVERIFY(log.has("Offline Sale Save Error: Exception: Document not found"));
        QCOMPARE(shop.count("transactions"), 0);
        QCOMPARE(shop.count("transaction_items"), 0);
        QCOMPARE(shop.count("transaction_charges"), 0);
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.balance(shop.ravi), 0.0);
    }

    void storedSaleLoadsForEdit()
    {
        Shop shop;
        const Outcome out = shop.save(shop.example());
        // loadSale gives the header, the lines in order of entry and the charges in one value, and
        // no value at all for an unknown id.
        const auto stored = shop.env.db([&](DatabaseHandle& db) { return loadSale(db, out.id); });
        QVERIFY(stored.has_value());
        QCOMPARE(stored->header.value("invoice_no").toString(), QString("INV-1"));
        QCOMPARE(stored->lines.size(), 2);
        QCOMPARE(stored->lines[0].value("product_id").toLongLong(), shop.rice);
        QCOMPARE(stored->lines[1].value("product_id").toLongLong(), shop.dal);
        QCOMPARE(stored->charges.size(), 1);
        QVERIFY(!shop.env.db([](DatabaseHandle& db) { return loadSale(db, 31337); }).has_value());
    }

    // ---- register ----------------------------------------------------------

    void registerListsFormAndConvertedSales()
    {
        Shop shop;
        // The rows go in directly, so each can have the exact type and is_pos the filter has to
        // judge. A sale is listed when is_pos is 0, null or left out; POS sales and purchases are
        // not.
        const qint64 formSale = shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", 0},
                                                                    {"account_id", shop.ravi}, {"invoice_no", "INV-7"},
                                                                    {"total_amount", 100.0}});
        // 777 is no account of the shop: the sale must still be listed, with an empty name, so a
        // missing account may not drop the row.
        const qint64 converted = shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", QVariant()},
                                                                     {"account_id", 777}, {"invoice_no", "INV-8"}});
        shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", 1}, {"invoice_no", "POS-1"}});
        shop.env.insert("transactions", Row{{"type", "Purchase"}, {"invoice_no", "PUR-1"}});
        const qint64 walkIn = shop.env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-9"},
                                                                  {"amount_paid", 5.0}});
        const QVector<SaleListing> list = RegisterReads::saleWindows(shop.env);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].id, walkIn);
        QCOMPARE(list[1].id, converted);
        QCOMPARE(list[2].id, formSale);
        QVERIFY(list[0].accountId.isNull());
        QCOMPARE(list[0].amountPaid, 5.0);
        QCOMPARE(list[1].partyName, QString()); // the account is gone
        QCOMPARE(list[2].partyName, QString("Ravi Traders"));
        QCOMPARE(list[2].totalAmount, 100.0);
        QCOMPARE(list[2].accountId.toLongLong(), shop.ravi);
    }

    // The rule in C++ and the register's SQL answer alike.
    void search_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("match");
        // Several queries aim at what SQL's LIKE does by itself: % and _ are wildcards, so r%s
        // would find Ravi Traders and inv_ would find INV-, and its built-in case folding covers
        // ASCII letters only, which would miss ÉLAN.
        QTest::newRow("empty") << "Ravi Traders" << "INV-12345678" << "" << true;
        QTest::newRow("number prefix any case") << "Ravi Traders" << "INV-12345678" << "inv-" << true;
        QTest::newRow("party any case") << "Ravi Traders" << "INV-12345678" << "RAVI" << true;
        QTest::newRow("not trimmed") << "Ravi Traders" << "INV-12345678" << " ravi" << false;
        QTest::newRow("inner blank") << "Ravi Traders" << "INV-12345678" << "i t" << true;
        QTest::newRow("other") << "Ravi Traders" << "INV-12345678" << "meena" << false;
        QTest::newRow("no wildcards") << "Ravi Traders" << "INV-12345678" << "r%s" << false;
        QTest::newRow("no single wildcard") << "Ravi Traders" << "INV-12345678" << "inv_" << false;
        QTest::newRow("accented capitals") << "ÉLAN Stores" << "E-1" << "élan" << true;
        QTest::newRow("accented query in capitals") << "élan stores" << "E-1" << "ÉLAN" << true;
        QTest::newRow("Devanagari") << "राम ट्रेडर्स" << "E-1" << "ट्रेड" << true;
        QTest::newRow("no customer") << "" << "E-1" << "ravi" << false;
    }
    void search()
    {
        QFETCH(QString, party);
        QFETCH(QString, invoice);
        QFETCH(QString, query);
        QFETCH(bool, match);
        SaleListing s;
        s.invoiceNo = invoice;
        s.partyName = party;
        QCOMPARE(matchesSearch(s, query), match);

        TestEnv env;
        Row sale{{"type", "Sale"}, {"is_pos", 0}, {"invoice_no", invoice}};
        // An empty party stands for a sale without a customer, so account_id is then left out of
        // the row.
        if (!party.isEmpty())
            sale.insert("account_id", env.insert("accounts", Row{{"name", party}, {"type", "Customer"}}));
        const qint64 id = env.insert("transactions", sale);
        // Only the empty query matches this second sale. The loop below counts the wanted id
        // alone, so it does not disturb the result.
        env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", 0}, {"invoice_no", "OTHER"}});
        const SalesPage page = env.db([&](DatabaseHandle& db) { return loadSalesPage(db, query, std::nullopt, 10); });
        QList<qint64> found;
        for (const SaleListing& l : page.sales) {
            if (l.id == id)
                found.append(l.id);
        }
        QCOMPARE(found.size(), match ? 1 : 0);
        QVERIFY(!page.more);
    }

    // Windows read one after another give the whole register in its order,
    // with or without a search, and say when the last one is read.
    void registerWindowsFollowOneAnother_data()
    {
        // Nine sales are stored. The window sizes give several pages, one page with room to spare,
        // or one sale per page; others sets how thickly rows of other kinds lie between the sales.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("others"); // rows of other kinds after each sale
        QTest::newRow("every sale, windows of 3") << "" << 3 << 1;
        QTest::newRow("every sale, one window") << "" << 50 << 1;
        QTest::newRow("every sale, windows of 1") << "" << 1 << 1;
        QTest::newRow("searched, windows of 2") << "meena" << 2 << 1;
        QTest::newRow("searched, nothing") << "zzz" << 2 << 1;
        // The newest keys read along the table fill the window, or not.
        QTest::newRow("sales alone, windows of 3") << "" << 3 << 0;
        QTest::newRow("few sales among others, windows of 3") << "" << 3 << 4;
        QTest::newRow("few sales among others, windows of 1") << "" << 1 << 3;
    }
    void registerWindowsFollowOneAnother()
    {
        QFETCH(QString, query);
        QFETCH(int, window);
        QFETCH(int, others);
        Shop shop;
        for (int i = 0; i < 9; ++i) {
            // Sales 3 and 7 have a null is_pos and the odd ones are Meena's, so both forms of a
            // listed sale fall into the windows and the search for her has four hits for windows
            // of 2.
            shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", i % 4 == 3 ? QVariant() : QVariant(0)},
                                                {"account_id", i % 2 ? shop.meena : shop.ravi},
                                                {"invoice_no", QString("INV-%1").arg(i)}});
            // These are POS sales and purchases, none of which may appear. With 4 after each sale,
            // the three newest rows of the table hold no listed sale at all.
            for (int o = 0; o < others; ++o)
                shop.env.insert("transactions", Row{{"type", (i + o) % 3 ? "Sale" : "Purchase"}, {"is_pos", 1},
                                                    {"account_id", shop.meena}, {"invoice_no", "X"}});
        }
        QList<qint64> expected;
        // The expected list is filtered here row by row, not by the search of the windows under
        // test.
        for (const Row& r : shop.env.db(&RegisterReads::plainSales)) {
            if (RegisterReads::saleMatches(r, query))
                expected.append(r.value("id").toLongLong());
        }
        QList<qint64> read;
        std::optional<qint64> before;
        // The cap ends the loop should more stay set for ever; nine sales at one per window need
        // far fewer than 20 pages.
        for (int pages = 0; pages < 20; ++pages) {
            const SalesPage page = shop.env.db([&](DatabaseHandle& db) { return loadSalesPage(db, query, before, window); });
            QVERIFY(page.sales.size() <= window);
            for (const SaleListing& l : page.sales)
                read.append(l.id);
            if (!page.more)
                break;
            // The next window starts below the last id read, so a window that promises more but
            // holds nothing would leave no id to go on from.
            QVERIFY(!page.sales.isEmpty());
            before = page.sales.last().id;
        }
        QCOMPARE(read, expected);
    }

    // The register's compact window holds each cell as the listing reads it,
    // whatever type the stored value has.
    void windowCellsAsListed_data()
    {
        // Each row describes one sale, some with unusual cells: text or a blob as an amount,
        // nulls, an account id without an account or one that is no number. The -1 is replaced by
        // a real id in the test, because no shop exists here yet.
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("paid");
        QTest::addColumn<QVariant>("account"); // -1: a customer of the shop
        QTest::addColumn<QVariant>("invoice");
        QTest::addColumn<QVariant>("method");
        QTest::newRow("plain") << QVariant(1250.5) << QVariant(100.25) << QVariant(-1) << QVariant("INV-1")
                               << QVariant("Cash");
        QTest::newRow("whole amounts") << QVariant(qint64(1200)) << QVariant(qint64(0)) << QVariant(-1)
                                       << QVariant("INV-2") << QVariant("Credit");
        // A no-break space keeps the text a text in the table; the reading trims it.
        QTest::newRow("amounts stored as text") << QVariant(QString::fromUtf8("\u00a012.5")) << QVariant("abc") << QVariant(-1)
                                                << QVariant("INV-3") << QVariant("UPI");
        QTest::newRow("amounts null and blob") << QVariant() << QVariant(QByteArray("12")) << QVariant(-1)
                                               << QVariant("INV-4") << QVariant("Cash");
        QTest::newRow("no customer, number or method") << QVariant(10.0) << QVariant(10.0) << QVariant() << QVariant()
                                                       << QVariant();
        QTest::newRow("customer gone") << QVariant(10.0) << QVariant(0.0) << QVariant(qint64(99999)) << QVariant("")
                                       << QVariant("");
        QTest::newRow("customer's id a text") << QVariant(10.0) << QVariant(0.0) << QVariant("walk-in")
                                              << QVariant("INV-7") << QVariant("Cash");
    }
    void windowCellsAsListed()
    {
        QFETCH(QVariant, total);
        QFETCH(QVariant, paid);
        QFETCH(QVariant, account);
        QFETCH(QVariant, invoice);
        QFETCH(QVariant, method);
        Shop shop;
        if (account == QVariant(-1))
            account = shop.ravi;
        shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", 0}, {"account_id", shop.meena},
                                            {"invoice_no", "INV-0"}, {"total_amount", 5.0}, {"payment_method", "Cash"}});
        shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", 0}, {"account_id", account},
                                            {"invoice_no", invoice}, {"date", "2026-01-05"}, {"total_amount", total},
                                            {"amount_paid", paid}, {"payment_method", method}});
        // Both reads see the same rows, so a difference can only lie in how they turn a stored
        // cell into a value.
        const auto [window, page] = shop.env.db([](DatabaseHandle& db) {
            return std::pair{loadSalesWindow(db, QString(), std::nullopt, 10), loadSalesPage(db, QString(), std::nullopt, 10)};
        });
        const RowTable& rows = window.rows;
        QCOMPARE(rows.size(), page.sales.size());
        // A text cell shows as the listing's text (a null as an empty one).
        const auto sameText = [](const QVariant& cell, const QString& listed) { return cell.toString() == listed; };
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const SaleListing& l = page.sales.at(r);
            QCOMPARE(rows.value(r, "id").toLongLong(), l.id);
            QVERIFY(sameText(rows.value(r, "invoice_no"), l.invoiceNo));
            QVERIFY(sameText(rows.value(r, "date"), l.date));
            QCOMPARE(rows.value(r, "total_amount").toDouble(), l.totalAmount);
            QCOMPARE(rows.value(r, "amount_paid").toDouble(), l.amountPaid);
            // Null is checked apart, since toString() gives an empty text for a null and cannot
            // tell it from a stored empty one.
            QCOMPARE(rows.value(r, "account_id").isNull(), l.accountId.isNull());
            QCOMPARE(rows.value(r, "account_id").toString(), l.accountId.toString());
            QVERIFY(sameText(rows.value(r, "payment_method"), l.paymentMethod));
            QVERIFY(sameText(rows.value(r, "party_name"), l.partyName));
        }
    }

    // A window, a rare number's search and a party's read the register's own
    // rows: a thousand POS sales and purchases saved after them cost no more
    // steps of SQLite's machine (the filter once walked back over each).
    void registerReadsNoRowsOfOtherKinds_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("first window") << "";
        QTest::newRow("rare number") << "INV-3";
        QTest::newRow("party") << "meena";
        QTest::newRow("nothing") << "zzzz";
    }
    void registerReadsNoRowsOfOtherKinds()
    {
        QFETCH(QString, query);
        Shop shop;
        // Six listed sales, three for each customer; numbers 0 and 3 have a null is_pos.
        for (int i = 0; i < 6; ++i)
            shop.env.insert("transactions", Row{{"type", "Sale"}, {"is_pos", i % 3 ? QVariant(0) : QVariant()},
                                                {"account_id", i % 2 ? shop.meena : shop.ravi},
                                                {"invoice_no", QString("INV-%1").arg(i)}});
        // SQLite's machine steps of the read, and the sales it lists.
        const auto read = [&] {
            return shop.env.db([&](DatabaseHandle& db) {
                qint64 steps = 0;
                // The handler runs about once in 10 steps, so the counter counts tens. It returns
                // 0, because any other value would interrupt the read.
                sqlite3_progress_handler(
                    db.raw(), 10, [](void* n) { return ++*static_cast<qint64*>(n), 0; }, &steps);
                QList<qint64> ids;
                for (const SaleListing& l : loadSalesPage(db, query, std::nullopt, 3).sales)
                    ids.append(l.id);
                // Removed before steps goes out of scope, as the connection lives on and would
                // otherwise call the handler with a pointer to a dead variable.
                sqlite3_progress_handler(db.raw(), 0, nullptr, nullptr);
                return std::pair{steps, ids};
            });
        };
        const auto [alone, listed] = read();
        // Adds 500 POS sales and 500 purchases, all newer than the six. The purchases have is_pos
        // 0, so the type must be part of the filter as well.
        shop.env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                      "INSERT INTO transactions (type, is_pos, account_id, invoice_no) "
                      "SELECT IIF(i % 2, 'Sale', 'Purchase'), i % 2, NULL, 'OTHER-' || i FROM n");
        const auto [beneath, listedBeneath] = read();
        QCOMPARE(listedBeneath, listed);
        // Leaves room for small differences only. If the read alone counts 100, the limit is 100 *
        // 5 / 4 + 20 = 145; passing over 1000 rows at even one step each would add 100 and break
        // it.
        QVERIFY2(beneath <= alone * 5 / 4 + 20, qPrintable(QStringLiteral("%1 steps alone, %2 beneath").arg(alone).arg(beneath)));
    }

    // ---- receipts ----------------------------------------------------------

    void receiptPartialToPaid()
    {
        Shop shop;
        SaleEntry e = shop.example();
        // 20 x 50 = 1000 with 400 received at the save. The status is worked out from total and
        // amount paid, and 600 stays owed.
        e.items = {SaleItem{shop.rice, 20, 50, 0}};
        e.charges.clear();
        e.isGstBill = false;
        e.amountReceived = Money::fromRupees(400);
        const Outcome sale = shop.save(e);
        QCOMPARE(Documents::paymentStatusText(Documents::paymentStatus(shop.sale(sale.id).value("total_amount"),
                                                                       shop.sale(sale.id).value("amount_paid"))),
                 QString("PARTIAL"));
        QCOMPARE(shop.balance(shop.ravi), 600.0);

        const Outcome out = shop.receive(sale.id, 600);
        QVERIFY2(out.isDone(), qPrintable(out.message));
        const Row t = shop.sale(sale.id);
        QCOMPARE(t.value("amount_paid").toDouble(), 1000.0);
        QVERIFY(!Documents::canReceivePayment(t.value("total_amount"), t.value("amount_paid")));
        QCOMPARE(Documents::paymentStatusText(Documents::paymentStatus(t.value("total_amount"), t.value("amount_paid"))),
                 QString("PAID"));
        QCOMPARE(shop.balance(shop.ravi), 0.0);

        // The invoice's line, the 400 received at save, then this receipt
        // (the cash's own lines stand on the cash account).
        const Rows all = shop.env.query("SELECT ref_type, debit, credit FROM party_ledgers WHERE account_id = ? ORDER BY id",
                                        {shop.ravi});
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].value("ref_type").toString(), QString("Sale"));
        QCOMPARE(all[0].value("debit").toDouble(), 1000.0);
        QCOMPARE(all[1].value("credit").toDouble(), 400.0);
        // running_balance is the party's balance after this line, here 0, and a balance of zero is
        // marked Dr.
        const Rows ledger = shop.env.query("SELECT * FROM party_ledgers WHERE account_id = ? ORDER BY id DESC LIMIT 1", {shop.ravi});
        QCOMPARE(ledger[0].value("account_id").toLongLong(), shop.ravi);
        QCOMPARE(ledger[0].value("date").toString(), QString("2026-02-01"));
        QCOMPARE(ledger[0].value("particulars").toString(), QString("Receipt against INV-1"));
        QCOMPARE(ledger[0].value("ref_type").toString(), QString("Receipt"));
        QCOMPARE(ledger[0].value("ref_id").toLongLong(), sale.id);
        QCOMPARE(ledger[0].value("debit").toDouble(), 0.0);
        QCOMPARE(ledger[0].value("credit").toDouble(), 600.0);
        QCOMPARE(ledger[0].value("running_balance").toDouble(), 0.0);
        QCOMPARE(ledger[0].value("balance_type").toString(), QString("Dr"));
        QCOMPARE(ledger[0].value("branch_id").toInt(), 0);
        QCOMPARE(ledger[0].value("financial_year_id").toInt(), 1);

        // Just the later receipt has a voucher; the 400 taken at the save has none. receivePayment
        // returns the voucher's id, not the sale's.
        const Rows vouchers = shop.env.query("SELECT * FROM vouchers");
        QCOMPARE(vouchers.size(), 1);
        QCOMPARE(vouchers[0].value("id").toLongLong(), out.id);
        QCOMPARE(vouchers[0].value("type").toString(), QString("Receipt"));
        QCOMPARE(vouchers[0].value("ref_no").toString(), QString("INV-1"));
        QCOMPARE(vouchers[0].value("narration").toString(), QString("Payment received for Sales Invoice #INV-1"));
        QCOMPARE(vouchers[0].value("posted_from").toString(), QString("Sales Invoice"));
        QCOMPARE(vouchers[0].value("date").toString(), QString("2026-02-01"));
        const Rows entries = shop.env.query("SELECT * FROM voucher_entries");
        // The voucher has a single credit entry, for the customer; the cash side stands in the
        // ledger.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].value("voucher_id").toLongLong(), out.id);
        QCOMPARE(entries[0].value("account_id").toLongLong(), shop.ravi);
        QCOMPARE(entries[0].value("type").toString(), QString("Cr"));
        QCOMPARE(entries[0].value("amount").toDouble(), 600.0);
    }

    void receiptBeyondTheTotal()
    {
        Shop shop;
        // Stored directly, so the 500 were never added to the balance: it goes from 0 to -800, the
        // whole receipt. More than the total is accepted, and with an empty number the ledger text
        // says Invoice instead.
        const qint64 id = shop.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", shop.ravi},
                                                              {"invoice_no", ""}, {"total_amount", 500.0}});
        QVERIFY(shop.receive(id, 800).isDone());
        QCOMPARE(shop.sale(id).value("amount_paid").toDouble(), 800.0);
        QCOMPARE(shop.balance(shop.ravi), -800.0);
        QCOMPARE(shop.env.query("SELECT particulars FROM party_ledgers WHERE ref_id = ? AND account_id = ?", {id, shop.ravi})
                     .first().value("particulars").toString(),
                 QString("Receipt against Invoice"));
    }

    void receiptWithoutCustomer()
    {
        Shop shop;
        // Without an account there is no party to credit: the bill is marked as paid by 200 and a
        // voucher is made, but the voucher gets no entry.
        const qint64 id = shop.env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-3"},
                                                              {"total_amount", 500.0}});
        QVERIFY(shop.receive(id, 200).isDone());
        QCOMPARE(shop.sale(id).value("amount_paid").toDouble(), 200.0);
        QCOMPARE(shop.count("vouchers"), 1);
        QCOMPARE(shop.count("voucher_entries"), 0);
        // No party's line; the money still reaches the cash.
        QCOMPARE(shop.env.query("SELECT COUNT(*) FROM party_ledgers p JOIN accounts a ON a.id = p.account_id "
                                "WHERE a.type <> 'Cash'").first().first().toInt(), 0);
        QCOMPARE(shop.env.query("SELECT SUM(p.debit) FROM party_ledgers p JOIN accounts a ON a.id = p.account_id "
                                "WHERE a.type = 'Cash'").first().first().toDouble(), 200.0);
        QCOMPARE(shop.balance(shop.ravi), 0.0);
    }

    void badReceiptAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -50.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void badReceiptAmounts()
    {
        QFETCH(double, amount);
        Shop shop;
        const qint64 id = shop.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", shop.ravi},
                                                              {"total_amount", 500.0}});
        // The amount passes through Money::fromRupees first, so an infinity or NaN has to come out
        // of that conversion as something receivePayment still refuses.
        const Outcome out = shop.receive(id, amount);
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Enter a valid amount"));
        QCOMPARE(shop.sale(id).value("amount_paid").toDouble(), 0.0);
        QCOMPARE(shop.count("vouchers"), 0);
        QCOMPARE(shop.count("party_ledgers"), 0);
        QCOMPARE(shop.balance(shop.ravi), 0.0);
    }

    void receiptForVanishedSale()
    {
        Shop shop;
        // Failed, not refused: the amount is good, and the missing sale comes to light only in the
        // database.
        const Outcome out = shop.receive(424242, 100);
        QVERIFY(out.isFailed());
        QCOMPARE(out.message, QString("Error: Exception: Document not found"));
        QCOMPARE(shop.count("vouchers"), 0);
        QCOMPARE(shop.count("party_ledgers"), 0);
    }

    // ---- delete ------------------------------------------------------------

    void deleteSale_data()
    {
        QTest::addColumn<double>("received"); // at the save, on a total of 1000
        QTest::addColumn<double>("receipt");  // afterwards, 0 for none
        QTest::addColumn<double>("balanceAfterDelete");
        // Deleting takes off the balance just what the bill still had pending, and nothing when it
        // was overpaid. Part paid: 1000 - 400 = 600 owed, 600 taken off, 0 left. Overpaid: 1000 -
        // 1200 = -200, and that stays.
        QTest::newRow("credit, unpaid") << 0.0 << 0.0 << 0.0;
        QTest::newRow("part paid") << 400.0 << 0.0 << 0.0;
        QTest::newRow("paid in full") << 1000.0 << 0.0 << 0.0;
        QTest::newRow("paid by a receipt") << 0.0 << 1000.0 << 0.0;
        // What was received beyond the total stays off the balance.
        QTest::newRow("overpaid at the save") << 1200.0 << 0.0 << -200.0;
        QTest::newRow("overpaid by a receipt") << 300.0 << 900.0 << -200.0;
    }
    void deleteSale()
    {
        QFETCH(double, received);
        QFETCH(double, receipt);
        QFETCH(double, balanceAfterDelete);
        Shop shop;
        SaleEntry e = shop.example();
        // 500 + 500 + 0 is 1000 and the two charges of 30 cancel out, so the total named in the
        // table holds. Salt at rate 0 adds nothing to the bill but gets a stock row at -1, which
        // the delete brings back to 0.
        e.items = {SaleItem{shop.rice, 10, 50, 0}, SaleItem{shop.dal, 5, 100, 0}, SaleItem{shop.salt, 1, 0, 0}};
        e.charges = {SaleCharge{"Freight", "Addition", Money::fromRupees(30)}, SaleCharge{"Kasar", "Deduction", Money::fromRupees(30)}};
        e.isGstBill = false;
        e.amountReceived = Money::fromRupees(received);
        const Outcome sale = shop.save(e);
        QVERIFY(sale.isDone());
        if (receipt > 0)
            QVERIFY(shop.receive(sale.id, receipt).isDone());
        // A further ledger line for this sale, to see that the delete removes all of them by type
        // and id, not only the one the save wrote.
        shop.env.insert("party_ledgers", Row{{"ref_type", "Sale"}, {"ref_id", sale.id}, {"account_id", shop.ravi}});

        // Inside this class deleteSale names the test itself, so the service's function is reached
        // through Shop.
        const Outcome out = shop.remove(sale.id);
        QVERIFY2(out.isDone(), qPrintable(out.message));
        QCOMPARE(shop.balance(shop.ravi), balanceAfterDelete);
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.stock(shop.dal), 50.0);
        QCOMPARE(shop.stock(shop.salt), 0.0);
        QCOMPARE(shop.count("transactions"), 0);
        QCOMPARE(shop.count("transaction_items"), 0);
        QCOMPARE(shop.count("transaction_charges"), 0);
        QCOMPARE(shop.count("sales"), 0);
        QCOMPARE(shop.env.query("SELECT id FROM party_ledgers WHERE ref_type = 'Sale'").size(), 0);
        // A receipt goes with its bill, its voucher too, unless it carried
        // money beyond the total: then its voucher stays for that part.
        const double beyond = std::min(receipt, received + receipt - 1000);
        QCOMPARE(shop.count("vouchers"), beyond > 0 ? 1 : 0);
        if (beyond > 0)
            QCOMPARE(shop.env.query("SELECT amount FROM voucher_entries").first().value("amount").toDouble(), beyond);

        // A second delete finds nothing and writes nothing.
        QVERIFY(shop.remove(sale.id).isDone());
        QCOMPARE(shop.balance(shop.ravi), balanceAfterDelete);
        QCOMPARE(shop.stock(shop.rice), 100.0);
    }

    void deleteLeavesMissingStockRowsMissing()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.items = {SaleItem{shop.salt, 2, 10, 0}};
        const Outcome sale = shop.save(e);
        // The delete must not bring the row back at +2: it gives stock back to rows that exist and
        // creates none.
        shop.env.exec("DELETE FROM inventory WHERE product_id = " + QString::number(shop.salt));
        QVERIFY(shop.remove(sale.id).isDone());
        QCOMPARE(shop.env.query("SELECT id FROM inventory WHERE product_id = ?", {shop.salt}).size(), 0);
    }

    // ---- numbers out of bound ------------------------------------------------

    // A quantity, rate, charge or amount received that is not finite or is
    // beyond its bound is refused with nothing written.
    void outOfBoundNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message"); // empty: saved
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QString qty = QStringLiteral("Enter a valid quantity");
        const QString rate = QStringLiteral("Enter a valid rate");
        const QString amount = QStringLiteral("Enter a valid amount");
        QTest::newRow("qty 1e308") << "qty" << 1e308 << qty;
        QTest::newRow("qty inf") << "qty" << inf << qty;
        QTest::newRow("qty -inf") << "qty" << -inf << qty;
        QTest::newRow("qty nan") << "qty" << nan << qty;
        // The next double above the bound is the smallest excess that must be refused; the row
        // after it shows that the bound itself is allowed.
        QTest::newRow("qty just over the bound") << "qty" << std::nextafter(Bounds::kMaxQuantity, inf) << qty;
        QTest::newRow("qty at the bound") << "qty" << Bounds::kMaxQuantity << QString();
        // The bound is on the size, and the sign is free: -2 x 50 takes 100 off the goods.
        QTest::newRow("negative qty (a return line)") << "qty" << -2.0 << QString();
        QTest::newRow("rate 1e308") << "rate" << 1e308 << rate;
        QTest::newRow("rate inf") << "rate" << inf << rate;
        QTest::newRow("rate nan") << "rate" << nan << rate;
        QTest::newRow("rate at the bound") << "rate" << Bounds::kMaxQuantity << QString();
        QTest::newRow("rate over the bound") << "rate" << Bounds::kMaxQuantity + 1 << rate;
        // Each factor is allowed alone; with the rate of 1001 set in the test, their product is
        // not.
        QTest::newRow("qty x rate beyond the amount bound") << "both" << Bounds::kMaxQuantity << amount;
        QTest::newRow("charge 1e308") << "charge" << 1e308 << amount;
        QTest::newRow("charge nan") << "charge" << nan << amount;
        // The charge itself is within its bound, but 749 of goods and tax come on top, and the
        // total is checked too.
        QTest::newRow("charge at the bound makes the total too large") << "charge" << Bounds::kMaxAmount << amount;
        QTest::newRow("amount received inf") << "received" << inf << amount;
        QTest::newRow("amount received 1e308") << "received" << 1e308 << amount;
        // The amount received is not tied to the total: it may exceed the bill of 769 by far.
        QTest::newRow("amount received at the bound") << "received" << Bounds::kMaxAmount << QString();
        // The amount received is a figure in paise: a paisa over the bound is refused.
        QTest::newRow("amount received a paisa over") << "received" << Bounds::kMaxAmount + 0.01 << amount;
    }
    void outOfBoundNumbers()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, message);
        Shop shop;
        SaleEntry e = shop.example();
        if (field == QLatin1String("qty") || field == QLatin1String("both"))
            e.items.first().quantity = value;
        if (field == QLatin1String("rate") || field == QLatin1String("both"))
            e.items.first().rate = field == QLatin1String("both") ? 1001 : value;
        if (field == QLatin1String("rate") && value > 1e6)
            e.items.first().quantity = 1; // a rate at the bound on one unit stays within the amount bound
        if (field == QLatin1String("charge"))
            e.charges.first().amount = Money::fromRupees(value);
        if (field == QLatin1String("received"))
            e.amountReceived = Money::fromRupees(value);
        // checkSale gives the same answer without a database; an empty text means the sale may be
        // saved.
        QCOMPARE(checkSale(e), message);
        const Outcome out = shop.save(e);
        if (message.isEmpty()) {
            QVERIFY2(out.isDone(), qPrintable(out.message));
            return;
        }
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, message);
        QVERIFY(shop.untouched());
    }

    // The issue as found: qty 1e308 at 10 on a sale. Refused, and an edit of
    // a good sale to it leaves the good sale as it was.
    void saleOf1e308IsRefusedAndEditKeepsTheGoodSale()
    {
        Shop shop;
        SaleEntry e = shop.example();
        e.paymentMethod = "Credit";
        e.amountReceived = Money::fromRupees(0);
        const Outcome good = shop.save(e);
        QVERIFY(good.isDone());
        const double balance = shop.balance(shop.ravi);
        const double rice = shop.stock(shop.rice);
        e.saleId = good.id;
        // An edit takes back the stored sale, so the new figures have to be checked before
        // anything is reversed.
        e.items = {SaleItem{shop.rice, 1e308, 10, 0}};
        const Outcome out = shop.save(e);
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Enter a valid quantity"));
        QCOMPARE(shop.balance(shop.ravi), balance);
        QCOMPARE(shop.stock(shop.rice), rice);
        QCOMPARE(shop.sale(good.id).value("total_amount").toDouble(), 769.0);
        QCOMPARE(shop.count("transaction_items"), 2);
    }

    void deleteOfStoredInfSaleIsRefused()
    {
        Shop shop;
        const qint64 id = storeInfSale(shop);
        QVERIFY(std::isinf(shop.sale(id).value("total_amount").toDouble()));
        // The refusal rests on stored figures: taking back an infinite total would leave the
        // balance infinite, and giving back 1e308 would swallow the 100 in stock.
        const Outcome out = shop.remove(id);
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, Bounds::storedInvalid("total amount"));
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.balance(shop.ravi), 500.0);
        QCOMPARE(shop.count("transactions"), 1);
        QCOMPARE(shop.count("transaction_items"), 1);
    }

    void editOfStoredInfSaleIsRefused()
    {
        Shop shop;
        const qint64 id = storeInfSale(shop);
        // The new entry is good in itself; the refusal comes from the stored sale, which the edit
        // would have to reverse.
        SaleEntry e = shop.example();
        e.saleId = id;
        const Outcome out = shop.save(e);
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, Bounds::storedInvalid("total amount"));
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.stock(shop.dal), 50.0);
        QCOMPARE(shop.balance(shop.ravi), 500.0);
        QVERIFY(std::isinf(shop.sale(id).value("total_amount").toDouble()));
        QCOMPARE(shop.count("transaction_items"), 1);
    }

    // The register shows the stored Inf as an error, never as ₹0.00.
    void registerShowsStoredInfAsAnError()
    {
        Shop shop;
        storeInfSale(shop);
        const QVector<SaleListing> sales = RegisterReads::saleWindows(shop.env);
        QCOMPARE(sales.size(), 1);
        // The total reaches the listing as infinity, not as 0, and the formatting turns it into
        // words.
        QCOMPARE(Format::money(sales.first().totalAmount), QString("Invalid amount"));
    }
};

QTEST_MAIN(TestSaleService)
#include "tst_sale_service.moc"
