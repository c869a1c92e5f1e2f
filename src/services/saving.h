#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QString>

#include <functional>

// The shell every save and every delete runs in: its checks' refusal, one
// transaction, and what a throw inside it means to the user.
namespace Saving {

// The one wording of a failure the user sees ("Error: " and the error's own
// text), written to the console after `logPrefix` first.
Outcome failure(const QString& error, const QString& logPrefix);

// A commit that SQLite reports failed for the disk (a write or sync of the log
// refused, a full disk) is not taken as not saved: the file is opened afresh,
// as the next start reads it, and the rows the write touched are read again.
// Where they read as before, the answer is the failure ("Error: X"); where the
// book holds the write, it is done as `write` answered it, marked
// keptDespiteDiskError and its notice ending in keptNotice(). When the book
// cannot be read back, the failure says so (unknownEnding()).
QString keptNotice();
QString unknownEnding();
// A done outcome whose commit the disk reported failed, though the book holds it.
bool keptDespiteDiskError(const Outcome& outcome);

// Refuses with `refusal` when it is not empty; else runs `write` in one
// transaction on `db` (a savepoint when one is open already) and answers what
// it returns. A stored figure that `write` would take beyond its bound
// (Bounds::Exceeded) is refused with the bound's text; any other throw is a
// `failure`. Only a done write is kept: on a refusal or a failure, returned
// or thrown, nothing of `write` stays written. A delete is a write like any
// other: its refusals come back from `write` as refused outcomes.
Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write);

} // namespace Saving
