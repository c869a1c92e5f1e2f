/*
 * Tests the financial years: the proposed next entry, adding, listing, switching the active year
 * and reading which one is active. addYears() fills the table with consecutive years whose active
 * flags are stored just as given, and activeIds() reads the result back through the isActive()
 * rule that has a case of its own. The activation cases look at the table after a switch, since a
 * switch has to leave one active year when it succeeds and change nothing when it fails or is
 * refused.
 */
#include "services/admin/financial_years.h"
#include "support/test_env.h"

#include <QtTest>

namespace {
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};

// Years stored as the test says; returns their ids in order.
QList<qint64> addYears(TestEnv& env, const QVariantList& flags)
{
    // The year at index i is named 2020+i to 2021+i, so index 2 gives 2022-2023; the check of the
    // log text rebuilds names from this. The flag is passed through as a QVariant, which lets a
    // case store text or null where a number is usual.
    QList<qint64> ids;
    int y = 2020;
    for (const QVariant& flag : flags) {
        ids.append(env.insert("financial_years", {{"name", QStringLiteral("%1-%2").arg(y).arg(y + 1)},
                                                  {"start_date", QStringLiteral("%1-04-01").arg(y)},
                                                  {"end_date", QStringLiteral("%1-03-31").arg(y + 1)},
                                                  {"is_active", flag}}));
        ++y;
    }
    return ids;
}

// Ordered by id, so callers can compare with an exact list; more than one id, or none, then shows
// as a plain mismatch.
QList<qint64> activeIds(TestEnv& env)
{
    QList<qint64> out;
    for (const Row& r : env.query("SELECT id, is_active FROM financial_years ORDER BY id"))
        if (FinancialYears::isActive(r))
            out.append(r.value("id").toLongLong());
    return out;
}
} // namespace

class TestFinancialYears : public QObject {
    Q_OBJECT
private slots:
    void defaultsFollowTheFirstOfApril_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // The month plays no part: January to March still propose the year
        // that starts on 1 April of the calendar year.
        for (int month = 1; month <= 12; ++month)
            QTest::addRow("2026-%02d", month) << QDate(2026, month, 15) << "2026-2027" << QDate(2026, 4, 1)
                                              << QDate(2027, 3, 31);
        // The proposed year can lie ahead: on 15 February 2027 the name is 2027-2028 and the start
        // 1 April 2027, as the calendar year alone decides.
        QTest::newRow("15 February 2027") << QDate(2027, 2, 15) << "2027-2028" << QDate(2027, 4, 1) << QDate(2028, 3, 31);
        QTest::newRow("1 April 2026") << QDate(2026, 4, 1) << "2026-2027" << QDate(2026, 4, 1) << QDate(2027, 3, 31);
        QTest::newRow("31 March 2026") << QDate(2026, 3, 31) << "2026-2027" << QDate(2026, 4, 1) << QDate(2027, 3, 31);
        // This year contains 29 February 2028; its last day must still be 31 March.
        QTest::newRow("leap year end") << QDate(2027, 6, 1) << "2027-2028" << QDate(2027, 4, 1) << QDate(2028, 3, 31);
    }
    void defaultsFollowTheFirstOfApril()
    {
        QFETCH(QDate, today);
        QFETCH(QString, name);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const auto d = FinancialYears::defaultsFor(today);
        QCOMPARE(d.name, name);
        QCOMPARE(d.start, start);
        QCOMPARE(d.end, end);
    }

    void addStoresAnInactiveYearAsGiven()
    {
        TestEnv env;
        // One year is active beforehand, so that a change of it by add() would show at the end.
        const auto ids = addYears(env, {1});
        const Outcome o = env.db([](DatabaseHandle& db) {
            // Reversed range and outer blanks: kept and trimmed, no other check.
            return FinancialYears::add(db, "  2027-2028 ", "2028-03-31", "2027-04-01", kAdmin);
        });
        QVERIFY(o.isDone());
        QCOMPARE(o.message, QString("Financial Year Added!"));
        const Row row = env.query("SELECT * FROM financial_years WHERE id = ?", {o.id}).first();
        QCOMPARE(row.value("name"), QVariant("2027-2028"));
        QCOMPARE(row.value("start_date"), QVariant("2028-03-31"));
        QCOMPARE(row.value("end_date"), QVariant("2027-04-01"));
        QCOMPARE(row.value("is_active"), QVariant(qint64(0)));
        // The year that was active stays active.
        QCOMPARE(activeIds(env), QList<qint64>{ids.first()});
        const Rows listed = env.db([](DatabaseHandle& db) { return FinancialYears::list(db); });
        QCOMPARE(listed.first().value("id"), QVariant(o.id)); // highest id first
    }

    void activationLeavesExactlyOneActive_data()
    {
        QTest::addColumn<QVariantList>("flags");
        QTest::addColumn<int>("chosen"); // index into the years
        QTest::newRow("none active yet") << QVariantList{0, 0, 0} << 1;
        QTest::newRow("older year was active") << QVariantList{1, 0, 0} << 2;
        QTest::newRow("newer year was active") << QVariantList{0, 0, 1} << 0;
        QTest::newRow("two were active") << QVariantList{1, 0, 1} << 1;
        // This row and the next start from a text flag and a null one, and the switch must handle
        // both like the numeric flags.
        QTest::newRow("stored as text 1") << QVariantList{"1", 0} << 1;
        QTest::newRow("null flag") << QVariantList{QVariant(), 1} << 0;
        QTest::newRow("already the active one") << QVariantList{0, 1} << 1;
    }
    void activationLeavesExactlyOneActive()
    {
        QFETCH(QVariantList, flags);
        QFETCH(int, chosen);
        TestEnv env;
        const auto ids = addYears(env, flags);
        // Taken without is_active, so the same query after the switch must give an identical
        // result.
        const Rows before = env.query("SELECT id, name, start_date, end_date FROM financial_years ORDER BY id");

        const Outcome o = env.db([&](DatabaseHandle& db) { return FinancialYears::activate(db, ids[chosen], kAdmin); });
        QVERIFY2(o.isDone(), qPrintable(o.message));
        QCOMPARE(o.message, QString("Financial Year Switched Successfully!"));
        QCOMPARE(activeIds(env), QList<qint64>{ids[chosen]});
        // Checks each year, not just the chosen one: after the switch a stored flag is 0 or 1, so
        // a null left over would fail.
        for (const Row& r : env.query("SELECT is_active FROM financial_years"))
            QVERIFY(r.value("is_active") == QVariant(qint64(0)) || r.value("is_active") == QVariant(qint64(1)));
        // Only the flag changes.
        QCOMPARE(env.query("SELECT id, name, start_date, end_date FROM financial_years ORDER BY id"), before);
        // activeId() must agree with the rows read directly.
        const qint64 active = env.db([](DatabaseHandle& db) { return FinancialYears::activeId(db); });
        QCOMPARE(active, ids[chosen]);
        // The switch is in the security log.
        const Rows log = env.query("SELECT * FROM audit_logs WHERE module = 'Financial Years'");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().value("user_name"), QVariant("Admin"));
        QVERIFY(log.first().value("description").toString().contains(QStringLiteral("%1-%2").arg(2020 + chosen).arg(2021 + chosen)));
    }

    void activationFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("unknownYear");
        QTest::newRow("unknown year") << "" << true;
        // The log line is written in the same transaction: its failure undoes the switch.
        QTest::newRow("log cannot be written") << "DROP TABLE audit_logs" << false;
    }
    void activationFailureChangesNothing()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, unknownYear);
        TestEnv env;
        const auto ids = addYears(env, {1, 0});
        // The missing table makes the log line fail while the year itself is valid.
        if (!breakage.isEmpty())
            env.exec(breakage);
        // 999 is no id of the two years just added. In both rows the year that was active must
        // come out still active, so a switch that cleared the old flag has to be undone with the
        // rest.
        const qint64 target = unknownYear ? 999 : ids[1];
        const Outcome o = env.db([&](DatabaseHandle& db) { return FinancialYears::activate(db, target, kAdmin); });
        QVERIFY(o.isFailed());
        QVERIFY2(o.message.startsWith("Error: "), qPrintable(o.message));
        QCOMPARE(activeIds(env), QList<qint64>{ids[0]});
    }

    void onlyAnAdministratorActivates()
    {
        TestEnv env;
        const auto ids = addYears(env, {1, 0});
        const qint64 clerkRole = env.insert("user_roles", {{"name", "Clerk"}, {"permissions", "{}"}});
        const qint64 clerk = env.insert("users", {{"name", "Clerk"}, {"email", "c@x.in"}, {"role_id", clerkRole}, {"status", 1}});
        // The second actor is called Admin but has no id: the name must not be enough. The active
        // year is checked once after both attempts, which is enough because either success would
        // move it to the second year.
        for (const AdminAccess::Actor& actor :
             {AdminAccess::Actor{clerk, "Clerk"}, AdminAccess::Actor{std::nullopt, "Admin"}}) {
            const Outcome o = env.db([&](DatabaseHandle& db) { return FinancialYears::activate(db, ids[1], actor); });
            QVERIFY(o.isRefused());
            QCOMPARE(o.message, AdminAccess::kAdminOnly);
        }
        QCOMPARE(activeIds(env), QList<qint64>{ids[0]});
    }

    void activeIdIsOneWhileNoneIsActive_data()
    {
        QTest::addColumn<QVariantList>("flags");
        QTest::addColumn<int>("expected"); // index, or -1 for the fallback 1
        QTest::newRow("no years") << QVariantList{} << -1;
        QTest::newRow("years, none active") << QVariantList{0, 0} << -1;
        QTest::newRow("second active") << QVariantList{0, 1, 0} << 1;
        QTest::newRow("text 1 reads as active") << QVariantList{0, "1"} << 1;
    }
    void activeIdIsOneWhileNoneIsActive()
    {
        QFETCH(QVariantList, flags);
        QFETCH(int, expected);
        TestEnv env;
        // Ids that differ from 1, so the fallback shows.
        env.exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('financial_years', 40)");
        // With the sequence at 40 the first year gets id 41, so for the flags 0, 1, 0 the expected
        // answer is 42 and cannot be mistaken for the fallback.
        const auto ids = addYears(env, flags);
        const qint64 id = env.db([](DatabaseHandle& db) { return FinancialYears::activeId(db); });
        // The sign is tested first, so -1 is not used as an index.
        QCOMPARE(id, expected < 0 ? qint64(1) : ids[expected]);
    }

    void isActiveReadsTheStoredForms_data()
    {
        QTest::addColumn<QVariant>("flag");
        QTest::addColumn<bool>("active");
        QTest::newRow("integer 1") << QVariant(qint64(1)) << true;
        QTest::newRow("text 1") << QVariant("1") << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("integer 0") << QVariant(qint64(0)) << false;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("null") << QVariant() << false;
        // Text counts as active when it is 1, not when it is merely non-empty.
        QTest::newRow("text yes") << QVariant("yes") << false;
    }
    void isActiveReadsTheStoredForms()
    {
        QFETCH(QVariant, flag);
        QFETCH(bool, active);
        // A row of one field is enough: the flag is read from is_active, with no database behind
        // it.
        QCOMPARE(FinancialYears::isActive({{"is_active", flag}}), active);
    }
};

// The class is declared in a .cpp file, so the output of moc is included here, after main.
QTEST_MAIN(TestFinancialYears)
#include "tst_financial_years.moc"
