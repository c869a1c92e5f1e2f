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

// What a write does, in the words of a failure the disk caused.
enum class Act { Save, Delete };

// A write that the disk failed (a write or sync of the log refused, a full
// disk, a damaged page) is rolled back, and the layer under SQLite has made
// sure nothing of it can be read back at a start (DurableDisk): the answer is
// the failure, saying what was not done and where to look before doing it
// again, marked diskFailed. Where the disk could not be mended, the book is
// stopped and the failure says so and how to save a copy. A done write during
// which the book was stopped (a checkpoint after its commit) keeps its answer,
// with stoppedNotice() and diskFailed.
QString notDone(Act act, bool stopped);
QString stoppedNotice();

// Refuses with `refusal` when it is not empty; else runs `write` in one
// transaction on `db` (a savepoint when one is open already) and answers what
// it returns. A stored figure that `write` would take beyond its bound
// (Bounds::Exceeded) is refused with the bound's text; any other throw is a
// `failure`. Only a done write is kept: on a refusal or a failure, returned
// or thrown, nothing of `write` stays written. A delete is a write like any
// other (remove): its refusals come back from `write` as refused outcomes.
Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write, Act act = Act::Save);
inline Outcome remove(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
                      const std::function<Outcome(DatabaseHandle&)>& write)
{
    return save(db, refusal, logPrefix, write, Act::Delete);
}

} // namespace Saving
