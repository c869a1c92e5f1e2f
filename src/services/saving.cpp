#include "services/saving.h"

#include "services/bounds.h"

#include <sqlite3.h>

#include <QDebug>

#include <optional>

namespace Saving {

namespace {

// Failures of the file under a commit: the log may hold the commit whole
// though SQLite reported it failed (a sync refused after the log's pages were
// written), and the next start reads the log as it finds it.
bool isDiskFailure(int code)
{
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

// What each of `rows` holds in the book as `db` reads it: the row, or none
// when there is no row of that rowid.
QList<std::optional<Row>> imagesOf(DatabaseHandle& db, const QList<DatabaseHandle::WrittenRow>& rows)
{
    QList<std::optional<Row>> images;
    images.reserve(rows.size());
    for (const DatabaseHandle::WrittenRow& w : rows) {
        const Rows found = db.querySql(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?")
                                           .arg(DatabaseHandle::quoteName(QString::fromUtf8(w.table))),
                                       {w.rowid});
        images.append(found.isEmpty() ? std::nullopt : std::optional<Row>(found.first()));
    }
    return images;
}

// A commit that SQLite reported failed with `error`, after `write` answered
// `written`. This connection has rolled back and reads the book as it was
// before; the file, read afresh as at a start, may hold the write all the
// same. The answer is what it holds.
Outcome afterFailedCommit(DatabaseHandle& db, const Outcome& written, const DatabaseError& error,
                          const QString& logPrefix)
{
    qDebug().noquote() << logPrefix + QStringLiteral("the commit failed: ") + error.message();
    const QList<DatabaseHandle::WrittenRow> rows = db.writtenRows();
    try {
        const QList<std::optional<Row>> before = imagesOf(db, rows);
        if (!db.reopen())
            return failure(error.message() + unknownEnding(), logPrefix);
        if (imagesOf(db, rows) == before)
            return failure(error.message(), logPrefix);
        qDebug().noquote() << logPrefix + QStringLiteral("the book holds the write all the same");
        // Into the file itself, while the log still holds it: a second
        // failure changes nothing of what the book holds.
        try {
            db.querySql(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        } catch (const DatabaseError& e) {
            qDebug().noquote() << logPrefix + QStringLiteral("the checkpoint after it failed: ") + e.message();
        }
        Outcome kept = written;
        kept.notice = kept.notice.isEmpty() ? keptNotice() : kept.notice + QLatin1Char(' ') + keptNotice();
        kept.keptDespiteDiskError = true;
        return kept;
    } catch (const DatabaseError& e) {
        qDebug().noquote() << logPrefix + QStringLiteral("the book could not be read back: ") + e.message();
        return failure(error.message() + unknownEnding(), logPrefix);
    }
}

} // namespace

Outcome failure(const QString& error, const QString& logPrefix)
{
    qDebug().noquote() << logPrefix + error;
    return Outcome::failed(QStringLiteral("Error: ") + error);
}

QString keptNotice()
{
    return QStringLiteral("The disk reported an error while saving, but the entry is in the books."
                          " Back up your data now (Data Backup).");
}

QString unknownEnding()
{
    return QStringLiteral(". It could not be checked whether the entry was saved:"
                          " look for it in the register before entering it again.");
}

bool keptDespiteDiskError(const Outcome& outcome)
{
    return outcome.isDone() && outcome.keptDespiteDiskError;
}

Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write)
{
    if (!refusal.isEmpty())
        return Outcome::refused(refusal);
    // Only the outermost transaction commits to the file; a savepoint's
    // release touches no disk.
    const bool outermost = !db.inTransactionNow();
    try {
        std::optional<Outcome> written;
        try {
            TransactionGuard guard(db, outermost);
            Outcome outcome = write(db);
            // Only a done write is kept: one that answers a refusal or a failure
            // after it has written leaves the file as it was, nested or not.
            if (!outcome.isDone())
                return outcome;
            written = outcome;
            guard.commit();
            return outcome;
        } catch (const DatabaseError& e) {
            if (!written || !outermost || !isDiskFailure(e.code()))
                throw;
            return afterFailedCommit(db, *written, e, logPrefix);
        }
    } catch (const Bounds::Exceeded& e) {
        return Outcome::refused(e.text());
    } catch (const std::exception& e) {
        return failure(QString::fromUtf8(e.what()), logPrefix);
    }
}

} // namespace Saving
