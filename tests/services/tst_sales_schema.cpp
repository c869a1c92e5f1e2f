/*
 * Checks rules that the shipped database holds by itself, by writing rows directly and reading
 * back what the schema made of them. A bill goes into transactions alone, and the tests then look
 * for its copy in sales or purchases, which no test inserts into. Later tests cover starting
 * values, null and repeated values, and the shape of one view and one table. Each run builds its
 * own TestEnv, and the expected counts, such as one sale after one insert, hold only if it starts
 * without documents.
 */
#include "services/api_service.h"
#include "support/test_env.h"

#include <QtTest>

// The document tables as the pre-built database ships them: the mirror rows
// of sales and purchases, the in-place columns, and the charge view.
class TestSalesSchema : public QObject {
    Q_OBJECT
private slots:
    void mirrorFollowsBill_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mirror");
        QTest::addColumn<int>("isPos");
        QTest::newRow("sale") << "Sale" << "sales" << 0;
        // Differs from the row above only in is_pos, and must land in the same mirror.
        QTest::newRow("pos sale") << "Sale" << "sales" << 1;
        QTest::newRow("purchase") << "Purchase" << "purchases" << 0;
    }
    void mirrorFollowsBill()
    {
        QFETCH(QString, type);
        QFETCH(QString, mirror);
        QFETCH(int, isPos);
        TestEnv env;
        // The figures agree with each other: 950 after discount plus two taxes of 25.5 makes 1001.
        // igst_amount is left out, and the mirror must read zero for it.
        const qint64 id = env.insert("transactions", Row{{"type", type},
                                                         {"is_pos", isPos},
                                                         {"account_id", 7},
                                                         {"date", "2026-01-05"},
                                                         {"invoice_no", "INV-1"},
                                                         {"subtotal", 1000.0},
                                                         {"discount_amount", 50.0},
                                                         {"cgst_amount", 25.5},
                                                         {"sgst_amount", 25.5},
                                                         {"total_amount", 1001.0}});
        Rows rows = env.query(QStringLiteral("SELECT * FROM %1").arg(mirror));
        QCOMPARE(rows.size(), 1);
        // The mirror row shares the bill's id, so the statements below can address both rows with
        // one number.
        QCOMPARE(rows[0].value("id").toLongLong(), id);
        QCOMPARE(rows[0].value("account_id").toInt(), 7);
        QCOMPARE(rows[0].value("date").toString(), QString("2026-01-05"));
        QCOMPARE(rows[0].value("invoice_no").toString(), QString("INV-1"));
        // The mirror's subtotal is net of the discount, unlike the bill's own: 1000 - 50 = 950.
        QCOMPARE(rows[0].value("subtotal").toDouble(), 950.0);  // taxable value
        QCOMPARE(rows[0].value("cgst_amount").toDouble(), 25.5);
        QCOMPARE(rows[0].value("igst_amount").toDouble(), 0.0);
        QCOMPARE(rows[0].value("total_amount").toDouble(), 1001.0);

        // These two columns are written on the mirror alone and have no source in the bill. A sync
        // that deleted and re-inserted the row would lose them, and the checks after the next
        // update would fail.
        if (mirror == "sales")
            env.exec(QStringLiteral("UPDATE sales SET eway_bill_no = '123456789012', vehicle_no = 'MH12' WHERE id = %1")
                         .arg(id));
        // With the discount now 0, the taxable value is the full 2000; a stale discount of 50
        // would show up as 1950.
        env.exec(QStringLiteral("UPDATE transactions SET account_id = 8, subtotal = 2000, discount_amount = 0, "
                                "total_amount = 2100, invoice_no = 'INV-2' WHERE id = %1")
                     .arg(id));
        rows = env.query(QStringLiteral("SELECT * FROM %1").arg(mirror));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("account_id").toInt(), 8);
        QCOMPARE(rows[0].value("subtotal").toDouble(), 2000.0);
        QCOMPARE(rows[0].value("total_amount").toDouble(), 2100.0);
        QCOMPARE(rows[0].value("invoice_no").toString(), QString("INV-2"));
        if (mirror == "sales") {
            QCOMPARE(rows[0].value("eway_bill_no").toString(), QString("123456789012"));
            QCOMPARE(rows[0].value("vehicle_no").toString(), QString("MH12"));
        }

        env.exec(QStringLiteral("DELETE FROM transactions WHERE id = %1").arg(id));
        QVERIFY(env.query(QStringLiteral("SELECT id FROM %1").arg(mirror)).isEmpty());
    }

    // Return notes get no row in either mirror, while changing a bill's type takes its row out of
    // one mirror and puts it in the other.
    void notesAndRetypeLeaveMirrors()
    {
        TestEnv env;
        env.insert("transactions", Row{{"type", "Sale_Return"}, {"total_amount", 10.0}});
        env.insert("transactions", Row{{"type", "Purchase_Return"}, {"total_amount", 10.0}});
        QVERIFY(env.query("SELECT id FROM sales UNION ALL SELECT id FROM purchases").isEmpty());

        const qint64 id = env.insert("transactions", Row{{"type", "Sale"}, {"total_amount", 10.0}});
        env.exec(QStringLiteral("UPDATE transactions SET type = 'Purchase' WHERE id = %1").arg(id));
        QVERIFY(env.query("SELECT id FROM sales").isEmpty());
        QCOMPARE(env.query("SELECT id FROM purchases").size(), 1);
    }

    // Plants 99 in the mirror as a marker that differs from the bill's 10. If an update of
    // amount_paid alone rewrote the mirror, the 99 would turn back into 10.
    void amountPaidUpdateLeavesMirrorAlone()
    {
        TestEnv env;
        const qint64 id = env.insert("transactions", Row{{"type", "Sale"}, {"total_amount", 10.0}});
        env.exec(QStringLiteral("UPDATE sales SET total_amount = 99 WHERE id = %1").arg(id));
        env.exec(QStringLiteral("UPDATE transactions SET amount_paid = amount_paid + 5 WHERE id = %1").arg(id));
        QCOMPARE(env.query("SELECT total_amount FROM sales").first().value("total_amount").toDouble(), 99.0);
        QCOMPARE(env.query("SELECT amount_paid FROM transactions").first().value("amount_paid").toDouble(), 5.0);
    }

    void inPlaceColumnsStartAtZero_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("column");
        QTest::newRow("amount_paid") << "transactions" << Row{{"type", "Sale"}} << "amount_paid";
        QTest::newRow("stock quantity") << "inventory" << Row{{"product_id", 1}} << "quantity";
        QTest::newRow("balance") << "accounts" << Row{{"name", "A"}, {"type", "Customer"}} << "current_balance";
    }
    // Adds 2.5 to a column the insert left out. In SQL, NULL + 2.5 stays NULL and would read back
    // as 0, so a result of 2.5 proves the column started at zero.
    void inPlaceColumnsStartAtZero()
    {
        QFETCH(QString, table);
        QFETCH(Row, row);
        QFETCH(QString, column);
        TestEnv env;
        const qint64 id = env.insert(table, row);
        // The two-string arg() fills %1 and both %2 in one pass and leaves %3 for the id. Table
        // and column names cannot be bound as SQL parameters, so they are put into the text.
        env.exec(QStringLiteral("UPDATE %1 SET %2 = %2 + 2.5 WHERE id = %3").arg(table, column).arg(id));
        const Rows rows = env.query(QStringLiteral("SELECT %2 AS v FROM %1 WHERE id = ?").arg(table, column), {id});
        QCOMPARE(rows.first().value("v").toDouble(), 2.5);
    }

    void productlessLinesAccepted_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("parent");
        QTest::newRow("quotation") << "quotation_items" << "quotation_id";
        QTest::newRow("order") << "order_items" << "order_id";
        QTest::newRow("challan") << "challan_items" << "challan_id";
    }
    // The empty QVariant must be accepted as product_id and read back as NULL; a NOT NULL rule on
    // that column would make the insert fail.
    void productlessLinesAccepted()
    {
        QFETCH(QString, table);
        QFETCH(QString, parent);
        TestEnv env;
        const qint64 id = env.insert(table, Row{{parent, 1}, {"product_id", QVariant()}});
        QVERIFY(id > 0);
        QVERIFY(env.query(QStringLiteral("SELECT product_id FROM %1").arg(table)).first().value("product_id").isNull());
    }

    // A unique index on invoice_no would stop the second insert.
    void documentNumbersMayRepeat()
    {
        TestEnv env;
        env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-1"}});
        env.insert("transactions", Row{{"type", "Sale"}, {"invoice_no", "INV-1"}});
        QCOMPARE(env.query("SELECT id FROM transactions WHERE invoice_no = 'INV-1'").size(), 2);
    }

    void mandiChargesViewReadsThroughFacade()
    {
        TestEnv env;
        const QVariantMap answer = env.db([](DatabaseHandle& db) { return ApiService::getApiOn(db, "mandi_charges"); });
        QCOMPARE(answer.value("status").toInt(), 200);
        const QVariantList rows = answer.value("data").toList();
        // Sorted by descending id because the facade's first row is expected to be the charge with
        // the highest id.
        const Rows shipped = env.query("SELECT id, name, value_type FROM charges ORDER BY id DESC");
        // Guards the first() calls below, which need a non-empty list, and keeps two empty lists
        // from passing as equal.
        QVERIFY(!shipped.isEmpty());
        QCOMPARE(rows.size(), shipped.size());
        QCOMPARE(rows.first().toMap().value("name"), shipped.first().value("name"));
        QCOMPARE(rows.first().toMap().value("value_type"), shipped.first().value("value_type"));
    }

    void weighbridgeSlipColumns()
    {
        TestEnv env;
        const QStringList columns = env.db([](DatabaseHandle& db) { return db.columns("weighbridge_slips"); });
        // Extra columns are allowed, since each name is only looked up. The name doubles as the
        // failure message, so the missing column is reported.
        for (const char* c : {"id", "tenant_id", "slip_no", "vehicle_no", "date", "gross_weight", "tare_weight",
                              "net_weight", "transaction_id", "invoice_no", "date_time"})
            QVERIFY2(columns.contains(c), c);
    }
};

QTEST_MAIN(TestSalesSchema)
#include "tst_sales_schema.moc"
