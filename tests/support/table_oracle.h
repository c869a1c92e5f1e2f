#pragma once

#include "services/database_handle.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <initializer_list>

struct sqlite3_stmt;

// What the oracles share: rows stepped straight from a statement (texts and
// numbers read as the program's own readers read them) and the plain
// in-memory "contains" the screens searched with before their searches ran
// in SQL.
namespace TableOracle {

// Runs `each` at every row of `sql` (with `args`) on the stepped statement.
void eachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
             const std::function<void(sqlite3_stmt*)>& each);
// A column as text: a null QString for NULL.
QString textAt(sqlite3_stmt* st, int column);
// `text` lowered holds `needle` (already lower case).
bool holds(const QString& text, const QString& needle);
// The texts of `columns` in `row`, empty for an absent or null value.
QStringList textsOf(const Row& row, const QStringList& columns);
// The rows, in order, one of whose `columns` holds `search` (any case); all
// of them for an empty search.
Rows rowsHolding(const Rows& rows, const QString& search, std::initializer_list<const char*> columns);

} // namespace TableOracle
