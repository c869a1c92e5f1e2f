#pragma once

#include "services/database_handle.h"

#include <QString>
#include <QStringList>

#include <optional>

// The data folder holds the books, the preferences and the credentials key:
// only the user who runs the program may read it. Narrowing takes away the
// group's and others' bits and never adds one: a file or folder its owner
// made read-only stays read-only, and the program refuses to write to it,
// as it refuses a file or folder the running user may not write.
namespace PrivateFiles {

// Makes `folder` (with its parents) and keeps it to its owner. False when it
// cannot be made or narrowed.
bool makeFolder(const QString& folder);

// Keeps an existing file to its owner; true when the file is absent.
bool narrow(const QString& file);

// The database file and the logs SQLite keeps beside it.
void narrowDatabase(const QString& path);

// The files SQLite writes for the database at `path`: the file and its logs.
QStringList databaseFiles(const QString& path);

// Read-only means without the owner's write bit, whoever runs the program
// (root can write to any file; the mode is still the owner's wish), or not
// writable by the user running it (a file or folder of another user).
bool isReadOnly(const QString& path);
// The first existing path of `paths` that is read-only.
std::optional<QString> firstReadOnly(const QStringList& paths);

// Who may write a read-only path, as its message needs it.
struct Access {
    bool folder = false;
    uint owner = 0; // the path's owner and the user running the program
    uint runningUser = 0;
    QString ownerName, runningName;
};
// The message for a read-only path: when it belongs to another user, it says
// so and names what is needed (write permission for the user running the
// program); else it asks for its owner's write permission.
QString readOnlyText(const QString& path, const Access& access);

// A file or folder the program must write to is read-only; the message names
// it and is meant for the user.
class ReadOnlyError : public DatabaseError {
public:
    explicit ReadOnlyError(const QString& path);
    void raise() const override { throw *this; }
    ReadOnlyError* clone() const override { return new ReadOnlyError(*this); }
};

// Throws ReadOnlyError for the first read-only path of `paths`.
void requireWritable(const QStringList& paths);

} // namespace PrivateFiles
