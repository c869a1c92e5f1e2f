/*
 * Makes a checked, owner-only copy of the open database. start() notes the signed-in user and the
 * database path and hands make() to the database service. make() refuses non-administrators,
 * creates an empty private file, lets copyInto() fill it and checkIntegrity() read it back, then
 * writes the log line. The helpers report trouble by throwing through fail(), and make() turns the
 * message into a failed Result in one place. The folder override is shared state behind a mutex.
 */
#include "services/admin/backup.h"

#include "services/admin/audit_log.h"
#include "services/clock.h"
#include "services/local_db_service.h"
#include "services/private_files.h"
#include "services/saving.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <stdexcept>

namespace Backup {
namespace {

std::mutex g_lock;
QString g_folder;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Closes the connection on every way out, a throw from fail() included. SQLite usually hands back
// a handle even when opening fails, and that one must be closed too; closing null does nothing.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
};

void copyInto(sqlite3* source, const QString& path)
{
    Db dest;
    // Without SQLITE_OPEN_CREATE the file must already exist, so the pages land in the file make()
    // has created and restricted, not in one SQLite made with default permissions.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &dest.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Cannot open the backup file: %1")
                 .arg(QString::fromUtf8(dest.db ? sqlite3_errmsg(dest.db) : "out of memory")));
    sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", source, "main");
    if (!backup)
        fail(QStringLiteral("Cannot start the backup: %1").arg(QString::fromUtf8(sqlite3_errmsg(dest.db))));
    // One step copies every page under one read lock, so the copy is one
    // consistent state even while another connection writes.
    int rc = sqlite3_backup_step(backup, -1);
    // Another connection's lock is worth waiting for: up to 200 pauses of 50 ms, about 10 seconds
    // of sleep. After that rc still holds the busy code and the check below fails the backup.
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 200; ++tries) {
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(backup, -1);
    }
    // Finished before rc is judged, because fail() throws and would leave the backup object open
    // on dest.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Backup failed: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    if (sqlite3_errcode(dest.db) != SQLITE_OK && sqlite3_errcode(dest.db) != SQLITE_DONE)
        fail(QStringLiteral("Backup failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(dest.db))));
    // The pages come from the live file's log-mode header: made a plain
    // single file again, the copy opens anywhere without a log beside it.
    if (sqlite3_exec(dest.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Backup failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(dest.db))));
}

void checkIntegrity(const QString& path)
{
    // Opened read-only, so the check cannot change the copy it judges.
    Db copy;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Cannot open the backup to check it"));
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(copy.db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Cannot check the backup: %1").arg(QString::fromUtf8(sqlite3_errmsg(copy.db))));
    // An intact database answers with the single row "ok". Otherwise the first row becomes the
    // reason in the message, and when no row comes at all the verdict stays empty and fails as
    // well.
    QString verdict;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (verdict != QStringLiteral("ok"))
        fail(QStringLiteral("The backup failed its integrity check: %1").arg(verdict));
}

} // namespace

// The milliseconds make the name: 1700000000000 gives a name ending in "_1700000000000.db".
QString fileNameFor(qint64 epochMs)
{
    return QStringLiteral("Kestro_Offline_Backup_%1.db").arg(epochMs);
}

QString privateFolder()
{
    QString folder;
    {
        // The lock covers only the copy of the string; the disk work below runs without it.
        std::lock_guard guard(g_lock);
        folder = g_folder;
    }
    // An empty override means the default, so setting an empty path in tests goes back to the
    // cache folder.
    if (folder.isEmpty()) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (cache.isEmpty())
            fail(QStringLiteral("The per-user cache folder cannot be found"));
        folder = QDir(cache).filePath(QStringLiteral("backups"));
    }
    // A folder its owner made read-only stays so, and takes no backup.
    if (PrivateFiles::isReadOnly(folder))
        fail(PrivateFiles::ReadOnlyError(folder).message());
    if (!PrivateFiles::makeFolder(folder))
        fail(QStringLiteral("Cannot create the backup folder"));
    // canonicalPath() answers with an empty string for a folder that does not exist, so it has to
    // come after makeFolder().
    return QDir(folder).canonicalPath();
}

void setPrivateFolderForTests(const QString& path)
{
    std::lock_guard guard(g_lock);
    g_folder = path;
}

Result make(DatabaseHandle& db, const QString& databasePath, const AdminAccess::Actor& actor)
{
    Result result;
    // Declared outside the try so that the handler can see it. It stays empty until a file name
    // has been chosen.
    QString path;
    try {
        if (auto refusal = AdminAccess::refuseUnlessAdministrator(db, actor)) {
            result.outcome = *refusal;
            return result;
        }
        // The path only proves that the file is there; the pages themselves are read through the
        // connection in db.
        if (databasePath.isEmpty() || !QFileInfo(databasePath).isFile())
            fail(kMissingDatabase);
        const QString folder = privateFolder();
        const QString name = fileNameFor(Clock::nowMs());
        path = QDir(folder).filePath(name);
        {
            // Made empty and private before a single page is written.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                fail(QStringLiteral("Cannot create %1: %2").arg(name, file.errorString()));
            if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                fail(QStringLiteral("Cannot make %1 private").arg(name));
        }
        // The new file was closed at the end of the block above, before SQLite opens it by path.
        // The integrity check needs the finished copy, and the log line is written only after both
        // have passed.
        copyInto(db.raw(), path);
        checkIntegrity(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        try {
            AuditLog::write(db, actor.name, QStringLiteral("Database"), QStringLiteral("Backup"),
                            QStringLiteral("Generated local SQLite database backup (%1).").arg(name));
        } catch (const std::exception&) {
            // A log that cannot be written does not stop the backup.
        }
        result.outcome = Outcome::done(0, kReadyNotice);
        result.path = path;
        result.fileName = name;
    } catch (const std::exception& e) {
        // A failure before the name was chosen has nothing to remove. Later ones take the side
        // files SQLite may have put next to the copy along with it.
        if (!path.isEmpty())
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
        result.outcome = Saving::failure(QString::fromUtf8(e.what()), QStringLiteral("Backup Error: "));
    }
    return result;
}

QFuture<Result> start()
{
    // Actor and path are read here, at the moment of the request, and captured by value, since the
    // job may run after this function has returned.
    const AdminAccess::Actor actor = AdminAccess::Actor::signedIn();
    auto& service = LocalDatabaseService::instance();
    const QString path = service.databasePath();
    return service.run([actor, path](DatabaseHandle& db) { return make(db, path, actor); });
}

} // namespace Backup
