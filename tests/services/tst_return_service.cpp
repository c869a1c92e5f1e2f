/*
 * Saves, edits, deletes and lists credit and debit notes through the return service, then reads
 * the tables back with plain SQL to check what was written. A test that needs the database builds
 * its own Shop, which seeds two parties and two products, takes an entry from note(), changes what
 * the case is about and passes it to save() or remove(). The checks then compare balances, stock,
 * headers, lines and statement rows with sums worked out by hand from the seeded figures. An edit
 * is a second save whose entry carries the id of the first, so those tests must save once before
 * they set returnId. The clock is the state that outlives a Shop, and it is reset after each test.
 */
#include "services/clock.h"
#include "services/return_service.h"
#include "support/document_oracle.h"
#include "support/log_capture.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace ReturnService;
using namespace ReturnOracle;

namespace {

// A customer and a supplier at 5000 each; rice with a stock row of 100, salt
// without one.
struct Shop {
    TestEnv env;
    // The ids stay 0 until the constructor body has inserted the rows; the tests use them as
    // foreign keys and in their WHERE clauses.
    qint64 customer = 0;
    qint64 supplier = 0;
    qint64 rice = 0;
    qint64 salt = 0;

    Shop()
    {
        customer = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        // The supplier is the party with a stored balance side, so the save test can check that a
        // note changes the amount but leaves "Cr" alone.
        supplier = env.insert("accounts", Row{{"name", "Kisan Mills"}, {"type", "Supplier"}, {"current_balance", 5000.0},
                                              {"current_balance_type", "Cr"}});
        rice = env.insert("products", Row{{"name", "Rice"}, {"default_gst_rate", 18.0}});
        salt = env.insert("products", Row{{"name", "Salt"}});
        // The cost of 40 is far from the 500 a note uses as its rate, so a save that wrote the
        // rate over the cost of existing stock would show.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0},
                                    {"avg_cost", 40.0}});
    }

    // 2 x 500 at 18 % on a GST note: 1000 + 180 = 1180.
    ReturnEntry note(const QString& type, qint64 party, qint64 product) const
    {
        // returnId and docNo are left as they come, which makes the entry a new note with an
        // automatic number. Tests set them for an edit or a typed number.
        ReturnEntry e;
        e.accountId = party;
        e.returnType = type;
        e.date = QDate(2026, 3, 5);
        e.isGstNote = true;
        e.items = {ReturnItem{product, 2, 500, 18}};
        return e;
    }

    Outcome save(const ReturnEntry& e)
    {
        return env.db([&](DatabaseHandle& db) { return saveReturn(db, e, 1); });
    }
    Outcome remove(qint64 id)
    {
        return env.db([&](DatabaseHandle& db) { return deleteReturn(db, id, 1); });
    }
    double balance(qint64 account)
    {
        // The account must exist, because the first row is taken without a check for an empty
        // result.
        return env.query("SELECT current_balance FROM accounts WHERE id = ?", {account}).first().value("current_balance").toDouble();
    }
    // NaN when the product has no stock row.
    double stock(qint64 product)
    {
        // NaN keeps "no stock row" apart from a row that holds 0, a difference the missing-row
        // cases depend on.
        const Rows rows = env.query("SELECT quantity FROM inventory WHERE product_id = ?", {product});
        return rows.isEmpty() ? qQNaN() : rows.first().value("quantity").toDouble();
    }
    int count(const QString& sql)
    {
        // The query must name its result n, as in "COUNT(*) AS n", since that is the key read
        // here.
        return env.query(sql).first().value("n").toInt();
    }
    Row header(qint64 id) { return env.query("SELECT * FROM transactions WHERE id = ?", {id}).first(); }
};

// Compares two figures where NaN means "no row". NaN is never equal to itself, so two NaNs are
// matched by hand; one NaN against a number fails. The 1.0 is added because qFuzzyCompare is
// relative and does not work when one side is 0.
bool same(double a, double b)
{
    return (qIsNaN(a) && qIsNaN(b)) || qFuzzyCompare(1.0 + a, 1.0 + b);
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// _data where there is one.
class TestReturnService : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test row, also after a failed one, so the instant fixed by numbering() does
    // not reach the tests behind it.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The rows cross the two kinds of note with a product that has a stock row and one that has
    // none.
    void saveMovesStockAndBalance_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("riceHasStock");
        QTest::addColumn<double>("stockAfter"); // NaN: no row
        QTest::addColumn<double>("avgCost");    // of the stock row after the save (NaN: none)

        // 100 + 2 = 102, and the cost stays 40 although the goods come back at 500.
        QTest::newRow("credit note adds to existing stock") << kSaleReturn << true << 102.0 << 40.0;
        // The new row starts with the returned quantity and takes the rate of the note, 500, as
        // its cost.
        QTest::newRow("credit note creates the missing row") << kSaleReturn << false << 2.0 << 500.0;
        QTest::newRow("debit note takes from existing stock") << kPurchaseReturn << true << 98.0 << 40.0;
        // Goods going out never create a row, so both figures stay NaN rather than becoming -2 and
        // 500.
        QTest::newRow("debit note without a stock row changes nothing") << kPurchaseReturn << false << qQNaN() << qQNaN();
    }
    void saveMovesStockAndBalance()
    {
        QFETCH(QString, type);
        QFETCH(bool, riceHasStock);
        QFETCH(double, stockAfter);
        QFETCH(double, avgCost);
        Shop shop;
        const qint64 product = riceHasStock ? shop.rice : shop.salt;
        const qint64 party = type == kSaleReturn ? shop.customer : shop.supplier;

        const Outcome o = shop.save(shop.note(type, party, product));
        QVERIFY2(o.isDone(), qPrintable(o.message));
        // 5000 - 1180 = 3820 for both kinds: a note lowers the stored amount whether the party is
        // a customer or a supplier.
        QCOMPARE(shop.balance(party), 3820.0);
        QVERIFY2(same(shop.stock(product), stockAfter), qPrintable(QString::number(shop.stock(product))));
        const Rows cost = shop.env.query("SELECT avg_cost FROM inventory WHERE product_id = ?", {product});
        QVERIFY(same(cost.isEmpty() ? qQNaN() : cost.first().value("avg_cost").toDouble(), avgCost));
        // The side of the balance is never touched.
        QCOMPARE(shop.env.query("SELECT current_balance_type FROM accounts WHERE id = ?", {shop.supplier})
                     .first().value("current_balance_type").toString(),
                 QStringLiteral("Cr"));

        const Row h = shop.header(o.id);
        QCOMPARE(h.value("type").toString(), type);
        QCOMPARE(h.value("subtotal").toDouble(), 1000.0);
        // The tax of 180 is split into equal halves, 90 for each of the two columns.
        QCOMPARE(h.value("cgst_amount").toDouble(), 90.0);
        QCOMPARE(h.value("sgst_amount").toDouble(), 90.0);
        QCOMPARE(h.value("total_amount").toDouble(), 1180.0);
        // Nothing counts as paid on a note; the whole total goes through the balance of the party,
        // hence the method "Credit".
        QCOMPARE(h.value("amount_paid").toDouble(), 0.0);
        QCOMPARE(h.value("payment_method").toString(), QStringLiteral("Credit"));
        QCOMPARE(h.value("date").toString(), QStringLiteral("2026-03-05"));
        QCOMPARE(h.value("is_gst_bill").toInt(), 1);
        QCOMPARE(h.value("branch_id").toInt(), 0);
        QVERIFY(h.value("linked_quotation_id").isNull());
        const Row line = shop.env.query("SELECT * FROM transaction_items WHERE transaction_id = ?", {o.id}).first();
        // The amount of a line is before tax: 2 x 500 = 1000, with the 180 kept beside it.
        QCOMPARE(line.value("amount").toDouble(), 1000.0);
        QCOMPARE(line.value("gst_rate").toDouble(), 18.0);
        QCOMPARE(line.value("gst_amount").toDouble(), 180.0);
        // A note writes no charges or voucher; its one statement line is in both books.
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transaction_charges"), 0);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM party_ledgers"), 1);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM ledgers"), 1);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM vouchers"), 0);
    }

    // The line of the entry still carries 18 %, but without the GST flag the service stores rate
    // and tax as 0. The total is then the bare 1000, and the balance falls from 5000 to 4000.
    void noteWithoutGst()
    {
        Shop shop;
        ReturnEntry e = shop.note(kSaleReturn, shop.customer, shop.rice);
        e.isGstNote = false;
        const Outcome o = shop.save(e);
        QVERIFY(o.isDone());
        const Row h = shop.header(o.id);
        QCOMPARE(h.value("total_amount").toDouble(), 1000.0);
        QCOMPARE(h.value("cgst_amount").toDouble(), 0.0);
        QCOMPARE(h.value("is_gst_bill").toInt(), 0);
        const Row line = shop.env.query("SELECT * FROM transaction_items WHERE transaction_id = ?", {o.id}).first();
        QCOMPARE(line.value("gst_rate").toDouble(), 0.0);
        QCOMPARE(line.value("gst_amount").toDouble(), 0.0);
        QCOMPARE(shop.balance(shop.customer), 4000.0);
    }

    void refusals_data()
    {
        // The number picks which part of a good entry refusals() spoils; the rest stays valid, so
        // the message can come from that one fault.
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << 0 << "Please select a Party";
        QTest::newRow("no rows") << 1 << "Please add at least one product";
        // A first row without a product counts as having no products at all, even when a good row
        // follows. The same gap further down gets its own message.
        QTest::newRow("first row without product") << 2 << "Please add at least one product";
        QTest::newRow("later row without product") << 3 << "Please select a product on every item row.";
        QTest::newRow("qty 1e308") << 4 << "Enter a valid quantity";
        // NaN makes every ordinary comparison false, so a bare "less than" or "greater than" test
        // would let it through.
        QTest::newRow("rate nan") << 5 << "Enter a valid rate";
        // Quantity and rate are 1e9 each and pass their own checks; it is their product, 1e18,
        // that is refused.
        QTest::newRow("line beyond the amount bound") << 6 << "Enter a valid amount";
    }
    void refusals()
    {
        QFETCH(int, shape);
        QFETCH(QString, message);
        Shop shop;
        ReturnEntry e = shop.note(kSaleReturn, shop.customer, shop.rice);
        if (shape == 0)
            e.accountId = QVariant();
        if (shape == 1)
            e.items.clear();
        if (shape == 2)
            e.items = {ReturnItem{QVariant(), 1, 1, 0}, ReturnItem{shop.rice, 1, 1, 0}};
        if (shape == 3)
            e.items.append(ReturnItem{QVariant(), 1, 1, 0});
        if (shape == 4)
            e.items.first().quantity = 1e308;
        if (shape == 5)
            e.items.first().rate = qQNaN();
        if (shape == 6)
            e.items = {ReturnItem{shop.rice, 1e9, 1e9, 0}};
        const Outcome o = shop.save(e);
        // A refusal is a different outcome from a failure: refused input is reported with its
        // plain message, while isFailed() covers a missing document or a database error.
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, message);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transactions"), 0);
        QCOMPARE(shop.balance(shop.customer), 5000.0);
    }

    void numbering_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // An automatic number is the prefix of the kind and the last eight digits of the clock in
        // milliseconds: 1735689600123 gives 89600123.
        QTest::newRow("credit auto") << kSaleReturn << "" << "CRN-89600123";
        // A number of blanks only is trimmed to nothing and so counts as not typed.
        QTest::newRow("debit auto") << kPurchaseReturn << "   " << "DBN-89600123";
        QTest::newRow("typed trimmed") << kSaleReturn << "  CN/7 " << "CN/7";
    }
    void numbering()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        // The time has to be fixed before the save, because the number is taken from the clock
        // during it.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1735689600123LL));
        Shop shop;
        ReturnEntry e = shop.note(type, shop.customer, shop.rice);
        e.docNo = typed;
        const Outcome o = shop.save(e);
        QVERIFY(o.isDone());
        QCOMPARE(shop.header(o.id).value("invoice_no").toString(), stored);
        // On success the message carries the stored number, which the edit tests hand back as
        // docNo.
        QCOMPARE(o.message, stored);
    }

    void unchangedEditNetsToZero_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("credit") << kSaleReturn;
        QTest::newRow("debit") << kPurchaseReturn;
    }
    // Saving the same note again must undo its first effect before applying the new one. Without
    // the undo, a credit note would leave stock at 104 and the balance at 2640 in place of 102 and
    // 3820.
    void unchangedEditNetsToZero()
    {
        QFETCH(QString, type);
        Shop shop;
        ReturnEntry e = shop.note(type, shop.customer, shop.rice);
        const Outcome first = shop.save(e);
        QVERIFY(first.isDone());
        const double stock = shop.stock(shop.rice);
        const double balance = shop.balance(shop.customer);
        const int oldLine = shop.env.query("SELECT id FROM transaction_items").first().value("id").toInt();

        e.returnId = first.id;
        e.docNo = first.message;
        const Outcome again = shop.save(e);
        QVERIFY2(again.isDone(), qPrintable(again.message));
        QCOMPARE(again.id, first.id);
        QCOMPARE(shop.stock(shop.rice), stock);
        QCOMPARE(shop.balance(shop.customer), balance);
        QCOMPARE(shop.header(first.id).value("invoice_no").toString(), first.message);
        const Rows lines = shop.env.query("SELECT id FROM transaction_items");
        QCOMPARE(lines.size(), 1);
        // An edit writes its lines afresh, so line ids do not survive it and must not be kept
        // across a save.
        QVERIFY(lines.first().value("id").toInt() != oldLine);
    }

    // The undo has to use the party and kind stored with the note, not those of the new entry.
    // Undone as a debit note, the old line would add 2 to the 102, and stock would end at 101
    // instead of 97.
    void editToOtherPartyAndKind()
    {
        Shop shop;
        ReturnEntry e = shop.note(kSaleReturn, shop.customer, shop.rice);
        const Outcome first = shop.save(e);
        QCOMPARE(shop.stock(shop.rice), 102.0);
        e.returnId = first.id;
        e.accountId = shop.supplier;
        e.returnType = kPurchaseReturn;
        e.items = {ReturnItem{shop.rice, 3, 100, 0}};
        e.isGstNote = false;
        QVERIFY(shop.save(e).isDone());
        // The old party gets 1180 back; the new one loses 300.
        QCOMPARE(shop.balance(shop.customer), 5000.0);
        QCOMPARE(shop.balance(shop.supplier), 4700.0);
        // Out as credit-note lines (-2), then out as debit-note lines (-3).
        QCOMPARE(shop.stock(shop.rice), 97.0);
        // The kind changes on the same header row; the note keeps its id.
        QCOMPARE(shop.header(first.id).value("type").toString(), kPurchaseReturn);
    }

    void editOfVanishedNoteWritesNothing()
    {
        Shop shop;
        ReturnEntry e = shop.note(kSaleReturn, shop.customer, shop.rice);
        // No header has this id. The save must fail instead of creating a new note, and leave
        // neither lines nor changes in stock or balance behind.
        e.returnId = 4242;
        const Outcome o = shop.save(e);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QStringLiteral("Error: Exception: Document not found"));
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transaction_items"), 0);
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.balance(shop.customer), 5000.0);
    }

    void failedWriteRollsBackWhole()
    {
        Shop shop;
        // The trigger makes the insert of a line fail in the middle of the save, so that anything
        // written before it has to be rolled back too.
        shop.env.exec("CREATE TRIGGER no_lines BEFORE INSERT ON transaction_items "
                      "BEGIN SELECT RAISE(ABORT, 'lines are full'); END");
        // The capture must exist before the save, or the logged error would be missed.
        LogCapture log;
        const Outcome o = shop.save(shop.note(kSaleReturn, shop.customer, shop.rice));
        QVERIFY(o.isFailed());
        // The text raised by the trigger reaches the caller inside the message.
        QVERIFY(o.message.contains("lines are full"));
        QVERIFY(log.has("Offline Return Save Error: "));
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transactions"), 0);
        QCOMPARE(shop.stock(shop.rice), 100.0);
        QCOMPARE(shop.balance(shop.customer), 5000.0);
    }

    void deleteRestores_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("stockBefore");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("stockAfterDelete");
        QTest::addColumn<bool>("toSupplier");
        // Stock 3: a credit note of 5 makes 8, its delete takes 5 out again.
        // Each note to the party of its usual role: a customer, a supplier.
        QTest::newRow("credit") << kSaleReturn << 3.0 << 5.0 << 3.0 << false;
        // The debit note takes stock to 3 - 5 = -2 and its delete brings it back to 3. If the
        // quantity were held at 0, the delete would end at 5.
        QTest::newRow("debit") << kPurchaseReturn << 3.0 << 5.0 << 3.0 << true;
    }
    void deleteRestores()
    {
        QFETCH(QString, type);
        QFETCH(double, stockBefore);
        QFETCH(double, qty);
        QFETCH(double, stockAfterDelete);
        QFETCH(bool, toSupplier);
        Shop shop;
        const qint64 party = toSupplier ? shop.supplier : shop.customer;
        // Sets every stock row at once, which is enough as the shop has only the one for rice.
        shop.env.exec(QStringLiteral("UPDATE inventory SET quantity = %1").arg(stockBefore));
        ReturnEntry e = shop.note(type, party, shop.rice);
        // 5 x 200 = 1000 plus 18 % gives the usual 1180, so the expected balance is the same for
        // both rows.
        e.items = {ReturnItem{shop.rice, qty, 200, 18}};
        const Outcome saved = shop.save(e);
        QVERIFY(saved.isDone());
        QCOMPARE(shop.balance(party), 5000.0 - 1180.0);
        shop.env.insert("party_ledgers", Row{{"account_id", party}, {"ref_type", type}, {"ref_id", saved.id}});
        // This line shares the id of the note but not its kind. Both are needed to match a
        // statement line, so the delete takes the one the save wrote and the one inserted above,
        // and leaves this one.
        shop.env.insert("party_ledgers", Row{{"account_id", party}, {"ref_type", "Receipt"}, {"ref_id", saved.id}});

        const Outcome o = shop.remove(saved.id);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(shop.balance(party), 5000.0);
        QCOMPARE(shop.stock(shop.rice), stockAfterDelete);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transactions"), 0);
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transaction_items"), 0);
        // Only the statement line that names the note goes.
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM party_ledgers"), 1);
    }

    void deleteOfStockTakenAwayMeanwhile()
    {
        // Stock 3, a stored credit note of 5 (its stock effect written
        // elsewhere): the delete leaves -2; a product without a row gets none.
        Shop shop;
        shop.env.exec("UPDATE inventory SET quantity = 3");
        // Written straight to the table, so no stock or balance has moved yet. The delete works
        // from the stored rows alone and still reverses them in full.
        const qint64 id = shop.env.insert("transactions", Row{{"type", kSaleReturn}, {"account_id", shop.customer},
                                                              {"total_amount", 100.0}});
        shop.env.insert("transaction_items", Row{{"transaction_id", id}, {"product_id", shop.rice}, {"quantity", 5.0}});
        shop.env.insert("transaction_items", Row{{"transaction_id", id}, {"product_id", shop.salt}, {"quantity", 5.0}});
        QVERIFY(shop.remove(id).isDone());
        // 3 - 5 = -2: the delete does not stop at zero, nor does it refuse for want of stock.
        QCOMPARE(shop.stock(shop.rice), -2.0);
        QVERIFY(qIsNaN(shop.stock(shop.salt)));
        // The stored total of 100 is given back on top of the untouched 5000.
        QCOMPARE(shop.balance(shop.customer), 5100.0);
    }

    // The delete must reverse the note as last edited. The edit makes it 7 x 100 = 700, so the
    // balance goes 3820, 4300, 5000; giving back the first total of 1180 would end at 5480.
    void editThenDeleteReturnsBalance()
    {
        Shop shop;
        ReturnEntry e = shop.note(kPurchaseReturn, shop.supplier, shop.rice);
        const Outcome first = shop.save(e);
        e.returnId = first.id;
        e.items = {ReturnItem{shop.rice, 7, 100, 0}};
        QVERIFY(shop.save(e).isDone());
        QCOMPARE(shop.balance(shop.supplier), 4300.0);
        QVERIFY(shop.remove(first.id).isDone());
        QCOMPARE(shop.balance(shop.supplier), 5000.0);
        QCOMPARE(shop.stock(shop.rice), 100.0);
    }

    // Deleting an id that is not there counts as done, so a repeated delete does no harm. Editing
    // such a note fails instead.
    void deleteOfGoneNoteIsDone()
    {
        Shop shop;
        QVERIFY(shop.remove(999).isDone());
    }

    // Bills share the table with notes, so the delete has to look at the type first. Treated as a
    // note, this sale would vanish and raise the balance to 5100.
    void deleteNeverUndoesABill()
    {
        Shop shop;
        const qint64 sale = shop.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", shop.customer},
                                                                {"total_amount", 100.0}});
        QVERIFY(shop.remove(sale).isFailed());
        QCOMPARE(shop.count("SELECT COUNT(*) AS n FROM transactions"), 1);
        QCOMPARE(shop.balance(shop.customer), 5000.0);
    }

    void register_()
    {
        Shop shop;
        const qint64 a = shop.save(shop.note(kSaleReturn, shop.customer, shop.rice)).id;
        const qint64 b = shop.save(shop.note(kPurchaseReturn, shop.supplier, shop.rice)).id;
        shop.env.insert("transactions", Row{{"type", "Sale"}, {"account_id", shop.customer}});
        // No account has this id. The note must still be listed, with a null party name, so the
        // party may not be a condition for being in the register.
        const qint64 orphan = shop.env.insert("transactions", Row{{"type", kSaleReturn}, {"account_id", 9999}});
        const Rows rows = RegisterReads::windows(shop.env, &loadReturnsPage);
        // Four headers are stored, but the sale is no return and is left out.
        QCOMPARE(rows.size(), 3);
        // The newest id comes first, even though this note has no date.
        QCOMPARE(rows.at(0).value("id").toLongLong(), orphan);
        QVERIFY(rows.at(0).value("party_name").isNull());
        QCOMPARE(rows.at(1).value("id").toLongLong(), b);
        QCOMPARE(rows.at(1).value("party_name").toString(), QStringLiteral("Kisan Mills"));
        QCOMPARE(rows.at(2).value("id").toLongLong(), a);
        QCOMPARE(rows.at(2).value("total_amount").toDouble(), 1180.0);
        // The kind of the note is the last of the texts a search looks through.
        QCOMPARE(searchedTexts(rows.at(1)).last(), kPurchaseReturn);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("credit") << kSaleReturn << "sale_return" << "CREDIT NOTE (CN)" << "CRN-";
        QTest::newRow("debit") << kPurchaseReturn << "purchase_return" << "DEBIT NOTE (DN)" << "DBN-";
        // The fallbacks differ: a type that is neither kind gets the document kind and chip of a
        // credit note, but the number prefix of a debit note.
        QTest::newRow("other reads as credit") << "Sale" << "sale_return" << "CREDIT NOTE (CN)" << "DBN-";
    }
    void kinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(QString, chip);
        QFETCH(QString, prefix);
        QCOMPARE(documentKindOf(type), kind);
        QCOMPARE(chipText(type), chip);
        QCOMPARE(numberPrefix(type), prefix);
    }
};

// Supplies main(). The moc include after it is needed because a class with Q_OBJECT is defined in
// this source file rather than in a header.
QTEST_MAIN(TestReturnService)
#include "tst_return_service.moc"
