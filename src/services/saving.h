#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"

#include <QString>

#include <functional>

// The shell every save runs in: its checks' refusal, one transaction, and
// what a throw inside it means to the user.
namespace Saving {

// Refuses with `refusal` when it is not empty; else runs `write` in one
// transaction on `db` and answers what it returns. A stored figure that
// `write` would take beyond its bound (Bounds::Exceeded) is refused with the
// bound's text; any other failure is logged after `logPrefix` and answered as
// failed with its message. On a throw nothing of `write` stays written.
Outcome save(DatabaseHandle& db, const QString& refusal, const QString& logPrefix,
             const std::function<Outcome(DatabaseHandle&)>& write);

} // namespace Saving
