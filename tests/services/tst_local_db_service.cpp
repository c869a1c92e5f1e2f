#include "build_settings.h"
#include "services/api_service.h"
#include "services/clock.h"
#include "services/password_hash.h"
#include "services/preferences.h"
#include "services/private_files.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

const QString kCopying = QStringLiteral("First launch detected: Copying pre-built database from assets...");
const QString kSeeded = QStringLiteral("Seeded default tenant & admin user for offline use.");

qint64 count(TestEnv& env, const QString& table)
{
    return env.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table)).first().value("n").toLongLong();
}

// A file in the folder besides the database: leftovers of a first launch.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The files once the connection is closed: while it is open, the write-ahead
// log and its index lie beside the database by design.
QStringList filesAtRest(const QString& dir)
{
    LocalDatabaseService::instance().close();
    return filesIn(dir);
}

// A digest of the file's bytes; empty when it cannot be read.
QByteArray hashOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

QList<int> modesOf(const QStringList& paths)
{
    QList<int> modes;
    for (const QString& path : paths)
        modes << posixMode(path);
    return modes;
}

// Whether thread `tid` of this process sleeps (waits on a lock, a condition
// or a future), as the kernel tells.
bool sleeping(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(") ");
    return end > 0 && line.size() > end + 2 && line.at(end + 2) == 'S';
}

// The administrator's sign-in, the program's own road to the file.
QVariantMap signIn()
{
    const QFuture<QVariantMap> answer =
        ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY), QStringLiteral(KESTRO_ADMIN_PASSWORD));
    if (!waitFor(answer))
        return {{"message", "no answer"}};
    return answer.result();
}

// Writes an SQLite file made of the given statements, as a stand-in asset.
void makeAsset(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A data folder made by root in a fresh folder every user may enter, and
// the database's path in it (the database is not made). A step that fails
// fails the test; the test stops at QTest::currentTestFailed().
struct DataFolder {
    QTemporaryDir base;
    QString folder = QDir(base.path()).filePath("data");
    QString db = QDir(folder).filePath("kestro_offline_erp.db");

    DataFolder()
    {
        QVERIFY(base.isValid());
        QVERIFY(chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(folder));
    }
};

// Appends to `answer` what `ask` answers in a child process that has become
// user `uid` of group `gid` alone; a child that cannot become them says so.
void askAs(uid_t uid, gid_t gid, const std::function<QByteArray()>& ask, QByteArray& answer)
{
    int pipeEnds[2];
    QVERIFY(pipe(pipeEnds) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(pipeEnds[0]);
        QByteArray said = "could not become the user";
        if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0)
            said = ask();
        (void)!write(pipeEnds[1], said.constData(), size_t(said.size()));
        _exit(0);
    }
    close(pipeEnds[1]);
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

class TestLocalDbService : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed({}); }

    void firstLaunchCopiesAndSeeds()
    {
        TestEnv env(false);
        QVERIFY(!QFile::exists(env.dbPath()));
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 15, 30, 123)));
        LogCapture log;
        QCOMPARE(count(env, "tenants"), qint64(1));
        QVERIFY(QFile::exists(env.dbPath()));
        QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db"})); // no temporary file left

        const Row tenant = env.query("SELECT * FROM tenants").first();
        QCOMPARE(tenant.value("business_name"), QVariant("My Local Enterprise"));
        QCOMPARE(tenant.value("owner_name"), QVariant("Administrator"));
        QCOMPARE(tenant.value("phone"), QVariant("0000000000"));
        QCOMPARE(tenant.value("email"), QVariant(KESTRO_ADMIN_IDENTITY));
        QCOMPARE(tenant.value("status"), QVariant(qint64(1)));
        QCOMPARE(tenant.value("is_active"), QVariant(qint64(1)));
        QCOMPARE(tenant.value("created_at"), QVariant("2024-05-01T10:15:30.123"));
        QVERIFY(tenant.value("address").isNull());
        QVERIFY(tenant.value("gst_no").isNull());

        const Rows roles = env.query("SELECT * FROM roles");
        QCOMPARE(roles.size(), 1);
        QCOMPARE(roles.first().value("tenant_id"), tenant.value("id"));
        QCOMPARE(roles.first().value("name"), QVariant("Admin"));
        QCOMPARE(roles.first().value("permissions"), QVariant("{\"all\": true}"));
        // "roles" is a view: the staff screens' user_roles holds the same row.
        QCOMPARE(env.query("SELECT * FROM user_roles"), roles);

        const Rows users = env.query("SELECT * FROM users");
        QCOMPARE(users.size(), 1);
        const Row admin = users.first();
        QCOMPARE(admin.value("tenant_id"), tenant.value("id"));
        QCOMPARE(admin.value("role_id"), QVariant(qint64(1)));
        QCOMPARE(admin.value("name"), QVariant("Admin"));
        QCOMPARE(admin.value("email"), QVariant(KESTRO_ADMIN_IDENTITY));
        QCOMPARE(admin.value("phone"), QVariant("0000000000"));
        QCOMPARE(admin.value("status"), QVariant(qint64(1)));
        QCOMPARE(admin.value("created_at"), QVariant("2024-05-01T10:15:30.123"));
        const QString hash = admin.value("password_hash").toString();
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(PasswordHash::verify(hash, QStringLiteral(KESTRO_ADMIN_PASSWORD)));

        // The reference rows of the asset came along.
        QVERIFY(count(env, "states") > 30);
        QVERIFY(log.has(kCopying));
        QVERIFY(log.has("Database copied successfully."));
        QVERIFY(log.has(kSeeded));
    }

    void secondRunKeepsRowsWithoutCopyOrSeed()
    {
        TestEnv env(false);
        QCOMPARE(count(env, "users"), qint64(1));
        env.insert("product_brands", {{"name", "Kept"}});
        LocalDatabaseService::instance().close(); // the program ends

        LogCapture log;
        QCOMPARE(count(env, "tenants"), qint64(1));
        QCOMPARE(count(env, "roles"), qint64(1));
        QCOMPARE(count(env, "users"), qint64(1));
        QCOMPARE(env.query("SELECT name FROM product_brands").first().value("name"), QVariant("Kept"));
        QVERIFY(!log.has(kCopying));
        QVERIFY(!log.has(kSeeded));
    }

    void deletedFileMakesTheNextRunAFirstLaunch()
    {
        TestEnv env;
        env.insert("product_brands", {{"name", "Gone"}});
        env.resetDatabase(false);
        LogCapture log;
        QCOMPARE(count(env, "product_brands"), qint64(0));
        QCOMPARE(count(env, "users"), qint64(1));
        QVERIFY(log.has(kCopying));
    }

    void failedFirstLaunchLeavesNothingAndIsRetried_data()
    {
        QTest::addColumn<QString>("asset"); // "" = no such file
        QTest::addColumn<QString>("staleFiles");
        QTest::newRow("asset missing") << "" << "";
        // Copies fine, then the seed fails: the tenant row must not survive.
        QTest::newRow("seed fails half-way") << "CREATE TABLE tenants (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                                " business_name TEXT, owner_name TEXT, phone TEXT, email TEXT,"
                                                " status INTEGER, is_active INTEGER, created_at TEXT);"
                                             << "";
        QTest::newRow("not a database") << "<garbage>" << "";
        QTest::newRow("missing asset, leftovers of a crash") << "" << "stale";
    }
    void failedFirstLaunchLeavesNothingAndIsRetried()
    {
        QFETCH(QString, asset);
        QFETCH(QString, staleFiles);
        TestEnv env(false);
        const QString assetPath = env.dir() + "/assets/bad.db";
        QDir().mkpath(env.dir() + "/assets");
        if (asset == "<garbage>") {
            QFile f(assetPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (!asset.isEmpty()) {
            makeAsset(assetPath, asset.toUtf8().constData());
        }
        if (!staleFiles.isEmpty()) {
            for (const char* suffix : {".part", ".part-journal"}) {
                QFile f(env.dbPath() + suffix);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("left over by a crash");
            }
        }
        auto& service = LocalDatabaseService::instance();
        service.setAssetPath(assetPath);

        LogCapture log;
        auto failed = service.run([](DatabaseHandle& db) { return db.querySql("SELECT COUNT(*) FROM users").size(); });
        QVERIFY(waitFor(failed));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, failed.result());
        QVERIFY(log.has("Error copying database from assets: "));
        QVERIFY(!QFile::exists(env.dbPath()));
        // Stale leftovers of the earlier attempt are cleared as well.
        QCOMPARE(filesIn(env.dir()), QStringList());

        // The next call tries again; with a good asset it succeeds.
        service.setAssetPath(QString::fromLatin1(LocalDatabaseService::kAssetPath));
        QCOMPARE(count(env, "tenants"), qint64(1));
        QCOMPARE(count(env, "users"), qint64(1));
        QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db"}));
    }

    void leftoversOfACrashDoNotSpoilTheCopy()
    {
        TestEnv env(false);
        // A journal of a half-seeded attempt beside a half-written file.
        for (const char* suffix : {".part", ".part-journal", ".part-wal"}) {
            QFile f(env.dbPath() + suffix);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(2048, '\x01'));
        }
        QCOMPARE(count(env, "users"), qint64(1));
        QCOMPARE(env.query("PRAGMA integrity_check").first().value("integrity_check"), QVariant("ok"));
        QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db"}));
    }

    // A commit is one synced append to the write-ahead log: fast, and durable.
    void commitsGoToASyncedLog()
    {
        TestEnv env;
        QCOMPARE(env.query("PRAGMA journal_mode").first().value("journal_mode"), QVariant("wal"));
        QCOMPARE(env.query("PRAGMA synchronous").first().value("synchronous"), QVariant(qint64(2))); // FULL
        env.insert("product_brands", {{"name", "Logged"}});
        // Closing the last connection folds the log back into the file.
        QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db"}));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(env.dbPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM product_brands WHERE name = 'Logged'", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    void everyCallGetsTheSameHandle()
    {
        TestEnv env;
        auto& service = LocalDatabaseService::instance();
        auto a = service.run([](DatabaseHandle& db) { return quintptr(&db); });
        auto b = service.run([](DatabaseHandle& db) { return quintptr(db.raw()); });
        auto c = service.run([](DatabaseHandle& db) { return quintptr(&db); });
        auto d = service.run([](DatabaseHandle& db) { return quintptr(db.raw()); });
        QCOMPARE(a.result(), c.result());
        QCOMPARE(b.result(), d.result());
    }

    void callsRunOneAtATimeInOrder()
    {
        TestEnv env;
        auto& service = LocalDatabaseService::instance();
        QList<QFuture<qint64>> futures;
        for (int i = 0; i < 20; ++i)
            futures << service.run([i](DatabaseHandle& db) { return db.insertRow("product_brands", {{"name", QString::number(i)}}); });
        qint64 previous = 0;
        for (auto& f : futures) {
            QVERIFY(f.result() > previous);
            previous = f.result();
        }
    }

    void workNeverRunsOnTheWaitingThread()
    {
        TestEnv env;
        auto& service = LocalDatabaseService::instance();
        QSemaphore gate;
        // Hold the database thread so that the next calls stay queued ...
        auto first = service.run([&gate](DatabaseHandle&) {
            gate.acquire();
            return QThread::currentThread();
        });
        auto queued = service.run([](DatabaseHandle&) { return QThread::currentThread(); });
        // ... then wait on a queued one from this thread while the first is
        // let go: once this thread sleeps in that wait.
        const pid_t waiter = gettid();
        std::thread releaser([&gate, waiter] {
            while (!sleeping(waiter))
                std::this_thread::yield();
            gate.release();
        });
        QThread* ran = queued.result();
        releaser.join();
        QVERIFY(ran != QThread::currentThread());
        QCOMPARE(ran, first.result());
    }

    void failureOfWorkReachesTheCaller()
    {
        TestEnv env;
        auto bad = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return db.querySql("SELECT * FROM nowhere"); });
        QVERIFY(waitFor(bad));
        try {
            bad.result();
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("nowhere"), qPrintable(e.message()));
        }
        // Other exceptions become a DatabaseError too.
        auto other = LocalDatabaseService::instance().run([](DatabaseHandle&) -> int { throw std::runtime_error("boom"); });
        QVERIFY(waitFor(other));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, other.result());
        // The service keeps working afterwards.
        QCOMPARE(count(env, "users"), qint64(1));
    }

    void defaultPathIsTheApplicationDataFolder()
    {
        QVERIFY(QStandardPaths::isTestModeEnabled()); // every test runs in test mode
        TestEnv env;
        auto& service = LocalDatabaseService::instance();
        service.allowDefaultFolder(true);
        service.setDatabasePath({});
        const QString path = service.databasePath();
        service.allowDefaultFolder(false);
        const QString none = service.databasePath();
        service.setDatabasePath(env.dbPath());
        const QString expected =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("kestro_offline_erp.db");
        QCOMPARE(path, expected);
        QCOMPARE(none, QString()); // no fall-back: no database at all
    }

    // Work that reaches the service after a test's folder is gone fails;
    // it never makes the folder again nor first-launches into it.
    void workAfterTheTestEnvFailsAndLeavesNoFolder()
    {
        QString dir;
        QFuture<int> late;
        {
            TestEnv env;
            dir = env.dir();
            QCOMPARE(count(env, "users"), qint64(1));
        }
        QVERIFY(!QFileInfo::exists(dir));
        LogCapture log;
        late = LocalDatabaseService::instance().run([](DatabaseHandle& db) { return int(db.querySql("SELECT 1").size()); });
        QVERIFY(waitFor(late));
        try {
            late.result();
            QFAIL("ran without a database");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("No database is set"));
        }
        QVERIFY(!QFileInfo::exists(dir));
        QVERIFY(!log.has(kCopying));
    }

    // The barrier finishes behind earlier calls, and opens nothing itself.
    void barrierWaitsForQueuedWorkAndOpensNothing()
    {
        TestEnv env;
        auto& service = LocalDatabaseService::instance();
        QSemaphore gate;
        auto held = service.run([&gate](DatabaseHandle&) {
            gate.acquire();
            return 1;
        });
        auto barrier = service.barrier();
        QVERIFY(!barrier.isFinished());
        gate.release();
        barrier.waitForFinished();
        QVERIFY(held.isFinished());
        // With the file gone, a barrier alone makes no new one.
        env.resetDatabase(false);
        service.barrier().waitForFinished();
        QVERIFY(!QFile::exists(env.dbPath()));
    }

    // Leftovers beside the final path (a kill mid-save, then the user deleted
    // only the database file) never reach the fresh copy.
    void leftoversBesideTheFinalPathAreRemoved()
    {
        TestEnv env(false);
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            QFile f(env.dbPath() + suffix);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, '\x02'));
        }
        QCOMPARE(count(env, "users"), qint64(1));
        QCOMPARE(env.query("PRAGMA integrity_check").first().value("integrity_check"), QVariant("ok"));
        QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db"}));
    }

    // The books are readable by their owner only: the folder, the file and
    // the logs beside it, on a first launch and for a file of an earlier build.
    void dataFolderIsPrivate()
    {
        TestEnv env(false);
        const QString folder = QDir(env.dir()).filePath("data");
        const QString path = QDir(folder).filePath("kestro_offline_erp.db");
        LocalDatabaseService::instance().setDatabasePath(path);
        QCOMPARE(count(env, "tenants"), qint64(1));
        env.insert("product_brands", {{"name", "Logged"}}); // the log and its index are open now
        QCOMPARE(posixMode(folder), 0700);
        for (const char* suffix : {"", "-wal", "-shm"})
            QCOMPARE(posixMode(path + QLatin1String(suffix)), 0600);

        LocalDatabaseService::instance().close();
        const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, open));
        QVERIFY(QFile::setPermissions(folder, open | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        QCOMPARE(count(env, "product_brands") > 0, true);
        QCOMPARE(posixMode(folder), 0700);
        QCOMPARE(posixMode(path), 0600);
    }

    // A database file missing or of zero bytes with no log beside it that could
    // hold its pages is a first launch: the administrator signs in as on a first
    // run. A log is a -wal or -journal with its header; beside one, sign-in
    // stops, names both files and touches nothing. Any other file opens as it is.
    void noBookBesideALog_data()
    {
        QTest::addColumn<QString>("file");     // "missing", "empty" or "sqlite without tables"
        QTest::addColumn<QString>("leftover"); // suffix of a file beside it, or empty
        QTest::addColumn<QString>("content");  // "log", "empty", "garbage" or "magic only"
        QTest::addColumn<QString>("outcome");  // "first launch", "refused" or "opened"
        for (const char* file : {"missing", "empty"}) {
            for (const char* leftover : {"-wal", "-journal"}) {
                const QString row = QStringLiteral("%1 file, %2 ").arg(file, leftover);
                QTest::newRow(qPrintable(row + "log")) << file << leftover << "log" << "refused";
                QTest::newRow(qPrintable(row + "empty")) << file << leftover << "empty" << "first launch";
                QTest::newRow(qPrintable(row + "garbage")) << file << leftover << "garbage" << "first launch";
                QTest::newRow(qPrintable(row + "magic only")) << file << leftover << "magic only" << "first launch";
            }
            QTest::newRow(qPrintable(QStringLiteral("%1 file alone").arg(file))) << file << "" << "" << "first launch";
            QTest::newRow(qPrintable(QStringLiteral("%1 file, -shm with bytes").arg(file)))
                << file << "-shm" << "garbage" << "first launch";
        }
        QTest::newRow("SQLite file without tables") << "sqlite without tables" << "" << "" << "opened";
    }
    void noBookBesideALog()
    {
        QFETCH(QString, file);
        QFETCH(QString, leftover);
        QFETCH(QString, content);
        QFETCH(QString, outcome);
        TestEnv env(false);
        if (file == "empty") {
            QFile f(env.dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (file == "sqlite without tables") {
            makeAsset(env.dbPath(), "CREATE TABLE gone (a); DROP TABLE gone;");
            QVERIFY(QFileInfo(env.dbPath()).size() > 0);
        }
        const QString logPath = env.dbPath() + leftover;
        if (!leftover.isEmpty()) {
            // A header as SQLite writes it: the magic, then the rest of the header, then a page.
            const QByteArray magic = leftover == "-wal" ? QByteArray::fromHex("377f0682")
                                                        : QByteArray::fromHex("d9d505f920a163d7");
            const int headerBytes = leftover == "-wal" ? 32 : 28;
            QByteArray bytes;
            if (content == "log")
                bytes = magic + QByteArray(headerBytes - magic.size(), '\x01') + QByteArray(4096, '\x02');
            else if (content == "garbage")
                bytes = QByteArray(4096, '\x02');
            else if (content == "magic only")
                bytes = magic;
            QFile f(logPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), qint64(bytes.size()));
        }
        // Open to others, as an earlier build or a copy can leave them.
        for (const QString& path : {env.dbPath(), logPath})
            if (QFileInfo(path).isFile())
                QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QVERIFY(chmod(QFile::encodeName(env.dir()).constData(), 0755) == 0);
        const QStringList modedPaths{env.dir(), env.dbPath(), logPath};
        const QList<int> modes = modesOf(modedPaths);
        const QByteArray logBytes = hashOf(logPath);
        const QStringList files = filesIn(env.dir());
        LogCapture log;
        const QVariantMap answer = signIn();
        QCOMPARE(log.has(kCopying), outcome == "first launch");
        if (outcome == "first launch") {
            QVERIFY2(isOk(answer), qPrintable(answer.value("message").toString()));
            QVERIFY(log.has(kSeeded));
            QCOMPARE(count(env, "users"), qint64(1));
            QCOMPARE(count(env, "tenants"), qint64(1));
            QCOMPARE(filesAtRest(env.dir()), (QStringList{"kestro_offline_erp.db", "preferences.ini"}));
            return;
        }
        QVERIFY(!isOk(answer));
        const QString message = answer.value("message").toString();
        if (outcome == "opened") {
            QCOMPARE(message, QStringLiteral("User not found in offline database"));
            return;
        }
        QCOMPARE(message, QStringLiteral("The database file %1 is %2, but the log beside it, %3 (%4 bytes),"
                                         " may hold the whole book. Sign-in stopped and left the files as they are:"
                                         " restore the database from a backup, or move the files out of the folder to"
                                         " start a new book.")
                              .arg(QDir::toNativeSeparators(env.dbPath()),
                                   file == "missing" ? QStringLiteral("missing") : QStringLiteral("empty (0 bytes)"),
                                   QDir::toNativeSeparators(logPath))
                              .arg(QFileInfo(logPath).size()));
        QCOMPARE(filesAtRest(env.dir()), files);
        QCOMPARE(QFileInfo::exists(env.dbPath()), file != "missing");
        QCOMPARE(QFileInfo(env.dbPath()).size(), qint64(0));
        QCOMPARE(hashOf(logPath), logBytes);
        QCOMPARE(modesOf(modedPaths), modes); // the opening narrows nothing it refuses
    }

    // The case a crash, a copy or a sync tool leaves: the file emptied or gone
    // while a real write-ahead log beside it holds every page of the book. Sign-in stops
    // before SQLite (which would delete the log) or the upgrade (which would
    // write an empty schema) reaches them; the log's bytes stay, and with a
    // page in place of the emptied file they still read as the book.
    void emptyFileBesideARealLogIsKept_data()
    {
        QTest::addColumn<bool>("withIndex"); // the writer's -shm left too, or the log copied alone
        QTest::addColumn<bool>("removed");   // the file removed, or emptied
        QTest::newRow("emptied, log and its index") << true << false;
        QTest::newRow("emptied, log alone") << false << false;
        QTest::newRow("removed, log and its index") << true << true;
        QTest::newRow("removed, log alone") << false << true;
    }
    void emptyFileBesideARealLogIsKept()
    {
        QFETCH(bool, withIndex);
        QFETCH(bool, removed);
        TestEnv env;
        env.insert("product_brands", {{"name", "Kept in the log"}});
        LocalDatabaseService::instance().close();
        const QString path = env.dbPath();
        const QString wal = path + "-wal";
        QVERIFY(!QFile::exists(wal));
        const qint64 bookBytes = QFileInfo(path).size();
        int pageSize = 0;
        {
            // VACUUM rewrites every page into the log; nothing checkpoints it back.
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            const auto closing = qScopeGuard([db] { sqlite3_close(db); });
            QCOMPARE(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; VACUUM;", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            pageSize = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        QVERIFY2(QFileInfo(wal).size() > bookBytes, "the log does not hold every page: the fixture shows nothing");
        if (!withIndex)
            QFile::remove(path + "-shm");
        QVERIFY(removed ? QFile::remove(path) : QFile::resize(path, 0));
        const QByteArray walBytes = hashOf(wal);
        const QStringList files = filesIn(env.dir());

        LogCapture log;
        const QVariantMap answer = signIn();
        QVERIFY(!isOk(answer));
        const QString message = answer.value("message").toString();
        for (const QString& named : {path, wal})
            QVERIFY2(message.contains(QDir::toNativeSeparators(named)), qPrintable(message));
        QVERIFY2(message.contains(removed ? "is missing" : "is empty (0 bytes)"), qPrintable(message));
        QVERIFY(!log.has(kCopying));
        QVERIFY(!log.has("Upgrading the database"));
        QCOMPARE(filesAtRest(env.dir()), files);
        QCOMPARE(QFileInfo::exists(path), !removed);
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        QCOMPARE(hashOf(wal), walBytes);

        // A second attempt finds the same and changes nothing.
        QCOMPARE(signIn().value("message").toString(), message);
        QCOMPARE(filesAtRest(env.dir()), files);
        QCOMPARE(hashOf(wal), walBytes);

        // What was kept is the book: the log beside a page of zeros reads back the row and the administrator.
        QTemporaryDir aside;
        const QString copy = QDir(aside.path()).filePath("book.db");
        QVERIFY(QFile::copy(wal, copy + "-wal"));
        {
            QFile page(copy);
            QVERIFY(page.open(QIODevice::WriteOnly));
            QCOMPARE(page.write(QByteArray(pageSize, '\0')), qint64(pageSize));
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
        const auto closing = qScopeGuard([db] { sqlite3_close(db); });
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "SELECT (SELECT COUNT(*) FROM product_brands WHERE name = 'Kept in the log'),"
                                    " (SELECT COUNT(*) FROM users WHERE email = ?)",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        sqlite3_bind_text(st, 1, KESTRO_ADMIN_IDENTITY, -1, SQLITE_STATIC);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 1);
        QCOMPARE(sqlite3_column_int(st, 1), 1);
        sqlite3_finalize(st);
    }

    // A file or folder its owner made read-only is never made writable: its
    // mode and bytes stay, and sign-in names it and says it is read-only.
    // The owner's write bit decides, so the same holds for root.
    void readOnlyFileOrFolderIsLeftAsItIs_data()
    {
        QTest::addColumn<QString>("target"); // the data folder, or a file in it
        QTest::addColumn<int>("mode");
        QTest::newRow("database file 0400") << "kestro_offline_erp.db" << 0400;
        QTest::newRow("database file 0444") << "kestro_offline_erp.db" << 0444;
        QTest::newRow("database file 0500") << "kestro_offline_erp.db" << 0500;
        QTest::newRow("data folder 0500") << "" << 0500;
        QTest::newRow("data folder 0555") << "" << 0555;
        QTest::newRow("preferences file 0400") << "preferences.ini" << 0400;
    }
    void readOnlyFileOrFolderIsLeftAsItIs()
    {
        QFETCH(QString, target);
        QFETCH(int, mode);
        TestEnv env;
        QVERIFY(Preferences::setString(PrefKeys::name, "Before"));
        LocalDatabaseService::instance().close();
        const QString path = target.isEmpty() ? env.dir() : QDir(env.dir()).filePath(target);
        auto bytesOf = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray dbBytes = bytesOf(env.dbPath());
        const QByteArray prefsBytes = bytesOf(env.prefsPath());
        const QStringList files = filesIn(env.dir());
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        const auto restore = qScopeGuard([&] { chmod(QFile::encodeName(env.dir()).constData(), 0700); });

        const QFuture<QVariantMap> signIn = ApiService().login(QStringLiteral(KESTRO_ADMIN_IDENTITY),
                                                                QStringLiteral(KESTRO_ADMIN_PASSWORD));
        QVERIFY(waitFor(signIn));
        const QVariantMap answer = signIn.result();
        QVERIFY(!isOk(answer));
        const QString message = answer.value("message").toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains("read-only"), qPrintable(message));

        LocalDatabaseService::instance().close();
        QCOMPARE(posixMode(path), mode);
        QCOMPARE(bytesOf(env.prefsPath()), prefsBytes);
        if (target != "preferences.ini") {
            // Refused before the database was opened: no byte of it and no log beside it.
            QCOMPARE(bytesOf(env.dbPath()), dbBytes);
            QCOMPARE(filesIn(env.dir()), files);
        }
        QCOMPARE(Preferences::getString(PrefKeys::name), std::optional<QString>("Before"));
    }

    // Read-only is judged by the kernel for the user running the program: a
    // file or folder of another user that this user may not write is
    // refused as one without its owner's write bit is (for root too). The
    // data folder and database are made as root, then judged in a child
    // that runs as an unprivileged user and by root itself.
    void readOnlyIsJudgedForTheRunningUser_data()
    {
        QTest::addColumn<bool>("folderMine");   // else root's
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("fileOwner"); // "me", "root", "root, my group", or none
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("refusedForMe"); // "folder", "file" or ""
        QTest::addColumn<QString>("refusedForRoot");
        QTest::newRow("my folder, my file") << true << 0700 << "me" << 0600 << "" << "";
        QTest::newRow("my folder, root's file 0644") << true << 0700 << "root" << 0644 << "file" << "";
        QTest::newRow("my folder, root's file 0666") << true << 0700 << "root" << 0666 << "" << "";
        QTest::newRow("my folder, root's file 0664 in my group") << true << 0700 << "root, my group" << 0664 << "" << "";
        QTest::newRow("my folder, root's file 0444") << true << 0700 << "root" << 0444 << "file" << "file";
        QTest::newRow("my folder, my file 0400") << true << 0700 << "me" << 0400 << "file" << "file";
        QTest::newRow("my folder 0500, no file") << true << 0500 << "" << 0 << "folder" << "folder";
        QTest::newRow("root's folder 0755, my file") << false << 0755 << "me" << 0600 << "folder" << "";
        QTest::newRow("root's folder 0755, root's file 0644") << false << 0755 << "root" << 0644 << "folder" << "";
        QTest::newRow("root's folder 0777, my file") << false << 0777 << "me" << 0600 << "" << "";
        QTest::newRow("root's folder 0555, no file") << false << 0555 << "" << 0 << "folder" << "folder";
    }
    void readOnlyIsJudgedForTheRunningUser()
    {
        QFETCH(bool, folderMine);
        QFETCH(int, folderMode);
        QFETCH(QString, fileOwner);
        QFETCH(int, fileMode);
        QFETCH(QString, refusedForMe);
        QFETCH(QString, refusedForRoot);
        if (geteuid() != 0)
            QSKIP("only root can hand files to another user");
        const uid_t me = 65534; // nobody: owns nothing here
        const gid_t myGroup = 65534;
        const DataFolder data;
        if (QTest::currentTestFailed())
            return;
        if (!fileOwner.isEmpty()) {
            QFile f(data.db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(chown(QFile::encodeName(data.db).constData(), fileOwner == "me" ? me : 0,
                          fileOwner == "root, my group" ? myGroup : 0) == 0);
            QVERIFY(chmod(QFile::encodeName(data.db).constData(), mode_t(fileMode)) == 0);
        }
        if (folderMine)
            QVERIFY(chown(QFile::encodeName(data.folder).constData(), me, myGroup) == 0);
        QVERIFY(chmod(QFile::encodeName(data.folder).constData(), mode_t(folderMode)) == 0);
        // What the opening checks, as the sign-in runs it.
        const QStringList paths = QStringList{data.folder} + PrivateFiles::databaseFiles(data.db);
        const auto refused = [&] {
            const std::optional<QString> first = PrivateFiles::firstReadOnly(paths);
            return !first ? 0 : *first == data.folder ? 1 : *first == data.db ? 2 : 3;
        };
        const QStringList names{"", "folder", "file", "another path"};

        QByteArray answer;
        askAs(me, myGroup, [&] { return QByteArray(1, char(refused())); }, answer);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(answer.size() == 1 && answer.at(0) >= 0 && answer.at(0) < 4);
        QCOMPARE(names.at(answer.at(0)), refusedForMe);
        QCOMPARE(names.at(refused()), refusedForRoot);
    }

    // The advice fits who owns the path: its owner's write bit when the
    // running user owns it (or is root, stopped only by that bit); write
    // permission for the running user when another user owns it.
    void readOnlyMessageNamesWhoMayWrite_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("runningUser");
        QTest::addColumn<QString>("message");
        const QString own = "The %1 /d/x is read-only. Give its owner write permission, then try again.";
        const QString other = "The %1 /d/x belongs to another user (root), and asha, who runs this program, may not "
                              "write to it. Give asha write permission to it, then try again.";
        QTest::newRow("my file") << false << 1000u << 1000u << own.arg("file");
        QTest::newRow("my folder") << true << 1000u << 1000u << own.arg("folder");
        QTest::newRow("root's file, run by asha") << false << 0u << 1000u << other.arg("file");
        QTest::newRow("root's folder, run by asha") << true << 0u << 1000u << other.arg("folder");
        QTest::newRow("asha's file, run by root") << false << 1000u << 0u << own.arg("file");
    }
    void readOnlyMessageNamesWhoMayWrite()
    {
        QFETCH(bool, folder);
        QFETCH(uint, owner);
        QFETCH(uint, runningUser);
        QFETCH(QString, message);
        const auto nameOf = [](uint id) { return id == 0 ? QStringLiteral("root") : QStringLiteral("asha"); };
        PrivateFiles::Access a;
        a.folder = folder;
        a.owner = owner;
        a.runningUser = runningUser;
        a.ownerName = nameOf(owner);
        a.runningName = nameOf(runningUser);
        QCOMPARE(PrivateFiles::readOnlyText("/d/x", a), message);
    }

    // The refusal as sign-in meets it, for a user who is not root: root's
    // 0644 database in the user's folder, and root's 0755 data folder.
    void readOnlyMessageOfAnotherUsersPath_data()
    {
        QTest::addColumn<bool>("folderIsRoots");
        QTest::addColumn<QString>("named"); // "folder" or "file"
        QTest::newRow("root's 0644 file") << false << "file";
        QTest::newRow("root's 0755 folder") << true << "folder";
    }
    void readOnlyMessageOfAnotherUsersPath()
    {
        QFETCH(bool, folderIsRoots);
        QFETCH(QString, named);
        if (geteuid() != 0)
            QSKIP("only root can hand files to another user");
        const uid_t me = 65534; // nobody
        const DataFolder data;
        if (QTest::currentTestFailed())
            return;
        QFile f(data.db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(chmod(QFile::encodeName(data.db).constData(), folderIsRoots ? 0600 : 0644) == 0);
        if (folderIsRoots) {
            QVERIFY(chown(QFile::encodeName(data.db).constData(), me, me) == 0);
            QVERIFY(chmod(QFile::encodeName(data.folder).constData(), 0755) == 0);
        } else {
            QVERIFY(chown(QFile::encodeName(data.folder).constData(), me, me) == 0);
            QVERIFY(chmod(QFile::encodeName(data.folder).constData(), 0700) == 0);
        }
        const QStringList paths = QStringList{data.folder} + PrivateFiles::databaseFiles(data.db);

        QByteArray answer;
        askAs(me, me,
              [&] {
                  try {
                      PrivateFiles::requireWritable(paths);
                  } catch (const PrivateFiles::ReadOnlyError& e) {
                      return QByteArray(e.what());
                  }
                  return QByteArray("no refusal");
              },
              answer);
        if (QTest::currentTestFailed())
            return;
        const QString target = named == "folder" ? data.folder : data.db;
        QCOMPARE(QString::fromUtf8(answer),
                 QString("The %1 %2 belongs to another user (root), and nobody, who runs this program, may not write "
                         "to it. Give nobody write permission to it, then try again.")
                     .arg(named, QDir::toNativeSeparators(target)));
    }
};

QTEST_MAIN(TestLocalDbService)
#include "tst_local_db_service.moc"
