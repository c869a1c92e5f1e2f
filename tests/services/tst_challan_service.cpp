/*
 * Drives challan saving, editing, deleting and listing against a database, then reads the tables
 * back to see what was really written. Each database test builds its own Yard, which seeds a
 * party, products and stock and offers a ready entry, so row counts start from zero challans. Most
 * tests alter that entry, send it through save() and check both the returned Outcome and the
 * stored rows. Stock and balances are compared before and after, since a challan must move
 * neither.
 */
#include "services/challan_service.h"
#include "support/document_oracle.h"
#include "support/register_reads.h"
#include "support/test_env.h"

#include <QtTest>

using namespace ChallanService;
using namespace ChallanOracle;

namespace {

// A party with a balance, two products with stock rows.
struct Yard {
    TestEnv env;
    qint64 party = 0;
    qint64 rice = 0;
    qint64 dal = 0;

    Yard()
    {
        party = env.insert("accounts", Row{{"name", "Ravi Traders"}, {"type", "Customer"}, {"current_balance", 5000.0}});
        rice = env.insert("products", Row{{"name", "Rice"}});
        dal = env.insert("products", Row{{"name", "Dal"}});
        env.insert("inventory", Row{{"tenant_id", 1}, {"branch_id", 0}, {"product_id", rice}, {"quantity", 100.0}});
    }

    // A valid new entry: no challanId is set and both lines carry no line id, so everything is
    // inserted. The texts are padded with spaces so that trimming shows in the stored row. Its
    // total is 10 * 50 + 2 * 100 = 700.
    ChallanEntry example() const
    {
        ChallanEntry e;
        e.accountId = party;
        e.date = QDate(2026, 3, 5);
        e.challanNo = " DC-9 ";
        e.vehicleNo = " HR 05 AB 1234 ";
        e.notes = " fragile ";
        e.lines = {ChallanLine{std::nullopt, rice, 10, 50}, ChallanLine{std::nullopt, dal, 2, 100}};
        return e;
    }
    // The final 2 is what ends up as tenant_id on the header and on its lines, as saveWithLines
    // checks.
    Outcome save(const ChallanEntry& e) { return env.db([&](DatabaseHandle& db) { return saveChallan(db, e, 2); }); }
    // The table name is pasted into the SQL because a placeholder can bind only values, not
    // identifiers; pass fixed names only.
    int count(const QString& table)
    {
        return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toInt();
    }
    // Ordering by id gives insertion order, which the tests rely on when they take at(0) for the
    // rice line and at(1) for the dal line.
    Rows lines(qint64 challan)
    {
        return env.query("SELECT * FROM challan_items WHERE challan_id = ? ORDER BY id", {challan});
    }
    // Joins all stock quantities and account balances into one string, in id order, so two calls
    // can be compared directly. A changed figure or an added row makes the strings differ.
    QString untouched()
    {
        QStringList parts;
        for (const Row& r : env.query("SELECT quantity FROM inventory ORDER BY id"))
            parts << r.value("quantity").toString();
        for (const Row& r : env.query("SELECT current_balance FROM accounts ORDER BY id"))
            parts << r.value("current_balance").toString();
        return parts.join(',');
    }
    // Makes the database refuse any line whose quantity is 13.
    void refuseUnlucky()
    {
        // Both ways of writing a line are covered, insert and update. In SQLite, RAISE(ABORT)
        // undoes only the statement that fired it and leaves the surrounding transaction open, so
        // earlier writes of the same save vanish only if the save rolls back.
        env.exec("CREATE TRIGGER refuse_unlucky BEFORE INSERT ON challan_items WHEN NEW.quantity = 13 "
                 "BEGIN SELECT RAISE(ABORT, 'unlucky line refused'); END");
        env.exec("CREATE TRIGGER refuse_unlucky_update BEFORE UPDATE ON challan_items WHEN NEW.quantity = 13 "
                 "BEGIN SELECT RAISE(ABORT, 'unlucky line refused'); END");
    }
};

} // namespace

class TestChallanService : public QObject {
    Q_OBJECT
private slots:
    void saveWithLines()
    {
        Yard y;
        const QString before = y.untouched();
        const Outcome o = y.save(y.example());
        QVERIFY2(o.isDone(), qPrintable(o.message));
        const Row h = y.env.query("SELECT * FROM challans WHERE id = ?", {o.id}).first();
        QCOMPARE(h.value("tenant_id").toLongLong(), 2);
        QCOMPARE(h.value("account_id").toLongLong(), y.party);
        QCOMPARE(h.value("status").toString(), QString("Pending"));
        QCOMPARE(h.value("date").toString(), QString("2026-03-05"));
        QCOMPARE(h.value("challan_no").toString(), QString("DC-9"));
        // The one number typed in the form is stored in both columns.
        QCOMPARE(h.value("invoice_no").toString(), QString("DC-9"));
        QCOMPARE(h.value("vehicle_no").toString(), QString("HR 05 AB 1234"));
        QCOMPARE(h.value("notes").toString(), QString("fragile"));
        QCOMPARE(h.value("total_amount").toDouble(), 700.0);
        const Rows lines = y.lines(o.id);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value("product_id").toLongLong(), y.rice);
        QCOMPARE(lines.at(0).value("amount").toDouble(), 500.0);
        QCOMPARE(lines.at(1).value("amount").toDouble(), 200.0);
        QCOMPARE(lines.at(1).value("tenant_id").toLongLong(), 2);
        QCOMPARE(y.untouched(), before);
    }

    void blankTextsStayBlank()
    {
        Yard y;
        ChallanEntry e = y.example();
        e.challanNo = "   ";
        e.vehicleNo = "";
        e.notes = " ";
        const Outcome o = y.save(e);
        QVERIFY(o.isDone());
        const Row h = y.env.query("SELECT * FROM challans WHERE id = ?", {o.id}).first();
        for (const char* column : {"challan_no", "invoice_no", "vehicle_no", "notes"}) {
            // Null must be ruled out first, since a null column would also read as an empty string
            // on the next line.
            QVERIFY2(!h.value(column).isNull(), column);
            QCOMPARE(h.value(column).toString(), QString());
        }
        QCOMPARE(formNumber(h), QString());
        QCOMPARE(registerNumber(h), QString());
        const Rows listed = RegisterReads::windows(y.env, &loadChallansPage);
        // A blank number is listed as blank; the "-" that numbers_data expects is for rows where
        // both numbers are null.
        QCOMPARE(listed.first().value("challan_no").toString(), QString());
    }

    void refusedLineMidSaveLeavesNothing_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("new challan") << false;
        QTest::newRow("edit") << true;
    }
    void refusedLineMidSaveLeavesNothing()
    {
        QFETCH(bool, editing);
        Yard y;
        // The triggers can be in place before the first save, because the example's quantities are
        // 10 and 2.
        y.refuseUnlucky();
        ChallanEntry e = y.example();
        if (editing) {
            const Outcome first = y.save(e);
            QVERIFY(first.isDone());
            e.challanId = first.id;
            const Rows stored = y.lines(first.id);
            // This edit raises the dal line from 2 to 3, drops the rice line, adds the refused one
            // and renames the challan. Any of these that outlived the failure would show in the
            // fingerprint below.
            e.lines = {ChallanLine{stored.at(1).value("id").toLongLong(), y.dal, 3, 100},
                       ChallanLine{std::nullopt, y.rice, 13, 1}};
            e.challanNo = "DC-10";
        } else {
            // The refused line sits between the two good ones, so a valid line comes before it in
            // the list.
            e.lines.insert(1, ChallanLine{std::nullopt, y.rice, 13, 1});
        }
        // Condenses the headers and lines into one string. Over an empty table group_concat yields
        // NULL, which reads as empty text, so the new-challan case compares empty with empty.
        const QString before = y.env.query("SELECT group_concat(id || ':' || challan_no || ':' || total_amount) AS s FROM challans")
                                   .first().value("s").toString()
                               + y.env.query("SELECT group_concat(id || ':' || quantity) AS s FROM challan_items")
                                     .first().value("s").toString();
        const Outcome o = y.save(e);
        // An error raised by the database counts as failed, unlike the form checks in refusals(),
        // which count as refused.
        QVERIFY(o.isFailed());
        QVERIFY2(o.message.contains("unlucky line refused"), qPrintable(o.message));
        const QString after = y.env.query("SELECT group_concat(id || ':' || challan_no || ':' || total_amount) AS s FROM challans")
                                  .first().value("s").toString()
                              + y.env.query("SELECT group_concat(id || ':' || quantity) AS s FROM challan_items")
                                    .first().value("s").toString();
        QCOMPARE(after, before);
        QCOMPARE(y.count("challans"), editing ? 1 : 0);
    }

    void editUpdatesKeptLinesAndDeletesRemoved()
    {
        Yard y;
        const Outcome first = y.save(y.example());
        const Rows stored = y.lines(first.id);
        const qint64 riceLine = stored.at(0).value("id").toLongLong();
        const qint64 dalLine = stored.at(1).value("id").toLongLong();
        ChallanEntry e = y.example();
        e.challanId = first.id;
        e.status = "Delivered";
        // The line ids decide what happens: rice keeps its id and is updated from 10 to 4, dal has
        // none and is inserted as new, and the old dal line, absent from the list, is deleted.
        e.lines = {ChallanLine{riceLine, y.rice, 4, 50}, ChallanLine{std::nullopt, y.dal, 1, 30}};
        const Outcome o = y.save(e);
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.id, first.id);
        const Rows lines = y.lines(first.id);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value("id").toLongLong(), riceLine); // updated in place
        QCOMPARE(lines.at(0).value("quantity").toDouble(), 4.0);
        QCOMPARE(lines.at(0).value("amount").toDouble(), 200.0);
        QVERIFY(lines.at(1).value("id").toLongLong() > dalLine); // the removed line is gone, the new one inserted
        QCOMPARE(y.env.query("SELECT COUNT(*) AS n FROM challan_items WHERE id = ?", {dalLine}).first().value("n").toInt(), 0);
        const Row h = y.env.query("SELECT * FROM challans").first();
        // The total is worked out again from the new lines: 4 * 50 + 1 * 30 = 230.
        QCOMPARE(h.value("total_amount").toDouble(), 230.0);
        QCOMPARE(h.value("status").toString(), QString("Delivered"));
        // Newest line first when the form opens it again.
        const auto again = y.env.db([&](DatabaseHandle& db) { return loadChallan(db, first.id); });
        // Leaves the test when nothing was loaded, so the dereferences below are reached only with
        // a value.
        QVERIFY(again);
        QCOMPARE(again->lines.size(), 2);
        QCOMPARE(again->lines.first().value("product_id").toLongLong(), y.dal);
    }

    void editOfVanishedChallanWritesNothing()
    {
        Yard y;
        ChallanEntry e = y.example();
        // No challan has been saved in this Yard, so the id matches nothing. The save must fail
        // rather than fall back to creating a new challan.
        e.challanId = 777;
        const Outcome o = y.save(e);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message, QString("Error: Exception: Document not found"));
        QCOMPARE(y.count("challans"), 0);
        QCOMPARE(y.count("challan_items"), 0);
    }

    void deleteRemovesLines()
    {
        Yard y;
        // Two identical challans, so only the id can tell them apart; the lines of the kept one
        // must survive the delete.
        const Outcome keep = y.save(y.example());
        const Outcome gone = y.save(y.example());
        const QString before = y.untouched();
        const Outcome d = y.env.db([&](DatabaseHandle& db) { return deleteChallan(db, gone.id); });
        QVERIFY(d.isDone());
        QCOMPARE(y.count("challans"), 1);
        QCOMPARE(y.lines(gone.id).size(), 0);
        QCOMPARE(y.lines(keep.id).size(), 2);
        QCOMPARE(y.untouched(), before);
        // A later challan never takes the deleted one's id.
        const Outcome next = y.save(y.example());
        // The deleted challan had the highest id, which SQLite would hand out again for a plain
        // integer key. The check holds only while the table remembers used ids, as AUTOINCREMENT
        // does.
        QVERIFY(next.id > gone.id);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("party");
        // A code for how refusals() spoils the lines: -1 removes them all, 0 clears the first
        // line's product, 2 appends a copy without a product, and 1 leaves them as they are.
        QTest::addColumn<int>("firstProduct");
        QTest::addColumn<QString>("message");
        QTest::newRow("no party") << false << 1 << "Please select a Party";
        QTest::newRow("no rows") << true << -1 << "Please add at least one product";
        // A first row without a product gets the same message as no rows at all; only a later row
        // gets the per-row message.
        QTest::newRow("first row without product") << true << 0 << "Please add at least one product";
        QTest::newRow("later row without product") << true << 2 << "Please select a product on every item row.";
    }
    void refusals()
    {
        QFETCH(bool, party);
        QFETCH(int, firstProduct);
        QFETCH(QString, message);
        Yard y;
        ChallanEntry e = y.example();
        if (!party)
            e.accountId = QVariant();
        if (firstProduct < 0)
            e.lines.clear();
        else if (firstProduct == 0)
            e.lines.first().productId = QVariant();
        else if (firstProduct == 2)
            e.lines.append(e.lines.first()), e.lines.last().productId = QVariant();
        const Outcome o = y.save(e);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message, message);
        QCOMPARE(y.count("challans"), 0);
    }

    // The two readers prefer opposite columns: the form takes invoice_no first, the register
    // challan_no. With C1 and I1 both present, the form shows I1 and the register C1.
    void numbers_data()
    {
        QTest::addColumn<QVariant>("challanNo");
        QTest::addColumn<QVariant>("invoiceNo");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << QVariant("C1") << QVariant("I1") << "I1" << "C1";
        QTest::newRow("challan only") << QVariant("C1") << QVariant() << "C1" << "C1";
        QTest::newRow("invoice only") << QVariant() << QVariant("I1") << "I1" << "I1";
        QTest::newRow("neither") << QVariant() << QVariant() << "" << "-";
        // Only null falls through to the other column. A blank challan_no is a value, so the
        // register shows it as it is and does not turn to I1.
        QTest::newRow("blank challan no") << QVariant("") << QVariant("I1") << "I1" << "";
    }
    void numbers()
    {
        QFETCH(QVariant, challanNo);
        QFETCH(QVariant, invoiceNo);
        QFETCH(QString, form);
        QFETCH(QString, shown);
        const Row h{{"challan_no", challanNo}, {"invoice_no", invoiceNo}};
        QCOMPARE(formNumber(h), form);
        QCOMPARE(registerNumber(h), shown);
    }

    void registerRows()
    {
        Yard y;
        // Rows are inserted directly, bypassing saveChallan, to get shapes it would not write,
        // such as a challan with only one of the two numbers.
        const qint64 a = y.env.insert("challans", Row{{"account_id", y.party}, {"challan_no", "DC-1"}, {"status", "Delivered"},
                                                      {"total_amount", 1180.0}});
        // Account 999 does not exist and no status is given, so this row exercises the party
        // placeholder, the fallback to invoice_no and the PENDING text.
        const qint64 b = y.env.insert("challans", Row{{"account_id", 999}, {"invoice_no", "DC-2"}});
        const Rows rows = RegisterReads::windows(y.env, &loadChallansPage);
        QCOMPARE(rows.size(), 2);
        // The register lists the newest challan first, so b, inserted second, is at index 0.
        QCOMPARE(rows.at(0).value("id").toLongLong(), b);
        QCOMPARE(rows.at(0).value("party_name").toString(), QString("Unknown Party"));
        QCOMPARE(rows.at(0).value("challan_no").toString(), QString("DC-2"));
        QCOMPARE(statusText(rows.at(0)), QString("PENDING"));
        QCOMPARE(rows.at(1).value("id").toLongLong(), a);
        QCOMPARE(statusText(rows.at(1)), QString("DELIVERED"));
        // Search covers exactly the party name and the displayed number, in that order; the status
        // and the amount are not part of it.
        QCOMPARE(searchedTexts(rows.at(1)), (QStringList{"Ravi Traders", "DC-1"}));
    }
};

QTEST_MAIN(TestChallanService)
#include "tst_challan_service.moc"
