/*
 * Runs moveStock against the inventory table of a fresh TestEnv. Each test inserts rows by hand,
 * makes one move inside env.db and reads the table back to see which row changed. The first test
 * has several rows that could be mistaken for the right one; the second has no row at branch 0 and
 * goes through both MissingStock choices, fed by its _data function. The rows of one test never
 * reach the next, since each builds its own TestEnv.
 */
#include "services/stock_moves.h"
#include "support/test_env.h"

#include <QtTest>

using namespace StockMoves;

namespace {

double stockOf(TestEnv& env, qint64 rowId)
{
    // The id must belong to a stored row, as first() is taken without a check for an empty result.
    return env.query("SELECT quantity FROM inventory WHERE id = ?", {rowId}).first().value("quantity").toDouble();
}

} // namespace

class TestStockMoves : public QObject {
    Q_OBJECT

private slots:
    void stockMovesOnlyTheMainRow()
    {
        TestEnv env;
        const qint64 godown = env.insert("inventory", Row{{"tenant_id", 1}, {"product_id", 5}, {"branch_id", 3},
                                                          {"quantity", 40.0}});
        const qint64 main = env.insert("inventory", Row{{"tenant_id", 1}, {"product_id", 5}, {"branch_id", 0},
                                                        {"quantity", 10.0}});
        // Same tenant, product and branch as the row before it, so only one of the two may take
        // the move: 10 - 4 = 6 there, while this one stays at 7.
        const qint64 second = env.insert("inventory", Row{{"tenant_id", 1}, {"product_id", 5}, {"branch_id", 0},
                                                          {"quantity", 7.0}});
        const qint64 otherTenant = env.insert("inventory", Row{{"tenant_id", 2}, {"product_id", 5},
                                                               {"quantity", 1.0}});
        QVERIFY(env.db([](DatabaseHandle& db) { return moveStock(db, 1, 5, -4, 99, MissingStock::Insert); }));
        QCOMPARE(stockOf(env, main), 6.0);
        QCOMPARE(stockOf(env, second), 7.0);
        QCOMPARE(stockOf(env, godown), 40.0);
        QCOMPARE(stockOf(env, otherTenant), 1.0);
        // MissingStock::Insert must add nothing when the row exists, so the count stays at the
        // four inserted above.
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM inventory").first().value("n").toInt(), 4);
        // The cost of an existing row is left alone.
        QCOMPARE(env.query("SELECT avg_cost FROM inventory WHERE id = ?", {main}).first().value("avg_cost").toDouble(),
                 0.0);
    }

    void missingStockRow_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("godownRow");
        // Serves as both the expected return value of moveStock and whether a branch 0 row exists
        // afterwards.
        QTest::addColumn<bool>("inserted");
        QTest::newRow("insert") << int(MissingStock::Insert) << false << true;
        QTest::newRow("insert beside a godown row") << int(MissingStock::Insert) << true << true;
        QTest::newRow("skip") << int(MissingStock::Skip) << false << false;
        QTest::newRow("skip beside a godown row") << int(MissingStock::Skip) << true << false;
    }
    void missingStockRow()
    {
        QFETCH(int, missing);
        QFETCH(bool, godownRow);
        QFETCH(bool, inserted);
        TestEnv env;
        if (godownRow)
            env.insert("inventory", Row{{"tenant_id", 1}, {"product_id", 9}, {"branch_id", 4}, {"quantity", 5.0}});
        const bool moved = env.db(
            [&](DatabaseHandle& db) { return moveStock(db, 1, 9, -2.5, 120, MissingStock(missing)); });
        QCOMPARE(moved, inserted);
        // Not filtered by tenant, so a row written under another tenant is still found and then
        // fails the tenant_id check below.
        const Rows main = env.query("SELECT * FROM inventory WHERE product_id = 9 AND branch_id = 0");
        QCOMPARE(main.size(), inserted ? 1 : 0);
        if (inserted) {
            QCOMPARE(main.first().value("quantity").toDouble(), -2.5);
            QCOMPARE(main.first().value("avg_cost").toDouble(), 120.0);
            QCOMPARE(main.first().value("tenant_id").toInt(), 1);
        }
        if (godownRow)
            QCOMPARE(env.query("SELECT quantity FROM inventory WHERE branch_id = 4").first().value("quantity").toDouble(),
                     5.0);
    }
};

QTEST_MAIN(TestStockMoves)
#include "tst_stock_moves.moc"
