/*
 * Tests the rules for weighbridge slips, first as plain functions on typed text and then through a
 * database. The database tests follow one path: a SlipEntry goes into saveSlip, the stored row is
 * read back by a query or by WeighbridgeOracle::loadSlips, and entryFromRow turns a row into an
 * entry again. The slots share no state, because each database test builds its own TestEnv and
 * counts slips from an empty table. A refusal is checked both by its message and by what the table
 * still holds.
 */
#include "services/mandi_service.h"
#include "support/mandi_oracle.h"
#include "support/test_env.h"

#include <QtTest>

class TestWeighbridgeService : public QObject {
    Q_OBJECT
private:
    // The slip number is padded with spaces on purpose: savedRowKeepsDateAndTime expects "42" in
    // the table, so saving has to trim it. Date and time are fixed so that the stored text can be
    // compared exactly.
    static Weighbridge::SlipEntry entry(const QString& vehicle, const QString& gross, const QString& tare)
    {
        Weighbridge::SlipEntry e;
        e.vehicleNo = vehicle;
        e.slipNo = " 42 ";
        e.date = QDate(2025, 3, 5);
        e.time = QTime(10, 30);
        e.gross = gross;
        e.tare = tare;
        return e;
    }

private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs that slot once
    // per row, so the column names here must match the QFETCH names there.
    void netWeight_data()
    {
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<double>("net");
        QTest::newRow("decimals") << "50.5" << "10.25" << 40.25;
        QTest::newRow("spaces") << " 100 " << " 40" << 60.0;
        // The net is held at zero: 100 - 120 gives 0, not -20.
        QTest::newRow("tare above gross") << "100" << "120" << 0.0;
        QTest::newRow("equal") << "80" << "80" << 0.0;
        QTest::newRow("letters gross") << "abc" << "10" << 0.0;
        // Unreadable text counts as 0 in this calculation, so 30 - 0 leaves 30. It is checkSlip,
        // not netWeight, that reports such text to the user.
        QTest::newRow("letters tare") << "30" << "x" << 30.0;
        QTest::newRow("empty") << "" << "" << 0.0;
        // A negative tare is still subtracted as a number, 10 - (-5) = 15; refusing the sign is
        // left to checkSlip.
        QTest::newRow("negative tare") << "10" << "-5" << 15.0;
        QTest::newRow("not a number") << "nan" << "1" << 0.0;
    }
    void netWeight()
    {
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(double, net);
        // QCOMPARE allows doubles a small relative difference, so an expected 0.0 is met only by
        // an exact zero.
        QCOMPARE(Weighbridge::netWeight(gross, tare), net);
    }

    void checks_data()
    {
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("tare");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << "MH12AB1234" << "100" << "40" << "";
        QTest::newRow("no vehicle") << "" << "100" << "40" << "Required";
        // Only an empty vehicle number is refused. Spaces alone pass the check, and checks() also
        // expects that slip to be stored.
        QTest::newRow("blank vehicle passes") << "  " << "100" << "40" << "";
        QTest::newRow("net zero") << "MH12" << "100" << "120" << "Net weight must be greater than 0";
        // An unreadable gross also makes the net 0, so this row fixes the order of the messages:
        // the unreadable number is reported, not the zero net.
        QTest::newRow("letters") << "MH12" << "abc" << "0" << "Enter a valid quantity";
        QTest::newRow("letter O for zero") << "MH12" << "5O,OOO" << "0" << "Enter a valid quantity";
        // Grouping commas are accepted in both weights, which read as 10000 and 1000; the row
        // above has commas too but fails on its letters.
        QTest::newRow("grouped") << "MH12" << "10,000" << "1,000" << "";
        // The net here would be -50 - (-100) = 50, above zero, so only a separate test on the sign
        // can refuse this slip.
        QTest::newRow("gross below zero") << "MH12" << "-50" << "-100" << "Weight cannot be below 0";
        QTest::newRow("tare below zero") << "MH12" << "100" << "-50" << "Weight cannot be below 0";
        QTest::newRow("blank tare is 0") << "MH12" << "100" << "" << "";
        // 1e308 still fits in a double, so a test for infinity alone would let it through; the
        // check needs an upper limit as well.
        QTest::newRow("gross 1e308") << "MH12" << "1e308" << "0" << "Enter a valid quantity";
        QTest::newRow("gross inf") << "MH12" << "inf" << "0" << "Enter a valid quantity";
        QTest::newRow("tare nan") << "MH12" << "100" << "nan" << "Enter a valid quantity";
    }
    void checks()
    {
        QFETCH(QString, vehicle);
        QFETCH(QString, gross);
        QFETCH(QString, tare);
        QFETCH(QString, problem);
        // The same entry goes through checkSlip and then saveSlip, so the two cannot drift apart:
        // what the check reports, the save must refuse with the same message.
        QCOMPARE(Weighbridge::checkSlip(entry(vehicle, gross, tare)), problem);
        TestEnv env;
        const Outcome out = env.db([&](DatabaseHandle& db) {
            // The empty id asks for a new slip, while linkedSlip and missingSlip pass an id to
            // change a stored one. The last argument is the tenant.
            return Weighbridge::saveSlip(db, entry(vehicle, gross, tare), {}, 1);
        });
        QCOMPARE(out.isDone(), problem.isEmpty());
        if (!problem.isEmpty())
            QCOMPARE(out.message, problem);
        // A refused slip must leave no row behind, and an accepted one exactly one.
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), problem.isEmpty() ? 1 : 0);
    }

    // The stored row keeps the picked time beside the date, so the printed
    // slip's "Date & Time:" is filled.
    void savedRowKeepsDateAndTime()
    {
        TestEnv env;
        const Outcome out = env.db([&](DatabaseHandle& db) {
            return Weighbridge::saveSlip(db, entry(" MH12AB1234 ", "50.5", "10.25"), {}, 7);
        });
        // QVERIFY leaves the slot when it fails, so first() below is not reached on an empty
        // result after a failed save.
        QVERIFY(out.isDone());
        const Row r = env.query("SELECT * FROM weighbridge_slips WHERE id = ?", {out.id}).first();
        QCOMPARE(r.value("vehicle_no").toString(), QString("MH12AB1234"));
        QCOMPARE(r.value("slip_no").toString(), QString("42"));
        QCOMPARE(r.value("date").toString(), QString("2025-03-05"));
        QCOMPARE(r.value("date_time").toString(), QString("2025-03-05 10:30"));
        QCOMPARE(r.value("gross_weight").toDouble(), 50.5);
        QCOMPARE(r.value("tare_weight").toDouble(), 10.25);
        QCOMPARE(r.value("net_weight").toDouble(), 40.25);
        // The tenant comes from the argument of saveSlip, as the entry has no such field. 7
        // differs from the 1 used in the other tests, so a fixed tenant would show up here.
        QCOMPARE(r.value("tenant_id").toLongLong(), 7);
        QVERIFY(r.value("transaction_id").isNull());

        // The form opened on it shows the same date and time.
        const Weighbridge::SlipEntry back = Weighbridge::entryFromRow(r, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
        QCOMPARE(back.date, QDate(2025, 3, 5));
        QCOMPARE(back.time, QTime(10, 30));
        QCOMPARE(back.gross, QString("50.5"));
        // A stored date alone opens at midnight and saves the same date.
        const Weighbridge::SlipEntry old =
            Weighbridge::entryFromRow({{"date", "2025-03-05"}, {"vehicle_no", "X"}}, QDateTime::currentDateTime());
        // The current time passed in must not leak into a stored slip that has a date but no time.
        // The missing gross weight opens as "0".
        QCOMPARE(old.time, QTime(0, 0));
        QCOMPARE(old.gross, QString("0"));
        QCOMPARE(Weighbridge::slipRow(old, 1).value("date").toString(), QString("2025-03-05"));
    }

    // A slip linked to a bill: the banner, the weights kept as billed, the
    // link surviving an edit, and the delete refused until the bill lets go.
    void linkedSlip()
    {
        TestEnv env;
        // The slip is inserted directly because saveSlip leaves a new slip without a
        // transaction_id. No date_time is given, so the value compared below has to come from the
        // date column.
        const qint64 id = env.insert("weighbridge_slips",
                                     {{"vehicle_no", "MH12"}, {"date", "2025-03-05"}, {"gross_weight", 100.0},
                                      {"tare_weight", 40.0}, {"net_weight", 60.0}, {"transaction_id", 55},
                                      {"invoice_no", "PUR-1"}});
        const Row row = env.db([](DatabaseHandle& db) { return WeighbridgeOracle::loadSlips(db); }).first();
        QVERIFY(Weighbridge::isLinked(row));
        QCOMPARE(Weighbridge::lockBanner(row),
                 QString("Weights are locked because this slip is attached to Invoice PUR-1."));
        QCOMPARE(row.value("date_time").toString(), QString("2025-03-05"));

        Weighbridge::SlipEntry e = Weighbridge::entryFromRow(row, QDateTime::currentDateTime());
        e.vehicleNo = "MH14ZZ9999";
        e.gross = "500"; // a changed weight never reaches a linked slip
        // The save succeeds although the gross was changed: the vehicle number is stored, while
        // gross 100 and net 60 stay, not a net of 500 - 40 = 460.
        Outcome out = env.db([&](DatabaseHandle& db) { return Weighbridge::saveSlip(db, e, id, 1); });
        QVERIFY(out.isDone());
        Row stored = env.query("SELECT * FROM weighbridge_slips WHERE id = ?", {id}).first();
        QCOMPARE(stored.value("vehicle_no").toString(), QString("MH14ZZ9999"));
        QCOMPARE(stored.value("net_weight").toDouble(), 60.0);
        QCOMPARE(stored.value("gross_weight").toDouble(), 100.0);
        QCOMPARE(stored.value("transaction_id").toLongLong(), 55);

        out = env.db([&](DatabaseHandle& db) { return Weighbridge::deleteSlip(db, id); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString(Weighbridge::kLinked));
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), 1);

        // Clearing the link is all that changes between the two deletes, so the refusal above can
        // only have come from it.
        env.exec("UPDATE weighbridge_slips SET transaction_id = NULL");
        out = env.db([&](DatabaseHandle& db) { return Weighbridge::deleteSlip(db, id); });
        QVERIFY(out.isDone());
        QCOMPARE(out.message, QString(Weighbridge::kDeleted));
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), 0);
    }

    // The register hands the form its row: an edit made from there keeps the
    // picked time of the stored slip instead of resetting it to midnight.
    void editFromRegisterKeepsTime_data()
    {
        QTest::addColumn<QString>("storedDateTime");
        QTest::addColumn<QTime>("opensAt");
        QTest::addColumn<QString>("savedDateTime");
        QTest::newRow("picked time") << "2026-12-14 18:57" << QTime(18, 57) << "2026-12-14 18:57";
        QTest::newRow("older slip without time") << "" << QTime(0, 0) << "2026-12-14 00:00";
        // A stored time counts only when its day equals the slip's date. 09:15 belongs to the 13th
        // and the slip to the 14th, so the form opens at midnight and the save writes 2026-12-14
        // 00:00.
        QTest::newRow("time of another day") << "2026-12-13 09:15" << QTime(0, 0) << "2026-12-14 00:00";
    }
    void editFromRegisterKeepsTime()
    {
        QFETCH(QString, storedDateTime);
        QFETCH(QTime, opensAt);
        QFETCH(QString, savedDateTime);
        TestEnv env;
        const qint64 id = env.insert("weighbridge_slips",
                                     {{"vehicle_no", "MH12AB1234"}, {"date", "2026-12-14"},
                                      {"date_time", storedDateTime.isEmpty() ? QVariant() : QVariant(storedDateTime)},
                                      {"gross_weight", 250.5}, {"tare_weight", 100.25}, {"net_weight", 150.25}});
        const Row row = env.db([](DatabaseHandle& db) { return WeighbridgeOracle::loadSlips(db); }).first();
        QCOMPARE(row.value("date_time").toString(), QString("2026-12-14")); // the register's column
        // 11:11 on another day matches no expected value, so a time taken from this fallback would
        // fail the test.
        Weighbridge::SlipEntry e = Weighbridge::entryFromRow(row, QDateTime(QDate(2027, 1, 2), QTime(11, 11)));
        QCOMPARE(e.date, QDate(2026, 12, 14));
        QCOMPARE(e.time, opensAt);
        e.vehicleNo = "MH12AB1234X";
        QVERIFY(env.db([&](DatabaseHandle& db) { return Weighbridge::saveSlip(db, e, id, 1); }).isDone());
        const Row stored = env.query("SELECT date, date_time, vehicle_no FROM weighbridge_slips").first();
        QCOMPARE(stored.value("date").toString(), QString("2026-12-14"));
        QCOMPARE(stored.value("date_time").toString(), savedDateTime);
        QCOMPARE(stored.value("vehicle_no").toString(), QString("MH12AB1234X"));
    }

    // No operation writes a slip's invoice_no: the banner names the number of
    // the bill that holds the slip, as the user knows it.
    void lockBannerNamesTheBill()
    {
        TestEnv env;
        const qint64 bill = env.insert("transactions", {{"type", "Purchase"}, {"invoice_no", "PB-1"}});
        env.insert("weighbridge_slips", {{"vehicle_no", "MH12"}, {"date", "2026-12-14"}, {"transaction_id", bill}});
        env.insert("weighbridge_slips", {{"vehicle_no", "KA05"}, {"date", "2026-12-14"}, {"transaction_id", bill},
                                         {"invoice_no", "OLD-7"}});
        env.insert("weighbridge_slips", {{"vehicle_no", "GJ01"}, {"date", "2026-12-14"}, {"transaction_id", 404}});
        const Rows rows = env.db([](DatabaseHandle& db) { return WeighbridgeOracle::loadSlips(db); });
        // loadSlips gives the newest first, so rows[2] is the first slip inserted and rows[0] the
        // last. They cover the bill's number, the slip's own number, which wins over the bill's
        // PB-1, and a bill that does not exist, shown by its id.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(Weighbridge::lockBanner(rows[2]),
                 QString("Weights are locked because this slip is attached to Invoice PB-1."));
        QCOMPARE(Weighbridge::lockBanner(rows[1]),
                 QString("Weights are locked because this slip is attached to Invoice OLD-7."));
        QCOMPARE(Weighbridge::lockBanner(rows[0]),
                 QString("Weights are locked because this slip is attached to Invoice #404."));
    }

    void lockBannerWithoutInvoiceNumber()
    {
        QCOMPARE(Weighbridge::lockBanner({{"transaction_id", 9}}),
                 QString("Weights are locked because this slip is attached to Invoice #9."));
    }

    // An update or delete of a vanished slip says so instead of "saved".
    void missingSlip()
    {
        TestEnv env;
        Outcome out = env.db([&](DatabaseHandle& db) {
            return Weighbridge::saveSlip(db, entry("MH12", "10", "1"), 404, 1);
        });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Slip no longer exists"));
        out = env.db([&](DatabaseHandle& db) { return Weighbridge::deleteSlip(db, 404); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Slip no longer exists"));
        // The save with an unknown id must not fall back to inserting a new slip.
        QCOMPARE(env.query("SELECT id FROM weighbridge_slips").size(), 0);
    }

    // Newest first whatever the date; search on slip or vehicle number only.
    void registerOrderAndSearch()
    {
        TestEnv env;
        env.insert("weighbridge_slips", {{"slip_no", "mh12-7"}, {"vehicle_no", "GJ01"}, {"date", "2025-05-01"}});
        env.insert("weighbridge_slips", {{"slip_no", "9"}, {"vehicle_no", "MH12AB1234"}, {"date", "2024-01-01"}});
        // Ordered by date, the slips would read 10, mh12-7, 9; by insertion, newest first, they
        // read 10, 9, mh12-7. The check on rows[2] tells the two apart.
        env.insert("weighbridge_slips", {{"slip_no", "10"}, {"vehicle_no", "KA05"}, {"date", "2025-12-01"},
                                         {"net_weight", 25.0}});
        const Rows rows = env.db([](DatabaseHandle& db) { return WeighbridgeOracle::loadSlips(db); });
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value("slip_no").toString(), QString("10"));
        QCOMPARE(rows[2].value("slip_no").toString(), QString("mh12-7"));
        QStringList found;
        for (const Row& r : rows)
            if (WeighbridgeOracle::matchesSearch(r, "mh12"))
                found << r.value("slip_no").toString();
        // One row matches by its vehicle number in capitals and the other by its slip number in
        // small letters, so the search ignores case in both columns.
        QCOMPARE(found, QStringList({"9", "mh12-7"}));
        QVERIFY(!WeighbridgeOracle::matchesSearch(rows[0], "2025"));
        // "25" occurs in this row's date and net weight but in neither searched column.
        QVERIFY(!WeighbridgeOracle::matchesSearch(rows[0], "25"));
    }
};

// The macro supplies main(). The .moc include after it is needed because a class with Q_OBJECT is
// defined in a .cpp file.
QTEST_MAIN(TestWeighbridgeService)
#include "tst_weighbridge_service.moc"
