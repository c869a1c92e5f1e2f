/*
 * Saves, edits, deletes and lists orders against a small book of two parties and two stocked
 * products. Each test makes its own book, changes one thing in a sample order, sends it through
 * the service and reads the tables back with plain SQL. A text snapshot of stock and balances,
 * taken before an action and compared after it, shows that orders leave both alone. The clock is
 * fixed around each test, because a blank order number is derived from it.
 */
#include "services/clock.h"
#include "services/order_service.h"
#include "support/document_oracle.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace OrderService;
using namespace OrderOracle;

namespace {

// A customer and a supplier with balances, two products with stock rows.
struct Book {
    // Declared first so that the database exists before the constructor body inserts the parties
    // and products.
    TestEnv env;
    qint64 ravi = 0;
    qint64 supplier = 0;
    qint64 rice = 0;
    qint64 dal = 0;

    Book()
    {
        ravi = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        supplier = env.insert("accounts", Row{{"name", "Kisan Mills"}, {"type", "Supplier"}, {"current_balance", 700.0}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"sale_price", 50.0}, {"purchase_price", 40.0}});
        dal = env.insert("products", Row{{"name", "Dal"}, {"sale_price", 100.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", dal}, {"quantity", 50.0}});
    }

    OrderEntry example() const
    {
        OrderEntry e;
        e.accountId = ravi;
        e.date = QDate(2026, 3, 5);
        // The number and the notes carry outer spaces on purpose; the stored values are expected
        // without them.
        e.orderNo = "  SO-7  ";
        e.notes = "  deliver by Friday ";
        // 10 x 50 gives 500 and 2.5 x 100 gives 250, so the order totals 750.
        e.items = {OrderItem{rice, 10, 50}, OrderItem{dal, 2.5, 100}};
        return e;
    }
    // The 3 is the tenant that the stored header must show. It differs from tenant 1 on the stock
    // rows, so a fixed tenant would be noticed.
    Outcome save(const OrderEntry& e) { return env.db([&](DatabaseHandle& db) { return saveOrder(db, e, 3); }); }
    Outcome remove(qint64 id) { return env.db([&](DatabaseHandle& db) { return deleteOrder(db, id); }); }
    int count(const QString& table)
    {
        return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toInt();
    }
    // Stock and balances, which no order may move.
    QString untouched()
    {
        // Rows are read in id order, so two snapshots are equal only when every quantity and
        // balance kept its value and place.
        QStringList parts;
        for (const Row& r : env.query("SELECT quantity FROM inventory ORDER BY id"))
            parts << r.value("quantity").toString();
        for (const Row& r : env.query("SELECT current_balance FROM accounts ORDER BY id"))
            parts << r.value("current_balance").toString();
        return parts.join(',');
    }
};

} // namespace

class TestOrderService : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around every test function and every data row, so each case
    // starts at the same moment.
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void newOrderStoresHeaderAndLines()
    {
        Book b;
        // Taken after the book is filled and before the save, so a difference can only come from
        // the save.
        const QString before = b.untouched();
        const Outcome o = b.save(b.example());
        QVERIFY2(o.isDone(), qPrintable(o.message));
        // On success the outcome's message carries the order number as stored, already trimmed.
        QCOMPARE(o.message, QString("SO-7"));
        const Row h = b.env.query("SELECT * FROM orders WHERE id = ?", {o.id}).first();
        QCOMPARE(h.value("tenant_id").toLongLong(), 3);
        QCOMPARE(h.value("branch_id").toInt(), 0);
        QCOMPARE(h.value("financial_year_id").toLongLong(), 1);
        QCOMPARE(h.value("account_id").toLongLong(), b.ravi);
        QCOMPARE(h.value("type").toString(), QString("Sale"));
        QCOMPARE(h.value("is_gst_bill").toInt(), 0);
        QCOMPARE(h.value("date").toString(), QString("2026-03-05"));
        QCOMPARE(h.value("order_no").toString(), QString("SO-7"));
        QCOMPARE(h.value("status").toString(), QString("Pending"));
        QCOMPARE(h.value("total_amount").toDouble(), 750.0);
        QCOMPARE(h.value("notes").toString(), QString("deliver by Friday"));
        // Sorting by id gives the order of insertion, which must be the order of the entry's
        // items: rice, then dal.
        const Rows lines = b.env.query("SELECT * FROM order_items WHERE order_id = ? ORDER BY id", {o.id});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value("product_id").toLongLong(), b.rice);
        QCOMPARE(lines.at(0).value("amount").toDouble(), 500.0);
        QCOMPARE(lines.at(1).value("quantity").toDouble(), 2.5);
        QCOMPARE(lines.at(1).value("amount").toDouble(), 250.0);
        // The entry sets no tax, so the line must hold zeros for rate and amount.
        QCOMPARE(lines.at(1).value("gst_rate").toDouble(), 0.0);
        QCOMPARE(lines.at(1).value("gst_amount").toDouble(), 0.0);
        QCOMPARE(b.untouched(), before);
    }

    void blankNumberIsMadeFromTheClock()
    {
        Book b;
        OrderEntry e = b.example();
        // Spaces alone count as blank, so this takes the path that makes a number.
        e.orderNo = "   ";
        const Outcome o = b.save(e);
        QVERIFY(o.isDone());
        // The number keeps the last eight digits of the millisecond count, leading zeros included:
        // 1772700000123 would give ORD-00000123. Reading the clock again after the save works only
        // because it stands still.
        const QString expected = "ORD-" + QString::number(Clock::nowMs()).right(8);
        QCOMPARE(b.env.query("SELECT order_no FROM orders WHERE id = ?", {o.id}).first().value("order_no").toString(),
                 expected);
    }

    void totals_data()
    {
        QTest::addColumn<QList<double>>("figures"); // quantity, rate pairs
        QTest::addColumn<double>("total");
        QTest::newRow("one line") << QList<double>{10, 50} << 500.0;
        // 2.5 x 99.99 is 249.975, which rounds to 249.98 as a line; adding 0.01 gives 249.99.
        QTest::newRow("fractions, each line to the paisa") << QList<double>{2.5, 99.99, 1, 0.01} << 249.99;
        // A line with quantity 0 is accepted and adds nothing: 0 + 3 x 40 = 120.
        QTest::newRow("zero quantity line") << QList<double>{0, 120, 3, 40} << 120.0;
        QTest::newRow("all zero") << QList<double>{0, 0} << 0.0;
    }
    void totals()
    {
        QFETCH(QList<double>, figures);
        QFETCH(double, total);
        Book b;
        OrderEntry e = b.example();
        e.items.clear();
        // Steps through the flat list two figures at a time. The bound i + 1 < size keeps the
        // second read inside the list, and a leftover single figure would be ignored.
        for (int i = 0; i + 1 < figures.size(); i += 2)
            e.items.append(OrderItem{b.rice, figures.at(i), figures.at(i + 1)});
        // The same figure must come out three ways: computed from the entry, stored in the header
        // and summed from the stored lines. That ties the rounding of the lines to the total.
        QCOMPARE(orderTotal(e), total);
        const Outcome o = b.save(e);
        QVERIFY(o.isDone());
        QCOMPARE(b.env.query("SELECT total_amount FROM orders WHERE id = ?", {o.id}).first().value("total_amount").toDouble(),
                 total);
        QCOMPARE(b.env.query("SELECT SUM(amount) AS s FROM order_items WHERE order_id = ?", {o.id}).first().value("s").toDouble(),
                 total);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("party");
        QTest::addColumn<int>("firstProduct"); // 0 none, 1 rice, 2 rice and a blank row; -1 no rows at all
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << false << 1 << "Please select a Party";
        // The items are valid here, so only the missing party can cause the refusal.
        QTest::newRow("no rows") << true << -1 << "Please add at least one product";
        // An empty first row is reported like an order without rows, while a gap in a later row
        // gets its own message.
        QTest::newRow("first row without product") << true << 0 << "Please add at least one product";
        QTest::newRow("later row without product") << true << 2 << "Please select a product on every item row.";
    }
    void refusals()
    {
        QFETCH(bool, party);
        QFETCH(int, firstProduct);
        QFETCH(QString, message);
        Book b;
        OrderEntry e = b.example();
        // A null variant stands for nothing chosen, both for the party and for a product.
        if (!party)
            e.accountId = QVariant();
        if (firstProduct < 0)
            e.items.clear();
        else if (firstProduct == 0)
            e.items.first().productId = QVariant();
        else if (firstProduct == 2)
            e.items.append(OrderItem{QVariant(), 4, 10});
        const Outcome o = b.save(e);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, message);
        // Both tables are counted, so a header written before the check on the items would be
        // caught too.
        QCOMPARE(b.count("orders"), 0);
        QCOMPARE(b.count("order_items"), 0);
    }

    void editReplacesLines()
    {
        Book b;
        const Outcome first = b.save(b.example());
        OrderEntry e = b.example();
        // Setting the id turns the save into an edit; without it a second order would be added.
        e.orderId = first.id;
        e.accountId = b.supplier;
        e.type = "Purchase";
        e.status = "Completed";
        // A blank number on an edit gets a newly made one; the earlier SO-7 is not kept.
        e.orderNo = "";
        e.items = {OrderItem{b.dal, 3, 40}};
        // Taken after the first save, so it covers the edit alone, including the change from sale
        // to purchase.
        const QString before = b.untouched();
        const Outcome o = b.save(e);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.id, first.id);
        QCOMPARE(b.count("orders"), 1);
        const Row h = b.env.query("SELECT * FROM orders").first();
        QVERIFY(h.value("order_no").toString().startsWith("ORD-"));
        QCOMPARE(h.value("type").toString(), QString("Purchase"));
        QCOMPARE(h.value("status").toString(), QString("Completed"));
        QCOMPARE(h.value("total_amount").toDouble(), 120.0);
        const Rows lines = b.env.query("SELECT * FROM order_items");
        // The first save stored two lines and the edit has one, so the old lines must be gone, not
        // merely added to.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value("product_id").toLongLong(), b.dal);
        QCOMPARE(b.untouched(), before);
        // Reads the order back through the service as well, to check that loading finds the
        // replaced line.
        const auto stored = b.env.db([&](DatabaseHandle& db) { return loadOrder(db, first.id); });
        QVERIFY(stored);
        QCOMPARE(stored->lines.size(), 1);
    }

    void editOfVanishedOrderWritesNothing()
    {
        Book b;
        OrderEntry e = b.example();
        // The book has no orders, so this id matches none.
        e.orderId = 4242;
        const Outcome o = b.save(e);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QString("Error: Exception: Document not found"));
        // An edit whose order is gone must not fall back to adding a new one, nor leave lines
        // without a header.
        QCOMPARE(b.count("orders"), 0);
        QCOMPARE(b.count("order_items"), 0);
    }

    void deleteRemovesLinesAndMovesNothing()
    {
        Book b;
        const Outcome keep = b.save(b.example());
        // Both orders come from the same example and carry the same number SO-7, which the service
        // accepts. Only the id tells them apart.
        const Outcome gone = b.save(b.example());
        const QString before = b.untouched();
        const Outcome d = b.remove(gone.id);
        QVERIFY(d.isDone());
        QCOMPARE(b.count("orders"), 1);
        QCOMPARE(b.env.query("SELECT COUNT(*) AS n FROM order_items WHERE order_id = ?", {gone.id}).first().value("n").toInt(), 0);
        // The other order must keep its two lines, which shows that the delete is limited to one
        // order id.
        QCOMPARE(b.env.query("SELECT COUNT(*) AS n FROM order_items WHERE order_id = ?", {keep.id}).first().value("n").toInt(), 2);
        QCOMPARE(b.untouched(), before);
        QVERIFY(b.remove(gone.id).isDone()); // already gone: nothing to do
    }

    void registerRowsAndTexts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("pill");
        QTest::newRow("sales order") << "Sale" << QVariant("Pending") << "SO: X-1" << "PENDING";
        QTest::newRow("purchase order") << "Purchase" << QVariant("Completed") << "PO: X-1" << "COMPLETED";
        // Only a sale gets the SO prefix; this type falls to PO like a purchase.
        QTest::newRow("other type") << "Transfer" << QVariant("Cancelled") << "PO: X-1" << "CANCELLED";
        // A status outside the usual ones is shown in capitals as it stands, while a null status
        // reads as PENDING.
        QTest::newRow("unknown status") << "Sale" << QVariant("On hold") << "SO: X-1" << "ON HOLD";
        QTest::newRow("no status") << "Sale" << QVariant() << "SO: X-1" << "PENDING";
    }
    void registerRowsAndTexts()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, status);
        QFETCH(QString, number);
        QFETCH(QString, pill);
        Book b;
        // Inserted directly, not through saveOrder, so that the row can hold a null status and a
        // type of any text.
        b.env.insert("orders", Row{{"account_id", b.ravi}, {"type", type}, {"status", status}, {"order_no", "X-1"},
                                   {"total_amount", 1500.0}, {"date", "2026-03-05"}});
        const Rows rows = RegisterReads::windows(b.env, &loadOrdersPage);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(numberText(rows.first()), number);
        QCOMPARE(statusText(rows.first()), pill);
        QCOMPARE(rows.first().value("party_name").toString(), QString("Ravi Traders"));
    }

    void registerIsNewestFirstAndKeepsGoneParties()
    {
        Book b;
        const qint64 first = b.env.insert("orders", Row{{"account_id", b.ravi}, {"type", "Sale"}, {"order_no", "A"}});
        // No account has id 999, so this row stands for an order whose party has been removed.
        const qint64 second = b.env.insert("orders", Row{{"account_id", 999}, {"type", "Purchase"}, {"order_no", "B"}});
        const Rows rows = RegisterReads::windows(b.env, &loadOrdersPage);
        QCOMPARE(rows.size(), 2);
        // Neither row sets a date, so the higher id is what puts the second order on top.
        QCOMPARE(rows.at(0).value("id").toLongLong(), second);
        QCOMPARE(rows.at(1).value("id").toLongLong(), first);
        // The order stays in the list with a null name; dropping orders without a party would hide
        // them from the register.
        QVERIFY(rows.at(0).value("party_name").isNull());
        // The search covers party name, order number and type, in that order. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(searchedTexts(rows.at(1)), (QStringList{"Ravi Traders", "A", "Sale"}));
    }
};

QTEST_MAIN(TestOrderService)
#include "tst_order_service.moc"
