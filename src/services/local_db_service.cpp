#include "services/local_db_service.h"

#include "build_settings.h"
#include "services/clock.h"
#include "services/durable_disk.h"
#include "services/format.h"
#include "services/password_hash.h"
#include "services/private_files.h"
#include "services/row_table.h"
#include "services/schema_upgrade.h"

#include <sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

struct LocalDatabaseService::Connection {
    sqlite3* db = nullptr;
    std::unique_ptr<DatabaseHandle> handle;
    ~Connection()
    {
        handle.reset();
        if (db) {
            releaseStatements(db);
            sqlite3_close_v2(db);
        }
    }
};

namespace {

sqlite3* openFile(const QString& path, bool create)
{
    sqlite3* db = nullptr;
    // Only the database thread uses the connection, so SQLite need not lock
    // it on every call (a long read makes millions of them). Through the
    // layer that mends a failed sync before anything is read again.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, DurableDisk::vfsName()) != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    return db;
}

qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// The logs SQLite keeps beside a file. One is a log only when its header says
// so: the magic number, and the whole header after it. Anything else beside
// the file (empty, or bytes of no log) holds no page SQLite would read.
struct LogKind {
    const char* suffix;
    qsizetype headerBytes;
    QList<QByteArray> magics;
};
const LogKind kLogKinds[] = {
    {"-wal", 32, {QByteArray::fromHex("377f0682"), QByteArray::fromHex("377f0683")}},
    {"-journal", 28, {QByteArray::fromHex("d9d505f920a163d7")}},
};

bool isLog(const QString& file, const LogKind& kind)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = log.read(kind.headerBytes);
    return header.size() == kind.headerBytes
           && std::any_of(kind.magics.begin(), kind.magics.end(),
                          [&header](const QByteArray& magic) { return header.startsWith(magic); });
}

// A missing or empty file with a log beside it stops the opening before
// SQLite sees it: a first launch would remove the log, SQLite would delete a
// write-ahead log of an empty file or play a journal into it, and the upgrade
// would then write an empty schema where the book was. Nothing is made,
// moved or recovered here.
void refuseLogBesideNoBook(const QString& path)
{
    const bool missing = !QFileInfo::exists(path);
    if (!missing && sizeOf(path) != 0)
        return;
    QStringList logs;
    for (const LogKind& kind : kLogKinds) {
        const QString log = path + QLatin1String(kind.suffix);
        if (isLog(log, kind))
            logs << QStringLiteral("%1 (%2 bytes)").arg(QDir::toNativeSeparators(log)).arg(sizeOf(log));
    }
    if (logs.isEmpty())
        return;
    throw LogBesideEmptyFileError(
        QStringLiteral("The database file %1 is %2, but the %3 beside it, %4, may hold the whole book."
                       " Sign-in stopped and left the files as they are: restore the database from a backup, or move"
                       " the files out of the folder to start a new book.")
            .arg(QDir::toNativeSeparators(path), missing ? QStringLiteral("missing") : QStringLiteral("empty (0 bytes)"),
                 logs.size() == 1 ? QStringLiteral("log") : QStringLiteral("logs"), logs.join(QStringLiteral(" and "))));
}

// A missing file, or one of zero bytes (a crash while it was first made, a
// sync tool, a full disk), with no log beside it (refused above): there is
// nothing to keep, and the seeded copy takes its place.
bool isFirstLaunch(const QString& path)
{
    return !QFileInfo::exists(path) || sizeOf(path) == 0;
}

void seed(DatabaseHandle& db)
{
    // Not a save: a failed seed fails the opening, which the next call retries.
    db.inTransaction([](DatabaseHandle& tx) {
        const qint64 tenantId = tx.insertRow(QStringLiteral("tenants"),
                                             {{"business_name", QStringLiteral("My Local Enterprise")},
                                              {"owner_name", QStringLiteral("Administrator")},
                                              {"phone", QStringLiteral("0000000000")},
                                              {"email", QStringLiteral(KESTRO_ADMIN_IDENTITY)},
                                              {"status", 1},
                                              {"is_active", 1},
                                              {"created_at", Format::isoTimestamp(Clock::now())}});
        // The administrator role: "all" marks a role whose holders may use
        // the administration screens.
        const qint64 roleId = tx.insertRow(QStringLiteral("user_roles"),
                                           {{"tenant_id", tenantId},
                                            {"name", QStringLiteral("Admin")},
                                            {"permissions", QStringLiteral("{\"all\": true}")}});
        tx.insertRow(QStringLiteral("users"),
                     {{"tenant_id", tenantId},
                      {"role_id", roleId},
                      {"name", QStringLiteral("Admin")},
                      {"email", QStringLiteral(KESTRO_ADMIN_IDENTITY)},
                      {"phone", QStringLiteral("0000000000")},
                      {"password_hash", PasswordHash::hash(QStringLiteral(KESTRO_ADMIN_PASSWORD))},
                      {"status", 1},
                      {"created_at", Format::isoTimestamp(Clock::now())}});
    });
}

// Write-ahead logging: a commit is one synced append to the log instead of a
// journal written, synced and deleted. FULL syncs the log at every commit, so
// a committed sale survives a power cut, and the log never holds a commit
// that is not synced (what DurableDisk's mending relies on). Set only once
// the file is known to be ours.
void useLog(DatabaseHandle& db)
{
    db.execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    db.execute(QStringLiteral("PRAGMA synchronous=FULL"));
}

QString stoppedBookMessage()
{
    return QStringLiteral("Writing to the book was stopped in this run because the disk is failing. Close Kestro, have"
                          " the disk checked, and start it again: the start checks the book before it opens.");
}

// A book whose writing was stopped by a failing disk (its mark is beside it)
// is checked whole before anyone works in it: a power cut after the stop may
// have left pages that never reached the disk. A sound book loses its mark;
// a damaged one is not opened, and keeps it.
void checkAfterDiskFailure(DatabaseHandle& db, const QString& path)
{
    const QString mark = DurableDisk::markPath(path);
    if (!QFileInfo::exists(mark))
        return;
    qDebug().noquote() << "Checking the book after a disk failure:" << path;
    QStringList problems;
    try {
        for (const Row& r : db.querySql(QStringLiteral("PRAGMA integrity_check(20)")))
            problems << r.first().toString();
    } catch (const DatabaseError& e) {
        problems = QStringList{e.message()};
    }
    if (problems != QStringList{QStringLiteral("ok")})
        throw DatabaseError(
            QStringLiteral("The book %1 was left by a failing disk, and its check finds it damaged (%2). It was not"
                           " opened, and nothing in it was changed: restore it from a backup (a copy saved with Data"
                           " Backup), or have it repaired, before working in it.")
                .arg(QDir::toNativeSeparators(path), problems.mid(0, 3).join(QStringLiteral("; "))));
    if (!QFile::remove(mark))
        throw DatabaseError(QStringLiteral("The book %1 checked sound after a disk failure, but its mark %2 cannot be"
                                           " removed")
                                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(mark)));
    qDebug().noquote() << "The book checked sound after the disk failure.";
}

} // namespace

void LocalDatabaseService::tuneConnection(sqlite3* db)
{
    const QByteArray pragma = "PRAGMA main.cache_size = -" + QByteArray::number(kCacheKib);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

LocalDatabaseService& LocalDatabaseService::instance()
{
    static LocalDatabaseService service;
    return service;
}

LocalDatabaseService::LocalDatabaseService() : m_assetPath(QString::fromLatin1(kAssetPath))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

LocalDatabaseService::~LocalDatabaseService()
{
    m_pool.waitForDone();
    m_conn.reset();
}

QString LocalDatabaseService::databasePath() const
{
    std::lock_guard guard(m_configLock);
    if (!m_path.isEmpty() || !m_defaultAllowed)
        return m_path;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

void LocalDatabaseService::setDatabasePath(const QString& path)
{
    close();
    std::lock_guard guard(m_configLock);
    m_path = path;
}

void LocalDatabaseService::allowDefaultFolder(bool allowed)
{
    std::lock_guard guard(m_configLock);
    m_defaultAllowed = allowed;
}

void LocalDatabaseService::setAssetPath(const QString& path)
{
    std::lock_guard guard(m_configLock);
    m_assetPath = path;
}

void LocalDatabaseService::close()
{
    // Queued behind the work already asked for, on the database thread.
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();
    post([this, done] {
        closeOnWorker();
        done->finish();
    });
    future.waitForFinished();
}

QFuture<void> LocalDatabaseService::barrier()
{
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();
    post([done] { done->finish(); });
    return future;
}

void LocalDatabaseService::closeOnWorker()
{
    m_conn.reset();
}

void LocalDatabaseService::createSeededDatabase(const QString& assetPath, const QString& path)
{
    // Build the new database beside its final place, then rename it in:
    // a failure at any step leaves no file behind, and the next run retries.
    const QString part = path + QStringLiteral(".part");
    // A crash in an earlier attempt can leave the half-built file and its
    // journal; SQLite would replay a stale journal into the fresh copy.
    auto removePart = [&part] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(part + QLatin1String(suffix));
    };
    removePart();
    try {
        qDebug().noquote() << "First launch detected: Copying pre-built database from assets...";
        QFile asset(assetPath);
        if (!asset.open(QIODevice::ReadOnly))
            throw DatabaseError(QStringLiteral("Cannot read %1: %2").arg(assetPath, asset.errorString()));
        const QByteArray bytes = asset.readAll();
        QFile out(part);
        // Private before the first byte: SQLite gives its logs the file's mode.
        if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || out.write(bytes) != bytes.size() || !out.flush())
            throw DatabaseError(QStringLiteral("Cannot write %1: %2").arg(part, out.errorString()));
        out.close();
        qDebug().noquote() << "Database copied successfully.";

        {
            Connection conn;
            conn.db = openFile(part, false);
            conn.handle = std::make_unique<DatabaseHandle>(conn.db);
            try {
                seed(*conn.handle);
            } catch (const DatabaseError& e) {
                qDebug().noquote() << "Seeding error: " + e.message();
                throw;
            }
            qDebug().noquote() << "Seeded default tenant & admin user for offline use.";
        }
        // A kill mid-save followed by deleting only the database file leaves its
        // journal: SQLite would replay it into the fresh file.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            const QString leftover = path + QLatin1String(suffix);
            if (QFileInfo::exists(leftover) && !QFile::remove(leftover))
                throw DatabaseError(QStringLiteral("Cannot remove the leftover %1").arg(leftover));
        }
        // An empty file of an interrupted first launch gives way to the copy.
        if (QFileInfo::exists(path) && sizeOf(path) == 0 && !QFile::remove(path))
            throw DatabaseError(QStringLiteral("Cannot replace the empty %1").arg(path));
        if (!QFile::rename(part, path))
            throw DatabaseError(QStringLiteral("Cannot move the new database into %1").arg(path));
    } catch (const DatabaseError& e) {
        qDebug().noquote() << "Error copying database from assets: " + e.message();
        removePart();
        throw;
    }
}

DatabaseHandle& LocalDatabaseService::handleOnWorker()
{
    if (m_conn)
        return *m_conn->handle;
    QString path, assetPath;
    bool defaultAllowed = true;
    {
        std::lock_guard guard(m_configLock);
        assetPath = m_assetPath;
        defaultAllowed = m_defaultAllowed;
    }
    path = databasePath();
    if (path.isEmpty())
        throw DatabaseError(defaultAllowed ? QStringLiteral("The application-data folder cannot be found")
                                           : QStringLiteral("No database is set"));
    refuseLogBesideNoBook(path);
    // A file of a newer build is refused before anything here touches it,
    // its logs or its folder: reading its header and log only, never SQLite,
    // which would make or replay the log beside it.
    SchemaUpgrade::refuseNewerFile(path, assetPath);
    // A folder or file its owner made read-only is never made writable
    // behind their back: the opening stops and names it.
    const QString folder = QFileInfo(path).absolutePath();
    PrivateFiles::requireWritable(QStringList{folder} + PrivateFiles::databaseFiles(path));
    // The folder and the files of an earlier build are narrowed as well.
    if (!PrivateFiles::makeFolder(folder))
        throw DatabaseError(QStringLiteral("Cannot create the folder of %1").arg(path));
    // Opened again in this run, the log would be read afresh from memory,
    // where a failed sync may have left what never reached the disk.
    if (DurableDisk::stopped(path))
        throw DatabaseError(stoppedBookMessage());
    if (isFirstLaunch(path))
        createSeededDatabase(assetPath, path);
    PrivateFiles::narrowDatabase(path);
    auto conn = std::make_unique<Connection>();
    conn->db = openFile(path, false);
    conn->handle = std::make_unique<DatabaseHandle>(conn->db);
    // Before the upgrade, which raises the cache for itself and sets this back.
    tuneConnection(conn->db);
    checkAfterDiskFailure(*conn->handle, path);
    SchemaUpgrade::bringUpToDate(*conn->handle, assetPath);
    useLog(*conn->handle);
    m_conn = std::move(conn);
    return *m_conn->handle;
}
