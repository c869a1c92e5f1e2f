#pragma once

#include "services/database_handle.h"
#include "services/register_page.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

struct sqlite3_stmt;

// What the running-balance ledgers need beside the registers' window reads:
// their lenient readers of stored quantities as SQL functions, so figures
// and balances are summed in SQL exactly as the rows are read in C++.
namespace LedgerWindow {

// Prepares `sql` on `db` as RegisterPage::prepare does, first registering
// on the connection, when a statement needs them, kestro_bags(value) (a bag
// count as Bardana::readBags reads it), kestro_number(value) (a number as
// Format::readNumber reads it) and the aggregate kestro_sum_paise(value)
// (each such number taken to the paisa as Money::fromRupees takes it, added
// in paise; null when any is no amount). Throws DatabaseError. The
// statement is kept prepared for the next call with the same text once
// RegisterPage::finish (or stepAll) ends it.
sqlite3_stmt* prepare(DatabaseHandle& db, const QByteArray& sql);

// Binds `value` at `index` as its own type (text, integer, real, blob or null).
void bind(sqlite3_stmt* st, int index, const QVariant& value);

// Steps `st`, a statement asking for one row past a window of `limit`
// rows, into the window's rows named `columns` (one a result column).
RegisterPage::RowsWindow readWindow(DatabaseHandle& db, sqlite3_stmt* st, const QStringList& columns, int limit);

} // namespace LedgerWindow
