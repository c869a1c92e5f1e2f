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

} // namespace SqliteShim
