#pragma once

#include <QString>

// The data folder holds the books, the preferences and the credentials key:
// only the user who runs the program may read it. Folders are kept 0700 and
// files 0600, whatever the umask made them.
namespace PrivateFiles {

// Makes `folder` (with its parents) and keeps it to its owner. False when it
// cannot be made or narrowed.
bool makeFolder(const QString& folder);

// Keeps an existing file to its owner; true when the file is absent.
bool narrow(const QString& file);

// The database file and the logs SQLite keeps beside it.
void narrowDatabase(const QString& path);

} // namespace PrivateFiles
