#pragma once

#include "services/database_handle.h"

// The staff register's search as its screen ran it in memory.
namespace HrOracle {

// The rows, in order, whose display name, code, department or designation
// contains the text, ignoring letter case. The text is not trimmed; an
// empty text keeps every row.
Rows searchEmployees(const Rows& registerRows, const QString& text);

} // namespace HrOracle
