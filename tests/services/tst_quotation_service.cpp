/*
 * Exercises the quotation service from saving through editing, conversion into a sale, deletion
 * and listing. Each test builds its own Shop, which seeds one customer and two products in a
 * TestEnv, changes the entry returned by quote() where needed, and passes it to the service
 * through save() or convert(). Results are checked twice: in the returned Outcome, which is done,
 * refused or failed, and in the rows read back with plain SQL. The expected figures rest on the
 * seed values, a balance of 5000, one pen in stock and a quote of 1080, so changing a seed means
 * recalculating them across the tests.
 */
#include "services/clock.h"
#include "services/quotation_service.h"
#include "services/sale_service.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace QuotationService;

namespace {

// A customer at 5000; pens with stock 1, ink without a stock row.
struct Shop {
    // The row counts expected below, such as one quotation or no transactions, hold only if each
    // Shop starts with empty document tables.
    TestEnv env;
    qint64 customer = 0;
    qint64 pens = 0;
    qint64 ink = 0;

    Shop()
    {
        customer = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        pens = env.insert("products", Row{{"name", "Pens"}});
        ink = env.insert("products", Row{{"name", "Ink"}});
        // Stock of 1 is deliberately below the 2 pens quoted, so a conversion has to take the row
        // below zero. Branch 0 is the row a conversion moves.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", pens}, {"quantity", 1.0},
                                    {"avg_cost", 30.0}});
    }

    // Subtotal 1000, tax 180: 2 x 100 at 18 % and 8 x 100 at 18 %; Percentage 10.
    QuotationEntry quote() const
    {
        // quotationId, quotationNo and validUntil stay unset, so saving this entry creates a new
        // quotation with a generated number and no expiry date. Tests that edit or number a
        // quotation set those fields themselves.
        QuotationEntry e;
        e.accountId = customer;
        e.date = QDate(2026, 2, 10);
        e.discountType = "Percentage";
        e.discountValue = 10;
        // The outer spaces are there for saveWritesHeaderAndLines, which expects the stored note
        // without them.
        e.notes = "  Delivery in 3 days  ";
        e.items = {QuotationItem{pens, 2, 100, 18}, QuotationItem{ink, 8, 100, 18}};
        return e;
    }

    Outcome save(const QuotationEntry& e)
    {
        return env.db([&](DatabaseHandle& db) { return saveQuotation(db, e, 1); });
    }
    Outcome convert(qint64 id)
    {
        // The sale date differs from the quotation's 2026-02-10, so a test can tell which of the
        // two dates ended up on the invoice.
        return env.db([&](DatabaseHandle& db) { return convertToSale(db, id, 1, QDate(2026, 3, 15)); });
    }
    double balance()
    {
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {customer}).first().value("current_balance").toDouble();
    }
    double stock(qint64 product)
    {
        // Reads whichever row comes first, without looking at the branch, so it suits only
        // products with a single inventory row; with several, query by branch_id instead. NaN
        // means there is no row at all, which a quantity of 0 could not express.
        const Rows rows = env.query("SELECT quantity FROM inventory WHERE product_id = ?", {product});
        return rows.isEmpty() ? qQNaN() : rows.first().value("quantity").toDouble();
    }
    int count(const QString& table)
    {
        // A table name cannot be bound as an SQL parameter, so it is pasted into the text. Pass
        // only literal names from the tests.
        return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toInt();
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix. cleanup() is the exception: it runs after each test
// and each data row.
class TestQuotationService : public QObject {
    Q_OBJECT
private slots:
    // Replaces a time pinned by a test with an invalid QDateTime, so the pinned value does not
    // carry over into the next test.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Each row starts from the quote's subtotal of 1000. At 18 % the tax is 180, so 10 percent off
    // gives 1000 + 180 - 100 = 1080. An empty refusal means the quotation must be accepted.
    void totals_data()
    {
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("grand");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("percentage 10") << 18.0 << "Percentage" << 10.0 << 100.0 << 1080.0 << "";
        QTest::newRow("fixed 1000") << 18.0 << "Fixed" << 1000.0 << 1000.0 << 180.0 << "";
        // The discount is not capped at the subtotal: 150 percent of 1000 is 1500, and 1180 - 1500
        // = -320. The figures are still computed; it is the check on the grand total that refuses
        // the entry.
        QTest::newRow("percentage 150") << 18.0 << "Percentage" << 150.0 << 1500.0 << -320.0
                                        << "Grand total must be greater than zero.";
        // The same fixed 1000 passes above because 180 of tax remains. Without tax the total is
        // exactly 0, which is refused as well, so the limit is strict.
        QTest::newRow("no tax, fixed 1000") << 0.0 << "Fixed" << 1000.0 << 1000.0 << 0.0
                                            << "Grand total must be greater than zero.";
        // A negative discount is accepted and works as a surcharge: 1180 + 50 = 1230.
        QTest::newRow("negative value raises") << 18.0 << "Fixed" << -50.0 << -50.0 << 1230.0 << "";
        QTest::newRow("none ignores the value") << 18.0 << "None" << 70.0 << 0.0 << 1180.0 << "";
    }
    void totals()
    {
        QFETCH(double, taxRate);
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, discount);
        QFETCH(double, grand);
        QFETCH(QString, refusal);
        Shop shop;
        QuotationEntry e = shop.quote();
        for (QuotationItem& item : e.items)
            item.taxRate = taxRate;
        e.discountType = type;
        e.discountValue = value;
        const QuotationTotals t = quotationTotals(e);
        QCOMPARE(t.subtotal.rupees(), 1000.0);
        // Tax is charged on the full subtotal, before the discount: 1000 x rate / 100 is 10 x
        // rate, whatever the discount row says.
        QCOMPARE(t.tax.rupees(), 10 * taxRate);
        QCOMPARE(t.discount.rupees(), discount);
        QCOMPARE(t.grandTotal.rupees(), grand);
        QCOMPARE(checkQuotation(e), refusal);
        const Outcome o = shop.save(e);
        // Ties the pure functions to the service: saveQuotation must refuse exactly those entries
        // for which checkQuotation returned a message, and otherwise store the same discount and
        // total that quotationTotals computed.
        QCOMPARE(o.isRefused(), !refusal.isEmpty());
        if (o.isDone()) {
            const Row h = shop.env.query("SELECT * FROM quotations").first();
            QCOMPARE(h.value("discount_amount").toDouble(), discount);
            QCOMPARE(h.value("total_amount").toDouble(), grand);
        } else {
            QCOMPARE(shop.count("quotations"), 0);
        }
    }

    // The shape number selects the one change that refusals() makes to an otherwise valid quote,
    // so a new row here also needs its own branch there.
    void refusals_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("message");
        QTest::newRow("no customer") << 0 << "Please select a Customer";
        QTest::newRow("no rows") << 1 << "Please add at least one product";
        // A first row without a product gets the same message as an empty list, even though two
        // valid rows follow it. Only a later row without a product gets the message about item
        // rows.
        QTest::newRow("first row without product") << 2 << "Please add at least one product";
        QTest::newRow("later row without product") << 3 << "Please select a product on every item row.";
        QTest::newRow("qty inf") << 4 << "Enter a valid quantity";
        QTest::newRow("rate 1e308") << 5 << "Enter a valid rate";
        QTest::newRow("discount nan") << 6 << "Enter a valid amount";
    }
    void refusals()
    {
        QFETCH(int, shape);
        QFETCH(QString, message);
        Shop shop;
        QuotationEntry e = shop.quote();
        if (shape == 0)
            e.accountId = QVariant();
        if (shape == 1)
            e.items.clear();
        if (shape == 2)
            e.items.prepend(QuotationItem{QVariant(), 1, 1, 0});
        if (shape == 3)
            e.items.append(QuotationItem{QVariant(), 1, 1, 0});
        if (shape == 4)
            e.items.first().quantity = qInf();
        // This is still a finite double, so a test for infinity alone would let it through;
        // multiplied by the quantity of 2 it overflows.
        if (shape == 5)
            e.items.first().rate = 1e308;
        if (shape == 6) {
            e.discountType = QStringLiteral("Fixed");
            e.discountValue = qQNaN();
        }
        const Outcome o = shop.save(e);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, message);
        QCOMPARE(shop.count("quotations"), 0);
    }

    void saveWritesHeaderAndLines()
    {
        // The generated number takes the last eight digits of the clock's milliseconds:
        // 1735689600123 becomes QT-89600123. Without a pinned time the expected text could not be
        // written down.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        Shop shop;
        const Outcome o = shop.save(shop.quote());
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.message, QStringLiteral("QT-89600123"));
        const Row h = shop.env.query("SELECT * FROM quotations WHERE id = ?", {o.id}).first();
        QCOMPARE(h.value("quotation_no").toString(), QStringLiteral("QT-89600123"));
        QCOMPARE(h.value("date").toString(), QStringLiteral("2026-02-10"));
        QVERIFY(h.value("valid_until").isNull());
        QCOMPARE(h.value("sub_total").toDouble(), 1000.0);
        QCOMPARE(h.value("discount_type").toString(), QStringLiteral("Percentage"));
        QCOMPARE(h.value("discount_value").toDouble(), 10.0);
        QCOMPARE(h.value("discount_amount").toDouble(), 100.0);
        QCOMPARE(h.value("tax_amount").toDouble(), 180.0);
        QCOMPARE(h.value("total_amount").toDouble(), 1080.0);
        QCOMPARE(h.value("notes").toString(), QStringLiteral("Delivery in 3 days"));
        QCOMPARE(h.value("status").toString(), QStringLiteral("Draft"));
        QCOMPARE(h.value("tenant_id").toInt(), 1);
        const Rows lines = shop.env.query("SELECT * FROM quotation_items ORDER BY id");
        QCOMPARE(lines.size(), 2);
        // The 10 percent discount belongs to the header alone; the lines are stored without any
        // share of it. The first line is therefore 2 x 100 = 200 plus 36 tax, 236 in total.
        for (const Row& l : lines) {
            QCOMPARE(l.value("discount_type").toString(), QStringLiteral("None"));
            QCOMPARE(l.value("discount_value").toDouble(), 0.0);
            QCOMPARE(l.value("discount_amount").toDouble(), 0.0);
        }
        QCOMPARE(lines.first().value("tax_amount").toDouble(), 36.0);
        QCOMPARE(lines.first().value("total").toDouble(), 236.0);
        // A quotation moves nothing.
        QCOMPARE(shop.balance(), 5000.0);
        QCOMPARE(shop.stock(shop.pens), 1.0);
    }

    // A line's total is its taxable amount and its two tax halves added in
    // paise: 0.10 + 0.02 is stored as 0.12, not 0.12000000000000001.
    void lineTotalIsExact()
    {
        Shop shop;
        QuotationEntry e = shop.quote();
        e.discountType = QStringLiteral("None");
        e.discountValue = 0;
        e.items = {QuotationItem{shop.pens, 1, 0.10, 18}};
        const Outcome o = shop.save(e);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        const Row line = shop.env.query("SELECT tax_amount, total FROM quotation_items").first();
        QCOMPARE(line.value("tax_amount").toDouble(), 0.02);
        // QCOMPARE compares doubles with a tolerance and would accept 0.12000000000000001, so this
        // uses == and prints 17 digits on failure to make the difference visible.
        QVERIFY2(line.value("total").toDouble() == 0.12, qPrintable(QString::number(line.value("total").toDouble(), 'g', 17)));
    }

    void editReplacesLines()
    {
        Shop shop;
        QuotationEntry e = shop.quote();
        e.quotationNo = " QT-HAND ";
        e.validUntil = QDate(2026, 2, 17);
        const Outcome first = shop.save(e);
        const QStringList oldIds{shop.env.query("SELECT id FROM quotation_items").first().value("id").toString()};
        // Setting the id turns the next save into an edit: the count of quotations stays at 1, and
        // the two old lines give way to one new line with a new id.
        e.quotationId = first.id;
        e.quotationNo = "QT-HAND";
        e.items = {QuotationItem{shop.ink, 3, 400, 5}};
        // discountValue is still 10 but no longer counts: 3 x 400 = 1200 plus 5 percent tax of 60
        // gives 1260.
        e.discountType = "None";
        const Outcome again = shop.save(e);
        QVERIFY2(again.isDone(), qPrintable(again.message));
        QCOMPARE(shop.count("quotations"), 1);
        const Rows lines = shop.env.query("SELECT * FROM quotation_items");
        QCOMPARE(lines.size(), 1);
        QVERIFY(!oldIds.contains(lines.first().value("id").toString()));
        const Row h = shop.env.query("SELECT * FROM quotations").first();
        QCOMPARE(h.value("quotation_no").toString(), QStringLiteral("QT-HAND"));
        QCOMPARE(h.value("valid_until").toString(), QStringLiteral("2026-02-17"));
        QCOMPARE(h.value("total_amount").toDouble(), 1260.0);
    }

    // Both cases are failures, not refusals: the entry itself is valid, but the stored quotation
    // can no longer be edited.
    void editRefusedWhenGoneOrConverted_data()
    {
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("message");
        QTest::newRow("gone") << false << "Error: Exception: Document not found";
        QTest::newRow("converted") << true << "Error: Exception: Quotation already converted";
    }
    void editRefusedWhenGoneOrConverted()
    {
        QFETCH(bool, converted);
        QFETCH(QString, message);
        Shop shop;
        QuotationEntry e = shop.quote();
        const Outcome first = shop.save(e);
        if (converted)
            QVERIFY(shop.convert(first.id).isDone());
        else
            shop.env.exec("DELETE FROM quotations");
        e.quotationId = first.id;
        // One line instead of two, so the final count of 2 shows that the old lines were not
        // replaced. The total of 4500 after discount is valid, which leaves the state of the
        // quotation as the reason for the failure.
        e.items = {QuotationItem{shop.ink, 1, 5000, 0}};
        const Outcome o = shop.save(e);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, message);
        QCOMPARE(shop.count("quotation_items"), 2); // untouched
    }

    void conversion()
    {
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600555LL));
        Shop shop;
        QuotationEntry e = shop.quote();
        // A typed number keeps the pinned clock out of the quotation, so the clock's digits are
        // seen only in the invoice number.
        e.quotationNo = "QT-TYPED";
        const qint64 q = shop.save(e).id;

        const Outcome o = shop.convert(q);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        const Row sale = shop.env.query("SELECT * FROM transactions WHERE id = ?", {o.id}).first();
        QCOMPARE(sale.value("type").toString(), QStringLiteral("Sale"));
        QCOMPARE(sale.value("invoice_no").toString(), QStringLiteral("INV-89600555"));
        QCOMPARE(sale.value("date").toString(), QStringLiteral("2026-03-15"));
        QCOMPARE(sale.value("account_id").toLongLong(), shop.customer);
        QCOMPARE(sale.value("subtotal").toDouble(), 1000.0);
        QCOMPARE(sale.value("discount_amount").toDouble(), 100.0);
        QCOMPARE(sale.value("discount_type").toString(), QStringLiteral("Percentage"));
        QCOMPARE(sale.value("discount_value").toDouble(), 10.0);
        // The 180 of tax is split into two equal halves.
        QCOMPARE(sale.value("cgst_amount").toDouble(), 90.0);
        QCOMPARE(sale.value("sgst_amount").toDouble(), 90.0);
        QCOMPARE(sale.value("total_amount").toDouble(), 1080.0);
        QCOMPARE(sale.value("amount_paid").toDouble(), 0.0);
        QCOMPARE(sale.value("payment_method").toString(), QStringLiteral("Credit"));
        QCOMPARE(sale.value("is_gst_bill").toInt(), 1);
        QCOMPARE(sale.value("is_pos").toInt(), 0);
        QCOMPARE(sale.value("linked_quotation_id").toLongLong(), q);
        // Nothing is paid at conversion, so the whole 1080 is added to the customer's 5000.
        QCOMPARE(shop.balance(), 6080.0);

        const Rows lines = shop.env.query("SELECT * FROM transaction_items WHERE transaction_id = ? ORDER BY id", {o.id});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first().value("quantity").toDouble(), 2.0);
        QCOMPARE(lines.first().value("rate").toDouble(), 100.0);
        QCOMPARE(lines.first().value("amount").toDouble(), 200.0); // as on every document: without its tax
        QCOMPARE(lines.first().value("gst_rate").toDouble(), 18.0);
        QCOMPARE(lines.first().value("gst_amount").toDouble(), 36.0);
        QCOMPARE(lines.first().value("discount_type").toString(), QStringLiteral("None"));

        // Pens: stock 1 less 2; ink: a new main row of -8 at the quoted price.
        QCOMPARE(shop.stock(shop.pens), -1.0);
        QCOMPARE(shop.stock(shop.ink), -8.0);
        const Row inkRow = shop.env.query("SELECT * FROM inventory WHERE product_id = ?", {shop.ink}).first();
        QCOMPARE(inkRow.value("avg_cost").toDouble(), 100.0);
        QCOMPARE(inkRow.value("branch_id").toInt(), 0);

        const Row stored = shop.env.query("SELECT * FROM quotations WHERE id = ?", {q}).first();
        QCOMPARE(stored.value("status").toString(), QStringLiteral("Converted"));
        // The link runs both ways: the sale holds the quotation's id and the quotation holds the
        // sale's.
        QCOMPARE(stored.value("converted_transaction_id").toLongLong(), o.id);
        QVERIFY(isConverted(stored));

        // Listed in the sales register and kept in `sales` by the schema.
        const QVector<SaleService::SaleListing> register_ = RegisterReads::saleWindows(shop.env);
        QCOMPARE(register_.size(), 1);
        QCOMPARE(register_.first().id, o.id);
        QCOMPARE(shop.count("sales"), 1);
        QCOMPARE(shop.count("transaction_charges"), 0);
        // The invoice's one line on the customer's statement; no voucher.
        QCOMPARE(shop.count("party_ledgers"), 1);
        QCOMPARE(shop.count("ledgers"), 1);
        QCOMPARE(shop.count("vouchers"), 0);
    }

    void conversionMovesTheMainRowOnly()
    {
        Shop shop;
        // A godown row of the same product stays where it is.
        shop.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 3}, {"product_id", shop.pens}, {"quantity", 40.0}});
        const qint64 q = shop.save(shop.quote()).id;
        QVERIFY(shop.convert(q).isDone());
        // Queried by branch because stock() would return just one of the two rows. The main row
        // goes from 1 to -1, although the other branch has 40 and could have covered the sale.
        QCOMPARE(shop.env.query("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 0", {shop.pens})
                     .first().value("quantity").toDouble(),
                 -1.0);
        QCOMPARE(shop.env.query("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 3", {shop.pens})
                     .first().value("quantity").toDouble(),
                 40.0);
    }

    void conversionWithoutTax()
    {
        Shop shop;
        QuotationEntry e = shop.quote();
        for (QuotationItem& item : e.items)
            item.taxRate = 0;
        const qint64 q = shop.save(e).id;
        const Outcome o = shop.convert(q);
        QVERIFY(o.isDone());
        const Row sale = shop.env.query("SELECT * FROM transactions WHERE id = ?", {o.id}).first();
        QCOMPARE(sale.value("is_gst_bill").toInt(), 0);
        QCOMPARE(sale.value("cgst_amount").toDouble(), 0.0);
        // The discount still applies: 1000 - 100 = 900, which takes the balance from 5000 to 5900.
        QCOMPARE(sale.value("total_amount").toDouble(), 900.0);
        QCOMPARE(shop.balance(), 5900.0);
    }

    void convertsOnce()
    {
        Shop shop;
        const qint64 q = shop.save(shop.quote()).id;
        QVERIFY(shop.convert(q).isDone());
        const Outcome second = shop.convert(q);
        QVERIFY(second.isFailed());
        QCOMPARE(second.message, QStringLiteral("Error: Exception: Quotation already converted"));
        QCOMPARE(shop.count("transactions"), 1);
        // A second posting would show here as 7160, and as -3 in the stock of pens.
        QCOMPARE(shop.balance(), 6080.0);
        QCOMPARE(shop.stock(shop.pens), -1.0);
    }

    void conversionOfMissingQuotation()
    {
        Shop shop;
        const Outcome o = shop.convert(777);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QStringLiteral("Error: Exception: Quotation not found"));
    }

    void failedConversionChangesNothing()
    {
        Shop shop;
        const qint64 q = shop.save(shop.quote()).id;
        // Makes the step that marks the quotation as converted fail. In SQLite, ABORT undoes only
        // the statement that raised it, so whatever the conversion wrote earlier disappears only
        // if the whole conversion is rolled back as one transaction.
        shop.env.exec("CREATE TRIGGER no_status BEFORE UPDATE ON quotations "
                      "BEGIN SELECT RAISE(ABORT, 'quotations are locked'); END");
        const Outcome o = shop.convert(q);
        QVERIFY(o.isFailed());
        QVERIFY(o.message.contains("quotations are locked"));
        QCOMPARE(shop.count("transactions"), 0);
        QCOMPARE(shop.count("transaction_items"), 0);
        QCOMPARE(shop.balance(), 5000.0);
        QCOMPARE(shop.stock(shop.pens), 1.0);
        // Ink had no inventory row before, so NaN shows that none was left behind, not even one
        // with quantity 0.
        QVERIFY(qIsNaN(shop.stock(shop.ink)));
        QCOMPARE(shop.env.query("SELECT status FROM quotations").first().value("status").toString(), QStringLiteral("Draft"));
    }

    void deleteRemovesLines()
    {
        Shop shop;
        // A second, identical quotation shows that the deletion is limited to the given id: its
        // header and both its lines must remain.
        const qint64 keep = shop.save(shop.quote()).id;
        const qint64 gone = shop.save(shop.quote()).id;
        const Outcome o = shop.env.db([&](DatabaseHandle& db) { return deleteQuotation(db, gone); });
        QVERIFY(o.isDone());
        QCOMPARE(shop.count("quotations"), 1);
        QCOMPARE(shop.env.query("SELECT COUNT(*) AS n FROM quotation_items WHERE quotation_id = ?", {gone})
                     .first().value("n").toInt(),
                 0);
        QCOMPARE(shop.env.query("SELECT COUNT(*) AS n FROM quotation_items WHERE quotation_id = ?", {keep})
                     .first().value("n").toInt(),
                 2);
    }

    // The trailing underscore is needed because register is a reserved word in C++.
    void register_()
    {
        Shop shop;
        const qint64 a = shop.save(shop.quote()).id;
        QuotationEntry e = shop.quote();
        // No account has this id. The quotation must still be listed, with a null party_name, and
        // not drop out of the register for want of a customer.
        e.accountId = 9999; // a customer deleted later
        const qint64 b = shop.save(e).id;
        const Rows rows = RegisterReads::windows(shop.env, &loadQuotationsPage);
        QCOMPARE(rows.size(), 2);
        // Both quotations carry the same date, and the one saved later comes first.
        QCOMPARE(rows.first().value("id").toLongLong(), b);
        QVERIFY(rows.first().value("party_name").isNull());
        QCOMPARE(rows.last().value("id").toLongLong(), a);
        QCOMPARE(rows.last().value("party_name").toString(), QStringLiteral("Ravi Traders"));
        QVERIFY(rows.last().contains("valid_until"));
        QVERIFY(!isConverted(rows.last()));
    }
};

// Generates main() for the test class. The .moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestQuotationService)
#include "tst_quotation_service.moc"
