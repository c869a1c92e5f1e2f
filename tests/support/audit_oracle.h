#pragma once

#include "services/database_handle.h"

#include <QDate>

// The audit log's day filtered in memory: what AuditLog::readDay must give.
namespace AuditOracle {

// The lines of one day, in the order given: those whose created_at text
// begins with the day prefix.
Rows linesOfDay(const Rows& all, const QDate& day);

} // namespace AuditOracle
