#pragma once

#include "services/admin/admin_access.h"
#include "services/database_handle.h"
#include "services/outcome.h"

#include <QFuture>
#include <QString>

// Database backups: a consistent copy taken with SQLite's online backup API
// on the database thread, checked with integrity_check, written with mode
// 0600 into a private folder (0700) under the per-user cache location, and
// recorded in the security log. The share layer offers the file; it stays
// in the private folder afterwards, whatever the user did with the share.
namespace Backup {

inline const QString kMissingDatabase = QStringLiteral("Local database file not found on this machine.");
inline const QString kShareText = QStringLiteral("Secure Offline Data Backup");
inline const QString kReadyNotice = QStringLiteral("Backup generated! Select where to save.");

// "Kestro_Offline_Backup_" + milliseconds since the epoch + ".db"
QString fileNameFor(qint64 epochMs);

// The private folder, made (mode 0700) when missing; throws when it cannot be.
QString privateFolder();
void setPrivateFolderForTests(const QString& path);

struct Result {
    Outcome outcome;   // done, refused (not an administrator) or Saving::failure
    QString path;      // the backup file when done
    QString fileName;
};

// On the database thread: checks that the database file exists at
// databasePath, copies db into a new private file, checks it, and logs
// "Backup" / "Database" under the actor's name. Nothing is left behind on
// failure.
Result make(DatabaseHandle& db, const QString& databasePath, const AdminAccess::Actor& actor);

// make() for the signed-in user on the database thread of
// LocalDatabaseService, against the file it opened.
QFuture<Result> start();

} // namespace Backup
