#pragma once

#include <sqlite3.h>

// The pieces of an SQLite VFS that sits over another one and changes only a
// few of its file calls (DurableDisk; the tests' model of a disk).
namespace SqliteShim {

// The head of a shim's file: SQLite's own, then the wrapped VFS's file, which
// the shim keeps in the same block right after its own (szOsFile counts both).
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};

inline sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f)->real;
}

// Methods (version 3) that hand every call to the wrapped file as it is; a
// shim replaces the ones it changes.
sqlite3_io_methods forwarding();

// A VFS named `name` that is `base` but for its files: they open through
// `open`, and each is the shim's own `headBytes` (starting with a File) with
// the base's file after them.
sqlite3_vfs over(sqlite3_vfs* base, const char* name, int headBytes,
                 int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*));

// Opens `name` on `base` into the wrapped file that follows the shim's head
// of `headBytes` in `file`, and answers the base's code. `file` is left with
// no methods; when the base opened nothing (wrappedOpen false) it must stay so.
int openWrapped(sqlite3_vfs* base, sqlite3_filename name, sqlite3_file* file, int headBytes, int flags, int* outFlags);
inline bool wrappedOpen(sqlite3_file* file)
{
    return realOf(file)->pMethods != nullptr;
}

} // namespace SqliteShim
