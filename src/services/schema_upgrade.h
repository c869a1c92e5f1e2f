#pragma once

#include "services/database_handle.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Brings a database file made by an earlier build up to the schema of the
// embedded database. The schema version is `PRAGMA user_version`, stamped by
// tools/make_db from assets/schema/VERSION.
namespace SchemaUpgrade {

// A refusal or failure of an upgrade; its message is meant for the user.
class SchemaError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    void raise() const override { throw *this; }
    SchemaError* clone() const override { return new SchemaError(*this); }
};

// The user_version stamped in the header of an SQLite file image (0 when the
// image is too short to be one).
int versionOfImage(const QByteArray& header);

// The schema version of the file at `path` as its last commit left it, read
// from the disk without opening it: the file's header, or the first page of
// the last commit in the write-ahead log beside it that carries one. None
// when there is no SQLite file to read.
std::optional<int> versionOnDisk(const QString& path);

// Throws SchemaError, the refusal bringUpToDate gives, when the file at
// `path` is newer than the embedded database at `assetPath`. It only reads,
// so the opening calls it before anything may touch the file, its logs or
// its folder.
void refuseNewerFile(const QString& path, const QString& assetPath);

// Compares the open database with the embedded one at `assetPath`:
// - same version: nothing happens;
// - the file is newer: throws SchemaError and changes nothing;
// - the file is older: in one transaction adds every table, column, index,
//   view and trigger that the embedded database has and the file lacks
//   (new tables bring the embedded rows with them), runs each step on rows
//   that a version after the file's brings, then stamps the version.
//   Any failure rolls all of it back and throws SchemaError.
// Returns true when the file was upgraded.
bool bringUpToDate(DatabaseHandle& db, const QString& assetPath);

// Where an upgrade under way stands: step `step` of `steps` has begun and
// does `what`. Told once with step 1 as it starts, then as each step begins.
struct Progress {
    int step = 0;
    int steps = 0;
    QString what;
};
// Whoever shows the upgrade (the sign-in card) listens: `listener` runs on
// the database thread. An empty listener stops it.
void setProgressListener(std::function<void(const Progress&)> listener);

} // namespace SchemaUpgrade
