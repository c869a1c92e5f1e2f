/*
 * Checks the inventory service against rows in a test database: stock status and valuation, the
 * item ledger, transfers, adjustments and batches. Tests that need stored data build a fresh Store
 * or TestEnv, call the service through env.db, and judge the result by the returned value and,
 * where something is written, by reading the tables back with plain SQL. The ledger tests reach
 * one answer in two ways: a full read by loadItemLedger, and a chain of windows that starts from
 * the stock readLedgerStart gives and continues from the last row of the window before. Calls that
 * need the time get the fixed kNow, so stored dates and days to expiry can be compared with
 * constants.
 */
#include "services/format.h"
#include "services/inventory_service.h"
#include "support/inventory_oracle.h"
#include "support/kept_ledger.h"
#include "support/test_env.h"

#include <QtTest>

using namespace InventoryService;
using namespace InventoryOracle;

namespace {

// The hour matters as well as the day: at 10:00 a date's midnight lies a fraction of a day away,
// which the expiry cases use to pin how part days are rounded. It is stored as
// "2026-03-01T10:00:00.000".
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0));

// Branch 0 is the main stock row, other values are godown ids. A missing row gives NaN, not 0, so
// that a comparison with an expected 0 or any other number fails when the row was never written.
// The tenant is not filtered, so a test should keep to one row for each product and branch it asks
// about.
double stockOf(TestEnv& env, qint64 product, qint64 branch)
{
    const Rows rows = env.query("SELECT quantity FROM inventory WHERE product_id = ? AND branch_id = ?",
                                {product, branch});
    return rows.isEmpty() ? qQNaN() : rows.first().value("quantity").toDouble();
}

// Counts the product's rows over all branches, which shows whether a call inserted a row or
// changed one in place. COUNT(*) returns one row even when nothing matches, so first() is valid
// here.
int stockRows(TestEnv& env, qint64 product)
{
    return env.query("SELECT COUNT(*) AS n FROM inventory WHERE product_id = ?", {product})
        .first()
        .value("n")
        .toInt();
}

// Rice (category Grains, Kg) with a main stock row of 40 at 25 a Kg; dal
// without a category or stock row; two godowns; one user.
struct Store {
    // Declared first because the ids below are filled from inserts made through it in the
    // constructor body.
    TestEnv env;
    qint64 rice = 0;
    qint64 dal = 0;
    qint64 north = 0;
    qint64 south = 0;
    // The user recorded on transfers; adjustments get their user as an argument so that a test can
    // leave it out.
    qint64 asha = 0;

    Store()
    {
        // The category goes in before the rice, which stores its id.
        const qint64 grains = env.insert("product_categories", Row{{"name", "Grains"}});
        rice = env.insert("products", Row{{"name", "Basmati Rice"}, {"unit", "Kg"}, {"category_id", grains}});
        dal = env.insert("products", Row{{"name", "Toor Dal"}, {"unit", "Kg"}});
        env.insert("inventory",
                   Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 40.0}, {"avg_cost", 25.0}});
        north = env.insert("godowns", Row{{"name", "North Yard"}});
        south = env.insert("godowns", Row{{"name", "South Shed"}});
        asha = env.insert("users", Row{{"name", "Asha"}});
    }

    Outcome transfer(const TransferEntry& e)
    {
        return env.db([&](DatabaseHandle& db) { return saveTransfer(db, e, 1, asha, kNow); });
    }
    // The user is optional here because the log must also accept an adjustment made without one.
    Outcome adjust(const AdjustmentEntry& e, std::optional<qint64> user)
    {
        return env.db([&](DatabaseHandle& db) { return saveAdjustment(db, e, 1, user, kNow); });
    }
    StockStatus status()
    {
        return env.db([](DatabaseHandle& db) { return loadStockStatus(db); });
    }
};

// Leaves the names and ids at their defaults, since the low stock and value checks depend on
// quantity and cost alone.
StockLine line(double quantity, double cost)
{
    StockLine l;
    l.quantity = quantity;
    l.avgCost = cost;
    return l;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once for each row. The fixtures are local variables
// inside the slots, so nothing one test or data row writes reaches the next.
class TestInventoryService : public QObject {
    Q_OBJECT

private slots:
    // ---- stock status
    void lowStockAndValue_data();
    void lowStockAndValue();
    void stockStatusReadsEveryRowOfExistingProducts();
    void valuationAddsTheStatusLinesInTurn();
    void stockSearch_data();
    void stockSearch();

    // ---- item ledger
    void documentDirection_data();
    void documentDirection();
    void ledgerRunsBalanceNewestFirst();
    void ledgerPutsUndatedEntriesFirst();
    void ledgerCountsCompletedProcessingOnly();
    void ledgerOfProductWithoutMovements();
    void ledgerWindowsMatchFullRead_data();
    void ledgerWindowsMatchFullRead();
    void ledgerWindowRefusesLineWithoutBill();
    void ledgerStartIsTheExactSum_data();
    void ledgerStartIsTheExactSum();
    void ledgerWindowRunningStock_data();
    void ledgerWindowRunningStock();

    // ---- quantities and transfer checks
    void quantityCheck_data();
    void quantityCheck();
    void transferChecks_data();
    void transferChecks();

    // ---- transfers
    void transferMovesGodownRows();
    void transferLaterLineWithoutProductChangesNothing();
    void transferRegisterListsNewestFirst();

    // ---- adjustments
    void adjustmentMovesMainRow_data();
    void adjustmentMovesMainRow();
    void adjustmentChecks_data();
    void adjustmentChecks();
    void adjustmentLogNamesUser();
    void failedLogWriteLeavesStockUntouched();

    // ---- batches
    void expiry_data();
    void expiry();
    void batchChecks_data();
    void batchChecks();
    void batchSaveAndRegister();
};

// ---- stock status ------------------------------------------------------

void TestInventoryService::lowStockAndValue_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("cost");
    QTest::addColumn<bool>("low");
    QTest::addColumn<double>("value");
    // The limit is inclusive: 5 counts as low and 5.01 does not. Cost has no part in that
    // decision, as the row with 12 in stock and no cost shows.
    QTest::newRow("exactly five is low") << 5.0 << 10.0 << true << 50.0;
    QTest::newRow("just above five") << 5.01 << 100.0 << false << 501.0;
    QTest::newRow("zero") << 0.0 << 10.0 << true << 0.0;
    // Negative stock is not clamped to zero: -2 at 10 gives -20 and so reduces a total it is added
    // to.
    QTest::newRow("negative lowers the value") << -2.0 << 10.0 << true << -20.0;
    QTest::newRow("no cost") << 12.0 << 0.0 << false << 0.0;
}

void TestInventoryService::lowStockAndValue()
{
    QFETCH(double, quantity);
    QFETCH(double, cost);
    QFETCH(bool, low);
    QFETCH(double, value);
    const StockLine l = line(quantity, cost);
    QCOMPARE(isLowStock(l), low);
    QCOMPARE(lineValue(l), value);
}

void TestInventoryService::stockStatusReadsEveryRowOfExistingProducts()
{
    Store s;
    // A godown row, a row without a cost, and a row whose product is gone.
    s.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", s.north}, {"product_id", s.rice}, {"quantity", 3.0},
                                  {"avg_cost", 25.0}});
    s.env.insert("inventory", Row{{"tenant_id", 2}, {"branch_id", 0}, {"product_id", s.dal}, {"quantity", 8.0},
                                  {"avg_cost", QVariant()}});
    s.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", 9999}, {"quantity", 1.0},
                                  {"avg_cost", 1000.0}});

    // Four inventory rows exist by now, and three are expected back: the one for product 9999
    // drops out because no product matches it. The row of tenant 2 is counted like the others.
    const StockStatus st = s.status();
    QCOMPARE(st.size(), 3);
    // 40 * 25 + 3 * 25 = 1075. The dal adds 0 for its missing cost, and the row without a product
    // would have added another 1000 had it been read.
    QCOMPARE(st.totalValuation, 40 * 25.0 + 3 * 25.0);
    // Low stock is judged row by row, not by the product's total: the godown's 3 Kg of rice is low
    // although the main row holds 40. The dal's 8 is above the limit.
    QCOMPARE(st.lowStockCount, 1);

    const StockLine dal = st.line(2);
    QCOMPARE(dal.productName, QString("Toor Dal"));
    QCOMPARE(dal.unit, QString("Kg"));
    // The null has to survive loading, because it is what tells a missing category from one with
    // an empty name.
    QVERIFY(dal.categoryName.isNull()); // shown as "Uncategorized"
    QCOMPARE(dal.avgCost, 0.0);
    QCOMPARE(st.line(0).categoryName, QString("Grains"));
    QCOMPARE(st.line(0).productId, s.rice);
    QCOMPARE(st.line(0).quantity, 40.0);
    // The dashboard's figure is the same sum, read without the texts.
    QCOMPARE(s.env.db([](DatabaseHandle& db) { return stockValuation(db); }), st.totalValuation);

    // No stock at all.
    s.env.exec("DELETE FROM inventory");
    const StockStatus none = s.status();
    QCOMPARE(none.size(), 0);
    QCOMPARE(none.totalValuation, 0.0);
    QCOMPARE(none.lowStockCount, 0);
}

// The dashboard's valuation adds the same lines in the same order as the
// status: lines whose sum depends on their order (a large value, its
// negative and a small one), over a catalogue large enough that, once
// analysed, the planner walks the products first and could take them by
// their brand.
void TestInventoryService::valuationAddsTheStatusLinesInTurn()
{
    TestEnv env;
    env.exec("INSERT INTO product_brands (id, name) VALUES (1, 'A'), (2, 'B'), (3, 'C')");
    // By id: the large value, the small one, the negative; by brand: the
    // large, the negative, the small.
    env.exec("INSERT INTO products (id, name, unit, brand_id) VALUES (1, 'Large', 'Kg', 1), (2, 'Small', 'Kg', 3), "
             "(3, 'Negative', 'Kg', 2)");
    // The order of these three decides the sum. Near 1e16 neighbouring doubles are 2 apart, so
    // 1e16 + 1 rounds back to 1e16 and adding -1e16 leaves 0. Taken by brand, 1e16 - 1e16 + 1
    // leaves 1.
    env.exec("INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) VALUES "
             "(1, 0, 1, 1e16, 1), (1, 0, 2, 1, 1), (1, 0, 3, -1e16, 1)");
    // Products 4 to 3000, spread over the three brands. Their stock is 0, so they make the tables
    // large without moving the sum.
    env.exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO products (id, name, unit, brand_id) SELECT i, 'Filler ' || i, 'Kg', 1 + i % 3 FROM n");
    env.exec("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
             "SELECT 1, 0, i, 0, 1 FROM n");
    // As many rows again in godowns: more stock rows than products.
    env.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO inventory (tenant_id, branch_id, product_id, quantity, avg_cost) "
             "SELECT 1, 1 + i % 5, 4 + i % 2990, 0, 1 FROM n");
    // Gathers the table statistics that the query planner uses to choose its order; without them
    // the large tables above would not steer it in the same way.
    env.exec("ANALYZE");
    const StockStatus status = env.db([](DatabaseHandle& db) { return loadStockStatus(db); });
    const double valuation = env.db([](DatabaseHandle& db) { return stockValuation(db); });
    // 3 special rows, 2997 fillers and 3000 godown rows.
    QCOMPARE(status.size(), 6000);
    // Zero is the result of adding in id order with plain double addition. A sum by brand, or one
    // that carried the lost low digits along, would come to 1, so a change to either query's order
    // or way of adding shows up here.
    QCOMPARE(status.totalValuation, 0.0);
    QCOMPARE(valuation, status.totalValuation);
}

void TestInventoryService::stockSearch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matches");
    // The needles are written in lower case while the stored texts are not, so the match has to
    // ignore the case of the text searched.
    QTest::newRow("name any case") << "Basmati RICE" << "Grains" << "rice" << true;
    QTest::newRow("category") << "Sona Masoori" << "Rice Varieties" << "rice" << true;
    // A null category must not match through the label shown in its place. An empty needle, in the
    // next row, passes even a line with no texts at all.
    QTest::newRow("no category never matches through it") << "Dal" << QString() << "rice" << false;
    QTest::newRow("empty needle passes") << QString() << QString() << "" << true;
    QTest::newRow("no match") << "Sugar" << "Sweet" << "rice" << false;
}

void TestInventoryService::stockSearch()
{
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, needle);
    QFETCH(bool, matches);
    StockLine l;
    l.productName = name;
    l.categoryName = category;
    QCOMPARE(matchesStockSearch(l, needle), matches);
}

// ---- item ledger -------------------------------------------------------

void TestInventoryService::documentDirection_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("Purchase") << "Purchase" << 4.0 << 0.0;
    QTest::newRow("Sale_Return") << "Sale_Return" << 4.0 << 0.0;
    QTest::newRow("Sale") << "Sale" << 0.0 << 4.0;
    QTest::newRow("Purchase_Return") << "Purchase_Return" << 0.0 << 4.0;
    // A type outside the four gives an entry that moves nothing, instead of being guessed as in or
    // out.
    QTest::newRow("other") << "Quotation" << 0.0 << 0.0;
}

void TestInventoryService::documentDirection()
{
    QFETCH(QString, type);
    QFETCH(double, in);
    QFETCH(double, out);
    // The null reference is deliberate: documentEntry puts "TXN" in its place. The type comes back
    // unchanged, including the unknown one.
    const LedgerEntry e = documentEntry(type, "2024-04-01", QString(), 4.0);
    QCOMPARE(e.inQty, in);
    QCOMPARE(e.outQty, out);
    QCOMPARE(e.ref, QString("TXN"));
    QCOMPARE(e.type, type);
}

// The bills are saved out of date order, so a ledger that followed the ids would give other
// balances.
void TestInventoryService::ledgerRunsBalanceNewestFirst()
{
    Store s;
    // Saves one bill with a single rice line. The number is a QVariant so that a bill can be
    // stored with a null one.
    auto bill = [&](const char* type, const char* date, const QVariant& no, double qty) {
        const qint64 t = s.env.insert("transactions", Row{{"type", type}, {"date", date}, {"invoice_no", no}});
        s.env.insert("transaction_items", Row{{"transaction_id", t}, {"product_id", s.rice}, {"quantity", qty}});
    };
    bill("Sale", "2024-04-05", "INV-9", 3.0);
    bill("Purchase", "2024-04-01", "PUR-1", 10.0);
    bill("Sale_Return", "2024-04-03", QVariant(), 1.0);
    bill("Purchase_Return", "2024-04-06", "DN-1", -2.0); // negative line: moves by in - out
    // Oldest first the stock runs 10, then 10 + 1 = 11, 11 - 3 = 8, and last 8 + 2 = 10, because a
    // return of -2 has an out quantity of -2 and in less out is +2. The entries come back newest
    // first, so these balances are read from the end.
    const ItemLedger l = s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, s.rice); });
    QVERIFY(l.productFound);
    QCOMPARE(l.unit, QString("Kg"));
    QCOMPARE(l.entries.size(), 4);
    QCOMPARE(l.entries.at(0).type, QString("Purchase_Return"));
    QCOMPARE(l.entries.at(0).runningStock, 10.0);
    QCOMPARE(l.entries.at(1).ref, QString("INV-9"));
    QCOMPARE(l.entries.at(1).runningStock, 8.0);
    QCOMPARE(l.entries.at(2).ref, QString("TXN"));
    QCOMPARE(l.entries.at(2).inQty, 1.0);
    QCOMPARE(l.entries.at(2).runningStock, 11.0);
    QCOMPARE(l.entries.at(3).runningStock, 10.0);
}

void TestInventoryService::ledgerPutsUndatedEntriesFirst()
{
    LedgerEntry dated = documentEntry("Purchase", "2024-04-01", "P", 10);
    LedgerEntry noDate = documentEntry("Sale", QString(), "S1", 2);
    LedgerEntry badDate = documentEntry("Sale", "soon", "S2", 1);
    // Gathered order is dated, null, unreadable. Undated entries count as the oldest, so the
    // balance runs -2, -3, then -3 + 10 = 7, and the dated purchase ends up at index 0. "soon" is
    // treated like a missing date.
    const QVector<LedgerEntry> out = runningLedger({dated, noDate, badDate});
    QCOMPARE(out.size(), 3);
    // Oldest first: the two undated in their gathered order, then the dated.
    QCOMPARE(out.at(2).ref, QString("S1"));
    QCOMPARE(out.at(2).runningStock, -2.0);
    QCOMPARE(out.at(1).ref, QString("S2"));
    QCOMPARE(out.at(1).runningStock, -3.0);
    QCOMPARE(out.at(0).ref, QString("P"));
    QCOMPARE(out.at(0).runningStock, 7.0);
}

void TestInventoryService::ledgerCountsCompletedProcessingOnly()
{
    Store s;
    // Processing tables belong to another area; a test file made as they are read.
    s.env.exec("CREATE TABLE IF NOT EXISTS processings (id INTEGER PRIMARY KEY, date TEXT, batch_no TEXT, status TEXT)");
    s.env.exec("CREATE TABLE IF NOT EXISTS processing_inputs (id INTEGER PRIMARY KEY, processing_id INTEGER, "
               "product_id INTEGER, quantity REAL)");
    s.env.exec("CREATE TABLE IF NOT EXISTS processing_outputs (id INTEGER PRIMARY KEY, processing_id INTEGER, "
               "product_id INTEGER, quantity REAL)");
    // The stock runs 10 after the purchase, 10.5 after the output, 8.5 after the input and 5.5
    // after the sale. Counting the draft's input would take a further 7 off and add a fifth entry.
    const qint64 t = s.env.insert("transactions", Row{{"type", "Purchase"}, {"date", "2024-04-01"}, {"invoice_no", "P1"}});
    s.env.insert("transaction_items", Row{{"transaction_id", t}, {"product_id", s.rice}, {"quantity", 10.0}});
    const qint64 s2 = s.env.insert("transactions", Row{{"type", "Sale"}, {"date", "2024-04-05"}, {"invoice_no", "S1"}});
    s.env.insert("transaction_items", Row{{"transaction_id", s2}, {"product_id", s.rice}, {"quantity", 3.0}});
    const qint64 done = s.env.insert("processings", Row{{"date", "2024-04-03"}, {"batch_no", "B-1"}, {"status", "Completed"}});
    const qint64 draft = s.env.insert("processings", Row{{"date", "2024-04-02"}, {"batch_no", "B-2"}, {"status", "Draft"}});
    s.env.insert("processing_inputs", Row{{"processing_id", done}, {"product_id", s.rice}, {"quantity", 2.0}});
    s.env.insert("processing_outputs", Row{{"processing_id", done}, {"product_id", s.rice}, {"quantity", 0.5}});
    s.env.insert("processing_inputs", Row{{"processing_id", draft}, {"product_id", s.rice}, {"quantity", 7.0}});

    const ItemLedger l = s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, s.rice); });
    QCOMPARE(l.entries.size(), 4);
    QCOMPARE(l.entries.at(0).ref, QString("S1"));
    QCOMPARE(l.entries.at(0).runningStock, 5.5);
    // Same date: output gathered before input.
    QCOMPARE(l.entries.at(1).type, QString("Production Input"));
    QCOMPARE(l.entries.at(1).outQty, 2.0);
    QCOMPARE(l.entries.at(2).type, QString("Production Output"));
    QCOMPARE(l.entries.at(2).ref, QString("B-1"));
    QCOMPARE(l.entries.at(2).runningStock, 10.5);
}

// An empty ledger has two meanings that callers tell apart by productFound: a product that never
// moved, which still has its unit, and an id that matches no product, which has none.
void TestInventoryService::ledgerOfProductWithoutMovements()
{
    Store s;
    const ItemLedger l = s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, s.dal); });
    QVERIFY(l.productFound);
    QVERIFY(l.entries.isEmpty());
    const ItemLedger gone = s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, 9999); });
    QVERIFY(!gone.productFound);
    QVERIFY(gone.unit.isEmpty());
}

namespace {

// Describes one bill with one line for the window tests. Date, number and quantity are QVariants
// so that nulls, numbers and text can be stored as given. With rice set to false the line goes to
// the dal, whose movements must stay out of the rice ledger.
QVariant bill(const char* type, const QVariant& date, const QVariant& no, const QVariant& qty, bool rice = true)
{
    return QVariantMap{{"type", type}, {"date", date}, {"no", no}, {"qty", qty}, {"rice", rice}};
}

// Describes one processing batch. Mind the argument order: the quantity of rice produced comes
// first, the quantity used up second.
QVariant batch(const char* status, const QVariant& date, const char* no, double out, double in)
{
    return QVariantMap{{"status", status}, {"date", date}, {"no", no}, {"out", out}, {"in", in}};
}

} // namespace

void TestInventoryService::ledgerWindowsMatchFullRead_data()
{
    QTest::addColumn<QVariantList>("bills");
    QTest::addColumn<QVariantList>("batches");
    QTest::addColumn<QStringList>("changes"); // SQL run after they are saved
    QTest::addColumn<int>("window");
    // Quantities such as 4.25, 0.5 and 1.5 are sums of powers of two, so adding or subtracting
    // them in any order gives the same double and the balances can be compared bit for bit. Tenths
    // and thousandths are rounded when stored, so those rows allow 1e-9.
    QTest::addColumn<bool>("exact"); // balances to the last bit, else within 1e-9

    // The changes below address rows by id, which follows the save order: bills 1 to 7 as listed,
    // with bill 3 on the dal, and batches 1 to 3. Adding or moving an entry here means renumbering
    // those statements.
    const QVariantList bills = {bill("Purchase", "2024-04-01", "P-1", 10.0),  bill("Sale", "2024-04-05", "S-1", 3.0),
                                bill("Sale", "2024-04-02", "S-2", 1.5, false), bill("Sale_Return", "2024-04-03", QVariant(), 1.0),
                                bill("Purchase_Return", "2024-04-06", "D-1", 2.0), bill("Quotation", "2024-04-04", "Q-1", 9.0),
                                bill("Purchase", "2024-04-07", "P-2", 4.25)};
    // Each batch saves one output and two inputs, first rice and then dal. Batch n therefore owns
    // output n and inputs 2n - 1 and 2n, so input 5 is the rice of B-3 and input 6 is its dal.
    const QVariantList batches = {batch("Completed", "2024-04-03", "B-1", 0.5, 2.0), batch("Draft", "2024-04-02", "B-2", 7, 7),
                                  batch("Completed", "2024-04-07", "B-3", 1.0, 0.25)};
    // With one row a window every row is a border, so each balance after the first depends on the
    // start taken from the row before it.
    QTest::newRow("one row a window") << bills << batches << QStringList() << 1 << true;
    QTest::newRow("three rows a window") << bills << batches << QStringList() << 3 << true;
    QTest::newRow("one window holds all") << bills << batches << QStringList() << 200 << true;
    QTest::newRow("no movements") << QVariantList() << QVariantList() << QStringList() << 2 << true;
    QVariantList sameDay;
    // Six bills with quantities 1 to 6, alternating purchase and sale. With two batches on the
    // same day there are ten rows of equal date, and in windows of two the place to continue from
    // has to be settled by more than the date.
    for (int i = 0; i < 6; ++i)
        sameDay << bill(i % 2 ? "Sale" : "Purchase", "2024-05-01", QString("D-%1").arg(i), 1.0 + i);
    QTest::newRow("same date: bills by id, then outputs, then inputs")
        << sameDay << QVariantList{batch("Completed", "2024-05-01", "B-1", 2.0, 3.0), batch("Completed", "2024-05-01", "B-2", 4, 1)}
        << QStringList() << 2 << true;
    // Compared as text, a plain day sorts before the same day with a time, so B, C, A is the text
    // order while the ids run A, B, C. The full read and the windows must settle on the same one.
    QTest::newRow("same date, longer texts after the day")
        << QVariantList{bill("Purchase", "2024-05-01 10:00", "A", 5.0), bill("Sale", "2024-05-01", "B", 1.0),
                        bill("Sale", "2024-05-01 09:00", "C", 2.0)}
        << QVariantList() << QStringList() << 1 << true;
    // Six of the bills have no usable date, each for another reason, and so does one of the
    // batches. Windows of two put borders inside the undated group, where there is no readable
    // date to continue from.
    QTest::newRow("undated first: null, unreadable and number dates")
        << QVariantList{bill("Purchase", "2024-04-01", "P", 10.0), bill("Sale", QVariant(), "S1", 2.0),
                        bill("Sale", "soon", "S2", 1.0), bill("Sale", "", "S3", 1.0), bill("Sale", 20240101, "S4", 0.5),
                        bill("Purchase", "24-04-01", "S5", 0.5), bill("Sale", QVariant(), "S6", 0.25)}
        << QVariantList{batch("Completed", QVariant(), "B-U", 1.0, 2.0), batch("Completed", "2024-04-01", "B-D", 1.0, 0.0)}
        << QStringList() << 2 << true;
    // Moving the sale of 3 to 1 March makes it the oldest row with a balance of -3, which changes
    // the rows after it. Together with the smaller purchase and the deleted lines this checks that
    // an edit to old data reaches newer balances: the final stock becomes 3.5.
    QTest::newRow("edited and deleted movements")
        << bills << batches
        << QStringList{"UPDATE transaction_items SET quantity = 6 WHERE transaction_id = 1",
                       "UPDATE transactions SET date = '2024-03-01' WHERE id = 2",
                       "DELETE FROM transaction_items WHERE transaction_id = 4",
                       "DELETE FROM processing_outputs WHERE processing_id = 3"}
        << 2 << true;
    QTest::newRow("references: none, empty, a number")
        << QVariantList{bill("Purchase", "2024-04-01", QVariant(), 1.0), bill("Purchase", "2024-04-02", "", 1.0),
                        bill("Purchase", "2024-04-03", 42, 1.0)}
        << QVariantList() << QStringList() << 1 << true;
    // Quantities that are not plain numbers must be read alike by the full read and by the
    // windows; "abc" and the null add nothing to the balance, and their rows still have to appear.
    QTest::newRow("stored quantities: text, letters, none")
        << QVariantList{bill("Purchase", "2024-04-01", "A", "12.5"), bill("Sale", "2024-04-02", "B", "abc"),
                        bill("Sale", "2024-04-03", "C", QVariant()), bill("Purchase", "2024-04-04", "D", 3)}
        << QVariantList() << QStringList() << 2 << true;
    QVariantList tenths;
    for (int i = 0; i < 9; ++i)
        tenths << bill(i % 3 ? "Purchase" : "Sale", QString("2024-06-%1").arg(10 + i), QString("T-%1").arg(i), 0.1 * (i + 1));
    // Nine rows in windows of four leave a last window of one row, and the rounding of two
    // restarts is covered by the tolerance.
    QTest::newRow("decimal quantities") << tenths << QVariantList() << QStringList() << 4 << false;
    QVariantList places;
    for (double q : {1.005, 2.675, 0.001, 333.333, 0.7, -0.019, 12.345})
        places << bill(places.size() % 3 ? "Purchase" : "Sale", QString("2024-07-%1").arg(10 + places.size()),
                       QString("M-%1").arg(places.size()), q);
    QTest::newRow("three-place quantities") << places << QVariantList() << QStringList() << 3 << false;
    // A sale of 3 turned into a purchase raises the stock by 6, and the quotation, which moved
    // nothing, becomes a sale of 9. Bill 7 gets the id 50 before its line is pointed at 50, so for
    // one statement the line has no bill; the kept ledger has to come out right once both have
    // run.
    QTest::newRow("a bill's type, date and id changed")
        << bills << batches
        << QStringList{"UPDATE transactions SET type = 'Purchase' WHERE id = 2",
                       "UPDATE transactions SET date = NULL WHERE id = 4",
                       "UPDATE transactions SET date = '2024-04-09', type = 'Sale' WHERE id = 6",
                       "UPDATE transactions SET invoice_no = 'P-1a' WHERE id = 1",
                       "UPDATE transactions SET id = 50 WHERE id = 7",
                       "UPDATE transaction_items SET transaction_id = 50 WHERE transaction_id = 7"}
        << 2 << true;
    // The kept order names a missing bill 0 too: the line says which it is.
    QTest::newRow("a bill numbered 0")
        << bills << batches
        << QStringList{"UPDATE transactions SET id = 0 WHERE id = 2",
                       "UPDATE transaction_items SET transaction_id = 0 WHERE transaction_id = 2"}
        << 2 << true;
    // The second statement must run before the third: it copies the product of bill 3's line while
    // that is still the dal. Bill 2's line thus leaves the rice ledger and bill 3's enters it.
    // Bill 1's line changes direction as well, since bill 5 is a purchase return: 10 in becomes 10
    // out.
    QTest::newRow("lines moved between bills and products, deleted")
        << bills << batches
        << QStringList{"UPDATE transaction_items SET transaction_id = 5 WHERE transaction_id = 1",
                       "UPDATE transaction_items SET product_id = (SELECT product_id FROM transaction_items "
                       "WHERE transaction_id = 3) WHERE transaction_id = 2",
                       "UPDATE transaction_items SET product_id = (SELECT id FROM products WHERE name = 'Basmati Rice') "
                       "WHERE transaction_id = 3",
                       "DELETE FROM transaction_items WHERE transaction_id = 7"}
        << 2 << true;
    // Bill 5 loses its line first, bill 4 is deleted before its line, and the line of bill 90 is
    // written before the bill itself. In between there are lines without a bill; none may be left
    // at the end, because reading the ledger then throws.
    QTest::newRow("bills deleted before and after their lines, one written after them")
        << bills << batches
        << QStringList{"DELETE FROM transaction_items WHERE transaction_id = 5", "DELETE FROM transactions WHERE id = 5",
                       "DELETE FROM transactions WHERE id = 4", "DELETE FROM transaction_items WHERE transaction_id = 4",
                       "INSERT INTO transaction_items (transaction_id, product_id, quantity) "
                       "SELECT 90, id, 2.5 FROM products WHERE name = 'Basmati Rice'",
                       "INSERT INTO transactions (id, type, date, invoice_no) VALUES (90, 'Purchase', '2024-04-08', 'LATE')"}
        << 2 << true;
    // Covers the ways a batch line enters or leaves the ledger: by the batch's status, date, id or
    // deletion, and by the line's own batch, product or quantity. Batch 2 is deleted and batch 1
    // renumbered while their lines stay behind. Unlike a bill's line, such a line is expected to
    // drop out quietly and not to make the read fail.
    QTest::newRow("batches completed, reopened, moved and deleted")
        << bills << batches
        << QStringList{"UPDATE processings SET status = 'Completed' WHERE id = 2",
                       "UPDATE processings SET status = 'Draft' WHERE id = 1",
                       "UPDATE processings SET date = '2024-03-01' WHERE id = 3",
                       "UPDATE processing_inputs SET quantity = 0.75 WHERE id = 5",
                       "INSERT INTO processing_outputs (processing_id, product_id, quantity) "
                       "SELECT 70, id, 3 FROM products WHERE name = 'Basmati Rice'",
                       "INSERT INTO processings (id, date, batch_no, status) VALUES (70, '2024-04-04', 'B-70', 'Completed')",
                       "UPDATE processing_outputs SET processing_id = 70 WHERE id = 3",
                       "UPDATE processing_inputs SET product_id = (SELECT id FROM products WHERE name = 'Basmati Rice') "
                       "WHERE id = 6",
                       "DELETE FROM processings WHERE id = 2", "UPDATE processings SET id = 72 WHERE id = 1"}
        << 2 << true;
    // Letters and a fourth decimal place are values the exact totals do not cover, so the stock
    // has to be added up from the lines. 0.0001 and 1.2345 have no exact double, hence the
    // tolerance.
    QTest::newRow("odd quantities appear")
        << bills << batches
        << QStringList{"UPDATE transaction_items SET quantity = 'abc' WHERE transaction_id = 1",
                       "UPDATE processing_inputs SET quantity = 0.0001 WHERE id = 1",
                       "UPDATE transaction_items SET quantity = 1.2345 WHERE transaction_id = 7"}
        << 2 << false;
    // The last two statements put back the original 10 and 2, so the data ends as it began. The
    // balances must then be exact again, with no trace left of the text or the blob.
    QTest::newRow("odd quantities appear and go")
        << bills << batches
        << QStringList{"UPDATE transaction_items SET quantity = 'abc' WHERE transaction_id = 1",
                       "UPDATE processing_inputs SET quantity = X'01' WHERE id = 1",
                       "UPDATE transaction_items SET quantity = 10 WHERE transaction_id = 1",
                       "UPDATE processing_inputs SET quantity = 2 WHERE id = 1"}
        << 2 << true;
}

// Saves the row's bills and batches, applies its changes, and then compares the chained windows
// with the full read, entry by entry. This is done twice on the same data: with the kept ledger
// tables in place, and again after they are dropped.
void TestInventoryService::ledgerWindowsMatchFullRead()
{
    QFETCH(QVariantList, bills);
    QFETCH(QVariantList, batches);
    QFETCH(QStringList, changes);
    QFETCH(int, window);
    QFETCH(bool, exact);
    Store s;
    for (const QVariant& v : bills) {
        const QVariantMap b = v.toMap();
        const qint64 t = s.env.insert(
            "transactions", Row{{"type", b.value("type")}, {"date", b.value("date")}, {"invoice_no", b.value("no")}});
        // One line per bill, so a line's id equals the id its bill was saved with.
        s.env.insert("transaction_items", Row{{"transaction_id", t},
                                              {"product_id", b.value("rice").toBool() ? s.rice : s.dal},
                                              {"quantity", b.value("qty")}});
    }
    for (const QVariant& v : batches) {
        const QVariantMap b = v.toMap();
        const qint64 p = s.env.insert(
            "processings", Row{{"date", b.value("date")}, {"batch_no", b.value("no")}, {"status", b.value("status")}});
        s.env.insert("processing_outputs", Row{{"processing_id", p}, {"product_id", s.rice}, {"quantity", b.value("out")}});
        s.env.insert("processing_inputs", Row{{"processing_id", p}, {"product_id", s.rice}, {"quantity", b.value("in")}});
        // The same batch also uses 100 of the dal. It must not show in the rice ledger, except
        // where a change moves the line to rice.
        s.env.insert("processing_inputs", Row{{"processing_id", p}, {"product_id", s.dal}, {"quantity", 100.0}});
    }
    for (const QString& sql : changes)
        s.env.exec(sql);
    // Runs before any read and before the tables are dropped, so a failure here points at the
    // upkeep of the kept tables and not at the window query. An empty text means they agree with
    // the lines.
    const QString kept = keptLedgerDisagreement(s.env);
    QVERIFY2(kept.isEmpty(), qPrintable(kept));

    // Read through the kept order and totals, then as a file without them is read.
    for (const bool keptTables : {true, false}) {
        // Dropping cannot be undone within the test, which is why the pass with the kept tables
        // comes first.
        if (!keptTables)
            dropKeptLedger(s.env);
        const ItemLedger full = s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, s.rice); });
        const LedgerStart start = s.env.db([&](DatabaseHandle& db) { return readLedgerStart(db, s.rice); });
        QCOMPARE(start.unit, full.unit);
        QCOMPARE(start.productFound, full.productFound);

        Rows read;
        // An empty position starts at the newest row, whose balance is the current stock. From
        // there the windows work backwards in time.
        LedgerFrom from{{}, start.stock};
        // Bounds the loop in case more never turns false: even one row a window needs no more
        // rounds than there are entries, and an empty ledger needs one.
        for (int guard = 0; guard <= full.entries.size() + 1; ++guard) {
            const RegisterPage::RowsWindow w =
                s.env.db([&](DatabaseHandle& db) { return readItemLedgerWindow(db, s.rice, from, window); });
            QVERIFY(w.allRows().size() <= window);
            read += w.allRows();
            // The flag must be true exactly while rows remain. When the last row fills its window
            // it has to be false already, so a reader is never sent to fetch an empty window.
            QCOMPARE(w.more, read.size() < full.entries.size());
            if (!w.more)
                break;
            // The next start is built from the row alone, as a caller that kept nothing but the
            // rows on show would have to do it.
            const std::optional<LedgerFrom> next = ledgerFromRow(w.allRows().last());
            QVERIFY(next);
            from = *next;
        }
        QCOMPARE(read.size(), full.entries.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            const LedgerEntry& e = full.entries.at(i);
            const Row& r = read.at(i);
            const QString at = QString("%1row %2 (%3)").arg(keptTables ? "" : "read from the lines: ").arg(i).arg(e.ref);
            // Checked apart from the text, because a null date and an empty one both read as an
            // empty string.
            QVERIFY2(r.value("date").isNull() == e.date.isNull(), qPrintable(at));
            QVERIFY2(r.value("date").toString() == e.date, qPrintable(at));
            QVERIFY2(r.value("type").toString() == e.type, qPrintable(at));
            QVERIFY2(r.value("ref").toString() == e.ref, qPrintable(at + " ref " + r.value("ref").toString()));
            QVERIFY2(r.value("in_qty").toDouble() == e.inQty, qPrintable(at));
            QVERIFY2(r.value("out_qty").toDouble() == e.outQty, qPrintable(at));
            const double balance = r.value("running_stock").toDouble();
            // Plain equality where the values allow it, since QCOMPARE on doubles accepts small
            // differences. The message prints 17 digits, enough to tell any two doubles apart.
            QVERIFY2(exact ? balance == e.runningStock : qAbs(balance - e.runningStock) < 1e-9,
                     qPrintable(at + QString(": %1 vs %2").arg(balance, 0, 'g', 17).arg(e.runningStock, 0, 'g', 17)));
        }
    }
}

void TestInventoryService::ledgerWindowRefusesLineWithoutBill()
{
    Store s;
    // No transaction has the id 777, so the line has neither a date nor a direction. The reads
    // throw instead of leaving it out, which would show a wrong stock without a word.
    s.env.insert("transaction_items", Row{{"transaction_id", 777}, {"product_id", s.rice}, {"quantity", 1.0}});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.env.db([&](DatabaseHandle& db) { return loadItemLedger(db, s.rice); }));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.env.db([&](DatabaseHandle& db) { return readLedgerStart(db, s.rice); }));
    // Another product's lines stay readable.
    QCOMPARE(s.env.db([&](DatabaseHandle& db) { return readLedgerStart(db, s.dal); }).stock, 0.0);
}

// The newest balance of quantities of at most 3 places is their exact sum
// (0.1 and 0.2 make 0.3, not 0.30000000000000004); other stored values are
// added up from the lines as they read.
void TestInventoryService::ledgerStartIsTheExactSum_data()
{
    // The three plain rows are expected as exact decimals. The others are added as doubles: 0.0001
    // + 0.0002 shows the rounding error in its last digit, and "abc" adds nothing, which leaves
    // 2.5.
    QTest::addColumn<QVariantList>("quantities"); // purchases of rice
    QTest::addColumn<QString>("shown");
    QTest::newRow("tenths") << QVariantList{0.1, 0.2} << "0.3";
    QTest::newRow("three places, signs") << QVariantList{1.005, 2.675, -0.001} << "3.679";
    QTest::newRow("whole numbers and none") << QVariantList{5, QVariant(), 7.0} << "12.0";
    QTest::newRow("a fourth place, read from the lines") << QVariantList{0.0001, 0.0002} << "0.00030000000000000003";
    QTest::newRow("letters, read from the lines") << QVariantList{"abc", 2.5} << "2.5";
    QTest::newRow("beyond a trillion, read from the lines") << QVariantList{2e12, 0.5} << "2000000000000.5";
}

// Compares printed text and not doubles, because QCOMPARE would accept 0.30000000000000004 as 0.3.
void TestInventoryService::ledgerStartIsTheExactSum()
{
    QFETCH(QVariantList, quantities);
    QFETCH(QString, shown);
    Store s;
    for (const QVariant& q : quantities) {
        const qint64 t = s.env.insert("transactions", Row{{"type", "Purchase"}, {"date", "2024-04-01"}});
        s.env.insert("transaction_items", Row{{"transaction_id", t}, {"product_id", s.rice}, {"quantity", q}});
    }
    const LedgerStart start = s.env.db([&](DatabaseHandle& db) { return readLedgerStart(db, s.rice); });
    QCOMPARE(Format::plain(start.stock), shown);
    const RegisterPage::RowsWindow w =
        s.env.db([&](DatabaseHandle& db) { return readItemLedgerWindow(db, s.rice, {{}, start.stock}, 10); });
    // Lines with a null or unreadable quantity are still listed; they merely move nothing. The
    // newest row must show the same stock as the start it was given.
    QCOMPARE(w.allRows().size(), quantities.size());
    QCOMPARE(Format::plain(w.allRows().first().value("running_stock")), shown);
}

// Each row's stock, newest first, is the window's starting stock less the
// movements of the newer rows of the window, added in row order as doubles
// (as SQL's SUM adds reals); the next window starts from the last row shown.
void TestInventoryService::ledgerWindowRunningStock_data()
{
    QTest::addColumn<QVariantList>("bills"); // type, quantity; oldest first
    QTest::addColumn<int>("window");
    QTest::addColumn<QVariantList>("stock"); // each row's running stock, newest first
    const QVariantList tenths{QVariantList{"Purchase", 0.1}, QVariantList{"Purchase", 0.2}, QVariantList{"Sale", 0.7},
                              QVariantList{"Purchase", 0.3}, QVariantList{"Sale_Return", 0.1}};
    // Oldest first the bills add up to 0.1 + 0.2 - 0.7 + 0.3 + 0.1 = 0. Going back from there, the
    // second row is 0 - 0.1 = -0.1, the third -0.1 - 0.3 = -0.4, and the fourth adds the sale of
    // 0.7 back, where the rounding first shows.
    const QVariantList tenthsStock{0.0, -0.1, -0.4, 0.29999999999999993, 0.09999999999999992};
    QTest::newRow("tenths, one window") << tenths << 10 << tenthsStock;
    QTest::newRow("tenths, windows of two") << tenths << 2 << tenthsStock;
    const QVariantList places{QVariantList{"Purchase", 1.005},  QVariantList{"Purchase_Return", 0.019},
                              QVariantList{"Sale", 2.675},      QVariantList{"Purchase", 12.345},
                              QVariantList{"Sale", 0.001},      QVariantList{"Purchase", 333.333}};
    QTest::newRow("three places, one window")
        << places << 10
        << QVariantList{343.988, 10.654999999999973, 10.655999999999949, -1.6890000000000782, 0.9859999999999332,
                        1.0049999999999386};
    // The first four balances equal those of the single window. The last two differ near the
    // fourteenth decimal, because the second window starts from the rounded -1.689 of row four and
    // begins its sum of movements afresh.
    QTest::newRow("three places, windows of four")
        << places << 4
        << QVariantList{343.988, 10.654999999999973, 10.655999999999949, -1.6890000000000782, 0.9859999999999216,
                        1.0049999999999215};
}

void TestInventoryService::ledgerWindowRunningStock()
{
    QFETCH(QVariantList, bills);
    QFETCH(int, window);
    QFETCH(QVariantList, stock);
    Store s;
    for (int i = 0; i < bills.size(); ++i) {
        const QVariantList b = bills.at(i).toList();
        // Two-digit days keep the text order of the dates equal to the order of the list, so the
        // last bill is the newest row.
        const qint64 t = s.env.insert("transactions", Row{{"type", b.at(0)},
                                                          {"date", QString("2024-04-%1").arg(i + 1, 2, 10, QChar('0'))},
                                                          {"invoice_no", QString("B-%1").arg(i)}});
        s.env.insert("transaction_items", Row{{"transaction_id", t}, {"product_id", s.rice}, {"quantity", b.at(1)}});
    }
    const LedgerStart start = s.env.db([&](DatabaseHandle& db) { return readLedgerStart(db, s.rice); });
    Rows read;
    LedgerFrom from{{}, start.stock};
    for (int guard = 0; guard <= bills.size(); ++guard) {
        const RegisterPage::RowsWindow w =
            s.env.db([&](DatabaseHandle& db) { return readItemLedgerWindow(db, s.rice, from, window); });
        read += w.allRows();
        if (!w.more)
            break;
        const std::optional<LedgerFrom> next = ledgerFromRow(w.allRows().last());
        QVERIFY(next);
        from = *next;
    }
    QCOMPARE(read.size(), stock.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const double shown = read.at(i).value("running_stock").toDouble();
        // Exact equality is the point of this test. The two expected lists for three places differ
        // by about 1e-14, which QCOMPARE's tolerance for doubles would not notice.
        QVERIFY2(shown == stock.at(i).toDouble(), qPrintable(QString("row %1: %2, not %3")
                                                                 .arg(i)
                                                                 .arg(shown, 0, 'g', 17)
                                                                 .arg(stock.at(i).toDouble(), 0, 'g', 17)));
    }
}

// ---- quantities and transfer checks -----------------------------------

void TestInventoryService::quantityCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // An empty problem means the text is accepted. Each refusal has its own wording: nothing
    // typed, a number that is not positive, and a text that is no usable number.
    QTest::newRow("empty") << "" << "Required";
    QTest::newRow("zero") << "0" << "Must be > 0";
    QTest::newRow("negative") << "-3" << "Must be > 0";
    QTest::newRow("not a number") << "abc" << "Enter a valid quantity";
    QTest::newRow("grouped") << "1,000" << "";
    QTest::newRow("decimal") << "2.5" << "";
    // A value that reads as a number can still be refused: the limit is 1000000000, itself
    // allowed, and whatever lies above it gets the same message as letters do.
    QTest::newRow("1e308") << "1e308" << "Enter a valid quantity";
    QTest::newRow("inf") << "inf" << "Enter a valid quantity";
    QTest::newRow("nan") << "nan" << "Enter a valid quantity";
    QTest::newRow("the bound itself") << "1000000000" << "";
    QTest::newRow("just over the bound") << "1000000000.001" << "Enter a valid quantity";
}

void TestInventoryService::quantityCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QCOMPARE(quantityProblem(text), problem);
}

void TestInventoryService::transferChecks_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<bool>("firstHasProduct");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("refusal");
    const QString both = "Please select both From and To Godowns.";
    // An invalid QVariant stands for a godown not chosen; the test then leaves the entry's field
    // unset.
    QTest::newRow("no source") << QVariant() << QVariant(2) << true << 1 << both;
    QTest::newRow("no destination") << QVariant(1) << QVariant() << true << 1 << both;
    QTest::newRow("same godown") << QVariant(2) << QVariant(2) << true << 1
                                 << "Source and Destination Godowns cannot be the same.";
    QTest::newRow("no lines") << QVariant(1) << QVariant(2) << true << 0
                              << "Please add at least one product to transfer.";
    // The entry has two lines and the second has a product, yet it is refused with the message for
    // an empty list, so it is the first line that decides. A later line without a product passes
    // this check and fails during the save.
    QTest::newRow("first without product") << QVariant(1) << QVariant(2) << false << 2
                                           << "Please add at least one product to transfer.";
    QTest::newRow("fine") << QVariant(1) << QVariant(2) << true << 1 << "";
}

// Each refusal is checked twice, from checkTransfer and from a real save, so the save cannot skip
// the check. After it the rice still has its single main row and no transfer was recorded.
void TestInventoryService::transferChecks()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(bool, firstHasProduct);
    QFETCH(int, lines);
    QFETCH(QString, refusal);
    Store s;
    TransferEntry e;
    if (from.isValid())
        e.fromGodownId = from.toLongLong();
    if (to.isValid())
        e.toGodownId = to.toLongLong();
    for (int i = 0; i < lines; ++i)
        e.lines.append(TransferLine{(i == 0 && !firstHasProduct) ? std::nullopt : std::optional<qint64>(s.rice), "1"});
    QCOMPARE(checkTransfer(e), refusal);
    if (refusal.isEmpty())
        return;
    const Outcome o = s.transfer(e);
    QVERIFY(o.isRefused());
    QCOMPARE(o.message, refusal);
    QCOMPARE(stockRows(s.env, s.rice), 1);
    QVERIFY(s.env.query("SELECT id FROM stock_transfers").isEmpty());
}

// ---- transfers ---------------------------------------------------------

void TestInventoryService::transferMovesGodownRows()
{
    Store s;
    s.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", s.south}, {"product_id", s.rice}, {"quantity", 5.0},
                                  {"avg_cost", 30.0}});
    // Two lines of one product: the second finds the row the first inserted.
    TransferEntry e{s.north, s.south, {{s.rice, "10"}, {s.dal, "4"}, {s.rice, "2.5"}}};
    const Outcome o = s.transfer(e);
    QVERIFY2(o.isDone(), qPrintable(o.message));

    QCOMPARE(stockOf(s.env, s.rice, s.north), -12.5);
    QCOMPARE(stockOf(s.env, s.rice, s.south), 17.5);
    QCOMPARE(stockOf(s.env, s.rice, 0), 40.0); // the main row is not a godown's
    QCOMPARE(stockOf(s.env, s.dal, s.north), -4.0);
    QCOMPARE(stockOf(s.env, s.dal, s.south), 4.0);
    const Rows inserted = s.env.query("SELECT avg_cost, last_updated FROM inventory WHERE product_id = ? AND branch_id = ?",
                                      {s.dal, s.south});
    // A row created by a transfer starts with a cost of 0 and the time of the transfer. The rice
    // row that already existed keeps its cost of 30, as checked next.
    QCOMPARE(inserted.first().value("avg_cost").toDouble(), 0.0);
    QCOMPARE(inserted.first().value("last_updated").toString(), QString("2026-03-01T10:00:00.000"));
    QCOMPARE(s.env.query("SELECT avg_cost FROM inventory WHERE product_id = ? AND branch_id = ?", {s.rice, s.south})
                 .first()
                 .value("avg_cost")
                 .toDouble(),
             30.0);

    // Available stock sums every row of the product.
    const Rows products = s.env.db([](DatabaseHandle& db) { return loadTransferProducts(db); });
    for (const Row& p : products)
        if (p.value("id").toLongLong() == s.rice)
            QCOMPARE(p.value("current_stock").toDouble(), 45.0);
}

// The first line is valid and could already have moved 10 Kg when the second one fails, so the
// save has to be all or nothing. The outcome is failed, not refused, because the check made
// beforehand looks no further than the first line.
void TestInventoryService::transferLaterLineWithoutProductChangesNothing()
{
    Store s;
    TransferEntry e{s.north, s.south, {{s.rice, "10"}, {std::nullopt, "1"}}};
    const Outcome o = s.transfer(e);
    QVERIFY(o.isFailed());
    QCOMPARE(stockRows(s.env, s.rice), 1);
    QVERIFY(s.env.query("SELECT id FROM stock_transfers").isEmpty());
    QVERIFY(s.env.query("SELECT id FROM stock_transfer_items").isEmpty());
}

void TestInventoryService::transferRegisterListsNewestFirst()
{
    Store s;
    // Both transfers are saved with the same time, so the date cannot decide which is newer; the
    // one saved later must still be listed first.
    QVERIFY(s.transfer(TransferEntry{s.north, s.south, {{s.rice, "10"}, {s.dal, "2.5"}}}).isDone());
    QVERIFY(s.transfer(TransferEntry{s.south, s.north, {{s.rice, "1"}}}).isDone());
    const QVector<TransferRecord> list = s.env.db([](DatabaseHandle& db) { return loadTransfers(db); });
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).fromGodown, QString("South Shed"));
    QCOMPARE(list.at(0).itemCount, 1);
    const TransferRecord& first = list.at(1);
    QCOMPARE(first.fromGodown, QString("North Yard"));
    QCOMPARE(first.toGodown, QString("South Shed"));
    QCOMPARE(first.userName, QString("Asha"));
    QCOMPARE(first.itemCount, 2);
    // The total adds the quantities over all lines whatever the product: 10 of rice and 2.5 of
    // dal.
    QCOMPARE(first.totalQty, 12.5);
    QCOMPARE(first.date, QString("2026-03-01T10:00:00.000"));
    QVERIFY(matchesTransferSearch(first, "north"));
    QVERIFY(matchesTransferSearch(first, "shed"));
    QVERIFY(!matchesTransferSearch(first, "east"));
}

// ---- adjustments -------------------------------------------------------

void TestInventoryService::adjustmentMovesMainRow_data()
{
    QTest::addColumn<bool>("withMainRow");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("expected");
    QTest::newRow("add to main row") << true << "Add" << "3" << 43.0;
    QTest::newRow("remove from main row") << true << "Subtract" << "2.5" << 37.5;
    // The dal has no main row, so the adjustment has to create one, starting from 0. Removing 2.5
    // then leaves -2.5, as stock may go negative here too.
    QTest::newRow("add without main row") << false << "Add" << "3" << 3.0;
    QTest::newRow("remove without main row") << false << "Subtract" << "2.5" << -2.5;
}

void TestInventoryService::adjustmentMovesMainRow()
{
    QFETCH(bool, withMainRow);
    QFETCH(QString, type);
    QFETCH(QString, quantity);
    QFETCH(double, expected);
    Store s;
    const qint64 product = withMainRow ? s.rice : s.dal;
    // A godown row stays as it is.
    s.env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", s.north}, {"product_id", product}, {"quantity", 7.0}});
    const Outcome o = s.adjust(AdjustmentEntry{product, type, quantity}, s.asha);
    QVERIFY2(o.isDone(), qPrintable(o.message));
    QCOMPARE(stockOf(s.env, product, 0), expected);
    QCOMPARE(stockOf(s.env, product, s.north), 7.0);
    // One godown row and one main row in all four cases: an existing main row is updated in place,
    // a missing one is inserted once.
    QCOMPARE(stockRows(s.env, product), 2);

    const Rows log = s.env.query("SELECT * FROM adjustments");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().value("type").toString(), type);
    // The log keeps the quantity as typed, without a sign; the direction is in the type alone.
    QCOMPARE(log.first().value("qty").toDouble(), Format::readNumber(quantity));
    QCOMPARE(log.first().value("user_id").toLongLong(), s.asha);
    QCOMPARE(log.first().value("date").toString(), QString("2026-03-01T10:00:00.000"));
}

void TestInventoryService::adjustmentChecks_data()
{
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("refusal");
    // Both the quantity and the product are missing here, and the quantity's message wins. This
    // fixes the order of the checks.
    QTest::newRow("empty quantity first") << false << "" << "Required";
    QTest::newRow("zero") << true << "0" << "Must be > 0";
    QTest::newRow("negative") << true << "-1" << "Must be > 0";
    QTest::newRow("text") << true << "lots" << "Enter a valid quantity";
    QTest::newRow("no product") << false << "2" << "Please select a product.";
}

void TestInventoryService::adjustmentChecks()
{
    QFETCH(bool, withProduct);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    Store s;
    AdjustmentEntry e;
    if (withProduct)
        e.productId = s.rice;
    e.quantityText = quantity;
    const Outcome o = s.adjust(e, s.asha);
    QVERIFY(o.isRefused());
    QCOMPARE(o.message, refusal);
    QCOMPARE(stockOf(s.env, s.rice, 0), 40.0);
    QVERIFY(s.env.query("SELECT id FROM adjustments").isEmpty());
}

// The log outlives what it refers to: an entry whose product was deleted is still listed, with a
// null name for the screen to replace.
void TestInventoryService::adjustmentLogNamesUser()
{
    Store s;
    QVERIFY(s.adjust(AdjustmentEntry{s.rice, "Subtract", "2.5"}, s.asha).isDone());
    QVERIFY(s.adjust(AdjustmentEntry{s.dal, "Add", "1"}, std::nullopt).isDone());
    // Deleted after the adjustment was saved, so the log entry is left pointing at a product that
    // no longer exists.
    s.env.exec(QString("DELETE FROM products WHERE id = %1").arg(s.dal));
    const Rows log = s.env.db([](DatabaseHandle& db) { return loadAdjustments(db); });
    QCOMPARE(log.size(), 2);
    const Row& newest = log.at(0);
    QVERIFY(newest.value("product_name").isNull()); // shown as "Unknown Product"
    QVERIFY(newest.value("user_name").isNull());    // shown as "-"
    const Row& rice = log.at(1);
    QCOMPARE(rice.value("product_name").toString(), QString("Basmati Rice"));
    QCOMPARE(rice.value("user_name").toString(), QString("Asha"));
    QCOMPARE(rice.value("unit").toString(), QString("Kg"));
    QCOMPARE(rice.value("type").toString(), QString("Subtract"));
    QVERIFY(matchesAdjustmentSearch(rice, "basmati"));
    QVERIFY(matchesAdjustmentSearch(rice, "asha"));
    // The entry without a user must not match through a null name.
    QVERIFY(!matchesAdjustmentSearch(newest, "asha"));
}

// Stock and log belong to one save. The trigger makes the log insert fail, and neither a changed
// quantity nor a new row may remain.
void TestInventoryService::failedLogWriteLeavesStockUntouched()
{
    Store s;
    s.env.exec("CREATE TRIGGER refuse_log BEFORE INSERT ON adjustments BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const Outcome o = s.adjust(AdjustmentEntry{s.rice, "Add", "3"}, s.asha);
    QVERIFY(o.isFailed());
    QVERIFY(o.message.contains("disk full"));
    QCOMPARE(stockOf(s.env, s.rice, 0), 40.0);
    // The same failure for a product without a main row: the row that the adjustment would have
    // created must be gone as well.
    const Outcome none = s.adjust(AdjustmentEntry{s.dal, "Add", "3"}, s.asha);
    QVERIFY(none.isFailed());
    QCOMPARE(stockRows(s.env, s.dal), 0);
}

// ---- batches -----------------------------------------------------------

void TestInventoryService::expiry_data()
{
    QTest::addColumn<QVariant>("expiry");
    QTest::addColumn<QVariant>("days");
    QTest::addColumn<QString>("status");
    // Loaded at 10:00 on 1 March 2026.
    QTest::newRow("yesterday") << QVariant("2026-02-28") << QVariant(-1) << "Expired";
    // Days are counted from 10:00 to midnight at the start of the expiry date, and the part day is
    // dropped towards zero. Today is -10 hours, which gives 0 and not -1, so goods expiring today
    // are not yet expired. Yesterday is -34 hours, which gives -1.
    QTest::newRow("today") << QVariant("2026-03-01") << QVariant(0) << "Expiring Soon";
    // Midnight is 14 hours away, less than a whole day, so tomorrow counts as 0 days too.
    QTest::newRow("tomorrow") << QVariant("2026-03-02") << QVariant(0) << "Expiring Soon";
    // The last day of the warning span: 30 days and 14 hours count as 30. One date later gives 31
    // and "Good".
    QTest::newRow("in 30 days") << QVariant("2026-04-01") << QVariant(30) << "Expiring Soon";
    QTest::newRow("in 31 days") << QVariant("2026-04-02") << QVariant(31) << "Good";
    QTest::newRow("long ago") << QVariant("2025-03-01") << QVariant(-365) << "Expired";
    // Without a readable date there is no day count at all, and the batch is treated as good. A
    // number is not taken for a date even when its digits look like one.
    QTest::newRow("no date") << QVariant() << QVariant() << "Good";
    QTest::newRow("empty") << QVariant("") << QVariant() << "Good";
    QTest::newRow("unreadable") << QVariant("soon") << QVariant() << "Good";
    QTest::newRow("not text") << QVariant(20260401) << QVariant() << "Good";
}

void TestInventoryService::expiry()
{
    QFETCH(QVariant, expiry);
    QFETCH(QVariant, days);
    QFETCH(QString, status);
    const Expiry e = expiryOf(expiry, kNow);
    QCOMPARE(e.status, status);
    // Whether there is a count is compared first, since 0 days and no count mean different things
    // and reading an empty optional would be undefined.
    QCOMPARE(e.days.has_value(), days.isValid());
    if (days.isValid())
        QCOMPARE(*e.days, days.toLongLong());
}

void TestInventoryService::batchChecks_data()
{
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no number") << true << "" << "5" << "Required";
    QTest::newRow("no quantity") << true << "B1" << "" << "Required";
    // With both the number and the product missing, the message for the required fields comes
    // first.
    QTest::newRow("required before product") << false << "" << "5" << "Required";
    QTest::newRow("no product") << false << "B1" << "5" << "Please select a product";
    // The check does not trim, so a number made of blanks counts as filled in.
    QTest::newRow("spaces pass") << true << "   " << "5" << "";
}

void TestInventoryService::batchChecks()
{
    QFETCH(bool, withProduct);
    QFETCH(QString, number);
    QFETCH(QString, quantity);
    QFETCH(QString, refusal);
    BatchEntry e;
    if (withProduct)
        e.productId = 1;
    e.batchNumber = number;
    e.quantityText = quantity;
    QCOMPARE(checkBatch(e), refusal);
}

void TestInventoryService::batchSaveAndRegister()
{
    Store s;
    auto save = [&](const BatchEntry& e) { return s.env.db([&](DatabaseHandle& db) { return saveBatch(db, e, 1); }); };
    // The blanks around the number are typed on purpose; the register must give back "LOT-7"
    // without them.
    QVERIFY(save(BatchEntry{s.rice, " LOT-7 ", "12.5", QDate(2026, 1, 10), QDate(2026, 2, 28)}).isDone());
    QVERIFY(save(BatchEntry{s.rice, "LOT-7", "7", std::nullopt, std::nullopt}).isDone()); // duplicates are kept
    QVERIFY(save(BatchEntry{9999, "X-1", "1", std::nullopt, QDate(2026, 5, 1)}).isDone());

    // The rows come back in the reverse of the order in which they were saved. The times to expiry
    // are worked out for the moment passed in, here kNow, and not taken from the stored rows.
    const Rows rows = s.env.db([](DatabaseHandle& db) { return loadBatches(db, kNow); });
    QCOMPARE(rows.size(), 3);
    const Row& orphan = rows.at(0);
    // An unknown product does not stop the save or hide the batch. Here the loader itself fills in
    // a name and a unit, whereas the adjustment log leaves them null.
    QCOMPARE(orphan.value("product_name").toString(), QString("Unknown"));
    QCOMPARE(orphan.value("unit").toString(), QString("Qty"));
    QCOMPARE(orphan.value("expiry_status").toString(), QString("Good"));
    const Row& noDates = rows.at(1);
    QVERIFY(noDates.value("expiry_date").isNull());
    QVERIFY(noDates.value("mfg_date").isNull());
    QVERIFY(noDates.value("days_to_expiry").isNull());
    QCOMPARE(noDates.value("current_stock").toDouble(), 7.0);
    const Row& first = rows.at(2);
    QCOMPARE(first.value("batch_number").toString(), QString("LOT-7"));
    QCOMPARE(first.value("current_stock").toDouble(), 12.5);
    QCOMPARE(first.value("mfg_date").toString(), QString("2026-01-10"));
    // 28 February is the "yesterday" of the expiry cases: -34 hours, so -1 day.
    QCOMPARE(first.value("days_to_expiry").toLongLong(), -1);
    QCOMPARE(first.value("expiry_status").toString(), QString("Expired"));
    QCOMPARE(first.value("product_name").toString(), QString("Basmati Rice"));

    QVERIFY(matchesBatchSearch(first, "lot-7"));
    QVERIFY(matchesBatchSearch(first, "basmati"));
    QVERIFY(!matchesBatchSearch(orphan, "lot"));
    // Batches never touch stock.
    QCOMPARE(stockRows(s.env, s.rice), 1);
    QCOMPARE(stockOf(s.env, s.rice, 0), 40.0);
}

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT macro has
// to be included at the end of the same file, after the class. Without it the class would not
// link.
QTEST_MAIN(TestInventoryService)
#include "tst_inventory_service.moc"
