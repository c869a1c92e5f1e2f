/*
 * Exercises the product service from typed form entries down to the stored rows. Pure functions
 * such as the unit list, the decimal reader and the row builder are called directly, while saves,
 * loads and deletes run against a TestEnv database that each such test creates for itself, so no
 * rows pass from one test to another. Most save tests start from the same rice entries, change the
 * fields under test, and then read the tables back with plain SQL rather than through the service.
 * Outcomes matter by kind: a refusal is a rule saying no, a failure is an error met on the way,
 * and both must leave the tables as they were.
 */
#include "services/api_service.h"
#include "services/product_service.h"
#include "support/product_oracle.h"
#include "support/test_env.h"

#include <QtTest>

using namespace ProductService;
using namespace ProductOracle;

namespace {

// Entries as a user might type them, with blanks around the name and HSN code so that a save shows
// the trimming. Wholesale price and commission are null strings, and category, brand and picture
// keep their defaults; newProductGetsOpeningStockRow relies on all of these to see what an
// unfilled field becomes in the table.
ProductEntries riceEntries()
{
    ProductEntries e;
    e.name = QStringLiteral("  Basmati Rice  ");
    e.hsnCode = QStringLiteral(" 1006 ");
    e.purchasePrice = QStringLiteral("40");
    e.wholesalePrice = QString();
    e.salePrice = QStringLiteral("55");
    e.mrp = QStringLiteral("60");
    e.gstRate = QStringLiteral("18");
    e.commissionRate = QString();
    e.openingStock = QStringLiteral("12.5");
    e.productType = QStringLiteral("General");
    e.unit = QStringLiteral("Kg");
    return e;
}

// Saves and hands back the product id. It throws when the save is not done, because QCOMPARE and
// QVERIFY leave with a plain return and so cannot be used in a function that returns a value.
// Tests that expect a refusal or a failure must call saveProduct directly.
qint64 save(DatabaseHandle& db, const ProductEntries& e, std::optional<qint64> editId = std::nullopt, qint64 tenant = 1)
{
    // The time is a constant so that last_updated on the stock row can be compared to the
    // millisecond.
    const Outcome saved = saveProduct(db, e, tenant, editId, QStringLiteral("2024-05-01T10:15:30.123"));
    if (!saved.isDone())
        throw DatabaseError(QStringLiteral("save not done: ") + saved.message);
    return saved.id;
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name, which then runs once per row, so the two must be renamed
// together.
class TestProductService : public QObject {
    Q_OBJECT
private slots:
    void unitList_data()
    {
        QTest::addColumn<QVariantList>("inUse");
        QTest::addColumn<QStringList>("expected");
        // These are already in the order buildUnitList returns. The comparison goes by character
        // code, so blanks come before capitals and capitals before small letters.
        const QStringList standard = {"Bag", "Box", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl"};
        QTest::newRow("none in use") << QVariantList{} << standard;
        // Units in use that are already standard add nothing, however often they occur.
        QTest::newRow("standard in use, no repeat") << QVariantList{"Kg", "Kg", "Bag"} << standard;
        // "kg" is not the same unit as "Kg" here. It stays as a ninth entry and lands last, since
        // a small k sorts after the capital Q of "Qtl".
        QTest::newRow("lower-case kg after every capital")
            << QVariantList{"kg"} << QStringList{"Bag", "Box", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl", "kg"};
        QTest::newRow("blanks only dropped, null dropped") << QVariantList{"   ", "", QVariant()} << standard;
        // The blank in front of " Tin" is kept, which puts it ahead of "Bag". Trimming it would
        // offer a unit that no longer equals the stored one.
        QTest::newRow("kept exactly as stored")
            << QVariantList{" Tin", "Dozen"}
            << QStringList{" Tin", "Bag", "Box", "Dozen", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl"};
        // Two equal "BAG" entries collapse to one, yet "Bag" stays beside it. "BAG" comes first
        // because capital A sorts before small a.
        QTest::newRow("case-sensitive repeats") << QVariantList{"BAG", "BAG"}
                                                << QStringList{"BAG", "Bag", "Box", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl"};
    }
    void unitList()
    {
        QFETCH(QVariantList, inUse);
        QFETCH(QStringList, expected);
        QCOMPARE(buildUnitList(inUse), expected);
    }

    // Takes the same rules through the products table: a unit of blanks and a null unit must drop
    // out of the list, and the stored "kg" must come back unchanged.
    void unitListFromDatabase()
    {
        TestEnv env;
        env.insert("products", {{"name", "A"}, {"unit", "kg"}});
        env.insert("products", {{"name", "B"}, {"unit", "  "}});
        env.insert("products", {{"name", "C"}, {"unit", QVariant()}});
        const QStringList units = env.db([](DatabaseHandle& db) { return loadUnitList(db); });
        // The extra parentheses keep the commas inside the braces from being taken as further
        // arguments of the macro.
        QCOMPARE(units, (QStringList{"Bag", "Box", "Gm", "Kg", "Ltr", "Meter", "Pcs", "Qtl", "kg"}));
    }

    // The comparison covers the order as well as the words, so moving an entry in the list fails
    // this test too.
    void fixedLists()
    {
        QCOMPARE(productTypes(), (QStringList{"General", "Finished Good", "Raw Material", "Consumable", "Service", "Seed",
                                              "Fertilizer", "Pesticide", "Crop/Yield"}));
    }

    void readDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        // For unreadable rows the 0.0 only fills the column; the test does not compare it.
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "18" << true << 18.0;
        QTest::newRow("fraction") << "5.5" << true << 5.5;
        QTest::newRow("blanks around") << "  12.5 " << true << 12.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        // Commas are dropped wherever they group the digits, so the western 1,000 and the Indian
        // 1,00,000.5 are both read, the latter as 100000.5.
        QTest::newRow("digit grouping") << "1,000" << true << 1000.0;
        QTest::newRow("lakh grouping") << "1,00,000.5" << true << 100000.5;
        // A text with letters among the digits must give no value at all, not the 5 it starts
        // with.
        QTest::newRow("letter O for zero") << "5O,OOO" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
    }
    void readDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        // The namespace has to be spelled out. Inside the class the plain name finds the test slot
        // readDecimal first, and that takes no argument.
        const auto d = ProductService::readDecimal(text);
        // Presence is compared first because reading the value of an empty optional is undefined.
        QCOMPARE(d.has_value(), readable);
        if (readable)
            QCOMPARE(*d, value);
    }

    // Blank entries: the optional prices become null, the others 0.
    void productRowNumbers_data()
    {
        // One entry goes into six fields, so each expected column stands for several cells:
        // purchase also covers sale price and MRP, wholesale also covers the commission rate, and
        // gst covers both tax columns.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVariant>("purchase");
        QTest::addColumn<QVariant>("wholesale");
        QTest::addColumn<QVariant>("gst");
        QTest::newRow("blank") << "" << QVariant(0.0) << QVariant() << QVariant(0.0);
        // At this level a text that is no number counts as blank. productRow does not refuse
        // anything; the bounds are tested through checkNumbers further down.
        QTest::newRow("unreadable") << "abc" << QVariant(0.0) << QVariant() << QVariant(0.0);
        QTest::newRow("number") << " 5.5 " << QVariant(5.5) << QVariant(5.5) << QVariant(5.5);
    }
    // Builds the row without a database, so what is compared is the value handed to the table and
    // not what a column type may turn it into.
    void productRowNumbers()
    {
        QFETCH(QString, entry);
        QFETCH(QVariant, purchase);
        QFETCH(QVariant, wholesale);
        QFETCH(QVariant, gst);
        ProductEntries e = riceEntries();
        e.purchasePrice = e.wholesalePrice = e.salePrice = e.mrp = e.gstRate = e.commissionRate = entry;
        const Row row = productRow(e, 1);
        QCOMPARE(row.value("purchase_price"), purchase);
        QCOMPARE(row.value("sale_price"), purchase);
        QCOMPARE(row.value("mrp"), purchase);
        // Nullness is compared on its own because an empty QVariant and a typed null need not be
        // equal. The values are compared only where one is expected.
        QCOMPARE(row.value("wholesale_price").isNull(), wholesale.isNull());
        QCOMPARE(row.value("commission_rate").isNull(), wholesale.isNull());
        if (!wholesale.isNull()) {
            QCOMPARE(row.value("wholesale_price"), wholesale);
            QCOMPARE(row.value("commission_rate"), wholesale);
        }
        // The single GST entry is written to two columns, and they must agree.
        QCOMPARE(row.value("default_gst_rate"), gst);
        QCOMPARE(row.value("tax_rate"), gst);
    }

    // Without an edit id the save inserts a product and one stock row beside it. Tenant 3 is used
    // because the helper's default is 1, so a tenant that was not passed on would show in either
    // table.
    void newProductGetsOpeningStockRow()
    {
        TestEnv env;
        const qint64 id = env.db([](DatabaseHandle& db) { return save(db, riceEntries(), std::nullopt, 3); });
        const Rows products = env.query("SELECT * FROM products WHERE id = ?", {id});
        QCOMPARE(products.size(), 1);
        const Row p = products.first();
        QCOMPARE(p.value("name").toString(), QString("Basmati Rice"));
        QCOMPARE(p.value("hsn_code").toString(), QString("1006"));
        QCOMPARE(p.value("default_gst_rate").toDouble(), 18.0);
        QCOMPARE(p.value("tax_rate").toDouble(), 18.0);
        // A price left blank is stored as null, which keeps "not given" apart from a price of 0.
        QVERIFY(p.value("wholesale_price").isNull());
        QVERIFY(p.value("commission_rate").isNull());
        QCOMPARE(p.value("min_stock_level").toDouble(), 0.0);
        // The two unfilled choices are stored differently: no category is 0, no brand is null.
        // Queries on these columns have to allow for both forms.
        QCOMPARE(p.value("category_id").toLongLong(), 0);
        QVERIFY(p.value("brand_id").isNull());
        QVERIFY(p.value("image").isNull());
        QCOMPARE(p.value("is_active").toLongLong(), 1);
        QCOMPARE(p.value("tenant_id").toLongLong(), 3);

        // The stock row is derived from the same entries: quantity 12.5 from the opening stock,
        // average cost 40 from the purchase price, branch 0 for the main stock. A later purchase
        // average starts from these two numbers.
        const Rows stock = env.query("SELECT * FROM inventory WHERE product_id = ?", {id});
        QCOMPARE(stock.size(), 1);
        QCOMPARE(stock.first().value("quantity").toDouble(), 12.5);
        QCOMPARE(stock.first().value("avg_cost").toDouble(), 40.0);
        QCOMPARE(stock.first().value("branch_id").toLongLong(), 0);
        QCOMPARE(stock.first().value("tenant_id").toLongLong(), 3);
        QCOMPARE(stock.first().value("last_updated").toString(), QString("2024-05-01T10:15:30.123"));
    }

    // An opening stock of 0 still gives the product its row, so a missing row and an empty stock
    // remain two different things.
    void zeroOpeningStockStillWritesRow()
    {
        TestEnv env;
        ProductEntries e = riceEntries();
        e.openingStock = QStringLiteral("0");
        const qint64 id = env.db([e](DatabaseHandle& db) { return save(db, e); });
        const Rows stock = env.query("SELECT quantity FROM inventory WHERE product_id = ?", {id});
        QCOMPARE(stock.size(), 1);
        QCOMPARE(stock.first().value("quantity").toDouble(), 0.0);
    }

    // The counterpart of the unfilled choices above: ids and the picture path that were given must
    // reach the product row unaltered.
    void choicesAndPictureStored()
    {
        TestEnv env;
        ProductEntries e = riceEntries();
        e.categoryId = 7;
        e.brandId = 9;
        e.image = QStringLiteral("/home/user/Pictures/rice.png");
        const qint64 id = env.db([e](DatabaseHandle& db) { return save(db, e); });
        const Row p = env.query("SELECT * FROM products WHERE id = ?", {id}).first();
        QCOMPARE(p.value("category_id").toLongLong(), 7);
        QCOMPARE(p.value("brand_id").toLongLong(), 9);
        QCOMPARE(p.value("image").toString(), QString("/home/user/Pictures/rice.png"));
    }

    // An edit rewrites the product row but leaves inventory alone. Opening stock is an entry for
    // new products; applying it again would wipe out the stock movements made since.
    void editLeavesStockUntouched()
    {
        TestEnv env;
        const qint64 id = env.db([](DatabaseHandle& db) { return save(db, riceEntries()); });
        // Puts values in the row that the edit has to overwrite. Afterwards the minimum stock is
        // back at 0 instead of 5 and the tenant is 2 instead of 9, which shows that these columns
        // are written on edit too.
        env.exec(QStringLiteral("UPDATE products SET min_stock_level = 5, is_active = 1, tenant_id = 9 WHERE id = %1").arg(id));
        ProductEntries e = riceEntries();
        // The new price of 99 must change the product but not the average cost, which stays at 40.
        // The 500 typed as opening stock must have no effect, so the quantity stays 12.5.
        e.purchasePrice = QStringLiteral("99");
        e.openingStock = QStringLiteral("500");
        e.name = QStringLiteral("Rice");
        QCOMPARE(env.db([e, id](DatabaseHandle& db) { return save(db, e, id, 2); }), id);

        // Read without a condition on the id, so an edit that inserted a second product would show
        // up in the count.
        const Rows products = env.query("SELECT * FROM products");
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.first().value("name").toString(), QString("Rice"));
        QCOMPARE(products.first().value("purchase_price").toDouble(), 99.0);
        QCOMPARE(products.first().value("min_stock_level").toDouble(), 0.0);
        QCOMPARE(products.first().value("tenant_id").toLongLong(), 2);
        const Rows stock = env.query("SELECT * FROM inventory WHERE product_id = ?", {id});
        QCOMPARE(stock.size(), 1);
        QCOMPARE(stock.first().value("quantity").toDouble(), 12.5);
        QCOMPARE(stock.first().value("avg_cost").toDouble(), 40.0);
    }

    // Editing an id that no product has must fail and must not fall back to an insert. The check
    // that products is still empty covers that fallback.
    void editOfMissingProductFails()
    {
        TestEnv env;
        const Outcome o = env.db([](DatabaseHandle& db) {
            // Calls the service directly because the save helper would throw before the outcome
            // could be looked at.
            return saveProduct(db, riceEntries(), 1, 4242, QStringLiteral("2024-05-01T10:15:30.123"));
        });
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QStringLiteral("Error: No product with id 4242"));
        QCOMPARE(env.query("SELECT id FROM products").size(), 0);
    }

    // A failing stock row takes the product back with it.
    void failedSaveWritesNothing()
    {
        TestEnv env;
        // With the table gone the stock row cannot be written, although the product itself could
        // be.
        env.exec("DROP TABLE inventory");
        const Outcome o = env.db([](DatabaseHandle& db) {
            return saveProduct(db, riceEntries(), 1, std::nullopt, QStringLiteral("2024-05-01T10:15:30.123"));
        });
        QVERIFY(o.isFailed());
        // Only the prefix is compared, as the text after it comes from the error met.
        QVERIFY2(o.message.startsWith(QStringLiteral("Error: ")), qPrintable(o.message));
        QCOMPARE(env.query("SELECT id FROM products").size(), 0);
    }

    // Checks order, joins and columns of the register. Rows run from the highest id down, so the
    // last product inserted comes first, and a product whose category or brand cannot be found is
    // still listed, with a null name in place of it.
    void registerJoinsNamesAndListsActiveOnly()
    {
        TestEnv env;
        const qint64 cat = env.insert("product_categories", {{"name", "Rice Grains"}, {"type", "Raw_Crop"}});
        const qint64 brand = env.insert("product_brands", {{"name", "Blue Leaf"}});
        const qint64 a = env.insert("products", {{"name", "Old"}, {"is_active", 1}, {"category_id", 0}});
        // Four products are inserted and three are expected; this inactive one is the difference.
        env.insert("products", {{"name", "Hidden"}, {"is_active", 0}});
        const qint64 c = env.insert("products", {{"name", "New"}, {"is_active", 1}, {"category_id", cat}, {"brand_id", brand}});
        // No brand has the id 777. An inner join would drop the product from the register, so the
        // test expects the row with a null brand name.
        const qint64 d = env.insert("products", {{"name", "Lost brand"}, {"is_active", 1}, {"brand_id", 777}});

        const Rows rows = env.db([](DatabaseHandle& db) { return loadRegister(db); });
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).value("id").toLongLong(), d);
        QCOMPARE(rows.at(1).value("id").toLongLong(), c);
        QCOMPARE(rows.at(2).value("id").toLongLong(), a);
        QCOMPARE(rows.at(1).value("category_name").toString(), QString("Rice Grains"));
        QCOMPARE(rows.at(1).value("brand_name").toString(), QString("Blue Leaf"));
        QVERIFY(rows.at(0).value("brand_name").isNull());
        QVERIFY(rows.at(2).value("category_name").isNull());
        QVERIFY(rows.at(1).contains("hsn_code"));
        // Only the shown columns; the form reads the whole product by id.
        QVERIFY(!rows.at(1).contains("purchase_price"));
        // loadProduct gives the columns the register leaves out together with the joined names,
        // and an empty optional when the id is unknown.
        const std::optional<Row> full = env.db([c](DatabaseHandle& db) { return loadProduct(db, c); });
        QVERIFY(full);
        QVERIFY(full->contains("purchase_price"));
        QCOMPARE(full->value("brand_name").toString(), QString("Blue Leaf"));
        QVERIFY(!env.db([](DatabaseHandle& db) { return loadProduct(db, 999999); }));
    }

    // A window of the register, searched or not: the rows, their order, whether
    // more follow, and every cell as stored (its type too: a text, a real, a
    // null), over names repeated, unnamed, long and in Devanagari.
    void registerWindowCells_data()
    {
        QTest::addColumn<QString>("search");
        // Holds a label and not an id, since the products are inserted only when the test itself
        // runs and the ids do not exist yet.
        QTest::addColumn<QString>("below"); // the product the window starts below, or none
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("more");
        // The reverse of the order of insertion, without "hidden", which is inactive. All expected
        // lists below are parts of this order.
        const QStringList all{"seed", "unnamed", "long", "hindi", "twin", "plain"};
        QTest::newRow("first window, more follow") << "" << "" << 2 << QStringList{"seed", "unnamed"} << true;
        // The window starts strictly below the named product: "unnamed" itself is not repeated,
        // and twin and plain still follow after these two.
        QTest::newRow("below a product") << "" << "unnamed" << 2 << QStringList{"long", "hindi"} << true;
        // A full window does not prove that more rows follow. Below "hindi" come the inactive
        // product, twin and plain, so two rows fill the limit and nothing is left.
        QTest::newRow("last window filled exactly") << "" << "hindi" << 2 << QStringList{"twin", "plain"} << false;
        QTest::newRow("below the oldest") << "" << "plain" << 2 << QStringList{} << false;
        QTest::newRow("whole register") << "" << "" << 50 << all << false;
        // A limit of 0 is raised to one row, so the caller still moves forward through the
        // register.
        QTest::newRow("window of one") << "" << "" << 0 << QStringList{"seed"} << true;
        // The search ignores case. "Basmati Hidden" matches the text as well but must stay out
        // because it is inactive.
        QTest::newRow("name, few candidates") << "BASMATI" << "" << 50 << QStringList{"twin", "plain"} << false;
        QTest::newRow("name, window full") << "basmati" << "" << 1 << QStringList{"twin"} << true;
        QTest::newRow("name, below a match") << "basmati" << "twin" << 5 << QStringList{"plain"} << false;
        // Neither product has "flour" in its name; both are found by the name of their category.
        // One of them has a null name, which must not keep it from matching.
        QTest::newRow("category") << "flour" << "" << 50 << QStringList{"unnamed", "long"} << false;
        QTest::newRow("HSN") << "1006" << "" << 50 << QStringList{"seed", "twin", "plain"} << false;
        // twin and plain match by name, seed by its category "Rice Grains". "hindi" has "rice.png"
        // in its picture path and is not expected, so the path is not part of what is searched.
        QTest::newRow("two letters, read through") << "ri" << "" << 50 << QStringList{"seed", "twin", "plain"} << false;
        QTest::newRow("Devanagari") << "चावल" << "" << 50 << QStringList{"hindi"} << false;
        QTest::newRow("nothing matches") << "zzzz" << "" << 50 << QStringList{} << false;
    }
    void registerWindowCells()
    {
        QFETCH(QString, search);
        QFETCH(QString, below);
        QFETCH(int, limit);
        QFETCH(QStringList, rows);
        QFETCH(bool, more);
        TestEnv env;
        const qint64 rice = env.insert("product_categories", {{"name", "Rice Grains"}, {"type", "Raw_Crop"}});
        const qint64 flour = env.insert("product_categories", {{"name", "Flour"}, {"type", "Raw_Crop"}});
        const qint64 leaf = env.insert("product_brands", {{"name", "Blue Leaf"}});
        const QString longName = QStringLiteral("Whole wheat atta, stone ground, fifty kilogram sack for the shop counter");
        // Each product as inserted and the register's cells for it: name,
        // image, hsn_code, unit, default_gst_rate, category_name, brand_name.
        struct Product {
            QString label;
            Row row;
            QVariantList cells;
        };
        // The order of this list decides the ids and with them the order of the register, so a
        // product added here changes the expected windows above. "hidden" has no cells because no
        // window may show it. The whole rates are inserted as integers yet expected back as reals,
        // while "n/a" has to stay a text.
        const QList<Product> products{
            {"plain",
             {{"name", "Basmati Rice"}, {"hsn_code", "1006"}, {"unit", "Kg"}, {"default_gst_rate", 5},
              {"category_id", rice}, {"brand_id", leaf}},
             {"Basmati Rice", QVariant(), "1006", "Kg", 5.0, "Rice Grains", "Blue Leaf"}},
            {"twin",
             {{"name", "Basmati Rice"}, {"hsn_code", "1006"}, {"unit", "Kg"}, {"default_gst_rate", 5}, {"category_id", rice}},
             {"Basmati Rice", QVariant(), "1006", "Kg", 5.0, "Rice Grains", QVariant()}},
            {"hidden", {{"name", "Basmati Hidden"}, {"hsn_code", "1006"}, {"is_active", 0}, {"category_id", rice}}, {}},
            {"hindi",
             {{"name", "बासमती चावल"}, {"hsn_code", ""}, {"unit", "Bag"}, {"default_gst_rate", 0.125},
              {"category_id", 0}, {"brand_id", 777}, {"image", "/home/shop/pictures/rice.png"}},
             {"बासमती चावल", "/home/shop/pictures/rice.png", "", "Bag", 0.125, QVariant(), QVariant()}},
            {"long",
             {{"name", longName}, {"hsn_code", "1101"}, {"default_gst_rate", 18}, {"category_id", flour}, {"brand_id", leaf}},
             {longName, QVariant(), "1101", QVariant(), 18.0, "Flour", "Blue Leaf"}},
            {"unnamed",
             {{"name", QVariant()}, {"unit", "Pcs"}, {"default_gst_rate", "n/a"}, {"category_id", flour}},
             {QVariant(), QVariant(), QVariant(), "Pcs", "n/a", "Flour", QVariant()}},
            {"seed",
             {{"name", "Paddy Seed"}, {"hsn_code", "1006"}, {"unit", "Kg"}, {"default_gst_rate", 12.5},
              {"category_id", rice}, {"image", ""}},
             {"Paddy Seed", "", "1006", "Kg", 12.5, "Rice Grains", QVariant()}},
        };
        QHash<QString, qint64> ids;
        QHash<QString, QVariantList> cells;
        for (const Product& p : products) {
            // Works on a copy so that is_active can be added. Products are active unless their own
            // row says otherwise, as "hidden" does.
            Row row = p.row;
            if (!row.contains("is_active"))
                row.insert("is_active", 1);
            ids.insert(p.label, env.insert("products", row));
            cells.insert(p.label, p.cells);
        }

        // An empty label means no starting point, so the window begins at the newest product.
        const std::optional<qint64> before = below.isEmpty() ? std::nullopt : std::optional<qint64>(ids.value(below));
        const RegisterPage::Window w =
            env.db([&](DatabaseHandle& db) { return loadRegisterPage(db, search, before, limit); });
        // The positions matter as much as the names: the id is at column 0 and the cells below are
        // compared by index.
        QCOMPARE(w.rows.columns(), (QStringList{"id", "name", "image", "hsn_code", "unit", "default_gst_rate",
                                                "category_name", "brand_name"}));
        // Checked before the loop, which reads the window by the index of the expected rows.
        QCOMPARE(w.rows.size(), rows.size());
        QCOMPARE(w.more, more);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QString& label = rows.at(r);
            const QVariant id = w.rows.at(r, 0);
            QCOMPARE(id.typeId(), QMetaType::LongLong);
            QCOMPARE(id.toLongLong(), ids.value(label));
            const QVariantList& expected = cells.value(label);
            for (int c = 1; c < w.rows.columnCount(); ++c) {
                const QVariant got = w.rows.at(r, c);
                // The expected cells leave out the id, hence the shift by one. Column 5,
                // default_gst_rate, is compared with expected cell 4.
                const QVariant want = expected.at(c - 1);
                const QString where = label + " " + w.rows.columns().at(c);
                // An empty text and a null are different results: the picture of "seed" is stored
                // as "" while that of "plain" is null. Equal nullness is settled first, then nulls
                // are skipped since they have no type or value to compare.
                QVERIFY2(got.isNull() == want.isNull(), qPrintable(where));
                if (want.isNull())
                    continue;
                // Only two types are allowed here. Where a real is expected a real must come back,
                // and anything else must be a text, so 18 returned as a text would fail even if it
                // looked right on screen.
                QVERIFY2(got.typeId() == (want.typeId() == QMetaType::Double ? QMetaType::Double : QMetaType::QString),
                         qPrintable(where + " is " + got.typeName()));
                QVERIFY2(got == want, qPrintable(where + ": " + got.toString()));
            }
        }
    }

    // Each table that names a product refuses its delete.
    void productDeleteRefused_data()
    {
        // The table name is the parameter, so another table that refers to products can be covered
        // by one more row, provided it has product_id and quantity columns.
        QTest::addColumn<QString>("table");
        QTest::newRow("sale line") << "transaction_items";
        QTest::newRow("order line") << "order_items";
    }
    void productDeleteRefused()
    {
        QFETCH(QString, table);
        TestEnv env;
        const qint64 id = env.db([](DatabaseHandle& db) { return save(db, riceEntries()); });
        env.insert(table, {{"product_id", id}, {"quantity", 1}});
        const Outcome refused = env.db([id](DatabaseHandle& db) { return deleteProduct(db, id); });
        // Being in use is a rule and not an error, so the outcome must be a refusal with the
        // service's own message, and neither the product nor its stock row may be gone.
        QVERIFY(refused.isRefused());
        QCOMPARE(refused.message, QString(kProductInUseMessage));
        QCOMPARE(env.query("SELECT id FROM products").size(), 1);
        QCOMPARE(env.query("SELECT id FROM inventory").size(), 1);
    }

    // Deleting a product takes its stock rows along, whichever branch or tenant they belong to.
    // Here three go: the opening row and the two added below.
    void productDeleteRemovesEveryStockRow()
    {
        TestEnv env;
        const qint64 id = env.db([](DatabaseHandle& db) { return save(db, riceEntries()); });
        const qint64 other = env.db([](DatabaseHandle& db) { return save(db, riceEntries()); });
        env.insert("inventory", {{"product_id", id}, {"branch_id", 4}, {"tenant_id", 1}, {"quantity", 3}});
        // Another tenant and a negative quantity, neither of which may keep the row alive.
        env.insert("inventory", {{"product_id", id}, {"branch_id", 5}, {"tenant_id", 2}, {"quantity", -1}});
        // A sale line for the other product must not hold this one back, so the check has to go by
        // product id and not by whether the table has lines.
        env.insert("transaction_items", {{"product_id", other}});
        QVERIFY(env.db([id](DatabaseHandle& db) { return deleteProduct(db, id); }).isDone());
        QCOMPARE(env.query("SELECT id FROM products WHERE id = ?", {id}).size(), 0);
        QCOMPARE(env.query("SELECT id FROM inventory WHERE product_id = ?", {id}).size(), 0);
        QCOMPARE(env.query("SELECT id FROM inventory WHERE product_id = ?", {other}).size(), 1);
    }

    // One product refers to both a category and a brand, so each kind has an entry that is refused
    // and one that can go. The counts at the end are exact because both tables start empty.
    void categoryAndBrandDeleteChecks()
    {
        TestEnv env;
        const qint64 used = env.insert("product_categories", {{"name", "Used"}, {"type", "Raw_Crop"}});
        const qint64 free = env.insert("product_categories", {{"name", "Free"}, {"type", "Byproduct"}});
        const qint64 usedBrand = env.insert("product_brands", {{"name", "Used"}});
        const qint64 freeBrand = env.insert("product_brands", {{"name", "Free"}});
        env.insert("products", {{"name", "P"}, {"category_id", used}, {"brand_id", usedBrand}});

        Outcome r = env.db([used](DatabaseHandle& db) { return deleteCategory(db, used); });
        QVERIFY(r.isRefused());
        // Categories and brands give this short text, unlike products and godowns, which have
        // messages of their own.
        QCOMPARE(r.message, QString("Delete failed"));
        r = env.db([free](DatabaseHandle& db) { return deleteCategory(db, free); });
        QVERIFY(r.isDone());
        QCOMPARE(env.query("SELECT id FROM product_categories").size(), 1);

        r = env.db([usedBrand](DatabaseHandle& db) { return deleteBrand(db, usedBrand); });
        QVERIFY(r.isRefused());
        QCOMPARE(r.message, QString("Delete failed"));
        r = env.db([freeBrand](DatabaseHandle& db) { return deleteBrand(db, freeBrand); });
        QVERIFY(r.isDone());
        QCOMPARE(env.query("SELECT name FROM product_brands").size(), 1);
    }

    // A godown goes only when none of its stock rows holds a quantity.
    void godownDeleteCheck_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("stock held") << 4.0 << false;
        // Stock below zero is still a quantity on record, so the check must be for a value other
        // than 0 and not for one above 0.
        QTest::newRow("negative stock") << -2.0 << false;
        QTest::newRow("empty rows") << 0.0 << true;
    }
    void godownDeleteCheck()
    {
        QFETCH(double, quantity);
        QFETCH(bool, deleted);
        TestEnv env;
        const qint64 g = env.insert("godowns", {{"name", "Main Yard"}, {"is_active", 1}});
        env.insert("inventory", {{"product_id", 1}, {"branch_id", g}, {"quantity", quantity}});
        // Stock of the main branch (0) never holds a godown.
        env.insert("inventory", {{"product_id", 1}, {"branch_id", 0}, {"quantity", 50}});
        const Outcome r = env.db([g](DatabaseHandle& db) { return deleteGodown(db, g); });
        QCOMPARE(r.isDone(), deleted);
        // The godown must be gone exactly when the delete reports done, so one comparison covers
        // both the kept and the deleted case.
        QCOMPARE(env.query("SELECT id FROM godowns").isEmpty(), deleted);
        if (!deleted)
            QCOMPARE(r.message, QString(kGodownHoldsStockMessage));
    }

    // The bills read the charge catalogue through mandi_charges.
    void mandiChargesViewIsTheCatalogue()
    {
        // mandi_charges must give the same rows and columns as charges. The view is read with a
        // star on purpose, so a column added to or missing from it breaks the comparison.
        TestEnv env;
        env.insert("charges", {{"name", "Gunny"}, {"type", "Deduction"}, {"value_type", "Per_Bag"},
                               {"default_value", 7.5}, {"is_active", 0}});
        const Rows charges =
            env.query("SELECT id, name, type, value_type, default_value, is_active FROM charges ORDER BY id");
        const Rows view = env.query("SELECT * FROM mandi_charges ORDER BY id");
        // Five or more charges must be there besides the one inserted above, so the comparison
        // does not run on a nearly empty table.
        QVERIFY(charges.size() >= 6);
        QCOMPARE(view, charges);
        QCOMPARE(env.db([](DatabaseHandle& db) { return db.columns("mandi_charges"); }),
                 (QStringList{"id", "name", "type", "value_type", "default_value", "is_active"}));
        // The charge added here is the single inactive one, which shows both that the view does
        // not filter on is_active and that the others present are active.
        const Rows inactive = env.query("SELECT name, type, default_value FROM mandi_charges WHERE is_active = 0");
        QCOMPARE(inactive.size(), 1);
        QCOMPARE(inactive.first().value("type").toString(), QString("Deduction"));
        QCOMPARE(inactive.first().value("default_value").toDouble(), 7.5);
        for (const Row& r : view)
            QVERIFY(r.value("type") == "Addition" || r.value("type") == "Deduction");
    }

    // Prices, rates and the opening stock out of their bounds are refused
    // and nothing is written.
    void outOfBoundNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("sale price 1e308") << "sale" << "1e308" << "Enter a valid rate";
        QTest::newRow("purchase price inf") << "purchase" << "inf" << "Enter a valid rate";
        QTest::newRow("mrp nan") << "mrp" << "nan" << "Enter a valid rate";
        QTest::newRow("gst 1e999") << "gst" << "1e999" << "Enter a valid rate";
        QTest::newRow("opening stock inf") << "opening" << "inf" << "Enter a valid quantity";
        // One above 1,000,000,000. The test also sets a price of 5000, so the stock value is out
        // of bounds as well, and the expected text shows that the quantity is judged first.
        QTest::newRow("opening stock beyond the bound") << "opening" << "1000000001" << "Enter a valid quantity";
        // Quantity and price each pass on their own, but 999,999,999 x 5,000 is 4,999,999,995,000.
        // The empty message is a marker that the test replaces with the text for amounts.
        QTest::newRow("opening stock value beyond the amount bound") << "opening" << "999999999" << "";
    }
    void outOfBoundNumbersAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestEnv env;
        ProductEntries e = riceEntries();
        // One field is changed per row and the rest stay as in the rice entries, so the refusal
        // can come from nothing else. The opening stock rows are the exception, as they set the
        // purchase price too.
        if (field == QLatin1String("sale"))
            e.salePrice = typed;
        if (field == QLatin1String("purchase"))
            e.purchasePrice = typed;
        if (field == QLatin1String("mrp"))
            e.mrp = typed;
        if (field == QLatin1String("gst"))
            e.gstRate = typed;
        if (field == QLatin1String("opening")) {
            e.openingStock = typed;
            e.purchasePrice = QStringLiteral("5000"); // 999,999,999 x 5,000 is beyond ₹1,000,000,000,000
        }
        const QString expected = message.isEmpty() ? QStringLiteral("Enter a valid amount") : message;
        // checkNumbers and saveProduct must give the same text, so a form that checks beforehand
        // shows what the save would say.
        QCOMPARE(checkNumbers(e), expected);
        const qint64 products = env.query("SELECT COUNT(*) AS n FROM products").first().value("n").toLongLong();
        const Outcome o = env.db([e](DatabaseHandle& db) {
            return saveProduct(db, e, 1, std::nullopt, QStringLiteral("2024-05-01T10:15:30.123"));
        });
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, expected);
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM products").first().value("n").toLongLong(), products);
        // The stock table is checked as well, since a save writes to both.
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM inventory").first().value("n").toLongLong(), qint64(0));
    }
};

// Supplies main and runs the slots. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file and its generated code has to be compiled along with it.
QTEST_MAIN(TestProductService)
#include "tst_product_service.moc"
