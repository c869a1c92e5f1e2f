#pragma once

#include <QString>

// The book's files reach the disk through this layer over SQLite's own file
// access, which keeps what was written since the last sync that succeeded.
//
// Why: when a sync fails on Linux, the kernel marks the pages it could not
// write clean and keeps them in memory; they are never written unless written
// again, and the next sync of the file reports success. Reads still return
// them, so a fresh reading of the book (or a checkpoint) would build on pages
// that a power cut takes away. A failed sync is therefore mended at once,
// before anything reads the book again:
// - the log: what the sync was to make durable is a commit that SQLite now
//   reports failed and rolls back. It is overwritten with zeros and synced,
//   so that no start (after a kill or a power cut) can read it back: the
//   refusal stays true. This relies on synchronous=FULL, under which every
//   commit syncs the log, so nothing committed is ever unsynced there.
// - the book file and a journal: what was written is written again from
//   memory and synced (a checkpoint's pages, which SQLite writes again anyway
//   until a checkpoint succeeds).
// When the mending write or sync fails too, the book is stopped: every later
// write to it fails, nothing more reaches its files, and a mark beside it
// (markPath) makes the next start check the book before anyone works in it.
namespace DurableDisk {

// The name to open the book with (sqlite3_open_v2's zVfs). Registered on the
// first call over the default VFS of that moment.
const char* vfsName();

// Whether writing to the book at `bookPath` was stopped in this run.
bool stopped(const QString& bookPath);

// The mark a stop leaves beside the book: while it is there, the next opening
// checks the book first.
QString markPath(const QString& bookPath);

// Takes back the stops of this run (tests that open a new book each time).
void forgetStops();

} // namespace DurableDisk
