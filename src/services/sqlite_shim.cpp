/*
 * Forwards SQLite's file calls to a wrapped file kept in the same memory block. A shim takes the
 * table from forwarding(), replaces some entries, and builds its VFS with over(). SQLite then
 * calls the shim's open function, which can use openWrapped() to place and open the inner file
 * before setting its own methods. From then on a call reaches the inner file through the pointer
 * stored in the head.
 */
#include "services/sqlite_shim.h"

namespace SqliteShim {

namespace {

int xClose(sqlite3_file* f)
{
    // The base's methods cast the pointer to their own file type, so they must get the inner file,
    // not `f`.
    return realOf(f)->pMethods->xClose(realOf(f));
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags)
{
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg)
{
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f)
{
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out)
{
    return realOf(f)->pMethods->xFetch(realOf(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), at, p);
}

} // namespace

sqlite3_io_methods forwarding()
{
    // Filled by position: xSync, xLock and xUnlock share a signature, so a swap would still
    // compile. Version 3 lets SQLite call the shared-memory and fetch entries, so the wrapped
    // file's table must have them too.
    return sqlite3_io_methods{3,          &xClose,      &xRead,        &xWrite,       &xTruncate,
                              &xSync,     &xFileSize,   &xLock,        &xUnlock,      &xCheckReservedLock,
                              &xFileControl, &xSectorSize, &xDeviceCharacteristics, &xShmMap, &xShmLock,
                              &xShmBarrier, &xShmUnmap, &xFetch,       &xUnfetch};
}

sqlite3_vfs over(sqlite3_vfs* base, const char* name, int headBytes,
                 int (*open)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*))
{
    sqlite3_vfs vfs = *base;
    vfs.pNext = nullptr;
    // Only the pointer is kept, so `name` must outlive the VFS.
    vfs.zName = name;
    // With a head of 16 bytes and a base file of 100, SQLite allocates 116; openWrapped() needs
    // the same `headBytes`.
    vfs.szOsFile = headBytes + base->szOsFile;
    vfs.xOpen = open;
    return vfs;
}

int openWrapped(sqlite3_vfs* base, sqlite3_filename name, sqlite3_file* file, int headBytes, int flags, int* outFlags)
{
    auto* head = reinterpret_cast<File*>(file);
    head->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + headBytes);
    // SQLite calls xClose after a failed open if methods are set, so they are cleared before the
    // base is tried.
    head->base.pMethods = nullptr;
    return base->xOpen(base, name, head->real, flags, outFlags);
}

} // namespace SqliteShim
