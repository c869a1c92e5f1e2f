/*
 * Checks the bag ledger: how counts and rates are read, how a movement is checked, saved and
 * edited, and how balances and totals come out. A movement can have an In side (received) and an
 * Out side (given), and the balance is bags given less bags received. BardanaOracle reads the
 * whole ledger at once and is the measure for readTotals and readLedgerWindow. A first window
 * needs the overall balance, so readTotals is called before it, and each later window starts from
 * the last row of the one before.
 */
#include "services/format.h"
#include "services/mandi_service.h"
#include "support/mandi_oracle.h"
#include "support/test_env.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// A typed null, unlike the invalid QVariant() of an absent value; bagCounts tests the two apart.
QVariant null() { return QVariant(QMetaType(QMetaType::LongLong)); }

// The kept totals sum commission in whole paise, the full read in doubles:
// the same rupees and paise shown, the doubles a rounding apart at most.
void compareTotals(const Bardana::Totals& got, const Bardana::Totals& full)
{
    // A QCOMPARE that fails returns from this helper alone, so a caller that goes on afterwards
    // has to ask QTest::currentTestFailed() first.
    QCOMPARE(got.in, full.in);
    QCOMPARE(got.out, full.out);
    QCOMPARE(Format::money(got.commission), Format::money(full.commission));
    // The allowed gap grows with the sum but does not go below 1e-9: for a commission of 55 it is
    // 5.5e-8.
    QVERIFY2(qAbs(got.commission - full.commission) <= 1e-9 * qMax(1.0, qAbs(full.commission)),
             qPrintable(QString::number(got.commission, 'g', 17) + " vs " + QString::number(full.commission, 'g', 17)));
}
} // namespace

class TestBardanaService : public QObject {
    Q_OBJECT
private slots:
    // A count is an integer or a text that reads as one. A real gives 0 even when its value is
    // whole, as 12.0 does, and a minus sign is kept.
    void bagCounts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("bags");
        QTest::newRow("integer") << QVariant(12) << qint64(12);
        QTest::newRow("text") << QVariant("15") << qint64(15);
        QTest::newRow("real 12.0") << QVariant(12.0) << qint64(0);
        QTest::newRow("text 2.5") << QVariant("2.5") << qint64(0);
        QTest::newRow("letters") << QVariant("abc") << qint64(0);
        QTest::newRow("null") << null() << qint64(0);
        QTest::newRow("absent") << QVariant() << qint64(0);
        QTest::newRow("negative") << QVariant("-3") << qint64(-3);
    }
    void bagCounts()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, bags);
        QCOMPARE(Bardana::readBags(value), bags);
    }

    // Five movements, read newest first. The balance runs forward from
    // the oldest: each row shows the bags out after its own movement.
    void forwardRunningBalance()
    {
        TestEnv env;
        // The ids are fixed because the movements name accounts and bag types by id. Bag type 9 of
        // the fourth movement does not exist, which gives the name Unknown Bag.
        env.insert("accounts", {{"id", 1}, {"name", "Party A"}, {"type", "Supplier"}});
        env.insert("accounts", {{"id", 2}, {"name", "Party B"}, {"type", "Customer"}});
        env.insert("bag_types", {{"id", 1}, {"name", "Jute 50kg"}, {"commission_rate", 2.5}});
        // Each movement changes the balance by bags given less bags received: 10, -4, 5, -3 and 15
        // - 20 = -5. Commission comes from movements 1 and 5 alone, as 10 x 2.5 and 15 x 2.0; the
        // second and fourth give no bags, and the third has its switch off.
        const QList<Row> oldestFirst = {
            {{"id", 1}, {"bag_type_id", 1}, {"given_account_id", 2}, {"given_qty", 10}, {"is_commissionable", 1},
             {"commission_rate", 2.5}},
            {{"id", 2}, {"bag_type_id", 1}, {"received_account_id", 1}, {"received_qty", 4}, {"is_commissionable", 1}},
            {{"id", 3}, {"bag_type_id", 1}, {"given_account_id", 2}, {"given_qty", 5}, {"is_commissionable", 0},
             {"commission_rate", 2.5}},
            {{"id", 4}, {"bag_type_id", 9}, {"received_account_id", 1}, {"received_qty", 3}, {"given_qty", 0},
             {"is_commissionable", 1}, {"commission_rate", 2.5}},
            {{"id", 5}, {"bag_type_id", 1}, {"received_account_id", 1}, {"received_qty", 20}, {"given_account_id", 2},
             {"given_qty", 15}, {"is_commissionable", 1}, {"commission_rate", 2.0}},
        };
        // None of the movements has a date, so the order of insertion decides which is older.
        for (const Row& m : oldestFirst)
            env.insert("bardana_tracking", m);
        const BardanaOracle::Ledger l = env.db([](DatabaseHandle& db) { return BardanaOracle::readLedger(db); });
        const Rows rows = l.rows.toRows();
        QList<qint64> balances;
        for (const Row& r : rows)
            balances << r.value("running_balance").toLongLong();
        // oldest first: +10, +6, +11, +8, +3; shown newest first
        QCOMPARE(balances, QList<qint64>({3, 8, 11, 6, 10}));
        QCOMPARE(rows[0].value("id").toInt(), 5);
        // The totals agree with the newest balance: 30 out less 27 in is 3.
        QCOMPARE(l.totals.out, 30);
        QCOMPARE(l.totals.in, 27);
        QCOMPARE(l.totals.commission, 25.0 + 30.0);
        QCOMPARE(rows[0].value("party_name").toString(), QString("Party B")); // the To party wins
        QCOMPARE(rows[0].value("commission_amount").toDouble(), 30.0);
        QCOMPARE(rows[1].value("party_name").toString(), QString("Party A"));
        QCOMPARE(rows[1].value("bag_name").toString(), QString("Unknown Bag"));
        QCOMPARE(rows[1].value("commission_amount").toDouble(), 0.0);
        QCOMPARE(rows[2].value("commission_amount").toDouble(), 0.0); // switch off
        QCOMPARE(rows[4].value("commission_amount").toDouble(), 25.0);
        QCOMPARE(rows[4].value("bag_name").toString(), QString("Jute 50kg"));

        // Searching keeps each row's balance from the full list.
        QVERIFY(BardanaOracle::matchesSearch(rows[3], "a"));
        // rows[3] is movement 2, of Party A with Jute 50kg, and rows[1] is movement 4 with its
        // unknown bag type. The search text is in lower case and still finds Jute.
        QVERIFY(BardanaOracle::matchesSearch(rows[3], "jute"));
        QVERIFY(!BardanaOracle::matchesSearch(rows[1], "jute"));
        // The search also looks under bag_type, the key this row has in place of bag_name.
        QVERIFY(BardanaOracle::matchesSearch({{"bag_type", "Plastic"}}, "plast"));
    }

    // Missing parties, an unreadable quantity and the commission switch's readings.
    void rowReadings_data()
    {
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("commissionable");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<qint64>("out");
        QTest::addColumn<double>("commission");
        QTest::newRow("10 at 2.5") << QVariant(10) << QVariant(1) << QVariant(2.5) << qint64(10) << 25.0;
        QTest::newRow("text switch") << QVariant(10) << QVariant("1") << QVariant(2.5) << qint64(10) << 25.0;
        QTest::newRow("switch off") << QVariant(10) << QVariant(0) << QVariant(2.5) << qint64(10) << 0.0;
        QTest::newRow("rate 0") << QVariant(10) << QVariant(1) << QVariant(0.0) << qint64(10) << 0.0;
        QTest::newRow("rate letters") << QVariant(10) << QVariant(1) << QVariant("x") << qint64(10) << 0.0;
        // The real 2.5 reads as 0 bags, so the commission is 0 x 2.0 and not 5.
        QTest::newRow("given 2.5 counts 0") << QVariant(2.5) << QVariant(1) << QVariant(2.0) << qint64(0) << 0.0;
    }
    void rowReadings()
    {
        QFETCH(QVariant, given);
        QFETCH(QVariant, commissionable);
        QFETCH(QVariant, rate);
        QFETCH(qint64, out);
        QFETCH(double, commission);
        TestEnv env;
        // Account 404 does not exist, hence the name Unknown Party. The movement is alone in the
        // ledger, so its balance equals its own bags out and the total commission equals its own.
        env.insert("bardana_tracking", {{"given_account_id", 404}, {"given_qty", given},
                                        {"is_commissionable", commissionable}, {"commission_rate", rate}});
        const BardanaOracle::Ledger l = env.db([](DatabaseHandle& db) { return BardanaOracle::readLedger(db); });
        const Row row = l.rows.row(0);
        QCOMPARE(row.value("given_qty").toLongLong(), out);
        QCOMPARE(row.value("commission_amount").toDouble(), commission);
        QCOMPARE(row.value("running_balance").toLongLong(), out);
        QCOMPARE(row.value("party_name").toString(), QString("Unknown Party"));
        QCOMPARE(l.totals.commission, commission);
    }

    // The form's total is worked out from the typed texts without the checks of a save: 2.5 at 2
    // shows 5, although checkMovement refuses 2.5 as a quantity. Letters count as 0.
    void formTotal_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("total");
        QTest::newRow("15 at 2") << "15" << "2" << true << 30.0;
        QTest::newRow("off") << "15" << "2" << false << 0.0;
        QTest::newRow("decimal qty shown") << "2.5" << "2" << true << 5.0;
        QTest::newRow("letters") << "abc" << "2" << true << 0.0;
    }
    void formTotal()
    {
        QFETCH(QString, given);
        QFETCH(QString, rate);
        QFETCH(bool, on);
        QFETCH(double, total);
        Bardana::MovementEntry e;
        e.givenQty = given;
        e.rate = rate;
        e.commission = on;
        QCOMPARE(Bardana::commissionTotal(e), total);
    }

    // A side is complete when it has a party and a quantity, with 0 counting as none, and one
    // complete side is enough. The answer is the text of the problem, or an empty string when
    // there is none.
    void movementChecks_data()
    {
        QTest::addColumn<bool>("bag");
        QTest::addColumn<bool>("from");
        QTest::addColumn<QString>("received");
        QTest::addColumn<bool>("to");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("problem");
        const QString incomplete = Bardana::kIncomplete;
        // The In side is complete here, so the missing bag type alone causes the refusal.
        QTest::newRow("no bag type") << false << true << "20" << false << "" << "Required";
        QTest::newRow("in only") << true << true << "20" << false << "" << "";
        QTest::newRow("out only") << true << false << "" << true << "15" << "";
        QTest::newRow("nothing") << true << false << "" << false << "" << incomplete;
        QTest::newRow("in without party") << true << false << "5" << false << "" << incomplete;
        QTest::newRow("in qty 0") << true << true << "0" << false << "" << incomplete;
        QTest::newRow("decimal given") << true << false << "" << true << "2.5" << "Enter a valid quantity";
        // The received text ends in the letter O, not a zero. The movement is refused although its
        // Out side would be enough by itself.
        QTest::newRow("letters received") << true << true << "5O" << true << "3" << "Enter a valid quantity";
        // The comma is read as a thousands separator, so 1,000 passes as a whole number.
        QTest::newRow("grouped given") << true << false << "" << true << "1,000" << "";
    }
    void movementChecks()
    {
        QFETCH(bool, bag);
        QFETCH(bool, from);
        QFETCH(QString, received);
        QFETCH(bool, to);
        QFETCH(QString, given);
        QFETCH(QString, problem);
        Bardana::MovementEntry e;
        // Ids that are not set here stay as a new MovementEntry has them, and checkMovement takes
        // that as nothing chosen.
        if (bag)
            e.bagTypeId = 1;
        if (from)
            e.fromId = 3;
        if (to)
            e.toId = 4;
        e.receivedQty = received;
        e.givenQty = given;
        QCOMPARE(Bardana::checkMovement(e), problem);
    }

    // A new In-only movement with the bag type's default rate; the rows
    // written keep incomplete sides as they stand.
    void newMovementRow()
    {
        const Rows bags = {{{"id", 2}, {"name", "Jute"}, {"commission_rate", 2.5}}};
        Bardana::MovementEntry e;
        e.date = QDate(2025, 3, 5);
        e.rate = "9";
        e.bagTypeId = 2;
        // The typed rate 9 gives way to the bag type's rate, as the text 2.5. An unknown bag type
        // has no default rate, so the result may be dereferenced only for an id found in the list.
        e.rate = *Bardana::defaultRate(bags, 2);
        QCOMPARE(e.rate, QString("2.5"));
        QVERIFY(!Bardana::defaultRate(bags, 3));
        e.fromId = 11;
        e.receivedQty = "20";
        // The Out side was left empty: its party is stored as null but its quantity as 0. The
        // commission switch is stored as 1 without being set here, because an entry starts with
        // commission on.
        const Row row = Bardana::movementRow(e);
        QCOMPARE(row.value("date").toString(), QString("2025-03-05"));
        QCOMPARE(row.value("received_account_id").toLongLong(), 11);
        QCOMPARE(row.value("received_qty").toLongLong(), 20);
        QVERIFY(row.value("given_account_id").isNull());
        QCOMPARE(row.value("given_qty").toLongLong(), 0);
        QCOMPARE(row.value("is_commissionable").toInt(), 1);
        QCOMPARE(row.value("commission_rate").toDouble(), 2.5);
    }

    // Editing a two-sided movement loads both sides with their own parties
    // and saves both; nothing of the Out side is lost.
    void editTwoSidedMovement()
    {
        TestEnv env;
        const qint64 a = env.insert("accounts", {{"name", "Party A"}, {"type", "Supplier"}});
        const qint64 b = env.insert("accounts", {{"name", "Party B"}, {"type", "Customer"}});
        const qint64 bag = env.insert("bag_types", {{"name", "Jute"}, {"commission_rate", 2.0}});
        Bardana::MovementEntry e;
        e.date = QDate(2025, 3, 5);
        e.bagTypeId = bag;
        e.fromId = a;
        e.receivedQty = "20";
        e.toId = b;
        e.givenQty = "15";
        e.rate = "2";
        // An empty id stores a new movement; the later call with out.id writes over the same one.
        Outcome out = env.db([&](DatabaseHandle& db) { return Bardana::saveMovement(db, e, {}, 1); });
        QVERIFY(out.isDone());
        QCOMPARE(out.message, QString("Transaction Saved!"));

        BardanaOracle::Loaded loaded = env.db([](DatabaseHandle& db) { return BardanaOracle::loadLedger(db); });
        // One ledger row stands for both sides: it names the To party alone, and its balance is 15
        // - 20 = -5.
        const Row shown = loaded.ledger.rows.row(0);
        QCOMPARE(shown.value("party_name").toString(), QString("Party B"));
        QCOMPARE(shown.value("running_balance").toLongLong(), -5);

        // The form opens on the stored movement.
        const std::optional<Row> stored0 = env.db([&](DatabaseHandle& db) { return Bardana::loadMovement(db, out.id); });
        // QVERIFY leaves the test when no movement was found, so the dereference further down is
        // reached with a value only.
        QVERIFY(stored0);
        QVERIFY(!env.db([](DatabaseHandle& db) { return Bardana::loadMovement(db, 999); }));
        // The date passed in differs from the stored 2025-03-05, so the check on edit.date shows
        // that the stored one is used. The party names are taken from the account list, as the
        // saved movement was given ids alone.
        Bardana::MovementEntry edit = Bardana::entryFromRow(*stored0, loaded.accounts, QDate(2026, 1, 1));
        QVERIFY(edit.showIn);
        QVERIFY(edit.showOut);
        QCOMPARE(edit.fromName, QString("Party A"));
        QCOMPARE(edit.toName, QString("Party B"));
        QCOMPARE(edit.receivedQty, QString("20"));
        QCOMPARE(edit.givenQty, QString("15"));
        // The rate comes back as 2.0 and not as the typed 2, because the text is now made from the
        // stored number.
        QCOMPARE(edit.rate, QString("2.0"));
        QVERIFY(edit.commission);
        QCOMPARE(edit.date, QDate(2025, 3, 5));
        QCOMPARE(Bardana::commissionTotal(edit), 30.0);

        edit.receivedQty = "25"; // change the In side only
        // The lambda reads out.id before its result is assigned to out, so it still sees the id
        // given by the first save.
        out = env.db([&](DatabaseHandle& db) { return Bardana::saveMovement(db, edit, out.id, 1); });
        QVERIFY(out.isDone());
        // The row is read straight from the table: the received count is the new 25, while the Out
        // side, the switch and the rate stand as first saved.
        const Row stored = env.query("SELECT * FROM bardana_tracking").first();
        QCOMPARE(stored.value("received_account_id").toLongLong(), a);
        QCOMPARE(stored.value("received_qty").toLongLong(), 25);
        QCOMPARE(stored.value("given_account_id").toLongLong(), b);
        QCOMPARE(stored.value("given_qty").toLongLong(), 15);
        QCOMPARE(stored.value("is_commissionable").toInt(), 1);
        QCOMPARE(stored.value("commission_rate").toDouble(), 2.0);

        // An id that no movement has is refused, which is a different outcome from a failed save.
        out = env.db([&](DatabaseHandle& db) { return Bardana::saveMovement(db, edit, 999, 1); });
        QVERIFY(out.isRefused());
    }

    // One-sided movements open on their own side only.
    void editOneSided_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("in");
        QTest::addColumn<bool>("out");
        QTest::newRow("in only") << Row{{"received_account_id", 1}, {"received_qty", 20}, {"given_qty", 0}} << true
                                 << false;
        QTest::newRow("out only") << Row{{"given_account_id", 1}, {"given_qty", 5}, {"received_qty", 0}} << false
                                  << true;
        // With no party and no quantity on either side, the form opens on Out.
        QTest::newRow("neither") << Row{{"received_qty", 0}, {"given_qty", 0}} << false << true;
    }
    void editOneSided()
    {
        QFETCH(Row, row);
        QFETCH(bool, in);
        QFETCH(bool, out);
        // The account list is empty, so which sides open depends on the row alone and not on
        // finding the parties' names.
        const Bardana::MovementEntry e = Bardana::entryFromRow(row, {}, QDate(2025, 1, 1));
        QCOMPARE(e.showIn, in);
        QCOMPARE(e.showOut, out);
    }

    // A bag type that movements name is kept; a free one goes.
    void bagTypeInUse()
    {
        TestEnv env;
        const qint64 used = env.insert("bag_types", {{"name", "Jute"}, {"commission_rate", 2.0}});
        const qint64 free = env.insert("bag_types", {{"name", "Plastic"}});
        // This one movement is what ties the Jute type down; no movement names Plastic.
        env.insert("bardana_tracking", {{"bag_type_id", used}, {"given_qty", 3}});
        Outcome out = env.db([&](DatabaseHandle& db) { return Bardana::deleteBagType(db, used); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString("Bag type is used in transactions and cannot be deleted."));
        out = env.db([&](DatabaseHandle& db) { return Bardana::deleteBagType(db, free); });
        QVERIFY(out.isDone());
        QCOMPARE(out.message, QString("Bag Type deleted"));
        // One row is left, the type in use, so the refused delete took nothing away.
        QCOMPARE(env.query("SELECT id FROM bag_types").size(), 1);
    }

    void bagTypeRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<double>("storedRate");
        QTest::newRow("plain") << " Jute 50kg " << "2.5" << "Jute 50kg" << 2.5;
        // NaN marks the case in which nothing may be stored. The test has to branch on it with
        // std::isnan, because NaN does not equal even itself.
        QTest::newRow("letters rate refused") << "Jute" << "abc" << "" << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("grouped rate") << "Jute" << "1,250" << "Jute" << 1250.0;
        // The name is trimmed to an empty text, and the bag type is saved all the same.
        QTest::newRow("spaces name") << "   " << "1" << "" << 1.0;
    }
    void bagTypeRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(QString, storedName);
        QFETCH(double, storedRate);
        TestEnv env;
        const Outcome out = env.db([&](DatabaseHandle& db) {
            return Bardana::saveBagType(db, Bardana::bagTypeRow(name, rate), {}, 1);
        });
        if (std::isnan(storedRate)) {
            QCOMPARE(out.message, QString("Enter a valid rate"));
            QCOMPARE(env.query("SELECT id FROM bag_types").size(), 0);
            return;
        }
        QVERIFY(out.isDone());
        // The row is looked up by the id in the outcome, so this also shows that a save without an
        // id reports the id of the new row.
        const Row r = env.query("SELECT * FROM bag_types WHERE id = ?", {out.id}).first();
        QCOMPARE(r.value("name").toString(), storedName);
        QCOMPARE(r.value("commission_rate").toDouble(), storedRate);
    }

    // Deleting the oldest movement moves every newer balance.
    // The ledger read a window at a time gives the full read's rows, order,
    // balances and totals; a search keeps each row's balance from all movements.
    void windowsMatchFullRead_data()
    {
        QTest::addColumn<QVariantList>("movements"); // oldest first
        QTest::addColumn<QStringList>("changes");    // SQL run after they are saved
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("window");
        // A party of 0 leaves that side's columns out of the map, so the insert does not set them.
        // An invalid QVariant as the date gives a movement without one.
        auto move = [](int bag, int from, int fromQty, int to, int toQty, const QVariant& date = "2024-04-01") {
            QVariantMap m{{"date", date}, {"bag_type_id", bag}, {"is_commissionable", 1}, {"commission_rate", 2.5}};
            if (from)
                m.insert({{"received_account_id", from}, {"received_qty", fromQty}});
            if (to)
                m.insert({{"given_account_id", to}, {"given_qty", toQty}});
            return QVariant(m);
        };
        // Movement 7 carries an earlier date than the six inserted before it, so date order and id
        // order differ. Movement 8 has no date, and bag type 9 of movement 4 does not exist. In
        // all 43 bags go out and 34 come in, so the newest row shows a balance of 9.
        const QVariantList mixed = {move(1, 0, 0, 2, 10),          move(2, 1, 4, 0, 0),         move(1, 0, 0, 3, 7),
                                    move(9, 1, 3, 0, 0),          move(2, 1, 20, 2, 15),       move(1, 3, 6, 0, 0),
                                    move(2, 0, 0, 1, 11, "2024-03-30"), move(1, 2, 1, 0, 0, QVariant())};
        QTest::newRow("one row a window") << mixed << QStringList() << QString() << 1;
        QTest::newRow("three rows a window") << mixed << QStringList() << QString() << 3;
        QTest::newRow("one window holds all") << mixed << QStringList() << QString() << 200;
        // The one window is exactly full, and its more flag must still be false.
        QTest::newRow("window as long as the ledger") << mixed << QStringList() << QString() << int(mixed.size());
        QTest::newRow("empty ledger") << QVariantList() << QStringList() << QString() << 3;
        QVariantList sameDay;
        // Movements 1, 4 and 7 take in 5 bags each, and the others give 3 + 4 + 6 + 7 = 20, so the
        // balance ends at 5. All share one date, so a window that starts after a given row has to
        // tell the rows apart by id.
        for (int i = 0; i < 7; ++i)
            sameDay << move(1 + i % 2, i % 3 ? 0 : 1, 5, i % 3 ? 2 : 0, 2 + i);
        QTest::newRow("same date, ordered by id") << sameDay << QStringList() << QString() << 2;
        // Two deletes leave gaps in the ids and six rows, which fill three windows of two exactly.
        QTest::newRow("edited and deleted movements")
            << mixed
            << QStringList{"UPDATE bardana_tracking SET given_qty = 40, commission_rate = 1 WHERE id = 3",
                           "DELETE FROM bardana_tracking WHERE id IN (2, 6)"}
            << QString() << 2;
        // Party B is shown on movements 1, 5 and 8. The one-row windows have to pass over the
        // movements between them and still count their bags in the balance.
        QTest::newRow("search by party") << mixed << QStringList() << QString("party b") << 1;
        // Case does not matter: PLAST finds Plastic on movements 2, 5 and 7, which makes one full
        // window and one with a single row.
        QTest::newRow("search by bag type") << mixed << QStringList() << QString("PLAST") << 2;
        QTest::newRow("search of an unknown bag") << mixed << QStringList() << QString("unknown bag") << 1;
        // The first window is empty and more is false, so the loop ends before it asks for a last
        // row.
        QTest::newRow("search matching nothing") << mixed << QStringList() << QString("zz") << 2;
        // The counts of movements 1 and 2 read as 0, and the party of movement 3 is unknown. The
        // windows must take the same readings into the running balance: 33 out less 30 in.
        QTest::newRow("stored oddities read as the full read reads them")
            << mixed
            << QStringList{"UPDATE bardana_tracking SET given_qty = 'abc' WHERE id = 1",
                           "UPDATE bardana_tracking SET received_qty = 2.5 WHERE id = 2",
                           "UPDATE bardana_tracking SET commission_rate = '3' WHERE id = 3",
                           "UPDATE bardana_tracking SET commission_rate = 'x' WHERE id = 5",
                           "UPDATE bardana_tracking SET is_commissionable = 0 WHERE id = 7",
                           "UPDATE bardana_tracking SET given_account_id = 99 WHERE id = 3"}
            << QString() << 3;
    }
    void windowsMatchFullRead()
    {
        QFETCH(QVariantList, movements);
        QFETCH(QStringList, changes);
        QFETCH(QString, search);
        QFETCH(int, window);
        TestEnv env;
        // Accounts and bag types get fixed ids because move() names them by number. The movements
        // get theirs in insertion order, and the SQL changes count on 1, 2, 3 and so on.
        env.insert("accounts", {{"id", 1}, {"name", "Party A"}, {"type", "Supplier"}});
        env.insert("accounts", {{"id", 2}, {"name", "Party B"}, {"type", "Customer"}});
        env.insert("accounts", {{"id", 3}, {"name", "Trader C"}, {"type", "Customer"}});
        env.insert("bag_types", {{"id", 1}, {"name", "Jute 50kg"}, {"commission_rate", 2.5}});
        env.insert("bag_types", {{"id", 2}, {"name", "Plastic"}, {"commission_rate", 1}});
        for (const QVariant& m : movements)
            env.insert("bardana_tracking", m.toMap());
        for (const QString& sql : changes)
            env.exec(sql);

        const BardanaOracle::Ledger full = env.db([](DatabaseHandle& db) { return BardanaOracle::readLedger(db); });
        Rows expected;
        // The search is applied to the finished full read, so each row keeps a balance counted
        // over all movements. An empty search is contained in every text and therefore keeps all
        // rows.
        for (const Row& r : full.rows.toRows()) {
            const QString lower = search.toLower();
            if (r.value("party_name").toString().toLower().contains(lower) ||
                r.value("bag_name").toString().toLower().contains(lower))
                expected.append(r);
        }

        // The totals cover the whole ledger, not just the rows the search finds.
        const Bardana::Totals totals = env.db([](DatabaseHandle& db) { return Bardana::readTotals(db); });
        compareTotals(totals, full.totals);
        // With wrong totals the windows would start from a wrong balance, and every later
        // difference would just follow from that.
        if (QTest::currentTestFailed())
            return;

        Rows read;
        // The first window has no row to start after, and begins with the balance of the newest
        // movement: all bags out less all bags in.
        Bardana::From from{std::nullopt, totals.balance()};
        // The bound is above the number of windows a correct read needs, even at one row each, so
        // a start that does not advance cannot keep the loop going for ever.
        for (int guard = 0; guard <= movements.size() + 1; ++guard) {
            const RegisterPage::RowsWindow w =
                env.db([&](DatabaseHandle& db) { return Bardana::readLedgerWindow(db, search, from, window); });
            QVERIFY(w.allRows().size() <= window);
            read += w.allRows();
            // more must be true exactly as long as matching rows are still to come, also when the
            // window just read is full.
            QCOMPARE(w.more, read.size() < expected.size());
            if (!w.more)
                break;
            // The last row read yields all that the next window needs: the place to go on from and
            // the balance there. A window that reports more must therefore hold at least one row.
            const std::optional<Bardana::From> next = Bardana::fromRow(w.allRows().last());
            QVERIFY(next);
            from = *next;
        }
        QCOMPARE(read.size(), expected.size());
        // The column names are compared before the values, so a column that just one of the two
        // reads has fails the test as well.
        for (qsizetype i = 0; i < read.size(); ++i) {
            const QStringList columns = expected.at(i).keys();
            QCOMPARE(read.at(i).keys(), columns);
            for (const QString& c : columns)
                QVERIFY2(read.at(i).value(c) == expected.at(i).value(c),
                         qPrintable(QString("row %1 %2: %3 vs %4")
                                        .arg(i)
                                        .arg(c, read.at(i).value(c).toString(), expected.at(i).value(c).toString())));
        }
    }

    // The totals row the movements' triggers keep: through inserts, edits,
    // deletes and values the ledger reads leniently coming and going, it
    // holds the sums a full recount gives, and the totals and the first
    // window read from it equal the full lenient read. While any movement
    // holds such a value the totals are summed over every movement instead.
    void keptTotalsMatchFullRead_data()
    {
        QTest::addColumn<QStringList>("changes"); // SQL run after the movements are saved
        QTest::addColumn<bool>("kept");           // the totals come from the kept row
        QTest::newRow("inserts") << QStringList() << true;
        // A rate of 0.15 is a whole 15 paise, so 40 bags add 600 paise and the kept sums can
        // follow the edit.
        QTest::newRow("figures edited")
            << QStringList{"UPDATE bardana_tracking SET given_qty = 40, commission_rate = 0.15 WHERE id = 1",
                           "UPDATE bardana_tracking SET is_commissionable = 0 WHERE id = 2",
                           "UPDATE bardana_tracking SET received_qty = 9, is_commissionable = 1 WHERE id = 5"}
            << true;
        // The movement's old figures have to come off the sums and its new ones go on, although
        // the row has one id before the update and another after it.
        QTest::newRow("an edit that moves the id")
            << QStringList{"UPDATE bardana_tracking SET id = 50, given_qty = 8 WHERE id = 2"} << true;
        QTest::newRow("deletes") << QStringList{"DELETE FROM bardana_tracking WHERE id IN (1, 3)"} << true;
        // The kept row itself stays, with its sums back at 0.
        QTest::newRow("every movement deleted") << QStringList{"DELETE FROM bardana_tracking"} << true;
        QTest::newRow("null figures")
            << QStringList{"UPDATE bardana_tracking SET given_qty = NULL, commission_rate = NULL WHERE id = 1",
                           "UPDATE bardana_tracking SET is_commissionable = NULL WHERE id = 3"}
            << true;
        QTest::newRow("negative counts") << QStringList{"UPDATE bardana_tracking SET given_qty = -3 WHERE id = 4"} << true;
        // SQLite's column affinity turns these texts into numbers as they are stored, so the
        // movement does not count as odd.
        QTest::newRow("numeric texts stored as numbers")
            << QStringList{"UPDATE bardana_tracking SET given_qty = '15', commission_rate = '3' WHERE id = 1"} << true;
        QTest::newRow("a switch other than 1") << QStringList{"UPDATE bardana_tracking SET is_commissionable = 2 WHERE id = 1"}
                                               << true;
        // With the switch off the rate is not used, so its letters do not make the movement odd.
        QTest::newRow("a rate of letters while commission is off")
            << QStringList{"UPDATE bardana_tracking SET is_commissionable = 0, commission_rate = 'x' WHERE id = 1"} << true;
        QTest::newRow("a count of letters") << QStringList{"UPDATE bardana_tracking SET given_qty = 'abc' WHERE id = 1"}
                                            << false;
        // The first change makes the movement odd and the second takes that back, so odd_count has
        // to come down to 0 again.
        QTest::newRow("a count of letters corrected")
            << QStringList{"UPDATE bardana_tracking SET given_qty = 'abc' WHERE id = 1",
                           "UPDATE bardana_tracking SET given_qty = 12 WHERE id = 1"}
            << true;
        QTest::newRow("a movement of letters deleted")
            << QStringList{"UPDATE bardana_tracking SET received_qty = 'x', given_qty = 'y' WHERE id = 2",
                           "DELETE FROM bardana_tracking WHERE id = 2"}
            << true;
        QTest::newRow("a real count") << QStringList{"UPDATE bardana_tracking SET received_qty = 2.5 WHERE id = 2"} << false;
        QTest::newRow("a count past the bound")
            << QStringList{"UPDATE bardana_tracking SET given_qty = 2000000000 WHERE id = 1"} << false;
        // 2.125 rupees are 212.5 paise, which a sum of whole paise cannot hold.
        QTest::newRow("a rate finer than paise")
            << QStringList{"UPDATE bardana_tracking SET commission_rate = 2.125 WHERE id = 1"} << false;
        QTest::newRow("a rate of letters on a commissionable movement")
            << QStringList{"UPDATE bardana_tracking SET commission_rate = 'x' WHERE id = 3"} << false;
        // 9e999 is past the range of a double, and SQLite reads it as infinity.
        QTest::newRow("an infinite rate") << QStringList{"UPDATE bardana_tracking SET commission_rate = 9e999 WHERE id = 3"}
                                          << false;
        QTest::newRow("a switch of letters")
            << QStringList{"UPDATE bardana_tracking SET is_commissionable = 'yes' WHERE id = 1"} << false;
        // A billion bags at a crore a bag, ten times, passes a 64-bit count of
        // paise: the sum turns real and stays untrusted after the rows go.
        QTest::newRow("commission past a 64-bit integer")
            << QStringList{"INSERT INTO bardana_tracking (given_qty, is_commissionable, commission_rate)"
                           " SELECT 1000000000, 1, 10000000 FROM (SELECT 1 UNION ALL SELECT 2) a,"
                           " (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) b",
                           "DELETE FROM bardana_tracking WHERE given_qty = 1000000000"}
            << false;
    }
    void keptTotalsMatchFullRead()
    {
        // Three comparisons follow: the kept row with a recount in SQL, readTotals with the full
        // read, and the first window with the newest rows of the full read.
        QFETCH(QStringList, changes);
        QFETCH(bool, kept);
        TestEnv env;
        env.insert("accounts", {{"id", 1}, {"name", "Party A"}, {"type", "Supplier"}});
        // Rates such as 0.1 and 0.07 have no exact double: their sums differ
        // in the last bits by order, never in the paise.
        const QList<QVariantList> movements = {{10, 0, 1, 2.5}, {0, 4, 1, 0.1},  {3, 0, 1, 0.3},
                                               {7, 2, 1, 0.07}, {5, 0, 0, 1.0}, {null(), 6, 1, 2.5}};
        // Each list holds bags given, bags received, the switch and the rate. As inserted they
        // make 25 bags out, 12 in and 2500 + 90 + 49 = 2639 paise; the fifth movement has its
        // switch off and the sixth has no given count.
        for (const QVariantList& m : movements)
            env.insert("bardana_tracking", {{"date", "2024-04-01"}, {"given_account_id", 1}, {"given_qty", m.at(0)},
                                            {"received_qty", m.at(1)}, {"is_commissionable", m.at(2)},
                                            {"commission_rate", m.at(3)}});
        for (const QString& sql : changes)
            env.exec(sql);

        // SUM over no rows is NULL, so IFNULL turns it into the 0 that the kept row holds once
        // every movement is deleted.
        const char* recount = "SELECT IFNULL(SUM(bags_out), 0) AS bags_out, IFNULL(SUM(bags_in), 0) AS bags_in, "
                              "IFNULL(SUM(commission_paise), 0) AS commission_paise, IFNULL(SUM(odd), 0) AS odd_count "
                              "FROM bardana_movement_figures";
        // whole tells whether the commission sum is still an integer: in SQLite an integer
        // addition that passes 64 bits gives a real.
        const Rows row = env.query("SELECT bags_out, bags_in, commission_paise, odd_count, "
                                   "typeof(commission_paise) = 'integer' AS whole FROM bardana_totals WHERE id = 1");
        QCOMPARE(row.size(), 1);
        // These are the two conditions for using the kept row, no odd movement and a whole
        // commission sum, and the kept column of the data says whether both hold.
        QCOMPARE(row.first().value("odd_count").toLongLong() == 0 && row.first().value("whole").toBool(), kept);
        // A billion bags at ten million rupees make 10^18 paise a row, and the tenth such row
        // passes the limit of about 9.22 x 10^18. A sum that has turned real is no longer exact,
        // so it is not held against the recount. Odd movements are still checked here: their
        // figures and odd_count must match too.
        if (row.first().value("whole").toBool()) {
            const Row sums = env.query(recount).first();
            for (const char* c : {"bags_out", "bags_in", "commission_paise", "odd_count"})
                QCOMPARE(row.first().value(c), sums.value(c));
        }

        const BardanaOracle::Ledger full = env.db([](DatabaseHandle& db) { return BardanaOracle::readLedger(db); });
        // The result must be the same whether the totals come from the kept row or from a sum over
        // every movement.
        const Bardana::Totals totals = env.db([](DatabaseHandle& db) { return Bardana::readTotals(db); });
        compareTotals(totals, full.totals);
        if (QTest::currentTestFailed())
            return;
        // Four of the six movements are asked for. After deletes there may be fewer, and mid()
        // shortens the expected list in the same way, down to an empty one.
        const RegisterPage::RowsWindow first = env.db(
            [&](DatabaseHandle& db) { return Bardana::readLedgerWindow(db, QString(), {std::nullopt, totals.balance()}, 4); });
        const Rows expected = full.rows.toRows().mid(0, 4);
        QCOMPARE(first.allRows().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            for (const QString& c : expected.at(i).keys())
                QVERIFY2(first.allRows().at(i).value(c) == expected.at(i).value(c),
                         qPrintable(QString("row %1 %2").arg(i).arg(c)));
    }

    // 10 bags out and 4 in leave 6 at the newest row. Once the first movement is gone just the 4
    // received remain, and the balance falls below zero to -4 without being cut off there.
    void deleteRecomputes()
    {
        TestEnv env;
        const qint64 first = env.insert("bardana_tracking", {{"given_qty", 10}});
        env.insert("bardana_tracking", {{"received_qty", 4}});
        BardanaOracle::Loaded l = env.db([](DatabaseHandle& db) { return BardanaOracle::loadLedger(db); });
        QCOMPARE(l.ledger.rows.value(0, "running_balance").toLongLong(), 6);
        QVERIFY(env.db([&](DatabaseHandle& db) { return Bardana::deleteMovement(db, first); }).isDone());
        l = env.db([](DatabaseHandle& db) { return BardanaOracle::loadLedger(db); });
        QCOMPARE(l.ledger.rows.size(), 1);
        QCOMPARE(l.ledger.rows.value(0, "running_balance").toLongLong(), -4);
    }
};

// Q_OBJECT stands in a .cpp here, so the generated .moc file has to be included after the class,
// or its meta-object code would be missing at link time.
QTEST_MAIN(TestBardanaService)
#include "tst_bardana_service.moc"
