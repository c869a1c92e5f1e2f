/*
 * Pins the program's clock to one moment and checks that the time stamps of written rows come from
 * it. One test walks the schema and compares each default that reads SQLite's clock with the text
 * ClockStamps gives for that column, then compares the two sets of columns. Another writes rows by
 * several roads and reads their stamps back, and the last moves the clock on to show that an edit
 * leaves the first stamp alone. The clock is pinned again before each test, so none depends on the
 * one before.
 */
#include "services/api_service.h"
#include "services/clock.h"
#include "services/clock_stamps.h"
#include "services/posting.h"
#include "support/test_env.h"

#include <QtTest>

#include <functional>

using Write = std::function<qint64(DatabaseHandle&)>;
// Lets a Write travel through QTest::addColumn and QFETCH, which hold values by meta type. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Write)

namespace {

// A moment with milliseconds, so that a text cut to seconds shows as such.
const QDateTime kFixed(QDate(2026, 3, 5), QTime(10, 15, 30, 250));

// What SQLite's own default writes for `expression` at kFixed: the
// expression with 'now' read as that moment (SQLite takes it as UTC).
QString sqliteDefaultAt(TestEnv& env, QString expression)
{
    // One value is bound, so the default must hold 'now' exactly once and in lower case; the
    // schema test checks the spelling before it calls this.
    expression.replace(QStringLiteral("'now'"), QStringLiteral("?"));
    // kFixed is local time while SQLite reads a bare time text as UTC. In a zone at +05:30,
    // 10:15:30.250 is bound as 04:45:30.250, and a default that asks for local time turns it back.
    const QString utc = kFixed.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return env.query(QStringLiteral("SELECT %1 AS v").arg(expression), {utc}).first().value("v").toString();
}

} // namespace

class TestClockStamps : public QObject {
    Q_OBJECT

private slots:
    // init and cleanup run around each test and each data row, so a test may move the clock
    // without the next one seeing it.
    void init() { Clock::setFixed(kFixed); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Every column of the schema whose default reads SQLite's clock is one
    // the program fills, in the very text the default would write.
    void schemaClockDefaultsAreFilled()
    {
        TestEnv env;
        QSet<QString> inSchema;
        const Rows tables = env.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        for (const Row& t : tables) {
            const QString table = t.value("name").toString();
            for (const Row& c : env.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
                const QString fallback = c.value("dflt_value").toString();
                // The search is wider than what sqliteDefaultAt can evaluate, so that a default
                // such as CURRENT_TIMESTAMP is not passed over: it gets through here and then
                // fails the check for 'now', with its table and column named.
                if (!fallback.contains("'now'", Qt::CaseInsensitive) && !fallback.contains("CURRENT_", Qt::CaseInsensitive))
                    continue;
                const QString column = c.value("name").toString();
                inSchema.insert(table + "." + column);
                QVERIFY2(fallback.contains("'now'"), qPrintable(table + "." + column + ": " + fallback));
                QCOMPARE(ClockStamps::valueFor(table, column), sqliteDefaultAt(env, fallback));
            }
        }
        QSet<QString> filled;
        for (const ClockStamps::Column& c : ClockStamps::columns())
            filled.insert(c.table + "." + c.column);
        // The loop proves that each schema column is filled; comparing the sets also catches a
        // column listed in ClockStamps that has no clock default in the schema.
        QCOMPARE(filled, inSchema);
    }

    // A row the program writes takes its stamp from the program's clock,
    // whichever road it is written by.
    void writtenRowsTakeTheClock_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("stamp");
        // Most stamps are cut to seconds, so the .250 of kFixed must be gone. The inventory row
        // further down keeps it and has a T between date and time.
        const QString seconds = "2026-03-05 10:15:30";
        QTest::newRow("party saved through the facade")
            << "accounts" << "created_at"
            << Write([](DatabaseHandle& db) {
                   return ApiService::saveOn(db, "accounts", {{"name", "Ravi Traders"}, {"type", "Customer"}}, std::nullopt).id;
               })
            << seconds;
        QTest::newRow("money account made by the books")
            << "accounts" << "created_at" << Write([](DatabaseHandle& db) { return *Posting::Books(db, 1).moneyAccount("Cash"); })
            << seconds;
        QTest::newRow("user inserted as a row")
            << "users" << "created_at"
            << Write([](DatabaseHandle& db) {
                   return db.insertRow("users", {{"tenant_id", 1}, {"name", "Asha"}, {"email", "asha@example.com"}});
               })
            << seconds;
        QTest::newRow("tenant inserted as a row")
            << "tenants" << "created_at"
            << Write([](DatabaseHandle& db) { return db.insertRow("tenants", {{"business_name", "Second Shop"}}); })
            << seconds;
        QTest::newRow("stock row inserted as a row")
            << "inventory" << "last_updated"
            << Write([](DatabaseHandle& db) {
                   return db.insertRow("inventory", {{"tenant_id", 1}, {"product_id", 1}, {"branch_id", 0}, {"quantity", 0.0}});
               })
            << "2026-03-05T10:15:30.250";
        // The clock fills only a stamp the row leaves out; one that is given is stored unchanged.
        QTest::newRow("a stamp the row gives is kept")
            << "accounts" << "created_at"
            << Write([](DatabaseHandle& db) {
                   return db.insertRow("accounts", {{"name", "Old Party"}, {"type", "Customer"}, {"created_at", "2020-01-01 09:00:00"}});
               })
            << "2020-01-01 09:00:00";
    }
    void writtenRowsTakeTheClock()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(Write, write);
        QFETCH(QString, stamp);
        TestEnv env;
        // Every Write returns the id of the row it made, which is the key for reading the stamp
        // back.
        const qint64 id = env.db([&](DatabaseHandle& db) { return write(db); });
        QVERIFY(id > 0);
        // Names of columns and tables can't be bound as SQL arguments, so they are put into the
        // text; both come from the data rows above.
        const Rows rows = env.query(QStringLiteral("SELECT %1 AS stamp FROM %2 WHERE id = ?").arg(column, table), {id});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("stamp").toString(), stamp);
    }

    // An edit through the facade leaves the stamp of the row's making alone.
    void editKeepsTheStamp()
    {
        TestEnv env;
        const qint64 id = env.db([](DatabaseHandle& db) {
            return ApiService::saveOn(db, "accounts", {{"name", "Ravi Traders"}, {"type", "Customer"}}, std::nullopt).id;
        });
        // The clock now stands at 8 March, so a stamp written again by the edit would read
        // 2026-03-08 and fail the last check.
        Clock::setFixed(kFixed.addDays(3));
        const Outcome edited = env.db([id](DatabaseHandle& db) {
            // The id in the row makes this an edit, and the row does not mention created_at.
            return ApiService::saveOn(db, "accounts", {{"id", id}, {"name", "Ravi & Sons"}}, std::nullopt);
        });
        QVERIFY2(edited.isDone(), qPrintable(edited.message));
        const Row row = env.query("SELECT name, created_at FROM accounts WHERE id = ?", {id}).first();
        QCOMPARE(row.value("name").toString(), QString("Ravi & Sons"));
        QCOMPARE(row.value("created_at").toString(), QString("2026-03-05 10:15:30"));
    }
};

QTEST_MAIN(TestClockStamps)
#include "tst_clock_stamps.moc"
