/*
 * Checks the audit log from storage to display. The first tests write lines through AuditLog or
 * directly into audit_logs and read the table back: what is stored, that lines cannot be altered,
 * and which ones belong to a day. The rest need no database and cover the rules that turn a stored
 * row into a displayed line, and the stepping from day to day. The clock is fixed only where a
 * timestamp is compared.
 */
#include "services/admin/audit_log.h"
#include "services/clock.h"
#include "support/audit_oracle.h"
#include "support/test_env.h"

#include <QtTest>

namespace {
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};
} // namespace

class TestAuditLog : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row, even a failed one, so a fixed time does not carry
    // over into the next.
    void cleanup() { Clock::setFixed({}); }

    void writeRecordsWhoWhatWhenWhere()
    {
        TestEnv env;
        // The milliseconds are set so that the stored text can be compared in full, down to the
        // .381.
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 45, 381)));
        const qint64 id = env.db([](DatabaseHandle& db) {
            return AuditLog::write(db, "Meena", "Database", "Backup", "Generated local SQLite database backup (x.db).");
        });
        const Row r = env.query("SELECT * FROM audit_logs WHERE id = ?", {id}).first();
        QCOMPARE(r.value("user_name"), QVariant("Meena"));
        QCOMPARE(r.value("module"), QVariant("Database"));
        QCOMPARE(r.value("action"), QVariant("Backup"));
        QCOMPARE(r.value("description"), QVariant("Generated local SQLite database backup (x.db)."));
        QCOMPARE(r.value("ip_address"), QVariant("localhost"));
        QCOMPARE(r.value("created_at"), QVariant("2026-03-05T09:07:45.381"));
    }

    void linesCannotBeChangedOrRemoved_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("update") << "UPDATE audit_logs SET action = 'Nothing'";
        QTest::newRow("delete") << "DELETE FROM audit_logs";
    }
    void linesCannotBeChangedOrRemoved()
    {
        QFETCH(QString, sql);
        TestEnv env;
        // The line must exist first: on an empty table the statements would have no row to touch
        // and nothing to refuse.
        env.db([](DatabaseHandle& db) { AuditLog::write(db, "A", "M", "Backup", "D"); });
        bool threw = false;
        try {
            env.exec(sql);
        } catch (const DatabaseError&) {
            threw = true;
        }
        QVERIFY(threw);
        // The error alone is not enough; the line must also still be there with its old action.
        QCOMPARE(env.query("SELECT action FROM audit_logs").first().value("action"), QVariant("Backup"));
    }

    void signInEventsNameTheIdentityOnly_data()
    {
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("user");
        // The same call is made for both rows, with blanks around the address. A success is logged
        // under the user's name, a failure under the address as typed but trimmed.
        QTest::newRow("success") << true << "Sign In" << "Meena";
        QTest::newRow("failure") << false << "Sign In Failed" << "meena@shop.in";
    }
    void signInEventsNameTheIdentityOnly()
    {
        QFETCH(bool, succeeded);
        QFETCH(QString, action);
        QFETCH(QString, user);
        TestEnv env;
        env.db([&](DatabaseHandle& db) { AuditLog::recordSignIn(db, " meena@shop.in ", succeeded, "Meena"); });
        const Row r = env.query("SELECT * FROM audit_logs").first();
        QCOMPARE(r.value("action"), QVariant(action));
        QCOMPARE(r.value("user_name"), QVariant(user));
        QCOMPARE(r.value("module"), QVariant("Authentication"));
        QVERIFY(r.value("description").toString().contains("meena@shop.in"));
        QCOMPARE(r.value("ip_address"), QVariant("localhost"));
    }

    void dayFilterKeepsThatDayNewestFirst()
    {
        TestEnv env;
        // Inserts directly instead of through AuditLog::write, so that each line can have its own
        // timestamp, including forms that write would not produce.
        auto add = [&](const QVariant& at, const QString& action) {
            return env.insert("audit_logs", {{"action", action}, {"created_at", at}});
        };
        // One millisecond before midnight and the next midnight enclose the day: the start belongs
        // to it, the end does not.
        add("2026-03-04T23:59:59.999", "Yesterday");
        const qint64 a = add("2026-03-05T00:00:00.000", "Midnight");
        add(QVariant(), "No time");
        const qint64 b = add("2026-03-05 10:15", "Blank separator");
        // This is the same day in another notation, and it is left out, as is the line without a
        // time.
        add("05/03/2026 10:15", "Other form");
        add("2026-03-06T00:00:00.000", "Tomorrow");
        const qint64 c = add("2026-03-05T09:07:45.381920", "Micro");
        const Rows day = env.db([](DatabaseHandle& db) { return AuditLog::readDay(db, QDate(2026, 3, 5), kAdmin); });
        QList<qint64> ids;
        for (const Row& r : day)
            ids << r.value("id").toLongLong();
        // Newest means last inserted, not latest by the clock: c is stamped 09:07 and b 10:15, yet
        // c comes first because its id is higher.
        QCOMPARE(ids, (QList<qint64>{c, b, a}));
        // The in-memory rule over the facade's rows gives the same lines.
        QCOMPARE(AuditOracle::linesOfDay(env.query("SELECT * FROM audit_logs ORDER BY id DESC"), QDate(2026, 3, 5)), day);
        // A day without lines gives an empty list and not an error.
        QVERIFY(env.db([](DatabaseHandle& db) { return AuditLog::readDay(db, QDate(2026, 3, 7), kAdmin); }).isEmpty());
    }

    void formatTime_data()
    {
        QTest::addColumn<QVariant>("createdAt");
        QTest::addColumn<QString>("time");
        QTest::newRow("none") << QVariant() << "";
        QTest::newRow("milliseconds") << QVariant("2026-03-05T09:07:45.381") << "09:07:45";
        QTest::newRow("microseconds") << QVariant("2026-03-05T09:07:45.381920") << "09:07:45";
        QTest::newRow("blank separator") << QVariant("2026-03-05 21:07:45") << "21:07:45";
        // Missing seconds are filled with zeros, while a zone mark is dropped without converting
        // the hour.
        QTest::newRow("no seconds") << QVariant("2026-03-05T21:07") << "21:07:00";
        QTest::newRow("zone kept as written") << QVariant("2026-03-05T09:07:45Z") << "09:07:45";
        // Text that cannot be read as a date and time falls back to what follows the last blank,
        // or to the whole text if there is none. Hour 25 is not valid, so "25:00" is shown as
        // written.
        QTest::newRow("other form: last part") << QVariant("05/03/2026 10:15") << "10:15";
        QTest::newRow("one word") << QVariant("yesterday") << "yesterday";
        QTest::newRow("impossible hour") << QVariant("2026-03-05 25:00") << "25:00";
    }
    void formatTime()
    {
        QFETCH(QVariant, createdAt);
        QFETCH(QString, time);
        QCOMPARE(AuditLog::formatTime(createdAt), time);
    }

    void badgesByAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QColor>("colour");
        const QColor red(0xFFE53935), orange(0xFFFB8C00), blue(0xFF1E88E5), green(0xFF7BAE37);
        QTest::newRow("Backup") << "Backup" << blue;
        QTest::newRow("download") << "Download Report" << blue;
        QTest::newRow("DELETE any case") << "DeLeTe Voucher" << red;
        // Holds both words, so it fixes the order of the rules: deletion wins over backup. An
        // action that matches no rule, even an empty one, is green.
        QTest::newRow("delete before backup") << "Delete Backup" << red;
        QTest::newRow("update") << "Update Settings" << orange;
        QTest::newRow("edit") << "Edit Invoice" << orange;
        QTest::newRow("sign in") << "Sign In" << green;
        QTest::newRow("empty") << "" << green;
    }
    void badgesByAction()
    {
        QFETCH(QString, action);
        QFETCH(QColor, colour);
        QCOMPARE(AuditLog::colorFor(action), colour);
        // An empty action keeps an empty badge; only an absent one becomes "UNKNOWN", as
        // fallbacksForAbsentValues shows.
        QCOMPARE(AuditLog::present({{"action", action}}).badge, action.toUpper());
    }

    void fallbacksForAbsentValues()
    {
        // The user is present but null and the other fields are missing altogether; both cases
        // must lead to the placeholders.
        const AuditLog::Line empty = AuditLog::present({{"user_name", QVariant()}});
        QCOMPARE(empty.user, QString("System"));
        QCOMPARE(empty.module, QString("General"));
        QCOMPARE(empty.description, QString("-"));
        QCOMPARE(empty.ipAddress, QString("Unknown"));
        QCOMPARE(empty.action, QString("Unknown"));
        QCOMPARE(empty.badge, QString("UNKNOWN"));
        QCOMPARE(empty.badgeColor, QColor(0xFF7BAE37));
        // The time has no placeholder and stays empty.
        QCOMPARE(empty.time, QString());
        const AuditLog::Line full = AuditLog::present({{"user_name", "Meena"}, {"module", "Database"},
                                                       {"description", "D"}, {"ip_address", "localhost"},
                                                       {"action", "Backup"}, {"created_at", "2026-03-05T09:07:45.381"}});
        QCOMPARE(full.user, QString("Meena"));
        QCOMPARE(full.module, QString("Database"));
        QCOMPARE(full.badge, QString("BACKUP"));
        QCOMPARE(full.time, QString("09:07:45"));
    }

    void dayStepping_data()
    {
        QTest::addColumn<QDateTime>("selected");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<bool>("nextEnabledAfter");
        // Must be the same moment as in dayStepping, which builds it again; otherwise the clamped
        // results would not match.
        const QDateTime now(QDate(2026, 3, 5), QTime(14, 30));
        QTest::newRow("today back") << now << -1 << now.addDays(-1) << true;
        QTest::newRow("yesterday forward") << now.addDays(-1) << 1 << now << false;
        // One day on would be 5 March 23:00, later than now at 14:30, so the result is held at
        // now.
        QTest::newRow("never past now") << QDateTime(QDate(2026, 3, 4), QTime(23, 0)) << 1 << now << false;
        // Here the step lands at 00:00 on 5 March, before now, and is not clamped. Stepping
        // further is still barred, because the selected day is already today.
        QTest::newRow("a midnight pick forward") << QDateTime(QDate(2026, 3, 4), QTime(0, 0)) << 1
                                                 << QDateTime(QDate(2026, 3, 5), QTime(0, 0)) << false;
        // Stepping back has no limit here, and it crosses the year while keeping the time of day.
        QTest::newRow("far back") << QDateTime(QDate(2019, 1, 1), QTime(8, 0)) << -1
                                  << QDateTime(QDate(2018, 12, 31), QTime(8, 0)) << true;
    }
    void dayStepping()
    {
        QFETCH(QDateTime, selected);
        QFETCH(int, days);
        QFETCH(QDateTime, expected);
        QFETCH(bool, nextEnabledAfter);
        const QDateTime now(QDate(2026, 3, 5), QTime(14, 30));
        const QDateTime moved = AuditLog::stepDay(selected, days, now);
        QCOMPARE(moved, expected);
        // Asked about the date after the step, since that decides whether a further step forward
        // is allowed.
        QCOMPARE(AuditLog::canStepForward(moved, now), nextEnabledAfter);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file, so its
// generated code must be compiled where the class is visible.
QTEST_MAIN(TestAuditLog)
#include "tst_audit_log.moc"
