/*
 * Checks how interest on farmer advances is worked out and how advances are listed, saved, edited
 * and marked as repaid. The first tests call the accrual rule directly with plain values, with no
 * database. The later ones write rows to a fresh TestEnv, then go through the register,
 * loadAdvance, saveAdvance and clearAdvance and read the stored rows back. The current time is
 * handed to the calls as an argument, so the expected days and rupees hold whenever the tests are
 * run. An edit follows one path: load the row, turn it into a form entry, change the entry, save
 * it under its id.
 */
#include "services/advance_interest.h"
#include "services/mandi_service.h"
#include "support/mandi_oracle.h"
#include "support/test_env.h"

#include <QtTest>

// The interest rule is shared by the advances register, the purchase bill and
// the receivables report: a rupee off here is a rupee off in three places.
class TestAdvanceInterest : public QObject {
    Q_OBJECT
private:
    // The fixed "now" for most of the tests. The afternoon hour matters: a date counts from its
    // midnight, so 15:00 leaves a part day that must be dropped.
    const QDateTime m_now{QDate(2025, 4, 20), QTime(15, 0)};

private slots:
    void rule_data()
    {
        QTest::addColumn<QVariant>("principal");
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<double>("interest");
        const QDate today = m_now.date();
        // Writes the date n days before today as text. A negative n gives a later date: ago(-1) is
        // 2025-04-21.
        auto ago = [&](int n) { return QVariant(today.addDays(-n).toString("yyyy-MM-dd")); };
        QTest::newRow("same day") << QVariant(10000.0) << QVariant(1.5) << ago(0) << qint64(0) << 0.0;
        // The rate is per month of 30 days: 1.5 / 100 * 10000 is 150 a month, so one day earns 150
        // / 30 = 5.0.
        QTest::newRow("1 day") << QVariant(10000.0) << QVariant(1.5) << ago(1) << qint64(1) << 5.0;
        QTest::newRow("29 days") << QVariant(10000.0) << QVariant(1.5) << ago(29) << qint64(29) << 145.0;
        QTest::newRow("30 days") << QVariant(10000.0) << QVariant(1.5) << ago(30) << qint64(30) << 150.0;
        // Interest is simple and runs on past the month: 45 days at 5.0 a day give 225.0, with
        // nothing earned on the first 150.0.
        QTest::newRow("45 days") << QVariant(10000.0) << QVariant(1.5) << ago(45) << qint64(45) << 225.0;
        // The exact value is 33.333..., and it is expected unrounded. Rounding inside the rule
        // would carry a small error into the totals that add such values up.
        QTest::newRow("rate 2, 10 days, unrounded")
            << QVariant(5000.0) << QVariant(2.0) << ago(10) << qint64(10) << (2.0 / 100.0) * 5000.0 * (10.0 / 30.0);
        // A date still to come counts as 0 days, so interest never turns negative.
        QTest::newRow("tomorrow") << QVariant(10000.0) << QVariant(1.5) << ago(-1) << qint64(0) << 0.0;
        // Numbers may arrive as text, with blanks around them: " 2 " is read as a rate of 2,
        // giving 2 / 100 * 10000 = 200.0 for 30 days.
        QTest::newRow("texts") << QVariant("10000") << QVariant(" 2 ") << ago(30) << qint64(30) << 200.0;
        // The days are still counted when the principal cannot be read; only the money falls to 0.
        QTest::newRow("letters read 0") << QVariant("abc") << QVariant(1.5) << ago(30) << qint64(30) << 0.0;
        QTest::newRow("no date") << QVariant(10000.0) << QVariant(1.5) << QVariant() << qint64(0) << 0.0;
        // A date in another order is not guessed at: it counts as 0 days, as a missing date does.
        QTest::newRow("unreadable date") << QVariant(10000.0) << QVariant(1.5) << QVariant("05/03/2025") << qint64(0)
                                         << 0.0;
        // A start that carries a time counts from that time. From 16:00 on 19 April to 15:00 on 20
        // April is 23 hours, so no whole day has passed.
        QTest::newRow("date-time start") << QVariant(3000.0) << QVariant(1.0) << QVariant("2025-04-19T16:00:00.000")
                                         << qint64(0) << 0.0;
    }
    void rule()
    {
        QFETCH(QVariant, principal);
        QFETCH(QVariant, rate);
        QFETCH(QVariant, date);
        QFETCH(qint64, days);
        QFETCH(double, interest);
        const AdvanceInterest::Accrual a = AdvanceInterest::accrue(principal, rate, date, m_now);
        QCOMPARE(a.days, days);
        QCOMPARE(a.interest, interest);
        // The sum uses the principal as the rule read it, since the one sent may be text or
        // unreadable.
        QCOMPARE(a.due(), a.principal + interest);
    }

    // Whole 24-hour periods from local midnight, the rest dropped.
    void partialDaysAreDropped()
    {
        const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
        // 23 hours into the thirtieth day still count as 29 days; the next line is the first
        // moment that makes 30.
        QCOMPARE(AdvanceInterest::daysElapsed("2025-03-01", start.addSecs(29 * 86400 + 23 * 3600)), qint64(29));
        QCOMPARE(AdvanceInterest::daysElapsed("2025-03-01", start.addSecs(30 * 86400)), qint64(30));
        // One second before the start is 0 days, not -1.
        QCOMPARE(AdvanceInterest::daysElapsed("2025-03-01", start.addSecs(-1)), qint64(0));
    }

    // A date's local midnight is kept from one read to the next: once the
    // system's zone changes, a date must be worked out again in the new one.
    void keptMidnightsFollowTheZone()
    {
        // A null result means TZ was not set at all, which differs from set but empty; the guard
        // below restores either state.
        const QByteArray before = qgetenv("TZ");
        // QCOMPARE returns from the test at the first mismatch, so the zone is put back by a scope
        // guard. Otherwise later tests would run in the wrong zone.
        const auto restore = qScopeGuard([&] {
            if (before.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", before);
        });
        // 44 hours after midnight UTC of 31 Dec; 53 after Tokyo's.
        const QDateTime now = QDateTime::fromString("2025-01-01T20:00:00Z", Qt::ISODate);
        const auto daysIn = [&](const char* zone) {
            qputenv("TZ", zone);
            // The accruer is built after the zone is set, and a new one each time. Only something
            // kept outside it could carry an old midnight over.
            AdvanceInterest::Accruer accruer(now);
            return accruer.accrue(1000.0, 1.5, "2024-12-31").days;
        };
        QCOMPARE(daysIn("UTC"), qint64(1));
        // 53 hours hold two whole days, while the 44 hours of UTC hold one.
        QCOMPARE(daysIn("Asia/Tokyo"), qint64(2));
        // Going back to UTC shows that the Tokyo midnight does not stick either.
        QCOMPARE(daysIn("UTC"), qint64(1));
    }

    // The register's rows and its three totals, which ignore the search.
    void registerRowsAndTotals()
    {
        TestEnv env;
        env.insert("accounts", {{"id", 7}, {"name", "Ramesh Kisan"}, {"phone", "9876501234"}, {"type", "Supplier"}});
        const QString d45 = m_now.date().addDays(-45).toString("yyyy-MM-dd");
        const QString d10 = m_now.date().addDays(-10).toString("yyyy-MM-dd");
        // The cases to tell apart: 1 has a lower-case "cleared" and stays, 2 has the exact word
        // and goes, 3 points to an account that does not exist and has no status, and 4 is the
        // oldest.
        const QList<Row> advances = {
            {{"id", 1}, {"account_id", 7}, {"advance_date", d10}, {"principal_amount", 100.0},
             {"interest_rate_monthly", 1.5}, {"status", "cleared"}},
            {{"id", 2}, {"account_id", 7}, {"advance_date", d10}, {"principal_amount", 800.0},
             {"interest_rate_monthly", 1.5}, {"status", "Cleared"}},
            {{"id", 3}, {"account_id", 99}, {"advance_date", d10}, {"principal_amount", 5000.0},
             {"interest_rate_monthly", 2.0}},
            {{"id", 4}, {"account_id", 7}, {"advance_date", d45}, {"principal_amount", 10000.0},
             {"interest_rate_monthly", 1.5}, {"status", "Active"}},
        };
        for (const Row& a : advances)
            env.insert("farmer_advances", a);
        const AdvancesOracle::Register reg = env.db([&](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, m_now); });
        const Rows rows = reg.rows.toRows();
        QCOMPARE(rows.size(), 3); // only the exact "Cleared" is hidden
        // rows[0] is advance 4 and rows[1] is advance 3, so these checks also fix the order in
        // which the register lists them.
        QCOMPARE(rows[0].value("farmer_name").toString(), QString("Ramesh Kisan"));
        QCOMPARE(rows[0].value("phone").toString(), QString("9876501234"));
        QCOMPARE(rows[0].value("days_elapsed").toLongLong(), 45);
        QCOMPARE(rows[0].value("accrued_interest").toDouble(), 225.0);
        QCOMPARE(rows[0].value("total_due").toDouble(), 10225.0);
        QCOMPARE(rows[1].value("farmer_name").toString(), QString("Unknown Farmer"));
        QCOMPARE(rows[1].value("phone").toString(), QString());
        QCOMPARE(QString::number(rows[1].value("accrued_interest").toDouble(), 'f', 2), QString("33.33"));
        // Advances 4, 3 and 1 in turn: 225.0 + 33.33 + 0.5. The principals are 10000, 5000 and
        // 100, together 15100; the hidden 800 is in neither sum.
        const double interest = 225.0 + (2.0 / 100.0) * 5000.0 * (10.0 / 30.0) + (1.5 / 100.0) * 100.0 * (10.0 / 30.0);
        QCOMPARE(reg.totals.principal, 15100.0);
        QCOMPARE(reg.totals.interest, interest);
        // The digits match inside the phone number 9876501234. The name search two lines on finds
        // "Unknown Farmer" by a lower-case text.
        QVERIFY(AdvancesOracle::matchesSearch(rows[0], "0123"));
        QVERIFY(!AdvancesOracle::matchesSearch(rows[1], "0123"));
        QVERIFY(AdvancesOracle::matchesSearch(rows[1], "unknown"));

        // The form's advance: the stored row, its party named as the register names it.
        const std::optional<Row> orphan = env.db([](DatabaseHandle& db) { return Advances::loadAdvance(db, 3); });
        // Must come before the optional is dereferenced below.
        QVERIFY(orphan);
        QCOMPARE(orphan->value("farmer_name").toString(), QString("Unknown Farmer"));
        QCOMPARE(orphan->value("account_id").toLongLong(), 99);
        QVERIFY(!env.db([](DatabaseHandle& db) { return Advances::loadAdvance(db, 404); }));
    }

    // "Mark as Repaid" takes the advance out of the register and the totals.
    void markAsRepaid()
    {
        TestEnv env;
        const QString d30 = m_now.date().addDays(-30).toString("yyyy-MM-dd");
        const qint64 a = env.insert("farmer_advances", {{"account_id", 1}, {"advance_date", d30},
                                                        {"principal_amount", 1000.0}, {"interest_rate_monthly", 1.5}});
        env.insert("farmer_advances", {{"account_id", 1}, {"advance_date", d30}, {"principal_amount", 2000.0},
                                       {"interest_rate_monthly", 1.5}});
        AdvancesOracle::Register before = env.db([&](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, m_now); });
        QCOMPARE(before.totals.principal, 3000.0);
        // For 30 days at 1.5 the advances earn 15.0 and 30.0. Once the first is cleared, 30.0 is
        // left.
        QCOMPARE(before.totals.interest, 45.0);
        QCOMPARE(env.query("SELECT status FROM farmer_advances WHERE id = ?", {a}).first().value("status").toString(),
                 QString("Active"));

        // Clearing stamps the given time as cleared_date and leaves the principal as it was, so
        // the repaid advance stays readable in the table.
        const Outcome out = env.db([&](DatabaseHandle& db) { return Advances::clearAdvance(db, a, m_now); });
        QVERIFY(out.isDone());
        QCOMPARE(out.message, QString(Advances::kCleared));
        const Row stored = env.query("SELECT * FROM farmer_advances WHERE id = ?", {a}).first();
        QCOMPARE(stored.value("status").toString(), QString("Cleared"));
        QCOMPARE(stored.value("cleared_date").toString(), QString("2025-04-20T15:00:00.000"));
        QCOMPARE(stored.value("principal_amount").toDouble(), 1000.0);

        AdvancesOracle::Register after = env.db([&](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, m_now); });
        QCOMPARE(after.rows.size(), 1);
        QCOMPARE(after.totals.principal, 2000.0);
        QCOMPARE(after.totals.interest, 30.0);

        // An id with no row must give a refusal, not a success that changed nothing.
        const Outcome gone = env.db([&](DatabaseHandle& db) { return Advances::clearAdvance(db, 9999, m_now); });
        QVERIFY(gone.isRefused());
        QCOMPARE(gone.message, QString(Advances::kClearFailed));
    }

    void formChecks_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("principalProblem");
        QTest::addColumn<QString>("rateProblem");
        QTest::addColumn<double>("storedPrincipal");
        QTest::addColumn<double>("storedRate");
        QTest::newRow("plain") << "12500" << "2" << "" << "" << 12500.0 << 2.0;
        QTest::newRow("empty principal") << "" << "1.50" << "Required" << "" << 0.0 << 1.5;
        // The check and the stored row answer separately: an empty rate is reported, yet the row
        // built from it would hold the default 1.5.
        QTest::newRow("empty rate") << "100" << "" << "" << "Req." << 100.0 << 1.5;
        // Refused at save; the row that would hold them is never written.
        QTest::newRow("letters") << "abc" << "xyz" << "Enter a valid amount" << "Enter a valid rate" << qQNaN() << 1.5;
        QTest::newRow("blanks pass") << " " << " " << "" << "" << 0.0 << 1.5;
        // Stored only after the checks passed; these never are.
        QTest::newRow("principal 1e308") << "1e308" << "2" << "Enter a valid amount" << "" << 1e308 << 2.0;
        // A rate that is no number falls back to 1.5 in the row, whereas an unreadable principal
        // becomes NaN and has no default to fall back on.
        QTest::newRow("rate nan") << "100" << "nan" << "" << "Enter a valid rate" << 100.0 << 1.5;
    }

    // A principal or rate out of its bound is refused by the save itself.
    void saveRefusesOutOfBoundNumbers()
    {
        TestEnv env;
        const qint64 ramesh = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Supplier"}});
        Advances::AdvanceEntry e;
        e.accountId = ramesh;
        e.date = QDate(2025, 3, 5);
        // Party, date and rate are all valid, so only the principal can be the cause of the
        // refusal.
        e.rate = "2";
        for (const QString& bad : {QStringLiteral("inf"), QStringLiteral("1e308"), QStringLiteral("nan")}) {
            e.principal = bad;
            const Outcome out = env.db([&](DatabaseHandle& db) { return Advances::saveAdvance(db, e, {}, 1, m_now); });
            QVERIFY(out.isRefused());
            QCOMPARE(out.message, QString("Enter a valid amount"));
        }
        // The refusals must come before the insert: the table is still empty after all three
        // tries.
        QCOMPARE(env.query("SELECT id FROM farmer_advances").size(), 0);
    }
    void formChecks()
    {
        QFETCH(QString, principal);
        QFETCH(QString, rate);
        QFETCH(QString, principalProblem);
        QFETCH(QString, rateProblem);
        QFETCH(double, storedPrincipal);
        QFETCH(double, storedRate);
        Advances::AdvanceEntry e;
        e.accountId = 3;
        e.date = QDate(2025, 3, 5);
        e.principal = principal;
        e.rate = rate;
        e.notes = "  first crop ";
        const Advances::AdvanceProblems p = Advances::checkFields(e);
        QCOMPARE(p.principal, principalProblem);
        QCOMPARE(p.rate, rateProblem);
        // The row is built even for entries that checkFields faults; it does not check again, so a
        // save has to run the checks first.
        const Row row = Advances::advanceRow(e, m_now);
        // The row with letters expects NaN here. QCOMPARE counts two NaNs as equal, which == would
        // not.
        QCOMPARE(row.value("principal_amount").toDouble(), storedPrincipal);
        QCOMPARE(row.value("interest_rate_monthly").toDouble(), storedRate);
        QCOMPARE(row.value("advance_date").toString(), QString("2025-03-05"));
        QCOMPARE(row.value("notes").toString(), QString("first crop"));
        QCOMPARE(row.value("financial_year_id").toInt(), 1);
        // The row carries no status, so writing it over a stored advance cannot change whether
        // that one is Active or Cleared.
        QVERIFY(!row.contains("status"));
    }

    // A new advance is Active; an edit keeps party and status and rewrites
    // created_at; no party is refused; a vanished advance is not "saved".
    void saveNewAndEdit()
    {
        TestEnv env;
        const qint64 ramesh = env.insert("accounts", {{"name", "Ramesh"}, {"type", "Supplier"}});
        const qint64 suresh = env.insert("accounts", {{"name", "Suresh"}, {"type", "Supplier"}});
        Advances::AdvanceEntry e;
        e.date = QDate(2025, 3, 5);
        e.principal = "12500";
        e.rate = "2";
        // No party has been set on the entry yet, and the amount and rate are fine, so the refusal
        // is about the party alone.
        Outcome out = env.db([&](DatabaseHandle& db) { return Advances::saveAdvance(db, e, {}, 1, m_now); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString(Advances::kSelectParty));

        e.accountId = ramesh;
        out = env.db([&](DatabaseHandle& db) { return Advances::saveAdvance(db, e, {}, 1, m_now); });
        QVERIFY(out.isDone());
        Row stored = env.query("SELECT * FROM farmer_advances WHERE id = ?", {out.id}).first();
        QCOMPARE(stored.value("status").toString(), QString("Active"));
        QCOMPARE(stored.value("principal_amount").toDouble(), 12500.0);
        QCOMPARE(stored.value("created_at").toString(), QString("2025-04-20T15:00:00.000"));

        // The form opened on the register row keeps the party locked.
        const qint64 shownId =
            env.db([&](DatabaseHandle& db) { return AdvancesOracle::loadRegister(db, m_now); }).rows.value(0, "id").toLongLong();
        // Dereferenced without a check: the id was just read from the register, so the row is
        // there.
        const Row registerRow = *env.db([&](DatabaseHandle& db) { return Advances::loadAdvance(db, shownId); });
        // Stored numbers come back as form text with a decimal, "12500.0" and not "12500". The
        // party's name is looked up in the accounts passed in.
        Advances::AdvanceEntry edit = Advances::entryFromRow(registerRow, env.query("SELECT * FROM accounts"), m_now.date());
        QCOMPARE(edit.partyName, QString("Ramesh"));
        QCOMPARE(edit.principal, QString("12500.0"));
        QCOMPARE(edit.rate, QString("2.0"));
        QCOMPARE(edit.date, QDate(2025, 3, 5));
        edit.accountId = suresh; // a changed party never reaches the row
        edit.principal = "13000";
        const QDateTime later = m_now.addDays(1);
        // An id in the third argument makes this an edit of that row, where {} made a new one. The
        // later time lets the check below tell the rewritten created_at from the first one.
        out = env.db([&](DatabaseHandle& db) { return Advances::saveAdvance(db, edit, out.id, 1, later); });
        QVERIFY(out.isDone());
        stored = env.query("SELECT * FROM farmer_advances WHERE id = ?", {out.id}).first();
        QCOMPARE(stored.value("account_id").toLongLong(), ramesh);
        QCOMPARE(stored.value("principal_amount").toDouble(), 13000.0);
        QCOMPARE(stored.value("status").toString(), QString("Active"));
        QCOMPARE(stored.value("created_at").toString(), QString("2025-04-21T15:00:00.000"));

        // No advance has the id 777, so the update finds nothing to change and the save must say
        // so.
        out = env.db([&](DatabaseHandle& db) { return Advances::saveAdvance(db, edit, 777, 1, later); });
        QVERIFY(out.isRefused());
        QCOMPARE(out.message, QString(Advances::kMissing));
    }

    // A party deleted after the advance: the form shows the register's name.
    void editOfVanishedParty()
    {
        const Row row{{"id", 5}, {"account_id", 41}, {"farmer_name", "Unknown Farmer"}};
        // With no accounts to look in, the name comes from the row itself. The row also lacks a
        // rate, a principal and a date: the rate becomes the text "1.50", the principal stays
        // empty and the date is today.
        const Advances::AdvanceEntry e = Advances::entryFromRow(row, {}, m_now.date());
        QCOMPARE(e.partyName, QString("Unknown Farmer"));
        QCOMPARE(e.rate, QString("1.50"));
        QCOMPARE(e.principal, QString());
        QCOMPARE(e.date, m_now.date());
    }
};

QTEST_MAIN(TestAdvanceInterest)
#include "tst_advance_interest.moc"
