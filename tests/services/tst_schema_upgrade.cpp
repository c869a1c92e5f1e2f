#include "build_settings.h"
#include "services/api_service.h"
#include "services/schema_upgrade.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QtTest>

namespace {

const int kNow = KESTRO_SCHEMA_VERSION;
const QString kEmbedded = QString::fromLatin1(LocalDatabaseService::kAssetPath);

// A copy of today's embedded database changed by `sql` and stamped `version`:
// the embedded database of a later (or broken) build.
QString makeAsset(const QString& dir, const QString& name, const char* sql, int version)
{
    const QString path = QDir(dir).filePath(name);
    QFile::remove(path);
    if (!QFile::copy(kEmbedded, path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    char* err = nullptr;
    const QByteArray all = QByteArray(sql) + "; PRAGMA user_version = " + QByteArray::number(version) + ";";
    const bool ok = sqlite3_exec(db, all.constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok)
        qWarning() << "asset:" << err;
    sqlite3_free(err);
    sqlite3_close(db);
    return ok ? path : QString();
}

// The embedded database of the next build: one more table (with a reference
// row), one more column, one more index, view and trigger.
const char* kNextSchema =
    "CREATE TABLE price_lists (id INTEGER PRIMARY KEY AUTOINCREMENT, tenant_id INTEGER, name TEXT NOT NULL);"
    "INSERT INTO price_lists (name) VALUES ('Retail');"
    "ALTER TABLE product_brands ADD COLUMN short_code TEXT NOT NULL DEFAULT 'NA';"
    "CREATE INDEX idx_brands_short_code ON product_brands(short_code);"
    "CREATE VIEW brand_codes AS SELECT name, short_code FROM product_brands;"
    "CREATE TRIGGER price_lists_named AFTER INSERT ON price_lists WHEN NEW.name = '' BEGIN"
    " SELECT RAISE(ABORT, 'unnamed'); END";

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

qint64 userVersion(TestEnv& env)
{
    return env.query("PRAGMA user_version").first().value("user_version").toLongLong();
}

bool hasObject(TestEnv& env, const QString& type, const QString& name)
{
    return !env.query("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?", {type, name}).isEmpty();
}

// Sets the file's stamp (or drops a table) the way an earlier or later build would have left it.
void alterFile(TestEnv& env, const QString& sql)
{
    env.exec(sql);
    LocalDatabaseService::instance().close();
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void embeddedDatabaseCarriesTheSchemaVersion()
    {
        QVERIFY(kNow > 0);
        QFile asset(kEmbedded);
        QVERIFY(asset.open(QIODevice::ReadOnly));
        QCOMPARE(SchemaUpgrade::versionOfImage(asset.read(100)), kNow);
        TestEnv env(false); // a first launch keeps the stamp
        QCOMPARE(userVersion(env), qint64(kNow));
    }

    void headerVersion_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("version");
        QByteArray good("SQLite format 3\0", 16);
        good.append(QByteArray(84, '\0'));
        QByteArray seven = good;
        seven[63] = 7;
        QByteArray big = good;
        big[60] = 0x01;
        big[61] = 0x02;
        QTest::newRow("unstamped") << good << 0;
        QTest::newRow("seven") << seven << 7;
        QTest::newRow("big-endian") << big << 0x01020000;
        QTest::newRow("too short") << seven.left(63) << 0;
        QTest::newRow("not SQLite") << QByteArray(100, 'x') << 0;
    }
    void headerVersion()
    {
        QFETCH(QByteArray, header);
        QTEST(SchemaUpgrade::versionOfImage(header), "version");
    }

    void olderFileGainsWhatItLacksAndKeepsItsRows()
    {
        TestEnv env;
        const qint64 tata = env.insert("product_brands", {{"name", "Tata"}});
        env.insert("product_brands", {{"name", "Amul"}});
        const qint64 users = env.query("SELECT COUNT(*) AS n FROM users").first().value("n").toLongLong();
        LocalDatabaseService::instance().close(); // the older program ends

        const QString next = makeAsset(env.dir(), "next.db", kNextSchema, kNow + 1);
        QVERIFY(!next.isEmpty());
        LocalDatabaseService::instance().setAssetPath(next);
        LogCapture log;
        QCOMPARE(userVersion(env), qint64(kNow + 1));
        QVERIFY(log.has(QStringLiteral("Upgrading the database from schema %1 to %2").arg(kNow).arg(kNow + 1)));

        // Rows kept, the new column filled with its default.
        const Rows brands = env.query("SELECT id, name, short_code FROM product_brands ORDER BY id");
        QCOMPARE(brands.size(), 2);
        QCOMPARE(brands.first().value("id"), QVariant(tata));
        QCOMPARE(brands.first().value("name"), QVariant("Tata"));
        QCOMPARE(brands.first().value("short_code"), QVariant("NA"));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM users").first().value("n").toLongLong(), users);
        // The new table with its reference row, the index, the view and the trigger.
        QCOMPARE(env.query("SELECT name FROM price_lists").value(0).value("name"), QVariant("Retail"));
        QVERIFY(hasObject(env, "index", "idx_brands_short_code"));
        QCOMPARE(env.query("SELECT short_code FROM brand_codes WHERE name = 'Amul'").value(0).value("short_code"), QVariant("NA"));
        auto refused = LocalDatabaseService::instance().run(
            [](DatabaseHandle& db) { return db.insertRow("price_lists", {{"name", ""}}); });
        QVERIFY(waitFor(refused));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, refused.result());
        // The new column is NOT NULL in the upgraded file too.
        auto nullCode = LocalDatabaseService::instance().run(
            [](DatabaseHandle& db) { return db.insertRow("product_brands", {{"name", "X"}, {"short_code", QVariant()}}); });
        QVERIFY(waitFor(nullCode));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, nullCode.result());
        QCOMPARE(env.query("PRAGMA integrity_check").first().value("integrity_check"), QVariant("ok"));

        // Upgraded once: the next opening finds nothing to do.
        LocalDatabaseService::instance().close();
        LogCapture again;
        QCOMPARE(userVersion(env), qint64(kNow + 1));
        QVERIFY(!again.has("Upgrading the database"));
    }

    // A file of a build before versions were stamped (user_version 0) that
    // lacks a table the program now has.
    void unstampedFileOfAnEarlierBuildIsUpgraded()
    {
        TestEnv env;
        env.insert("product_brands", {{"name", "Kept"}});
        alterFile(env, "DROP TABLE charges; DROP VIEW IF EXISTS mandi_charges; PRAGMA user_version = 0");
        QCOMPARE(userVersion(env), qint64(kNow));
        QVERIFY(hasObject(env, "table", "charges"));
        QVERIFY(hasObject(env, "view", "mandi_charges"));
        QCOMPARE(env.query("SELECT name FROM product_brands").value(0).value("name"), QVariant("Kept"));
    }

    void newerFileIsRefusedAndLeftAsItIs()
    {
        TestEnv env;
        env.insert("product_brands", {{"name", "Future"}});
        alterFile(env, QStringLiteral("PRAGMA user_version = %1").arg(kNow + 3));
        const QByteArray before = digest(env.dbPath());

        auto opened = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql("SELECT 1"); });
        QVERIFY(waitFor(opened));
        try {
            opened.result();
            QFAIL("a newer file was opened");
        } catch (const SchemaUpgrade::SchemaError& e) {
            QVERIFY2(e.message().contains("newer version of Kestro ERP"), qPrintable(e.message()));
        }
        // The sign-in shows why.
        const QVariantMap r = ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY), QStringLiteral(KESTRO_ADMIN_PASSWORD)).result();
        QCOMPARE(r.value("status"), QVariant(false));
        QVERIFY2(r.value("message").toString().startsWith("Database error occurred: This database file was made by a newer version"),
                 qPrintable(r.value("message").toString()));
        LocalDatabaseService::instance().close();
        QCOMPARE(digest(env.dbPath()), before);
        QVERIFY(!QFile::exists(env.dbPath() + "-journal"));
    }

    void failedUpgradeLeavesTheFileAsItWas()
    {
        TestEnv env;
        env.insert("product_brands", {{"name", "Safe"}});
        LocalDatabaseService::instance().close();
        const QByteArray before = digest(env.dbPath());
        // A new table first (added, then rolled back), then a column SQLite cannot add to a table with rows.
        const QString broken = makeAsset(env.dir(), "broken.db",
                                         "CREATE TABLE aaa_new (id INTEGER PRIMARY KEY);"
                                         "DROP TABLE product_brands;"
                                         "CREATE TABLE product_brands (id INTEGER PRIMARY KEY AUTOINCREMENT, tenant_id INTEGER,"
                                         " name TEXT, code TEXT NOT NULL)",
                                         kNow + 1);
        QVERIFY(!broken.isEmpty());
        LocalDatabaseService::instance().setAssetPath(broken);

        const QVariantMap r = ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY), QStringLiteral(KESTRO_ADMIN_PASSWORD)).result();
        QCOMPARE(r.value("status"), QVariant(false));
        const QString message = r.value("message").toString();
        QVERIFY2(message.startsWith(QStringLiteral("Database error occurred: The database could not be upgraded from schema %1 to %2")
                                        .arg(kNow)
                                        .arg(kNow + 1)),
                 qPrintable(message));
        LocalDatabaseService::instance().close();
        QCOMPARE(digest(env.dbPath()), before);

        // With the program's own schema it opens as before, untouched.
        LocalDatabaseService::instance().setAssetPath(kEmbedded);
        QCOMPARE(userVersion(env), qint64(kNow));
        QVERIFY(!hasObject(env, "table", "aaa_new"));
        QCOMPARE(env.query("SELECT name FROM product_brands").value(0).value("name"), QVariant("Safe"));
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
