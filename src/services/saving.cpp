/*
 * Runs a caller's write inside one transaction and turns every way it can end into an Outcome with
 * wording for the user. A refusal passed in returns before the database is touched; otherwise the
 * write runs under a guard, and the commit is reached only when its outcome is done. Exceptions
 * are sorted after the guard has unwound, with disk errors told apart by their SQLite code. The
 * stopped state of the book is read before and after the write, so the answer can tell a stop that
 * came during it.
 */
#include "services/saving.h"

#include "services/bounds.h"
#include "services/durable_disk.h"

#include <sqlite3.h>

#include <QDebug>

namespace Saving {

namespace {

// Failures of the disk under a write: nothing of the write stays, and the
// clerk must hear that it was the disk, not a rule.
bool isDiskFailure(int code)
{
    // The low byte of an extended SQLite code is its primary code: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff gives 10, SQLITE_IOERR. Without the mask the extended codes would fall to
    // default.
    switch (code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

QString bookOf(const DatabaseHandle& db)
{
    // An empty result means there is no open handle or SQLite gives no file name.
    const char* name = db.raw() ? sqlite3_db_filename(db.raw(), "main") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QString saveCopyAdvice()
{
    return QStringLiteral("Save a copy of your data now (System → Data Backup, then \"Save a copy…\" onto another drive),"
                          " then close Kestro and have the disk checked: the next start checks the book before it"
                          " opens.");
}

} // namespace

Outcome failure(const QString& error, const QString& logPrefix)
{
    qDebug().noquote() << logPrefix + error;
    return Outcome::failed(QStringLiteral("Error: ") + error);
}

QString notDone(Act act, bool stopped)
{
    const bool del = act == Act::Delete;
    if (stopped)
        return (del ? QStringLiteral("Not deleted. ") : QStringLiteral("Not saved. "))
               + QStringLiteral("The disk is failing, and Kestro has stopped writing to this book so that nothing"
                                " more is lost. ")
               + saveCopyAdvice()
               + (del ? QStringLiteral(" After that start, look in the register before deleting it again.")
                      : QStringLiteral(" After that start, look in the register before entering it again."));
    return del ? QStringLiteral("Not deleted: the disk failed while writing, and nothing was removed. Look in the"
                                " register before deleting it again; if the disk fails again, save a copy of your"
                                " data (System → Data Backup).")
               : QStringLiteral("Not saved: the disk failed while writing it, and nothing of it was kept. Look in the"
                                " register before entering it again; if the disk fails again, save a copy of your"
                                " data (System → Data Backup).");
}

QString stoppedNotice()
{
    return QStringLiteral("But the disk is failing, and Kestro has stopped writing to this book so that nothing more"
                          " is lost. ")
           + saveCopyAdvice();
}

Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write, Act act)
{
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    // Only the outermost transaction commits to the file; a savepoint's
    // release touches no disk, and its failure is the enclosing write's.
    const bool outermost = !db.inTransactionNow();
    const QString book = outermost ? bookOf(db) : QString();
    // Must be read before the write: it is what keeps a book stopped earlier from being reported
    // as stopped by this one.
    const bool stoppedBefore = outermost && DurableDisk::stopped(book);
    try {
        TransactionGuard guard(db);
        Outcome outcome = write(db);
        // Only a done write is kept: one that answers a refusal or a failure
        // after it has written leaves the file as it was, nested or not.
        if (!outcome.isDone())
            return outcome;
        guard.commit();
        // The commit has succeeded here, so the outcome stays done and a notice already set by the
        // write is kept in front.
        if (outermost && !stoppedBefore && DurableDisk::stopped(book)) {
            outcome.notice = outcome.notice.isEmpty() ? stoppedNotice() : outcome.notice + QLatin1Char(' ') + stoppedNotice();
            outcome.diskFailed = true;
        }
        return outcome;
    } catch (const Bounds::Exceeded& e) {
        return Outcome::refused(e.text());
    } catch (const DatabaseError& e) {
        // A nested disk error comes back as a plain failure without diskFailed. The enclosing
        // write must pass it on as not done, or its own commit goes ahead.
        if (!outermost || !isDiskFailure(e.code()))
            return failure(e.message(), logPrefix);
        // The stopped state is asked again because this very failure may have changed it.
        Outcome failed = failure(e.message() + QStringLiteral(". ") + notDone(act, DurableDisk::stopped(book)), logPrefix);
        failed.diskFailed = true;
        return failed;
    } catch (const std::exception& e) {
        return failure(QString::fromUtf8(e.what()), logPrefix);
    }
}

} // namespace Saving
