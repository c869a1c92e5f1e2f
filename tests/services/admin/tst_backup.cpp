/*
 * Makes backups of a throwaway database and then inspects what came out: the file's contents and
 * mode, its folder, the returned outcome and the audit log. Before each run of a case, init()
 * points Backup at a new folder, which folder() names from the case counter, so files found there
 * come from that run alone. Backup::make is given an explicit actor, while Backup::start takes it
 * from the preferences. Cases that depend on file names or log times fix the clock first, and
 * cleanup() lets it go afterwards, so that one case's time does not reach the next.
 */
#include "services/admin/audit_log.h"
#include "services/admin/backup.h"
#include "services/clock.h"
#include "services/preferences.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <sqlite3.h>

#include <QtTest>

#include <sys/stat.h>

namespace {
// Id 1 passes as an administrator in a fresh TestEnv. The refusal cases change a copy of this
// actor.
const AdminAccess::Actor kAdmin{1, QStringLiteral("Admin")};

// A second connection to a database file, as another program would hold.
struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const QString& path, bool readOnly = false)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to 5000 ms for a lock held by the backup's connection, where SQLite would
        // otherwise answer SQLITE_BUSY at once.
        sqlite3_busy_timeout(db, 5000);
    }
    ~Connection() { sqlite3_close_v2(db); }
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // First column of the first row, or -1 when the statement does not compile or gives no row.
    // The callers compare counts, which are zero or more, so a failed query cannot pass for a
    // result.
    qint64 scalar(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
};
} // namespace

class TestBackup : public QObject {
    Q_OBJECT
    QTemporaryDir m_cache;
    // Raised by init() before every run, data rows included, so a case with five rows uses five
    // folders.
    int m_case = 0;
    QString folder() const { return m_cache.filePath(QStringLiteral("backups-%1").arg(m_case)); }
    // Whether a copy in the folder has its first page: its header is written.
    bool copyBegun() const
    {
        // The directory is listed anew at each call because the caller polls. A folder that does
        // not exist yet lists as empty, which gives false, and a file shorter than SQLite's
        // 100-byte header does not count either.
        const QDir dir(folder());
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files))
            if (file.size() >= 100)
                return true;
        return false;
    }
private slots:
    void init()
    {
        // A private folder of each case's own.
        ++m_case;
        Backup::setPrivateFolderForTests(folder());
    }
    void cleanup() { Clock::setFixed({}); }

    void nameCarriesTheMilliseconds_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("name");
        QTest::newRow("now-ish") << qint64(1767225600123) << "Kestro_Offline_Backup_1767225600123.db";
        QTest::newRow("epoch") << qint64(0) << "Kestro_Offline_Backup_0.db";
    }
    void nameCarriesTheMilliseconds()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, name);
        QCOMPARE(Backup::fileNameFor(ms), name);
    }

    void copyIsConsistentPrivateAndLogged()
    {
        TestEnv env;
        for (int i = 0; i < 50; ++i)
            env.insert("product_brands", {{"name", QStringLiteral("Brand %1").arg(i)}});
        LocalDatabaseService::instance().close(); // let another connection in
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 45, 381)));

        // Another connection is in the middle of writing while the copy runs;
        // it commits once the copy has its first page (the copy's read of the
        // live file is then fixed), while the log line may wait for it.
        Connection other(env.dbPath());
        // IMMEDIATE takes the write lock now and not at the first insert, so the backup meets a
        // write transaction that is already open.
        other.exec("BEGIN IMMEDIATE");
        other.exec("INSERT INTO product_brands (name) VALUES ('uncommitted')");
        // run() gives a future, so this thread stays free to commit while the backup is being
        // made. The lambda holds env by reference, which is why the case must wait for the future
        // before env goes away.
        const QFuture<Backup::Result> made = LocalDatabaseService::instance().run(
            [&env](DatabaseHandle& db) { return Backup::make(db, env.dbPath(), kAdmin); });
        // A backup that ends early also stops the wait, so its own message is reported further
        // down in place of a timeout.
        QTRY_VERIFY(made.isFinished() || copyBegun());
        other.exec("COMMIT");
        QVERIFY(waitFor(made));
        const Backup::Result r = made.result();
        // The live table has 50 + 1 = 51 rows after the commit. The copy must still show 50, since
        // its view of the file was taken before that.
        QCOMPARE(env.query("SELECT count(*) AS n FROM product_brands").first().value("n"), QVariant(qint64(51)));

        QVERIFY2(r.outcome.isDone(), qPrintable(r.outcome.message));
        QCOMPARE(r.outcome.message, QString("Backup generated! Select where to save."));
        QCOMPARE(r.fileName, Backup::fileNameFor(Clock::nowMs()));
        QCOMPARE(QFileInfo(r.path).dir().canonicalPath(), QDir(folder()).canonicalPath());
        QCOMPARE(posixMode(r.path), 0600);
        QCOMPARE(posixMode(folder()), 0700);

        Connection copy(r.path, true);
        QCOMPARE(copy.scalar("SELECT count(*) FROM product_brands"), qint64(50));
        QCOMPARE(copy.scalar("SELECT count(*) FROM product_brands WHERE name = 'uncommitted'"), qint64(0));
        QCOMPARE(copy.scalar("SELECT count(*) FROM users"), qint64(1));

        const Rows log = env.query("SELECT * FROM audit_logs");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().value("action"), QVariant("Backup"));
        QCOMPARE(log.first().value("module"), QVariant("Database"));
        QCOMPARE(log.first().value("description"),
                 QVariant(QStringLiteral("Generated local SQLite database backup (%1).").arg(r.fileName)));
        QCOMPARE(log.first().value("user_name"), QVariant("Admin"));
        QCOMPARE(log.first().value("ip_address"), QVariant("localhost"));
        QCOMPARE(log.first().value("created_at"), QVariant("2026-03-05T09:07:45.381"));
        QCOMPARE(AuditLog::present(log.first()).badgeColor, QColor(0xFF1E88E5));

    }

    // The live file keeps recent commits in its write-ahead log until a
    // checkpoint: the copy must hold them, and be one plain file.
    void copyHoldsCommitsStillInTheLog()
    {
        TestEnv env;
        for (int i = 0; i < 20; ++i)
            env.insert("product_brands", {{"name", QStringLiteral("Logged %1").arg(i)}});
        // The premise of the case: without log mode and a log with content, the copy could pass
        // without reading any log at all.
        QCOMPARE(env.query("PRAGMA journal_mode").first().value("journal_mode"), QVariant("wal"));
        QVERIFY(QFileInfo(env.dbPath() + "-wal").size() > 0);

        const Backup::Result r = env.db([&](DatabaseHandle& db) { return Backup::make(db, env.dbPath(), kAdmin); });
        QVERIFY2(r.outcome.isDone(), qPrintable(r.outcome.message));
        QFile file(r.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(20);
        // Bytes 18 and 19: 1 for a rollback-journal file, 2 for a log-mode one.
        QCOMPARE(int(header.at(18)), 1);
        QCOMPARE(int(header.at(19)), 1);
        file.close();
        QVERIFY(!QFile::exists(r.path + "-wal"));
        QVERIFY(!QFile::exists(r.path + "-shm"));

        Connection copy(r.path, true);
        QCOMPARE(copy.scalar("SELECT count(*) FROM product_brands WHERE name LIKE 'Logged %'"), qint64(20));
    }

    void twoBackupsTwoFilesTwoLines()
    {
        TestEnv env;
        // The file name comes from the clock, so the two backups need different instants; one
        // millisecond is enough.
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1767225600000));
        const auto a = env.db([&](DatabaseHandle& db) { return Backup::make(db, env.dbPath(), kAdmin); });
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1767225600001));
        const auto b = env.db([&](DatabaseHandle& db) { return Backup::make(db, env.dbPath(), kAdmin); });
        QVERIFY(a.outcome.isDone() && b.outcome.isDone());
        QVERIFY(a.path != b.path);
        // Two lines in the live log, but the second copy below has one, because a backup's own
        // line is not part of its copy.
        QCOMPARE(env.query("SELECT * FROM audit_logs WHERE action = 'Backup'").size(), 2);
        // The second copy holds the first one's log line.
        Connection copy(b.path, true);
        QCOMPARE(copy.scalar("SELECT count(*) FROM audit_logs"), qint64(1));
    }

    void startUsesTheSignedInName_data()
    {
        QTest::addColumn<QString>("name"); // empty: no preference
        QTest::addColumn<QString>("logged");
        QTest::newRow("signed in") << "Meena" << "Meena";
        QTest::newRow("no name preference") << "" << "Admin";
    }
    void startUsesTheSignedInName()
    {
        QFETCH(QString, name);
        QFETCH(QString, logged);
        TestEnv env;
        // start() has no actor argument; the user id and the name reach it through the
        // preferences.
        Preferences::setInt(AdminAccess::kUserIdPreference, 1);
        if (!name.isEmpty())
            Preferences::setString(PrefKeys::name, name);
        auto future = Backup::start();
        QVERIFY(waitFor(future));
        const Backup::Result r = future.result();
        QVERIFY2(r.outcome.isDone(), qPrintable(r.outcome.message));
        QCOMPARE(env.query("SELECT user_name FROM audit_logs").first().value("user_name"), QVariant(logged));
    }

    void refusedOrFailedLeavesNothing_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("missing database") << "missing";
        QTest::newRow("not an administrator") << "clerk";
        QTest::newRow("nobody signed in") << "nobody";
    }
    void refusedOrFailedLeavesNothing()
    {
        QFETCH(QString, why);
        TestEnv env;
        AdminAccess::Actor actor = kAdmin;
        QString path = env.dbPath();
        if (why == "missing")
            path = env.dir() + "/gone/kestro_offline_erp.db";
        if (why == "clerk") {
            // An active user with a role, but not an administrator's: the refusal must come from
            // the role and not from an unknown or disabled account.
            const qint64 role = env.insert("user_roles", {{"name", "Clerk"}, {"permissions", "{}"}});
            actor.userId = env.insert("users", {{"name", "C"}, {"email", "c@x.in"}, {"role_id", role}, {"status", 1}});
        }
        // The name stays Admin, so the refusal must rest on the missing id.
        if (why == "nobody")
            actor.userId.reset();
        LogCapture log;
        const auto r = env.db([&](DatabaseHandle& db) { return Backup::make(db, path, actor); });
        QVERIFY(!r.outcome.isDone());
        if (why == "missing") {
            // The one wording of a failure, and the console has its cause.
            QVERIFY(r.outcome.isFailed());
            QCOMPARE(r.outcome.message, QString("Error: Local database file not found on this machine."));
            QVERIFY2(log.has("Backup Error: Local database file not found on this machine."),
                     qPrintable(log.lines().join('\n')));
        } else {
            QVERIFY(r.outcome.isRefused());
        }
        QVERIFY(r.path.isEmpty());
        QVERIFY(env.query("SELECT * FROM audit_logs").isEmpty());
        // A folder that was never created lists as empty too, so this holds whether the backup
        // stopped before or after making the folder.
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    }

    // The backup folder loses the group's and others' bits and never gains
    // one: a folder its owner made read-only stays so and takes no backup.
    void backupFolderIsNarrowedNeverWidened_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("made");
        QTest::newRow("open to all") << 0777 << 0700 << true;
        QTest::newRow("group may read") << 0750 << 0700 << true;
        QTest::newRow("private") << 0700 << 0700 << true;
        QTest::newRow("read-only") << 0500 << 0500 << false;
        // Without the owner's write bit the mode is left whole: 0555 keeps its group and other
        // bits, while 0750 loses them and becomes 0700.
        QTest::newRow("read-only for all") << 0555 << 0555 << false;
    }
    void backupFolderIsNarrowedNeverWidened()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, made);
        TestEnv env;
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(chmod(QFile::encodeName(folder()).constData(), mode_t(before)) == 0);
        // Runs on every exit, a failed QCOMPARE included, and gives the owner write access back so
        // that the temporary directory can be removed.
        const auto restore = qScopeGuard([this] { chmod(QFile::encodeName(folder()).constData(), 0700); });
        const auto r = env.db([&](DatabaseHandle& db) { return Backup::make(db, env.dbPath(), kAdmin); });
        QCOMPARE(posixMode(folder()), after);
        QCOMPARE(r.outcome.isDone(), made);
        if (made)
            return;
        QVERIFY(r.outcome.message.contains(QDir::toNativeSeparators(folder())));
        QVERIFY(r.outcome.message.contains("read-only"));
        QVERIFY(QDir(folder()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
