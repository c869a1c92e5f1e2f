#include "build_settings.h"
#include "services/account_register.h"
#include "services/admin/admin_access.h"
#include "services/api_service.h"
#include "services/challan_service.h"
#include "services/format.h"
#include "services/inventory_service.h"
#include "services/mandi_service.h"
#include "services/manufacturing_service.h"
#include "services/order_service.h"
#include "services/preferences.h"
#include "services/product_service.h"
#include "services/quotation_service.h"
#include "services/sale_service.h"
#include "services/schema_upgrade.h"
#include "services/voucher_service.h"
#include "support/inventory_oracle.h"
#include "support/kept_ledger.h"
#include "support/log_capture.h"
#include "support/mandi_oracle.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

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

// Runs `sql` on the file at `path` over a connection of its own, as another program would.
int execOn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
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

// Every row of every table (and view) of a file, read on its own connection,
// by table name: the column names, then the rows in id order.
struct FileRows {
    QMap<QString, QStringList> columns;
    QMap<QString, QList<QVariantList>> rows;
};

QVariant cell(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    }
}

QList<QVariantList> select(sqlite3* db, const QString& sql)
{
    QList<QVariantList> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        qWarning() << sql << sqlite3_errmsg(db);
        return out;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << cell(st, i);
        out << row;
    }
    sqlite3_finalize(st);
    return out;
}

// `columnsOf` given: read those columns of those tables (the file after an
// upgrade, read as the older file knew it).
FileRows readFile(const QString& path, const QMap<QString, QStringList>& columnsOf = {})
{
    FileRows f;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList tables;
    if (columnsOf.isEmpty()) {
        // Plain tables: a search index is read again from them.
        for (const QVariantList& r : select(db, "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'"
                                                " AND name NOT LIKE 'sqlite_%'"))
            tables << r.first().toString();
    } else {
        tables = columnsOf.keys();
    }
    for (const QString& t : tables) {
        QStringList cols = columnsOf.value(t);
        if (cols.isEmpty()) {
            for (const QVariantList& r : select(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
                cols << r.first().toString();
        }
        QStringList quoted;
        for (const QString& c : cols)
            quoted << DatabaseHandle::quoteName(c);
        f.columns.insert(t, cols);
        f.rows.insert(t, select(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(quoted.join(", "), DatabaseHandle::quoteName(t))));
    }
    sqlite3_close(db);
    return f;
}

QString fixture(int version)
{
    return QString::fromUtf8(KESTRO_FIXTURE_DIR) + QStringLiteral("/schema/v%1.db").arg(version);
}

// The definitions of a file's objects, by type and name.
QMap<QString, QString> definitions(const QString& path)
{
    QMap<QString, QString> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const QVariantList& r : select(db, "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))
        out.insert(r.at(0).toString() + QLatin1Char(' ') + r.at(1).toString(), r.at(2).toString());
    sqlite3_close(db);
    return out;
}

// Runs an FTS5 command ('integrity-check', 'delete-all') on each index.
void onEveryIndex(TestEnv& env, std::initializer_list<const char*> indexes, const char* command)
{
    for (const char* index : indexes)
        env.exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('%2')").arg(QLatin1String(index), QLatin1String(command)));
}

// Copies a fixture (or any older file) in as the test's database.
void useFile(TestEnv& env, const QString& source)
{
    LocalDatabaseService::instance().close();
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(env.dbPath() + QLatin1String(suffix));
    QVERIFY(QFile::copy(source, env.dbPath()));
    QFile::setPermissions(env.dbPath(), QFile::ReadOwner | QFile::WriteOwner);
}

// A fixture of `version` given `rows`, then upgraded: the indexes hold its
// texts, `found` (one id per search, -1 when it finds not exactly one row)
// gives `ids`, and with the indexes emptied finds nothing.
void searchedThroughIndexesOnceUpgraded(int version, const char* rows, std::initializer_list<const char*> indexes,
                                        const std::function<QList<qint64>(DatabaseHandle&)>& found,
                                        const QList<qint64>& ids)
{
    TestEnv env;
    useFile(env, fixture(version));
    QCOMPARE(execOn(env.dbPath(), rows), SQLITE_OK);
    QCOMPARE(userVersion(env), qint64(kNow));
    onEveryIndex(env, indexes, "integrity-check");
    QCOMPARE(env.db(found), ids);
    onEveryIndex(env, indexes, "delete-all");
    QCOMPARE(env.db(found), QList<qint64>(ids.size(), -1));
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

    // A file of a newer build is refused before anything touches it: its
    // bytes, its mode and its folder's, and the logs beside it (absent ones
    // stay absent) are as they were, however its journal stands. A newer
    // stamp still in the write-ahead log counts as the file's.
    void newerFileIsRefusedAndLeftAsItIs_data()
    {
        QTest::addColumn<QString>("journal"); // "wal", "rollback" or "newer stamp in the log"
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("write-ahead file, 0644 in 0755") << "wal" << 0644 << 0755;
        QTest::newRow("rollback-journal file, 0644 in 0755") << "rollback" << 0644 << 0755;
        QTest::newRow("newer stamp in the log, 0644 in 0755") << "newer stamp in the log" << 0644 << 0755;
        QTest::newRow("write-ahead file, 0600 in 0700") << "wal" << 0600 << 0700;
        QTest::newRow("newer stamp in the log, 0600 in 0700") << "newer stamp in the log" << 0600 << 0700;
    }
    void newerFileIsRefusedAndLeftAsItIs()
    {
        QFETCH(QString, journal);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        TestEnv env;
        env.insert("product_brands", {{"name", "Future"}});
        const QString path = env.dbPath();
        if (journal == "newer stamp in the log") {
            // The newer build's last commit is still in its log: the file's
            // own header keeps today's stamp.
            LocalDatabaseService::instance().close();
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
            const QByteArray sql = "PRAGMA wal_autocheckpoint = 0; INSERT INTO product_brands (name) VALUES ('Later');"
                                   " PRAGMA user_version = " + QByteArray::number(kNow + 3);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
            QVERIFY(QFileInfo(path + "-wal").size() > 0);
            QFile header(path);
            QVERIFY(header.open(QIODevice::ReadOnly));
            QCOMPARE(SchemaUpgrade::versionOfImage(header.read(100)), kNow);
        } else {
            alterFile(env, QStringLiteral("PRAGMA user_version = %1").arg(kNow + 3));
            if (journal == "rollback")
                QCOMPARE(execOn(path, "PRAGMA journal_mode = DELETE"), SQLITE_OK);
        }
        QCOMPARE(SchemaUpgrade::versionOnDisk(path), std::optional<int>(kNow + 3));
        const QStringList logs{path + "-wal", path + "-shm", path + "-journal"};
        for (const QString& file : QStringList{path} + logs) {
            if (QFileInfo::exists(file))
                QVERIFY(chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
        }
        QVERIFY(chmod(QFile::encodeName(env.dir()).constData(), mode_t(folderMode)) == 0);
        const auto restore = qScopeGuard([&] { chmod(QFile::encodeName(env.dir()).constData(), 0700); });
        QMap<QString, QPair<QByteArray, int>> before;
        for (const QString& file : QStringList{path} + logs)
            before.insert(file, {digest(file), posixMode(file)});

        // The program starts as it does: it reads who was signed in, then opens the books.
        Preferences::setFilePath(QDir(env.dir()).filePath("preferences of the newer build.ini"));
        QCOMPARE(Preferences::getString(PrefKeys::name), std::nullopt);
        auto opened = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql("SELECT 1"); });
        QVERIFY(waitFor(opened));
        try {
            opened.result();
            QFAIL("a newer file was opened");
        } catch (const SchemaUpgrade::SchemaError& e) {
            QVERIFY2(e.message().contains("newer version of Kestro ERP"), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("schema %1;").arg(kNow + 3)), qPrintable(e.message()));
        }
        // The sign-in shows why.
        const QVariantMap r = ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY), QStringLiteral(KESTRO_ADMIN_PASSWORD)).result();
        QCOMPARE(r.value("status"), QVariant(false));
        QVERIFY2(r.value("message").toString().startsWith("Database error occurred: This database file was made by a newer version"),
                 qPrintable(r.value("message").toString()));
        LocalDatabaseService::instance().close();
        QCOMPARE(posixMode(env.dir()), folderMode);
        for (const QString& file : QStringList{path} + logs) {
            QCOMPARE(digest(file), before.value(file).first);
            QCOMPARE(posixMode(file), before.value(file).second);
        }
    }

    // The version on the disk, read without SQLite: the header's, or that of
    // the last commit in the log that wrote the first page; a torn commit, a
    // spoiled log or no SQLite file says nothing of it.
    void versionOnDisk_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariant>("version"); // none: no SQLite file
        QTest::newRow("stamped file") << "stamped" << QVariant(kNow);
        QTest::newRow("log with a newer commit") << "logged" << QVariant(kNow + 2);
        QTest::newRow("log cut in its last frame") << "torn" << QVariant(kNow + 1);
        QTest::newRow("log with a spoiled header") << "spoiled" << QVariant(kNow);
        QTest::newRow("absent") << "absent" << QVariant();
        QTest::newRow("not SQLite") << "text" << QVariant();
        QTest::newRow("shorter than a header") << "short" << QVariant();
    }
    void versionOnDisk()
    {
        QFETCH(QString, file);
        QFETCH(QVariant, version);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("books.db");
        const auto commit = [](sqlite3* db, int stamp) {
            const QByteArray sql = "INSERT INTO t VALUES (randomblob(3000)); PRAGMA user_version = "
                                   + QByteArray::number(stamp);
            QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        };
        if (file == "text" || file == "short") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file == "text" ? QByteArray(4096, 'x') : QByteArray("SQLite format 3\0", 16));
        } else if (file != "absent") {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const QByteArray setup = "PRAGMA journal_mode = WAL; CREATE TABLE t (b); PRAGMA user_version = "
                                     + QByteArray::number(kNow);
            QCOMPARE(sqlite3_exec(db, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), SQLITE_OK);
            if (file != "stamped") {
                QCOMPARE(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
                QCOMPARE(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr), SQLITE_OK);
                commit(db, kNow + 1);
                commit(db, kNow + 2);
            }
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
            QFile wal(path + "-wal");
            if (file == "torn") {
                // The second commit's last frame lost its last bytes.
                QVERIFY(wal.resize(wal.size() - 100));
            } else if (file == "spoiled") {
                // Its salts changed: the header's checksum no longer holds.
                QVERIFY(wal.open(QIODevice::ReadWrite));
                QVERIFY(wal.seek(16));
                wal.write(QByteArray(8, '\x5a'));
            }
        }
        const std::optional<int> read = SchemaUpgrade::versionOnDisk(path);
        QCOMPARE(read.has_value(), version.isValid());
        if (read)
            QCOMPARE(*read, version.toInt());
    }

    // An upgrade that cannot be carried through rolls back whole and says why.
    void failedUpgradeLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("reason");
        // A new table first (added, then rolled back), then a column SQLite cannot add to a table with rows.
        QTest::newRow("NOT NULL column without a default")
            << "CREATE TABLE aaa_new (id INTEGER PRIMARY KEY);"
               "DROP TABLE product_brands;"
               "CREATE TABLE product_brands (id INTEGER PRIMARY KEY AUTOINCREMENT, tenant_id INTEGER,"
               " name TEXT, code TEXT NOT NULL)"
            << "Cannot add a NOT NULL column with default value NULL";
        QTest::newRow("change of kind without a step")
            << "CREATE TABLE aaa_new (id INTEGER PRIMARY KEY);"
               "ALTER TABLE product_brands RENAME TO brand_rows;"
               "CREATE VIEW product_brands AS SELECT * FROM brand_rows"
            << "table product_brands is now a view, and no upgrade step moves it";
    }
    void failedUpgradeLeavesTheFileAsItWas()
    {
        QFETCH(QString, sql);
        QFETCH(QString, reason);
        TestEnv env;
        env.insert("product_brands", {{"name", "Safe"}});
        LocalDatabaseService::instance().close();
        const QByteArray before = digest(env.dbPath());
        const QString broken = makeAsset(env.dir(), "broken.db", sql.toUtf8().constData(), kNow + 1);
        QVERIFY(!broken.isEmpty());
        LocalDatabaseService::instance().setAssetPath(broken);

        const QVariantMap r = ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY), QStringLiteral(KESTRO_ADMIN_PASSWORD)).result();
        QCOMPARE(r.value("status"), QVariant(false));
        const QString message = r.value("message").toString();
        QVERIFY2(message.startsWith(QStringLiteral("Database error occurred: The database could not be upgraded from schema %1 to %2")
                                        .arg(kNow)
                                        .arg(kNow + 1)),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        LocalDatabaseService::instance().close();
        QCOMPARE(digest(env.dbPath()), before);

        // With the program's own schema it opens as before, untouched.
        LocalDatabaseService::instance().setAssetPath(kEmbedded);
        QCOMPARE(userVersion(env), qint64(kNow));
        QVERIFY(!hasObject(env, "table", "aaa_new"));
        QCOMPARE(env.query("SELECT name FROM product_brands").value(0).value("name"), QVariant("Safe"));
    }

    // Files made by every build that shipped, each with rows in every table.
    void everyShippedVersionOpens_data()
    {
        QTest::addColumn<int>("version");
        for (int v = 0; v <= kNow; ++v)
            QTest::addRow("schema %d", v) << v;
    }
    void everyShippedVersionOpens()
    {
        QFETCH(int, version);
        const QString source = fixture(version);
        QVERIFY2(QFile::exists(source), "no fixture for this schema version: run tools/make_schema_fixtures.sh");
        const FileRows before = readFile(source);
        TestEnv env;
        useFile(env, source);

        // The administrator of that build signs in, still an administrator.
        const QVariantMap r = ApiService().login(QStringLiteral("admin@kestro.local"), QStringLiteral("123456")).result();
        QVERIFY2(r.value("status").toBool(), qPrintable(r.value("message").toString()));
        QVERIFY(AdminAccess::signedInIsAdministrator());
        QCOMPARE(userVersion(env), qint64(kNow));
        QCOMPARE(env.query("PRAGMA integrity_check").first().value("integrity_check"), QVariant("ok"));
        // The upgrade's larger page cache is given back: the connection keeps the program's own.
        QCOMPARE(env.query("PRAGMA main.cache_size").first().value("cache_size").toLongLong(),
                 -qint64(LocalDatabaseService::kCacheKib));

        LocalDatabaseService::instance().close();

        // Every row kept, read as the older build knew it (a table that became
        // a view is read through the view).
        const FileRows after = readFile(env.dbPath(), before.columns);
        for (auto it = before.rows.constBegin(); it != before.rows.constEnd(); ++it) {
            const QList<QVariantList> now = after.rows.value(it.key());
            const QString what = QStringLiteral("%1: %2 rows before, %3 after").arg(it.key()).arg(it->size()).arg(now.size());
            // The sign-in adds its own line to the security log; the books of
            // a file before schema 6 gain the lines of its stored documents.
            const bool books = it.key() == QLatin1String("party_ledgers") || it.key() == QLatin1String("ledgers");
            QVERIFY2(now.size() == it->size() || (it.key() == QLatin1String("audit_logs") && now.size() == it->size() + 1)
                         || (books && version < 6 && now.size() > it->size()),
                     qPrintable(what));
            QVERIFY2(now.mid(0, it->size()) == *it, qPrintable(what));
        }

        // Every account's khata closes at its live balance, on its side.
        const Rows disagreeing = env.query(
            "SELECT a.id FROM accounts a WHERE round((CASE a.type WHEN 'Supplier' THEN -1 ELSE 1 END) "
            "* IFNULL(a.current_balance, 0) - IFNULL((SELECT SUM(p.debit) - SUM(p.credit) FROM party_ledgers p "
            "WHERE p.account_id = a.id AND p.ref_type IS NOT NULL), 0), 2) <> 0");
        if (version < 6)
            QVERIFY2(disagreeing.isEmpty(), qPrintable(disagreeing.value(0).value("id").toString()));

        // A sale of 10 units saves and takes its stock.
        const double stock = env.query("SELECT SUM(quantity) AS q FROM inventory WHERE product_id = 1").first().value("q").toDouble();
        SaleService::SaleEntry sale;
        sale.accountId = 1;
        sale.date = QDate(2026, 12, 1);
        sale.items = {SaleService::SaleItem{qint64(1), 10, 50, 0}};
        const Outcome saved = env.db([&](DatabaseHandle& db) { return SaleService::saveSale(db, sale, 1); });
        QVERIFY2(saved.isDone(), qPrintable(saved.message));
        QCOMPARE(env.query("SELECT SUM(quantity) AS q FROM inventory WHERE product_id = 1").first().value("q").toDouble(), stock - 10);
        QCOMPARE(env.query("SELECT total_amount FROM transactions WHERE id = ?", {saved.id}).first().value("total_amount").toDouble(), 500.0);
    }

    // An upgrade tells its listener each step as it begins: the tables, each
    // data step the file's version needs, then the indexes; a file of today's
    // version tells nothing.
    void progressIsToldByStep_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("steps");
        const QString tables = QStringLiteral("Bringing the tables up to date");
        const QString last = QStringLiteral("Making the indexes and checking the file");
        const QString settled = QStringLiteral("Telling money settled at save from later receipts");
        const QString quantities = QStringLiteral("Keeping the item ledger's quantities in its order");
        QTest::newRow("schema 5") << 5
                                  << QStringList{tables,
                                                 QStringLiteral("Setting the balances' sides"),
                                                 QStringLiteral("Writing the statement lines of stored bills and vouchers"),
                                                 QStringLiteral("Indexing the registers' texts for search"),
                                                 QStringLiteral("Adding up the bardana totals"),
                                                 QStringLiteral("Indexing the stock registers' texts for search"),
                                                 QStringLiteral("Ordering the item ledger's movements"),
                                                 settled,
                                                 quantities,
                                                 last};
        QTest::newRow("schema 8") << 8 << QStringList{tables, settled, quantities, last};
        QTest::newRow("schema 11") << 11 << QStringList{tables, quantities, last};
        QTest::newRow("today's") << kNow << QStringList{};
    }
    void progressIsToldByStep()
    {
        QFETCH(int, version);
        QFETCH(QStringList, steps);
        TestEnv env;
        useFile(env, fixture(version));
        QStringList told;
        SchemaUpgrade::setProgressListener([&told](const SchemaUpgrade::Progress& p) {
            told << QStringLiteral("%1/%2 %3").arg(p.step).arg(p.steps).arg(p.what);
        });
        const auto stop = qScopeGuard([] { SchemaUpgrade::setProgressListener({}); });
        QCOMPARE(userVersion(env), qint64(kNow));
        QStringList expected;
        for (int i = 0; i < steps.size(); ++i)
            expected << QStringLiteral("%1/%2 %3").arg(i + 1).arg(steps.size()).arg(steps.at(i));
        QCOMPARE(told, expected);
    }

    // The newest fixture is today's schema: a change to the schema files
    // without a new version (and its fixture) would never reach older files.
    void newestFixtureIsTodaysSchema()
    {
        QTemporaryDir dir;
        const QString embedded = dir.filePath("embedded.db");
        QVERIFY(QFile::copy(kEmbedded, embedded)); // out of the resources, for SQLite to open
        const QMap<QString, QString> today = definitions(embedded);
        QVERIFY(today.contains("table user_roles"));
        QCOMPARE(definitions(fixture(kNow)), today);
    }

    // A file of an earlier version has its documents, parties and vouchers
    // indexed as it is brought up to date: the registers' searches find its
    // old rows, and find them through the indexes (emptied, they find none).
    void upgradedFileIsSearchedThroughTheIndexes()
    {
        searchedThroughIndexesOnceUpgraded(
            6,
            "INSERT INTO accounts (id, name, type) VALUES (21, 'Purana Kirana', 'Customer');"
            "INSERT INTO transactions (id, type, is_pos, invoice_no, account_id) VALUES (31, 'Sale', 0, 'OLD-INV-5', 21);"
            "INSERT INTO vouchers (id, type, ref_no, narration) VALUES (41, 'Journal', 'JV-9', 'Being old rent');"
            "INSERT INTO weighbridge_slips (id, slip_no, vehicle_no) VALUES (51, 'WB-51', 'PB 10 OLD 7');"
            "INSERT INTO products (id, name, is_active) VALUES (61, 'Purani Haldi', 1);"
            "INSERT INTO quotations (id, quotation_no) VALUES (71, 'OLD-QT-3');"
            "INSERT INTO orders (id, order_no, type) VALUES (81, 'OLD-SO-4', 'Sale');"
            "INSERT INTO challans (id, challan_no) VALUES (91, 'OLD-DC-5');"
            "INSERT INTO brokerage (id, notes) VALUES (95, 'Dalali old lot')",
            {"transaction_search", "account_search", "voucher_search", "weighbridge_search", "product_search",
             "quotation_search", "order_search", "challan_search", "brokerage_search"},
            [](DatabaseHandle& db) {
                QList<qint64> ids;
                for (const QString& q : {QStringLiteral("old-inv"), QStringLiteral("PURANA K")}) {
                    const SaleService::SalesPage sales = SaleService::loadSalesPage(db, q, std::nullopt, 10);
                    ids.append(sales.sales.size() == 1 ? sales.sales.first().id : -1);
                }
                const auto one = [&ids](const RegisterPage::Window& w) {
                    ids.append(w.rows.size() == 1 ? w.rows.value(0, "id").toLongLong() : -1);
                };
                one(VoucherService::loadRegisterPage(db, "old rent", std::nullopt, 10));
                one(AccountRegister::loadPage(db, "purana", std::nullopt, 10));
                one(Weighbridge::loadSlipsPage(db, "10 old", std::nullopt, 10));
                one(ProductService::loadRegisterPage(db, "purani", std::nullopt, 10));
                one(QuotationService::loadQuotationsPage(db, "old-qt", std::nullopt, 10));
                one(OrderService::loadOrdersPage(db, "old-so", std::nullopt, 10));
                one(ChallanService::loadChallansPage(db, "old-dc", std::nullopt, 10));
                one(Brokerage::loadRegisterPage(db, "old lot", std::nullopt, 10));
                return ids;
            },
            {31, 31, 41, 21, 51, 61, 71, 81, 91, 95});
    }

    // The stock and manufacturing registers of a file of schema 7 likewise:
    // their rows and the users, godowns, BOMs, products and vendors they name
    // are indexed by the upgrade, and found through those indexes.
    void upgradedStockRegistersAreSearchedThroughTheirIndexes()
    {
        searchedThroughIndexesOnceUpgraded(
            7,
            "INSERT INTO users (id, name) VALUES (21, 'Purana Munim');"
            "INSERT INTO products (id, name, is_active) VALUES (22, 'Purani Haldi', 1);"
            "INSERT INTO godowns (id, name) VALUES (23, 'Purana Godam');"
            "INSERT INTO boms (id, name, product_id) VALUES (24, 'Old Masala Mix', 22);"
            "INSERT INTO accounts (id, name, type) VALUES (25, 'Purana Karigar', 'Supplier');"
            "INSERT INTO adjustments (id, product_id, user_id, type, qty) VALUES (31, 2, 21, 'Add', 1);"
            "INSERT INTO stock_transfers (id, from_godown_id, to_godown_id) VALUES (32, 23, 1);"
            "INSERT INTO product_batches (id, product_id, batch_number) VALUES (33, 2, 'OLD-BT-7');"
            "INSERT INTO manufacturing_work_orders (id, bom_id, work_order_no) VALUES (34, 24, 'WO-1');"
            "INSERT INTO processings (id, batch_no, status) VALUES (35, 'OLD-PB-9', 'Draft');"
            "INSERT INTO job_work_orders (id, account_id, challan_no) VALUES (36, 25, 'JW-1')",
            {"user_search", "godown_search", "bom_search", "batch_search", "work_order_search", "processing_search",
             "job_work_search", "product_search", "account_search"},
            [](DatabaseHandle& db) {
                QList<qint64> ids;
                const auto one = [&ids](const auto& rows) {
                    ids.append(rows.size() == 1 ? rows.first().value("id").toLongLong() : -1);
                };
                one(InventoryService::loadAdjustmentsPage(db, "purana mu", std::nullopt, 10).rows.toRows());
                one(InventoryService::loadTransfersPage(db, "purana go", std::nullopt, 10).rows.toRows());
                one(InventoryService::loadBatchesPage(db, QDateTime::currentDateTime(), "old-bt", std::nullopt, 10).rows);
                one(Manufacturing::loadWorkOrdersPage(db, "old masala", std::nullopt, 10).rows.toRows());
                one(Manufacturing::loadWorkOrdersPage(db, "purani hal", std::nullopt, 10).rows.toRows());
                one(Manufacturing::loadProcessingPage(db, "old-pb", std::nullopt, 10).rows.toRows());
                one(Manufacturing::loadJobWorkOrdersPage(db, "purana kar", std::nullopt, 10).rows);
                return ids;
            },
            {31, 32, 33, 34, 34, 35, 36});
    }

    // Earlier builds left every side at 'Dr' and kept what a supplier is owed
    // as a balance above 0: his side becomes 'Cr' and the balance stays.
    void upgradedSuppliersStandOnTheCreditSide()
    {
        TestEnv env;
        useFile(env, fixture(5));
        QCOMPARE(execOn(env.dbPath(), "INSERT INTO accounts (id, name, type, current_balance, created_at) VALUES"
                                      " (11, 'Kisan Mills', 'Supplier', 2360, '2026-04-01T09:00:00.000'),"
                                      " (12, 'Ravi Traders', 'Customer', 392, NULL),"
                                      " (13, 'Old Supplier', 'Supplier', -40, NULL),"
                                      " (14, 'Unsided', 'Supplier', 10, NULL);"
                                      "UPDATE accounts SET current_balance_type = NULL WHERE id = 14"),
                 SQLITE_OK);
        QCOMPARE(userVersion(env), qint64(kNow));
        const Rows rows = env.query("SELECT id, current_balance, current_balance_type, created_at FROM accounts"
                                    " WHERE id > 10 ORDER BY id");
        QCOMPARE(rows.size(), 4);
        const QList<std::pair<double, QString>> expected{{2360, "Cr"}, {392, "Dr"}, {-40, "Cr"}, {10, "Cr"}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].value("current_balance").toDouble(), expected[i].first);
            QCOMPARE(rows[i].value("current_balance_type").toString(), expected[i].second);
        }
        QCOMPARE(rows[0].value("created_at").toString(), QString("2026-04-01T09:00:00.000"));
        // The fixture's own rows hold sides no build wrote: left as they were.
        QCOMPARE(env.query("SELECT current_balance_type FROM accounts WHERE id = 1").first().value("current_balance_type"),
                 QVariant("accounts 1"));
        // The upgraded file sides new accounts and type changes as a new one does.
        QCOMPARE(env.query("SELECT current_balance_type FROM accounts WHERE id = ?",
                           {env.insert("accounts", {{"name", "New"}, {"type", "Supplier"}})})
                     .first().value("current_balance_type"),
                 QVariant("Cr"));
        env.exec("UPDATE accounts SET type = 'Both' WHERE id = 11");
        QCOMPARE(env.query("SELECT current_balance FROM accounts WHERE id = 11").first().value("current_balance").toDouble(),
                 -2360.0);
    }

    // The upgrade labels money settled at save apart from later receipts and
    // payments; amounts never change. Bills sharing a number (two "INV-DUP"
    // of one day, 100 received at save on one and by a receipt on the
    // other; the same with the supplier's "B-7") are told apart by the
    // voucher entry's party. A schema-5 file gains its lines at save under
    // their own reference, so a receipt of the same day and amount keeps its
    // own (bill 25). Two bills of one number, party, day and amount, where
    // the first bill's later receipt (or payment) was saved before the
    // second bill and the money it settled at save (bills 26 and 27; the
    // supplier's 28 and 29): the line written with its bill, right after
    // the bill's own line, is the one at save. A file already at today's
    // schema keeps its labels.
    // Lines 101.. are the file's own, "+<bill>" those the upgrade wrote.
    void upgradeLabelsTheMoneySettledAtSave_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("labels");
        const QStringList told{"L101 Receipt at Save", "L102 Receipt", "L103 Payment at Save", "L104 Payment",
                               "L105 Receipt at Save", "L106 Receipt", "L108 Receipt at Save", "L109 Receipt",
                               "L111 Receipt at Save", "L113 Payment at Save", "L114 Payment", "L116 Payment at Save"};
        QTest::newRow("schema 8") << 8 << told;
        QTest::newRow("schema 6") << 6 << told;
        QTest::newRow("schema 5: lines at save written")
            << 5 << QStringList{"+21 Receipt at Save", "+23 Payment at Save", "+25 Receipt at Save", "+26 Receipt at Save",
                                "+27 Receipt at Save", "+28 Payment at Save", "+29 Payment at Save", "L102 Receipt",
                                "L104 Payment", "L106 Receipt", "L109 Receipt", "L114 Payment"};
        QTest::newRow("today's schema keeps its labels")
            << kNow << QStringList{"L101 Receipt", "L102 Receipt", "L103 Payment", "L104 Payment", "L105 Receipt",
                                   "L106 Receipt", "L108 Receipt", "L109 Receipt", "L111 Receipt", "L113 Payment",
                                   "L114 Payment", "L116 Payment"};
    }
    void upgradeLabelsTheMoneySettledAtSave()
    {
        QFETCH(int, version);
        QFETCH(QStringList, labels);
        TestEnv env;
        useFile(env, fixture(version));
        QString rows = QStringLiteral(
            "INSERT INTO accounts (id, name, type, current_balance) VALUES (11, 'Ravi', 'Customer', 400),"
            " (12, 'Mehta', 'Customer', 200), (13, 'Kisan', 'Supplier', 450), (14, 'Agro', 'Supplier', 450);"
            "INSERT INTO transactions (id, type, account_id, date, invoice_no, total_amount, amount_paid, payment_method) VALUES"
            " (21, 'Sale', 11, '2026-04-01', 'INV-DUP', 300, 100, 'Cash'),"
            " (22, 'Sale', 12, '2026-04-01', 'INV-DUP', 300, 100, 'Credit'),"
            " (23, 'Purchase', 13, '2026-04-01', 'B-7', 500, 50, 'Cash'),"
            " (24, 'Purchase', 14, '2026-04-01', 'B-7', 500, 50, 'Credit'),"
            " (25, 'Sale', 11, '2026-04-02', 'INV-5', 200, 200, 'Cash'),"
            " (26, 'Sale', 11, '2026-04-03', 'INV-9', 300, 150, 'Cash'),"
            " (27, 'Sale', 11, '2026-04-03', 'INV-9', 300, 100, 'Cash'),"
            " (28, 'Purchase', 13, '2026-04-03', 'B-9', 500, 70, 'Cash'),"
            " (29, 'Purchase', 13, '2026-04-03', 'B-9', 500, 50, 'Cash');"
            "INSERT INTO vouchers (id, type, posted_from, ref_no, date) VALUES"
            " (31, 'Receipt', 'Sales Invoice', 'INV-DUP', '2026-04-01'), (32, 'Payment', 'Purchase Bill', 'B-7', '2026-04-01'),"
            " (33, 'Receipt', 'Sales Invoice', 'INV-5', '2026-04-02'), (34, 'Receipt', 'Sales Invoice', 'INV-9', '2026-04-03'),"
            " (35, 'Payment', 'Purchase Bill', 'B-9', '2026-04-03');"
            "INSERT INTO voucher_entries (voucher_id, account_id, type, amount) VALUES (31, 12, 'Cr', 100), (32, 14, 'Dr', 50),"
            " (33, 11, 'Cr', 100), (34, 11, 'Cr', 100), (35, 13, 'Dr', 50);");
        // The lines as the file's build wrote them, in both books, in the
        // order it wrote them: a bill's own line, then the money it settled
        // at save. A schema-5 build wrote the receipts' lines alone.
        enum Written { Later, AtSave, BillLine };
        const QList<std::pair<QString, Written>> lines{
            {"(101, 11, '2026-04-01', 'Receipt', 21, 0, 100)", AtSave},
            {"(102, 12, '2026-04-01', 'Receipt', 22, 0, 100)", Later},
            {"(103, 13, '2026-04-01', 'Payment', 23, 50, 0)", AtSave},
            {"(104, 14, '2026-04-01', 'Payment', 24, 50, 0)", Later},
            {"(105, 11, '2026-04-02', 'Receipt', 25, 0, 100)", AtSave},
            {"(106, 11, '2026-04-02', 'Receipt', 25, 0, 100)", Later},
            // INV-9: the first bill with 50 at save and a later receipt of
            // 100, then the second bill with 100 at save.
            {"(107, 11, '2026-04-03', 'Sale', 26, 300, 0)", BillLine},
            {"(108, 11, '2026-04-03', 'Receipt', 26, 0, 50)", AtSave},
            {"(109, 11, '2026-04-03', 'Receipt', 26, 0, 100)", Later},
            {"(110, 11, '2026-04-03', 'Sale', 27, 300, 0)", BillLine},
            {"(111, 11, '2026-04-03', 'Receipt', 27, 0, 100)", AtSave},
            // B-9: the same with a supplier.
            {"(112, 13, '2026-04-03', 'Purchase', 28, 0, 500)", BillLine},
            {"(113, 13, '2026-04-03', 'Payment', 28, 20, 0)", AtSave},
            {"(114, 13, '2026-04-03', 'Payment', 28, 50, 0)", Later},
            {"(115, 13, '2026-04-03', 'Purchase', 29, 0, 500)", BillLine},
            {"(116, 13, '2026-04-03', 'Payment', 29, 50, 0)", AtSave}};
        for (const char* table : {"party_ledgers", "ledgers"}) {
            for (const auto& [line, written] : lines) {
                if (version < 6 && written != Later)
                    continue; // no line at save before schema 6
                rows += QStringLiteral("INSERT INTO %1 (id, account_id, date, ref_type, ref_id, debit, credit, particulars) "
                                       "VALUES %2;")
                            .arg(QLatin1String(table), line.chopped(1) + QStringLiteral(", 'money')"));
            }
        }
        QCOMPARE(execOn(env.dbPath(), rows.toUtf8().constData()), SQLITE_OK);
        QCOMPARE(userVersion(env), qint64(kNow));
        for (const char* table : {"party_ledgers", "ledgers"}) {
            QStringList found;
            for (const Row& r : env.query(QStringLiteral("SELECT id, ref_id, ref_type FROM %1 WHERE (ref_type LIKE 'Receipt%' "
                                                         "OR ref_type LIKE 'Payment%') AND ref_id BETWEEN 21 AND 29")
                                              .arg(QLatin1String(table))))
                found << (r.value("id").toLongLong() >= 101 && r.value("id").toLongLong() <= 116
                              ? QStringLiteral("L%1").arg(r.value("id").toLongLong())
                              : QStringLiteral("+%1").arg(r.value("ref_id").toString()))
                             + QLatin1Char(' ') + r.value("ref_type").toString();
            found.sort();
            QCOMPARE(found, labels);
            // Amounts stay: each bill's money is what it was paid.
            for (const Row& b : env.query("SELECT id, type, amount_paid FROM transactions WHERE id BETWEEN 21 AND 29")) {
                const bool sale = b.value("type").toString() == QLatin1String("Sale");
                const Rows sum = env.query(QStringLiteral("SELECT SUM(%1) AS s FROM %2 WHERE ref_id = ? AND ref_type LIKE ?")
                                               .arg(sale ? QLatin1String("credit") : QLatin1String("debit"), QLatin1String(table)),
                                           {b.value("id"), sale ? "Receipt%" : "Payment%"});
                QCOMPARE(sum.first().value("s").toDouble(), b.value("amount_paid").toDouble());
            }
        }
        // Labels only: no balance moves.
        QStringList balances;
        for (const Row& a : env.query("SELECT current_balance FROM accounts WHERE id BETWEEN 11 AND 14 ORDER BY id"))
            balances << QString::number(a.value("current_balance").toDouble());
        QCOMPARE(balances, (QStringList{"400", "200", "450", "450"}));
    }

    // A schema-7 file gains the bardana totals of the movements it holds
    // (its three fixture rows: 1, 2 and 3 bags each way, only the first
    // commissionable, at 10.5 a bag), equal to the ledger's full read, and the
    // triggers keep them from there on.
    void upgradedFileGainsTheBardanaTotals_data()
    {
        QTest::addColumn<QString>("before");        // SQL run on the schema-7 file
        QTest::addColumn<QVariantList>("expected"); // bags_out, bags_in, commission_paise, odd_count
        QTest::newRow("the fixture's movements") << QString() << QVariantList{6, 6, 1050, 0};
        QTest::newRow("movements the ledger reads leniently")
            << QString("INSERT INTO bardana_tracking (id, given_qty, received_qty, is_commissionable, commission_rate)"
                       " VALUES (10, 'abc', 2, 1, 2.5), (11, 4, 0, 1, 'x'), (12, 5, 1, 1, 0.25), (13, 2, 0, 0, 'y')")
            << QVariantList{13, 7, 1175, 2};
        QTest::newRow("no movements") << QString("DELETE FROM bardana_tracking") << QVariantList{0, 0, 0, 0};
        QTest::newRow("commission past a 64-bit integer")
            << QString("INSERT INTO bardana_tracking (given_qty, is_commissionable, commission_rate)"
                       " SELECT 1000000000, 1, 10000000 FROM (SELECT 1 UNION ALL SELECT 2) a,"
                       " (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) b")
            << QVariantList{10000000006LL, 6, 1.0e19 + 1050, 0};
    }
    void upgradedFileGainsTheBardanaTotals()
    {
        QFETCH(QString, before);
        QFETCH(QVariantList, expected);
        TestEnv env;
        useFile(env, fixture(7));
        QCOMPARE(execOn(env.dbPath(), before.toUtf8().constData()), SQLITE_OK);
        QCOMPARE(userVersion(env), qint64(kNow));
        const char* kept = "SELECT bags_out, bags_in, commission_paise, odd_count FROM bardana_totals WHERE id = 1";
        const Rows row = env.query(kept);
        QCOMPARE(row.size(), 1);
        const QStringList columns{"bags_out", "bags_in", "commission_paise", "odd_count"};
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QCOMPARE(row.first().value(columns[i]).typeId(), expected[i].typeId() == QMetaType::Int
                                                                 ? QMetaType::LongLong
                                                                 : expected[i].typeId());
            QCOMPARE(row.first().value(columns[i]).toDouble(), expected[i].toDouble());
        }
        auto totalsMatch = [&env] {
            return env.db([](DatabaseHandle& db) {
                const Bardana::Totals kept = Bardana::readTotals(db);
                const Bardana::Totals full = BardanaOracle::readLedger(db).totals;
                return kept.in == full.in && kept.out == full.out
                       && Format::money(kept.commission) == Format::money(full.commission);
            });
        };
        QVERIFY(totalsMatch());
        // The triggers came with the upgrade.
        env.insert("bardana_tracking", {{"given_qty", 7}, {"is_commissionable", 1}, {"commission_rate", 1.0}});
        const Row after = env.query(kept).first();
        QCOMPARE(after.value("bags_out").toDouble(), expected[0].toDouble() + 7);
        QCOMPARE(after.value("commission_paise").toDouble(), expected[2].toDouble() + 700);
        QVERIFY(totalsMatch());
    }

    // The first release kept the administrator's role in a table; the view
    // that replaces it reads the same rows, and ids go on from the highest
    // ever handed out.
    void rolesTableBecomesRowsOfUserRoles()
    {
        TestEnv env;
        useFile(env, fixture(0));
        QCOMPARE(execOn(env.dbPath(), "INSERT INTO roles (id, tenant_id, name, permissions) VALUES (9, 1, 'Gone', '{}');"
                                      "DELETE FROM roles WHERE id = 9;"
                                      "INSERT INTO transactions (type, amount_paid) VALUES ('Sale', NULL);"),
                 SQLITE_OK);
        QCOMPARE(userVersion(env), qint64(kNow));
        QVERIFY(hasObject(env, "view", "roles"));
        QCOMPARE(env.query("SELECT name FROM user_roles WHERE id = 1").first().value("name"), QVariant("Admin"));
        QCOMPARE(env.query("SELECT permissions FROM user_roles WHERE id = 1").first().value("permissions"), QVariant("{\"all\": true}"));
        QCOMPARE(env.insert("user_roles", {{"name", "Cashier"}}), qint64(10));
        // A null that the new shape forbids takes the column's default.
        QCOMPARE(env.query("SELECT amount_paid FROM transactions WHERE type = 'Sale'").first().value("amount_paid"), QVariant(0.0));
    }

    // The item ledger of an older file is kept in order from its stored lines
    // on: each product's newest balance and movements are what its lines say.
    void upgradedFileKeepsItsItemLedger()
    {
        TestEnv env;
        useFile(env, fixture(7));
        QCOMPARE(execOn(env.dbPath(), "INSERT INTO products (id, name, unit) VALUES (61, 'Old Rice', 'Kg'), (62, 'Odd Dal', 'Kg'),"
                                      " (63, 'Orphan Oil', 'Ltr');"
                                      "INSERT INTO transactions (id, type, date, invoice_no) VALUES (31, 'Purchase', '2024-04-01', 'P-31'),"
                                      " (32, 'Sale', '2024-04-02', 'S-32'), (33, 'Sale_Return', NULL, NULL), (34, 'Quotation', '2024-04-02', 'Q');"
                                      "INSERT INTO transaction_items (transaction_id, product_id, quantity) VALUES (31, 61, 10),"
                                      " (32, 61, 2.5), (33, 61, 1), (34, 61, 9), (31, 62, 'abc'), (32, 62, 0.0001), (999, 63, 1);"
                                      "INSERT INTO processings (id, date, batch_no, status) VALUES (41, '2024-04-03', 'B-41', 'Completed'),"
                                      " (42, '2024-04-03', 'B-42', 'Draft');"
                                      "INSERT INTO processing_outputs (processing_id, product_id, quantity) VALUES (41, 61, 4);"
                                      "INSERT INTO processing_inputs (processing_id, product_id, quantity) VALUES (41, 61, 0.5),"
                                      " (42, 61, 7), (41, 62, 1);"),
                 SQLITE_OK);
        QCOMPARE(userVersion(env), qint64(kNow));
        const QString kept = keptLedgerDisagreement(env);
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        QCOMPARE(env.query("SELECT net_milli, odd, untyped FROM stock_ledger_totals WHERE product_id = 61").value(0),
                 (Row{{"net_milli", 12000}, {"odd", 0}, {"untyped", 0}}));
        QCOMPARE(env.query("SELECT COUNT(*) AS n FROM stock_movements WHERE product_id = 61").value(0).value("n"), QVariant(6));

        // Every product's first window starts where its whole read ends, in the same order.
        for (qint64 product : {1, 2, 3, 61, 62}) {
            const auto [start, full, window] = env.db([product](DatabaseHandle& db) {
                const InventoryService::LedgerStart s = InventoryService::readLedgerStart(db, product);
                return std::tuple{s, InventoryOracle::loadItemLedger(db, product),
                                  InventoryService::readItemLedgerWindow(db, product, {{}, s.stock}, 100)};
            });
            const QString at = QStringLiteral("product %1").arg(product);
            QVERIFY2(window.allRows().size() == full.entries.size(), qPrintable(at));
            for (qsizetype i = 0; i < full.entries.size(); ++i) {
                QVERIFY2(window.allRows().at(i).value("ref").toString() == full.entries.at(i).ref, qPrintable(at));
                QVERIFY2(qAbs(window.allRows().at(i).value("running_stock").toDouble() - full.entries.at(i).runningStock) < 1e-9,
                         qPrintable(at));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, env.db([](DatabaseHandle& db) { return InventoryService::readLedgerStart(db, 63); }));
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
