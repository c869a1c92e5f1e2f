/*
 * Exercises processing batches, bills of materials, work orders and job work, partly as plain rule
 * checks and partly against a database. A test that needs stored data builds its own Mill, which
 * seeds products, stock and a vendor, then calls the code under test through env.db and reads the
 * tables back with SQL. Outcomes come in three kinds that the tests keep apart: done, refused (a
 * business rule said no) and failed (the database or the stored data broke the operation). After a
 * refusal or failure the tests check that nothing was half written. The clock is fixed once before
 * the first test and stays so for the whole run.
 */
#include "services/clock.h"
#include "services/manufacturing_service.h"
#include "services/money.h"
#include "support/manufacturing_oracle.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace Manufacturing;
using namespace ManufacturingOracle;

// QTest columns of these struct types need them known to Qt's meta-type system. The macro
// specialises a Qt template, so it stands at global scope with fully qualified names.
Q_DECLARE_METATYPE(Manufacturing::ProcessingEntry)
Q_DECLARE_METATYPE(Manufacturing::BomEntry)

namespace {

// Wheat with 100 in stock, flour with 20 at cost 30, bran without a stock
// row; a vendor account with a balance of 500.
struct Mill {
    // Declared first so that it exists before the constructor body inserts through it. Tests count
    // whole tables, for instance one row in processings after one save, so a new environment has
    // to start with those tables empty.
    TestEnv env;
    qint64 wheat = 0;
    qint64 flour = 0;
    qint64 bran = 0;
    qint64 vendor = 0;

    // Products go in before inventory because the stock rows need the ids returned by the inserts.
    // Bran is left without a stock row on purpose: several tests need a product whose first
    // movement must create the row.
    Mill()
    {
        wheat = env.insert("products", Row{{"name", "Wheat"}, {"unit", "kg"}});
        flour = env.insert("products", Row{{"name", "Atta Flour"}, {"unit", "kg"}});
        bran = env.insert("products", Row{{"name", "Bran"}, {"unit", "kg"}});
        vendor = env.insert("accounts", Row{{"name", "Sharma Job Works"}, {"type", "Supplier"}, {"current_balance", 500.0}});
        // Branch 0 is the row that stock() and avgCost() read. Wheat is given no average cost, so
        // tests compare average cost just for flour and bran.
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", wheat}, {"quantity", 100.0}});
        env.insert("inventory",
                   Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", flour}, {"quantity", 20.0}, {"avg_cost", 30.0}});
    }

    // Quantity of the main row, or nothing when the product has none.
    std::optional<double> stock(qint64 product)
    {
        // An absent row and a quantity of zero are different results here. Comparing with
        // std::optional<double>(0) therefore also proves that the row exists.
        const Rows r = env.query("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = 0", {product});
        if (r.isEmpty())
            return std::nullopt;
        return r.first().value("quantity").toDouble();
    }
    // Takes the first row without checking, so the product must already have a main stock row. For
    // bran that means calling it after a movement has been posted.
    double avgCost(qint64 product)
    {
        return env.query("SELECT avg_cost FROM inventory WHERE product_id = ? AND branch_id = 0", {product})
            .first()
            .value("avg_cost")
            .toDouble();
    }
    // The table name is joined into the text because SQL placeholders bind values, not
    // identifiers. Pass literal table names.
    qint64 count(const QString& table)
    {
        return env.query("SELECT COUNT(*) AS n FROM " + table).first().value("n").toLongLong();
    }

    // Builds an entry without writing it; save() stores it. With the defaults the total cost is 10
    // x 25 + 100 labour + 50 other = 400. An edit is made by setting the id on the result before
    // saving.
    ProcessingEntry batch(const QString& status, double wheatQty = 10, double flourQty = 8) const
    {
        ProcessingEntry e;
        e.date = QDate(2026, 3, 5);
        // The blanks around the number are deliberate: tests expect the stored value to be the
        // trimmed B-1.
        e.batchNo = "  B-1  ";
        e.status = status;
        e.labourCost = 100;
        e.otherCost = 50;
        e.inputs = {ProcessingLine{wheat, wheatQty, 25}};
        // The output rate of 12.5 is independent of the batch total, which would give 400 / 8 = 50
        // per unit. Stock valuation tests expect 12.5, so the two figures can be told apart.
        e.outputs = {ProcessingLine{flour, flourQty, 12.5}};
        return e;
    }
    Outcome save(const ProcessingEntry& e)
    {
        return env.db([&](DatabaseHandle& db) { return saveProcessing(db, e, 1); });
    }

    // Returns just the id and drops the outcome, so a caller that depends on the save should check
    // the id, as bomSaveEditAndLoad does. The finished good is flour in each case.
    qint64 bom(QList<BomLine> lines)
    {
        BomEntry e;
        e.name = "Atta 50kg";
        e.productId = flour;
        e.lines = lines;
        const Outcome o = env.db([&](DatabaseHandle& db) { return saveBom(db, e, 1); });
        return o.id;
    }
    // The BOM id is passed on unchecked: tests use ids that match no BOM and still expect the
    // order to be stored. The status can be chosen so that completion and BOM deletion can be
    // tried from different states.
    qint64 workOrder(qint64 bomId, double target, const QString& status = "Draft")
    {
        WorkOrderEntry e;
        e.bomId = bomId;
        e.targetQuantity = target;
        e.status = status;
        e.startDate = QDate(2026, 3, 1);
        return env.db([&](DatabaseHandle& db) { return saveWorkOrder(db, e, 1); }).id;
    }
    Outcome complete(qint64 order)
    {
        return env.db([&](DatabaseHandle& db) { return completeWorkOrder(db, order); });
    }
};

// Shorthand for the check and total tests. Passing std::nullopt makes a line on which no product
// was chosen, which is a different defect from a bad quantity.
ProcessingLine line(std::optional<qint64> product, double qty, double rate = 0)
{
    return ProcessingLine{product, qty, rate};
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and picks up its values with QFETCH. State
// is not carried between tests except for the fixed clock.
class TestManufacturingService : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this slot once, before the tests. The fixed day is the same as the date in
    // Mill::batch().
    void initTestCase() { Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 0))); }

    // An empty message means the entry is accepted. Rows have one defect each unless they are
    // there to settle which of two defects is reported first.
    void processingCheck_data()
    {
        QTest::addColumn<ProcessingEntry>("entry");
        QTest::addColumn<QString>("message");
        // Labour and other cost keep their defaults, so the verdict depends on the lines alone.
        auto e = [](QList<ProcessingLine> in, QList<ProcessingLine> out) {
            ProcessingEntry p;
            p.inputs = in;
            p.outputs = out;
            return p;
        };
        QTest::newRow("no inputs") << e({}, {line(1, 1)}) << "Please add at least one Input (Raw Material).";
        QTest::newRow("no outputs") << e({line(1, 1)}, {}) << "Please add at least one Output (Finished Good).";
        QTest::newRow("first input qty before second product")
            << e({line(1, 0), line(std::nullopt, 1)}, {line(2, 1)}) << "Valid quantity required for Input #1";
        QTest::newRow("second input without product")
            << e({line(1, 1), line(std::nullopt, 1)}, {line(2, 1)}) << "Please select a product for Input #2";
        QTest::newRow("negative input qty") << e({line(1, -2)}, {line(2, 1)}) << "Valid quantity required for Input #1";
        QTest::newRow("output without product")
            << e({line(1, 1)}, {line(2, 1), line(std::nullopt, 1)}) << "Please select a product for Output #2";
        QTest::newRow("output qty zero") << e({line(1, 1)}, {line(2, 0)}) << "Valid quantity required for Output #1";
        // The third argument is the rate. A rate of -5 passes, so the check covers product and
        // quantity but not cost.
        QTest::newRow("negative cost accepted") << e({line(1, 1, -5)}, {line(2, 1)}) << "";
        // 1e308 is a finite positive double, so a test for greater than zero would let it through.
        // The quantity rule needs an upper bound too, and the infinity in the next row has to be
        // caught on the output side as well.
        QTest::newRow("input qty 1e308") << e({line(1, 1e308)}, {line(2, 1)}) << "Valid quantity required for Input #1";
        QTest::newRow("output qty inf") << e({line(1, 1)}, {line(2, qInf())}) << "Valid quantity required for Output #1";
    }
    void processingCheck()
    {
        QFETCH(ProcessingEntry, entry);
        QFETCH(QString, message);
        QCOMPARE(checkProcessing(entry), message);
    }

    // The total is 600 in each row; what varies is the divisor: 600 / 4 = 150 and 600 / 2.5 = 240.
    // With a quantity of 0 the divisor becomes 1, which gives 600 instead of infinity.
    void processingTotals_data()
    {
        QTest::addColumn<double>("outputQty");
        QTest::addColumn<double>("average");
        QTest::newRow("qty 4") << 4.0 << 150.0;
        QTest::newRow("qty 0 divides by 1") << 0.0 << 600.0;
        QTest::newRow("qty 2.5") << 2.5 << 240.0;
    }
    void processingTotals()
    {
        QFETCH(double, outputQty);
        QFETCH(double, average);
        ProcessingEntry e;
        // 10 x 25 = 250 and 5 x 40 = 200, plus 100 labour and 50 other, make 600. No outputs are
        // set, so the total must come from inputs and extra costs alone.
        e.inputs = {line(1, 10, 25), line(2, 5, 40)};
        e.labourCost = 100;
        e.otherCost = 50;
        QCOMPARE(processingTotal(e), 600.0);
        QCOMPARE(outputAverage(processingTotal(e), outputQty), average);
    }

    // Completed is the status that posts stock: wheat goes 100 - 10 = 90 and flour 20 + 8 = 28.
    void newCompletedBatchPostsStock()
    {
        Mill m;
        const Outcome o = m.save(m.batch("Completed"));
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(90));
        QCOMPARE(m.stock(m.flour), std::optional<double>(28));
        // The output's own rate replaces the old average of 30. A weighted average would have been
        // (20 x 30 + 8 x 12.5) / 28 = 25, so this line fixes which rule applies.
        QCOMPARE(m.avgCost(m.flour), 12.5);
        const Row header = m.env.query("SELECT * FROM processings WHERE id = ?", {o.id}).first();
        QCOMPARE(header.value("batch_no").toString(), QString("B-1"));
        QCOMPARE(header.value("total_cost").toDouble(), 400.0);
        QCOMPARE(header.value("date").toString(), QString("2026-03-05"));
        QCOMPARE(m.count("processing_inputs"), qint64(1));
        QCOMPARE(m.count("processing_outputs"), qint64(1));
    }

    // Bran is both input and output, so one missing stock row is created and then changed within a
    // single save. Stock may go below zero: 0 - 10 + 8 = -2.
    void productsWithoutStockRowGetOne()
    {
        Mill m;
        ProcessingEntry e = m.batch("Completed");
        e.inputs = {line(m.bran, 10, 4)};
        e.outputs = {line(m.bran, 8, 12.5)};
        QVERIFY(m.save(e).isDone());
        // Taken out first (inserting -10 at the input's cost), then put back with the output's cost.
        QCOMPARE(m.stock(m.bran), std::optional<double>(-2));
        QCOMPARE(m.avgCost(m.bran), 12.5);
    }

    // A draft is stored with its number trimmed like a completed batch, but it must neither change
    // a quantity nor add an inventory row.
    void draftBatchTouchesNoStock()
    {
        Mill m;
        const qint64 rowsBefore = m.count("inventory");
        const Outcome o = m.save(m.batch("Draft"));
        QVERIFY(o.isDone());
        QCOMPARE(m.count("inventory"), rowsBefore);
        QCOMPARE(m.stock(m.wheat), std::optional<double>(100));
        QVERIFY(m.env.query("SELECT batch_no FROM processings").first().value("batch_no").toString() == "B-1");
    }

    void blankBatchNumberIsGenerated()
    {
        Mill m;
        ProcessingEntry e = m.batch("Draft");
        // Blanks count as no number, so trimming has to come before the test for emptiness;
        // otherwise the batch would be stored with an empty number. The generated form is checked
        // by pattern, not by its exact digits.
        e.batchNo = "   ";
        QVERIFY(m.save(e).isDone());
        const QString no = m.env.query("SELECT batch_no FROM processings").first().value("batch_no").toString();
        QVERIFY2(QRegularExpression("^BATCH-\\d{8}$").match(no).hasMatch(), qPrintable(no));
    }

    // Status before -> status after, wheat and flour stock afterwards.
    void editKeepsStockInStep_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<double>("newWheatQty");
        QTest::addColumn<double>("wheat");
        QTest::addColumn<double>("flour");
        // The old posting is undone before the new one: 100 - 10 + 10 - 15 = 85 for wheat and 20 +
        // 8 - 8 + 8 = 28 for flour. Without the undo they would end at 75 and 36.
        QTest::newRow("completed, quantity changed") << "Completed" << "Completed" << 15.0 << 85.0 << 28.0;
        // Leaving Completed returns both products to their opening stock of 100 and 20. The next
        // row is the reverse: the draft posted nothing, so there is nothing to undo and the
        // quantities move once.
        QTest::newRow("completed back to draft") << "Completed" << "Draft" << 10.0 << 100.0 << 20.0;
        QTest::newRow("draft to completed posts once") << "Draft" << "Completed" << 10.0 << 90.0 << 28.0;
        QTest::newRow("draft stays draft") << "Draft" << "Draft" << 15.0 << 100.0 << 20.0;
    }
    void editKeepsStockInStep()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(double, newWheatQty);
        QFETCH(double, wheat);
        QFETCH(double, flour);
        Mill m;
        const Outcome first = m.save(m.batch(before));
        QVERIFY(first.isDone());
        // Read before the edit so that it can be compared afterwards: an edit must keep the
        // creation stamp of the stored batch.
        const QString createdAt = m.env.query("SELECT created_at FROM processings").first().value("created_at").toString();
        ProcessingEntry edit = m.batch(after, newWheatQty);
        // The id turns the same save call into an edit. Without it a second batch would be
        // inserted and the count of 1 below would fail.
        edit.id = first.id;
        QVERIFY(m.save(edit).isDone());
        QCOMPARE(m.stock(m.wheat), std::optional<double>(wheat));
        QCOMPARE(m.stock(m.flour), std::optional<double>(flour));
        QCOMPARE(m.count("processings"), qint64(1));
        // One input line after the edit, holding the new quantity, shows that the old line was
        // replaced or updated and not joined by a second one.
        QCOMPARE(m.count("processing_inputs"), qint64(1));
        QCOMPARE(m.env.query("SELECT quantity FROM processing_inputs").first().value("quantity").toDouble(), newWheatQty);
        QCOMPARE(m.env.query("SELECT created_at FROM processings").first().value("created_at").toString(), createdAt);
    }

    void failedStockWriteLeavesNothing()
    {
        Mill m;
        // Bran has no stock row, so posting it needs an INSERT, which this trigger aborts; wheat
        // and flour have rows and are not caught by it. In SQLite, ABORT undoes just the failing
        // statement, so the earlier writes vanish only if the save rolls back its whole
        // transaction. The id is joined into the text because a trigger body cannot hold bound
        // parameters.
        m.env.exec("CREATE TRIGGER refuse_bran BEFORE INSERT ON inventory WHEN NEW.product_id = "
                   + QString::number(m.bran) + " BEGIN SELECT RAISE(ABORT, 'stock refused'); END");
        ProcessingEntry e = m.batch("Completed");
        e.outputs.append(line(m.bran, 2, 5));
        const Outcome o = m.save(e);
        // A database error counts as failed, not refused, and its text has to reach the caller
        // inside the message.
        QVERIFY(o.isFailed());
        QVERIFY(o.message.contains("stock refused"));
        QCOMPARE(m.count("processings"), qint64(0));
        QCOMPARE(m.count("processing_inputs"), qint64(0));
        QCOMPARE(m.count("processing_outputs"), qint64(0));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(100));
        QCOMPARE(m.stock(m.flour), std::optional<double>(20));
    }

    void registerLoadsLinesAndSearches()
    {
        Mill m;
        const qint64 a = m.save(m.batch("Completed")).id;
        ProcessingEntry second = m.batch("Draft");
        second.batchNo = "X-2";
        second.inputs.append(line(m.bran, 1, 1));
        const qint64 b = m.save(second).id;
        // The later batch comes first although both have the same date, so date alone does not
        // settle the order.
        const Rows rows = RegisterReads::windows(m.env, &loadProcessingPage);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("id").toLongLong(), b);
        QCOMPARE(rows[1].value("id").toLongLong(), a);
        QCOMPARE(rows[0].value("batch_no").toString(), QString("X-2"));
        // The form's batch carries its lines.
        const std::optional<Row> opened = m.env.db([b](DatabaseHandle& db) { return loadProcessing(db, b); });
        QVERIFY(opened);
        const QVariantList inputs = opened->value("inputs").toList();
        // The lines come back in the order they were entered, wheat before bran, each with the
        // product's name and unit added from the products table.
        QCOMPARE(inputs.size(), 2);
        QCOMPARE(inputs[0].toMap().value("product_name").toString(), QString("Wheat"));
        QCOMPARE(inputs[1].toMap().value("unit").toString(), QString("kg"));
        const std::optional<Row> first = m.env.db([a](DatabaseHandle& db) { return loadProcessing(db, a); });
        QVERIFY(first);
        QCOMPARE(first->value("outputs").toList().first().toMap().value("product_name").toString(), QString("Atta Flour"));
        QCOMPARE(first->value("inputs").toList().size(), 1);
        // An unknown id gives an empty optional, not an empty row, so callers can tell a missing
        // batch from one without values.
        QVERIFY(!m.env.db([](DatabaseHandle& db) { return loadProcessing(db, 9999); }));
        // The search ignores case and looks inside values: COMP finds the status Completed, and x-
        // finds the number X-2. The draft row is not found by comp.
        QVERIFY(processingMatches(rows[1], "COMP"));
        QVERIFY(!processingMatches(rows[0], "comp"));
        QVERIFY(processingMatches(rows[0], "x-"));
    }

    void yieldReport()
    {
        Mill m;
        // 60 + 40 in, 92 out, total cost 600: 92.0 %, 6.52 / unit.
        ProcessingEntry a = m.batch("Completed");
        // Rates are 0 and other cost is 0, so the batch total is exactly the labour cost of 600,
        // and 600 / 92 = 6.52 after rounding.
        a.inputs = {line(m.wheat, 60, 0), line(m.bran, 40, 0)};
        a.outputs = {line(m.flour, 92, 1)};
        a.labourCost = 600;
        a.otherCost = 0;
        QVERIFY(m.save(a).isDone());
        // 10 in, 5 out: 50 %, low.
        ProcessingEntry b = m.batch("Completed", 10, 5);
        // A blank number is no reason to leave a batch out of the report. With both extra costs at
        // 0 the total is 10 x 25 = 250.
        b.batchNo = "";
        b.labourCost = 0;
        b.otherCost = 0;
        QVERIFY(m.save(b).isDone());
        QVERIFY(m.save(m.batch("Draft")).isDone());
        // Written with plain SQL to get a lower-case status into the table. The report must not
        // count it, so the status is matched with its exact case.
        m.env.exec("INSERT INTO processings (batch_no, status, total_cost) VALUES ('lower', 'completed', 5)");
        const YieldReport r = m.env.db([](DatabaseHandle& db) { return loadYieldReport(db); });
        QCOMPARE(r.rows.size(), 2);
        // Newest first again: index 1 is the batch saved first, index 0 the one with the low
        // yield.
        QCOMPARE(r.rows[1].input, 100.0);
        QCOMPARE(r.rows[1].output, 92.0);
        QCOMPARE(r.rows[1].yieldPct, 92.0);
        QCOMPARE(QString::number(r.rows[1].costPerUnit, 'f', 2), QString("6.52"));
        QCOMPARE(r.rows[0].yieldPct, 50.0);
        QCOMPARE(QString::number(r.rows[0].costPerUnit, 'f', 2), QString("50.00")); // 250 / 5
        // The totals add up the two completed batches: 100 + 10 = 110 in and 92 + 5 = 97 out.
        QCOMPARE(r.totalInput, 110.0);
        QCOMPARE(r.totalOutput, 97.0);
        // The average is the mean of the batch percentages, (92 + 50) / 2 = 71. Dividing the
        // totals would give 97 / 110, about 88.2, so a large batch weighs no more than a small
        // one.
        QCOMPARE(r.averageYield, 71.0);
        QVERIFY(isLowYield(r.rows[0].yieldPct));
        QVERIFY(!isLowYield(r.rows[1].yieldPct));
    }

    // The input is 100 in each row, so the output quantity is also the raw percentage.
    void lowYieldRule_data()
    {
        QTest::addColumn<double>("output");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("low");
        QTest::newRow("89.9") << 89.9 << 89.9 << true;
        // The yield is rounded to one decimal before it is judged: 89.96 becomes 90.0 and is not
        // low, while 89.9 is. Judging the raw figure would mark a batch as low although 90.0 is
        // shown. A yield above 100, as in the next row, is neither capped nor low.
        QTest::newRow("89.96 rounds to 90.0") << 89.96 << 90.0 << false;
        QTest::newRow("112.5") << 112.5 << 112.5 << false;
    }
    void lowYieldRule()
    {
        QFETCH(double, output);
        QFETCH(double, shown);
        QFETCH(bool, low);
        Mill m;
        QVERIFY(m.save(m.batch("Completed", 100, output)).isDone());
        const YieldReport r = m.env.db([](DatabaseHandle& db) { return loadYieldReport(db); });
        QCOMPARE(r.rows.first().yieldPct, shown);
        QCOMPARE(isLowYield(r.rows.first().yieldPct), low);
    }

    // With no batches there is nothing to divide by, and the averages must come out as 0 instead
    // of NaN.
    void yieldOfNothing()
    {
        Mill m;
        const YieldReport r = m.env.db([](DatabaseHandle& db) { return loadYieldReport(db); });
        QVERIFY(r.rows.isEmpty());
        QCOMPARE(r.averageYield, 0.0);
        QCOMPARE(r.averageCost, 0.0);
    }

    // The first member of a BomLine is the id of a stored line and stays empty here; product and
    // quantity follow. An empty message again means accepted.
    void bomCheck_data()
    {
        QTest::addColumn<BomEntry>("entry");
        QTest::addColumn<QString>("message");
        auto e = [](QString name, std::optional<qint64> product, QList<BomLine> lines) {
            BomEntry b;
            b.name = name;
            b.productId = product;
            b.lines = lines;
            return b;
        };
        // A name made of blanks is treated as missing. The first three rows have one defect each,
        // so they show the wording but not the order of the checks.
        QTest::newRow("no name") << e("  ", 1, {BomLine{{}, 2, 1}}) << "Required";
        QTest::newRow("no finished good") << e("A", {}, {BomLine{{}, 2, 1}}) << "Please select a Finished Good.";
        QTest::newRow("no line") << e("A", 1, {}) << "Please add at least one Raw Material.";
        QTest::newRow("line without product") << e("A", 1, {BomLine{}}) << "Please select a product for item #1";
        QTest::newRow("second line qty before third product")
            << e("A", 1, {BomLine{{}, 2, 1}, BomLine{{}, 3, 0}, BomLine{}})
            << "Please enter a valid quantity for item #2";
        QTest::newRow("valid") << e("A", 1, {BomLine{{}, 2, 0.5}}) << "";
    }
    void bomCheck()
    {
        QFETCH(BomEntry, entry);
        QFETCH(QString, message);
        QCOMPARE(checkBom(entry), message);
    }

    void bomSaveEditAndLoad()
    {
        Mill m;
        // Both lines lack an id and are therefore inserted as new. The quantities are fractions,
        // so a column or conversion that kept whole numbers would show up in the later checks.
        const qint64 id = m.bom({BomLine{{}, m.wheat, 1.1}, BomLine{{}, m.bran, 0.1}});
        QVERIFY(id > 0);
        Rows boms = m.env.db([](DatabaseHandle& db) { return loadBoms(db); });
        QCOMPARE(boms.size(), 1);
        QCOMPARE(boms[0].value("finished_good_name").toString(), QString("Atta Flour"));
        QVariantList items = boms[0].value("items").toList();
        QCOMPARE(items.size(), 2);
        // Newest line first.
        QCOMPARE(items[0].toMap().value("product_name").toString(), QString("Bran"));
        QVERIFY(bomMatches(boms[0], "ATTA"));
        QVERIFY(!bomMatches(boms[0], "rice"));

        // Edit: wheat line changed in place, bran line removed.
        const qint64 wheatLine = items[1].toMap().value("id").toLongLong();
        const qint64 branLine = items[0].toMap().value("id").toLongLong();
        BomEntry edit;
        edit.id = id;
        edit.name = "Atta 25kg";
        edit.productId = m.flour;
        // A line that carries its id is updated in place, which the check on wheatLine below
        // confirms. The bran line is both left out of the list and named in removedLineIds, and
        // afterwards wheat is the one line left.
        edit.lines = {BomLine{wheatLine, m.wheat, 1.2}};
        edit.removedLineIds = {branLine};
        QVERIFY(m.env.db([&](DatabaseHandle& db) { return saveBom(db, edit, 1); }).isDone());
        const Rows lines = m.env.query("SELECT * FROM bom_items");
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].value("id").toLongLong(), wheatLine);
        QCOMPARE(lines[0].value("quantity_required").toDouble(), 1.2);
    }

    void refusedBomLineLeavesNothing()
    {
        Mill m;
        // The header and the wheat line can be written before the bran line is aborted, so both
        // tables are empty afterwards only if the save is one transaction.
        m.env.exec("CREATE TRIGGER refuse_line BEFORE INSERT ON bom_items WHEN NEW.raw_material_product_id = "
                   + QString::number(m.bran) + " BEGIN SELECT RAISE(ABORT, 'line refused'); END");
        BomEntry e;
        e.name = "Atta";
        e.productId = m.flour;
        e.lines = {BomLine{{}, m.wheat, 1}, BomLine{{}, m.bran, 1}};
        const Outcome o = m.env.db([&](DatabaseHandle& db) { return saveBom(db, e, 1); });
        QVERIFY(o.isFailed());
        QCOMPARE(m.count("boms"), qint64(0));
        QCOMPARE(m.count("bom_items"), qint64(0));
    }

    void bomDelete()
    {
        Mill m;
        const qint64 bomId = m.bom({BomLine{{}, m.wheat, 1}});
        // In Progress counts as open. The refusal must come before anything is deleted, hence the
        // check that the BOM line is still there.
        const qint64 order = m.workOrder(bomId, 5, "In Progress");
        Outcome o = m.env.db([&](DatabaseHandle& db) { return deleteBom(db, bomId); });
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QString("This BOM is used by open work orders."));
        QCOMPARE(m.count("bom_items"), qint64(1));

        // Completing the order closes it, so the same delete now succeeds and takes the BOM's
        // lines with it.
        QVERIFY(m.complete(order).isDone());
        o = m.env.db([&](DatabaseHandle& db) { return deleteBom(db, bomId); });
        QVERIFY(o.isDone());
        QCOMPARE(m.count("boms"), qint64(0));
        QCOMPARE(m.count("bom_items"), qint64(0));
        // The key never hands the deleted id to a later BOM.
        QVERIFY(m.bom({BomLine{{}, m.wheat, 1}}) > bomId);
    }

    void workOrderSave()
    {
        Mill m;
        const qint64 bomId = m.bom({BomLine{{}, m.wheat, 1}});
        WorkOrderEntry e;
        e.bomId = bomId;
        e.targetQuantity = 2.5;
        e.startDate = QDate(2026, 3, 1);
        e.number = "  WO-7 ";
        Outcome o = m.env.db([&](DatabaseHandle& db) { return saveWorkOrder(db, e, 1); });
        QVERIFY(o.isDone());
        Row stored = m.env.query("SELECT * FROM manufacturing_work_orders").first();
        QCOMPARE(stored.value("work_order_no").toString(), QString("WO-7"));
        QCOMPARE(stored.value("target_quantity").toDouble(), 2.5);
        // An end date that was not given is stored as NULL, not as an empty string or a default
        // day.
        QVERIFY(stored.value("expected_end_date").isNull());

        // Clearing the number during an edit does not keep WO-7: a new one is generated, as for a
        // new order without a number.
        e.number.clear();
        e.expectedEndDate = QDate(2026, 3, 10);
        e.id = o.id;
        QVERIFY(m.env.db([&](DatabaseHandle& db) { return saveWorkOrder(db, e, 1); }).isDone());
        stored = m.env.query("SELECT * FROM manufacturing_work_orders").first();
        QVERIFY(QRegularExpression("^WO-\\d{8}$").match(stored.value("work_order_no").toString()).hasMatch());
        QCOMPARE(stored.value("expected_end_date").toString(), QString("2026-03-10"));

        // The entry still has its id and a good quantity, so the missing BOM is what stops this
        // save.
        e.bomId.reset();
        QCOMPARE(m.env.db([&](DatabaseHandle& db) { return saveWorkOrder(db, e, 1); }).message,
                 QString("Please select a Bill of Materials (BOM)."));
    }

    // The rule works on text and returns the problem, or an empty string if the text is
    // acceptable. Empty text has its own wording, apart from text that is no usable number.
    void targetQuantityRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << "" << "Required";
        QTest::newRow("zero") << "0" << "Invalid quantity";
        QTest::newRow("negative") << "-5" << "Invalid quantity";
        QTest::newRow("letters") << "abc" << "Invalid quantity";
        QTest::newRow("fraction") << "2.5" << "";
        QTest::newRow("1e308") << "1e308" << "Invalid quantity";
        QTest::newRow("inf") << "inf" << "Invalid quantity";
        QTest::newRow("the bound itself") << "1000000000" << "";
    }
    void targetQuantityRule()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QCOMPARE(targetProblem(text), problem);
    }

    void completionMovesStockOnce()
    {
        Mill m;
        // 2 wheat and 0.5 bran per unit; bran has no stock row.
        const qint64 bomId = m.bom({BomLine{{}, m.wheat, 2}, BomLine{{}, m.bran, 0.5}});
        // The order starts as Cancelled and is still expected to complete, so this status does not
        // block completion.
        const qint64 order = m.workOrder(bomId, 10, "Cancelled");
        const Outcome o = m.complete(order);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(80));
        QCOMPARE(m.stock(m.bran), std::optional<double>(-5));
        QCOMPARE(m.stock(m.flour), std::optional<double>(30));
        // Completing a work order adds quantity but leaves the average cost at 30, unlike a
        // processing batch, which sets it from the output's rate.
        QCOMPARE(m.avgCost(m.flour), 30.0);
        QCOMPARE(m.env.query("SELECT status FROM manufacturing_work_orders").first().value("status").toString(),
                 QString("Completed"));

        // Set back by the form, then completed again: refused, stock unchanged.
        m.env.exec("UPDATE manufacturing_work_orders SET status = 'In Progress'");
        const Outcome again = m.complete(order);
        QVERIFY(again.isRefused());
        QCOMPARE(again.message, QString("This work order has already been completed."));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(80));
        QCOMPARE(m.stock(m.flour), std::optional<double>(30));
    }

    void completionRefusals()
    {
        Mill m;
        QCOMPARE(m.complete(999).message, QString("Work Order not found"));
        // Saving accepts a BOM id that does not exist; the gap is found at completion, which
        // refuses and moves no stock.
        const qint64 order = m.workOrder(12345, 3);
        const Outcome o = m.complete(order);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, QString("BOM not found"));
        QCOMPARE(m.stock(m.flour), std::optional<double>(20));
    }

    // A stored row that lacks a value the completion needs is a failure, worded
    // as every failure is, and no stock moves at all.
    void completionFailures_data()
    {
        // The ids are not known until the test has built its Mill, so the SQL holds placeholders
        // that are filled in there.
        QTest::addColumn<QString>("damage"); // {bom}: the BOM's id, {order}: the work order's
        QTest::addColumn<QString>("message");
        const QString line = "A BOM line lacks its raw material or quantity.";
        const QString order = "The work order or its BOM lacks a value needed to complete it.";
        // The sound wheat line comes first. Code that moved stock while reading the lines would
        // already have taken 4 x 2 = 8 wheat before meeting the broken one, so the lines must be
        // checked before the first movement.
        QTest::newRow("line without raw material after a sound one")
            << "INSERT INTO bom_items (tenant_id, bom_id, raw_material_product_id, quantity_required) "
               "VALUES (1, {bom}, NULL, 1)"
            << "Error: " + line;
        QTest::newRow("line without quantity")
            << "UPDATE bom_items SET quantity_required = NULL WHERE bom_id = {bom}" << "Error: " + line;
        QTest::newRow("order without target")
            << "UPDATE manufacturing_work_orders SET target_quantity = NULL WHERE id = {order}" << "Error: " + order;
        QTest::newRow("BOM without finished good")
            << "UPDATE boms SET product_id = NULL WHERE id = {bom}" << "Error: " + order;
    }
    void completionFailures()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Mill m;
        const qint64 bomId = m.bom({BomLine{{}, m.wheat, 2}});
        const qint64 order = m.workOrder(bomId, 4);
        // replace() changes the fetched string in place and returns it, which allows the second
        // call to follow directly. Stock is read after the damage and before completion, so the
        // comparison covers the completion alone.
        m.env.exec(damage.replace("{bom}", QString::number(bomId)).replace("{order}", QString::number(order)));
        const std::optional<double> wheat = m.stock(m.wheat);
        const std::optional<double> flour = m.stock(m.flour);
        const Outcome o = m.complete(order);
        // Damaged stored data counts as failed, whereas an unknown order or BOM in
        // completionRefusals is worded as a plain message without the Error prefix.
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, message);
        QCOMPARE(m.stock(m.wheat), wheat);
        QCOMPARE(m.stock(m.flour), flour);
    }

    void workOrderRegister()
    {
        Mill m;
        const qint64 bomId = m.bom({BomLine{{}, m.wheat, 2}});
        m.workOrder(bomId, 10);
        // No BOM has the id 777. The order must still be listed, with a null BOM name, so the
        // register cannot drop orders whose BOM is gone. Being the newest, it is at index 0.
        m.workOrder(777, 1);
        const Rows rows = m.env.db([](DatabaseHandle& db) { return loadWorkOrders(db); });
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].value("bom_name").isNull());
        QCOMPARE(rows[1].value("bom_name").toString(), QString("Atta 50kg"));
        QCOMPARE(rows[1].value("finished_good_name").toString(), QString("Atta Flour"));
        QCOMPARE(rows[1].value("planned_quantity").toDouble(), 10.0);
        QVERIFY(workOrderMatches(rows[1], "ATTA"));
        // A null name must simply not match the search text.
        QVERIFY(!workOrderMatches(rows[0], "atta"));
    }

    // 3 x 0.10 is stored and owed as 0.30, not 0.30000000000000004.
    void jobWorkLabourInPaise()
    {
        Mill m;
        SendEntry send;
        send.accountId = m.vendor;
        send.dateSent = QDate(2026, 3, 2);
        // In doubles 3 x 0.1 gives 0.30000000000000004, which makes this quantity and rate a good
        // probe for rounding to whole paise.
        send.items = {SendItem{m.wheat, 3, 0.1}};
        const Outcome sent = m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); });
        QVERIFY2(sent.isDone(), qPrintable(sent.message));
        const qint64 line = m.env.query("SELECT id FROM job_work_items").first().value("id").toLongLong();
        const double before =
            m.env.query("SELECT current_balance FROM accounts WHERE id = ?", {m.vendor}).first().value("current_balance").toDouble();
        ReceiveEntry r{sent.id, QDate(2026, 3, 4), {ReceiveItem{line, m.flour, 3}}};
        QVERIFY(m.env.db([&](DatabaseHandle& db) { return receiveJobWork(db, r, 1); }).isDone());
        // Uses == inside QVERIFY because QCOMPARE compares doubles with a tolerance and would
        // accept the unrounded product.
        QVERIFY(m.env.query("SELECT total_job_cost FROM job_work_orders").first().value("total_job_cost").toDouble() == 0.3);
        const double after =
            m.env.query("SELECT current_balance FROM accounts WHERE id = ?", {m.vendor}).first().value("current_balance").toDouble();
        // Both balances are turned into money before subtracting, since 500.3 - 500 in doubles is
        // not exactly 0.3.
        QCOMPARE(Money::fromRupees(after) - Money::fromRupees(before), Money::fromPaise(30));
    }

    void jobWorkDispatchAndReceipt()
    {
        Mill m;
        SendEntry send;
        send.accountId = m.vendor;
        send.dateSent = QDate(2026, 3, 2);
        send.challanNo = " CH-9 ";
        // Members are product, quantity and job rate. Stock leaves at dispatch, while the labour
        // is owed as goods come back: the balance first moves from 500 with the first receipt.
        send.items = {SendItem{m.wheat, 10, 2.5}, SendItem{m.bran, 4, 1}};
        const Outcome sent = m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); });
        QVERIFY2(sent.isDone(), qPrintable(sent.message));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(90));
        QCOMPARE(m.stock(m.bran), std::optional<double>(-4)); // no row before: the main row holds the dispatch
        const Row order = m.env.query("SELECT * FROM job_work_orders").first();
        QCOMPARE(order.value("challan_no").toString(), QString("CH-9"));
        QCOMPARE(order.value("status").toString(), QString("Pending"));

        const Rows items = m.env.query("SELECT * FROM job_work_items ORDER BY id");
        const qint64 wheatLine = items[0].value("id").toLongLong();
        const qint64 branLine = items[1].value("id").toLongLong();
        // Each ReceiveItem names the dispatched line, the product that comes back and its
        // quantity. The returned product may differ from the one sent.
        auto receive = [&](QList<ReceiveItem> lines) {
            ReceiveEntry r{sent.id, QDate(2026, 3, 4), lines};
            return m.env.db([&](DatabaseHandle& db) { return receiveJobWork(db, r, 1); });
        };
        auto balance = [&] {
            return m.env.query("SELECT current_balance FROM accounts WHERE id = ?", {m.vendor})
                .first()
                .value("current_balance")
                .toDouble();
        };

        // 4 of the wheat back as flour, bran line left empty.
        QVERIFY(receive({ReceiveItem{wheatLine, m.flour, 4}, ReceiveItem{branLine, m.bran, 0}}).isDone());
        Row after = m.env.query("SELECT * FROM job_work_orders").first();
        QCOMPARE(after.value("status").toString(), QString("Partial"));
        QCOMPARE(after.value("total_job_cost").toDouble(), 10.0);
        QCOMPARE(balance(), 510.0);
        QCOMPARE(m.stock(m.flour), std::optional<double>(24));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(90));

        // More than is pending is refused and changes nothing.
        const Outcome over = receive({ReceiveItem{wheatLine, m.wheat, 7}});
        QVERIFY(over.isRefused());
        QCOMPARE(over.message, QString("Max 6.0"));
        QCOMPARE(balance(), 510.0);

        // Lines with quantity 0 are skipped, so a receipt made up of nothing else would be empty;
        // it gets its own refusal.
        QCOMPARE(receive({ReceiveItem{wheatLine, m.wheat, 0}}).message,
                 QString("Please enter quantity for at least one item."));

        // The rest: the wheat line alone leaves the order Partial, the bran line completes it.
        QVERIFY(receive({ReceiveItem{wheatLine, m.wheat, 6}}).isDone());
        QCOMPARE(m.env.query("SELECT status FROM job_work_orders").first().value("status").toString(),
                 QString("Partial"));
        QVERIFY(receive({ReceiveItem{branLine, m.bran, 4}}).isDone());
        after = m.env.query("SELECT * FROM job_work_orders").first();
        QCOMPARE(after.value("status").toString(), QString("Completed"));
        QCOMPARE(after.value("total_job_cost").toDouble(), 29.0); // 10 x 2.5 + 4 x 1
        QCOMPARE(balance(), 529.0);
        // Wheat ends at 90 + 6 = 96, not 100, because 4 of the 10 came back as flour. Bran returns
        // to -4 + 4 = 0.
        QCOMPARE(m.stock(m.wheat), std::optional<double>(96));
        QCOMPARE(m.stock(m.bran), std::optional<double>(0));

        // The register's read shows the order with its vendor and both lines, none left pending.
        const Rows orders =
            m.env.db([](DatabaseHandle& db) { return loadJobWorkOrdersPage(db, QString(), std::nullopt, 10).rows; });
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].value("vendor_name").toString(), QString("Sharma Job Works"));
        QCOMPARE(orders[0].value("items").toList().size(), 2);
        // The search covers the vendor's name and the challan number and ignores case.
        QVERIFY(jobWorkMatches(orders[0], "SHARMA"));
        QVERIFY(jobWorkMatches(orders[0], "ch-"));
        QCOMPARE(pendingOf(orders[0].value("items").toList()[0].toMap()), 0.0);
    }

    // A receipt refused on a later line keeps nothing of the lines before it:
    // lines, stock, payable, status and ledger stay exactly as they were, and
    // the mended receipt then lands whole.
    void refusedReceiptLeavesNothing_data()
    {
        QTest::addColumn<QString>("later"); // what is wrong with the bran line
        QTest::addColumn<double>("earlier"); // wheat received before, back as wheat
        QTest::addColumn<QString>("message");
        QTest::newRow("later line over pending") << "over" << 0.0 << "Max 4.0";
        QTest::newRow("later line without a return product") << "no product" << 0.0 << "Please select a return product";
        // The line exists but belongs to another order, and is answered as not found. A lookup by
        // line id alone would book the receipt against the wrong order.
        QTest::newRow("later line of another order") << "other order" << 0.0 << "Job work line not found";
        // One wheat is received beforehand, so the order is already Partial and has labour and
        // ledger rows. The refusal must leave that earlier state alone, not reset it to an empty
        // one.
        QTest::newRow("over pending on a partly received order") << "over" << 1.0 << "Max 4.0";
    }
    void refusedReceiptLeavesNothing()
    {
        QFETCH(QString, later);
        QFETCH(double, earlier);
        QFETCH(QString, message);
        Mill m;
        auto dispatch = [&](QList<SendItem> items) {
            SendEntry send;
            send.accountId = m.vendor;
            send.dateSent = QDate(2026, 3, 2);
            send.challanNo = "CH-7";
            send.items = items;
            const Outcome o = m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); });
            return o.id;
        };
        const qint64 order = dispatch({SendItem{m.wheat, 10, 2.5}, SendItem{m.bran, 4, 1}});
        // The second order supplies the foreign line and takes 1 more wheat, so stock before
        // receipts is 100 - 10 - 1 = 89.
        const qint64 otherOrder = dispatch({SendItem{m.wheat, 1, 1}});
        // Taking the first row is enough because no order here holds the same product twice.
        auto lineOf = [&](qint64 orderId, qint64 product) {
            return m.env
                .query("SELECT id FROM job_work_items WHERE job_work_order_id = ? AND product_id = ?", {orderId, product})
                .first()
                .value("id")
                .toLongLong();
        };
        const qint64 wheatLine = lineOf(order, m.wheat);
        const qint64 branLine = lineOf(order, m.bran);
        auto receive = [&](QList<ReceiveItem> items) {
            const ReceiveEntry r{order, QDate(2026, 3, 4), items};
            return m.env.db([&](DatabaseHandle& db) { return receiveJobWork(db, r, 1); });
        };
        if (earlier > 0)
            QVERIFY(receive({ReceiveItem{wheatLine, m.wheat, earlier}}).isDone());

        const QStringList tables{"job_work_items", "job_work_orders", "inventory", "accounts", "ledgers", "party_ledgers"};
        // Copies whole tables, not chosen columns, so an unexpected change to a row shows up too.
        // Sorting by id keeps the row order the same in both copies, which the list comparison
        // needs.
        auto books = [&] {
            QHash<QString, Rows> all;
            for (const QString& t : tables)
                all.insert(t, m.env.query("SELECT * FROM " + t + " ORDER BY id"));
            return all;
        };
        const QHash<QString, Rows> before = books();

        // Starts as a sound line for 2 bran; the branches below spoil one member each. A return
        // product of 0 stands for none chosen.
        ReceiveItem bran{branLine, m.bran, 2};
        if (later == "over")
            bran.qtyReceived = 5;
        else if (later == "no product")
            bran.returnProductId = 0;
        else
            bran.itemId = lineOf(otherOrder, m.wheat);
        // The wheat line is sound and comes first. A service that wrote each line as it checked it
        // would have touched wheat's line and flour's stock before reaching the bad one.
        const Outcome refused = receive({ReceiveItem{wheatLine, m.flour, 4}, bran});
        QVERIFY2(refused.isRefused(), qPrintable(refused.message));
        QCOMPARE(refused.message, message);
        const QHash<QString, Rows> after = books();
        for (const QString& t : tables)
            QVERIFY2(after.value(t) == before.value(t), qPrintable(t + " changed on a refused receipt"));

        // Mended, the same receipt lands whole.
        const Outcome done = receive({ReceiveItem{wheatLine, m.flour, 4}, ReceiveItem{branLine, m.bran, 2}});
        QVERIFY2(done.isDone(), qPrintable(done.message));
        auto received = [&](qint64 line) {
            return m.env.query("SELECT qty_received FROM job_work_items WHERE id = ?", {line}).first().value("qty_received").toDouble();
        };
        QCOMPARE(received(wheatLine), earlier + 4);
        QCOMPARE(received(branLine), 2.0);
        QCOMPARE(m.stock(m.flour), std::optional<double>(24));
        QCOMPARE(m.stock(m.bran), std::optional<double>(-2)); // -4 sent out with no row before
        // The earlier wheat came back as wheat and is added to the 89 left after both dispatches.
        // The 4 in this receipt came back as flour and do not count here.
        QCOMPARE(m.stock(m.wheat), std::optional<double>(89 + earlier));
        const Row o = m.env.query("SELECT status, total_job_cost FROM job_work_orders WHERE id = ?", {order}).first();
        QCOMPARE(o.value("status").toString(), QString("Partial"));
        // Without an earlier receipt this is 4 x 2.5 + 2 x 1 = 12; with 1 wheat received before,
        // it is 5 x 2.5 + 2 = 14.5.
        QCOMPARE(o.value("total_job_cost").toDouble(), (earlier + 4) * 2.5 + 2);
        const double balance =
            m.env.query("SELECT current_balance FROM accounts WHERE id = ?", {m.vendor}).first().value("current_balance").toDouble();
        // The payable rises by the labour of the accepted receipts: 500 + 12 = 512, or 514.5 with
        // the earlier 1 x 2.5.
        QCOMPARE(balance, 500 + earlier * 2.5 + 12);
        for (const QString& t : {QString("ledgers"), QString("party_ledgers")}) {
            const Rows lines = m.env.query("SELECT account_id, debit, credit FROM " + t
                                               + " WHERE ref_type = 'Job Work' AND ref_id = ? ORDER BY id",
                                           {order});
            // One entry per accepted receipt, not per line, and none for the refused one. The last
            // entry is a credit of 12 to the vendor, the labour of this receipt alone, in both
            // ledger tables.
            QCOMPARE(lines.size(), earlier > 0 ? 2 : 1);
            QCOMPARE(lines.last().value("account_id").toLongLong(), m.vendor);
            QCOMPARE(lines.last().value("credit").toDouble(), 12.0);
            QCOMPARE(lines.last().value("debit").toDouble(), 0.0);
        }
    }

    void dispatchRefusalsAndRollback()
    {
        Mill m;
        SendEntry send;
        send.items = {SendItem{m.wheat, 1, 1}};
        // The vendor is the one thing missing here, and the items are the one thing missing in the
        // next call, so each message is tied to a single cause.
        QCOMPARE(m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); }).message,
                 QString("Please select a vendor"));
        send.accountId = m.vendor;
        send.items.clear();
        QCOMPARE(m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); }).message,
                 QString("Please add at least one product to send"));

        m.env.exec("CREATE TRIGGER refuse_item BEFORE INSERT ON job_work_items WHEN NEW.product_id = "
                   + QString::number(m.bran) + " BEGIN SELECT RAISE(ABORT, 'item refused'); END");
        // The trigger lets the wheat item through and aborts the bran item. The order header and
        // wheat's stock must then be rolled back together, leaving no order and the full 100.
        send.items = {SendItem{m.wheat, 5, 1}, SendItem{m.bran, 1, 1}};
        QVERIFY(m.env.db([&](DatabaseHandle& db) { return dispatchJobWork(db, send, 1); }).isFailed());
        QCOMPARE(m.count("job_work_orders"), qint64(0));
        QCOMPARE(m.stock(m.wheat), std::optional<double>(100));
    }
};

// Generates main() and runs the class. The .moc include after it is needed because a Q_OBJECT
// class defined in a .cpp file has its generated code compiled in with that file.
QTEST_MAIN(TestManufacturingService)
#include "tst_manufacturing_service.moc"
