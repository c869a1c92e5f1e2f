/*
 * Gives the oracles direct access to stepped SQLite rows and a plain search over rows already in
 * memory.
 */
#include "support/table_oracle.h"

#include <sqlite3.h>

namespace TableOracle {

void eachRow(DatabaseHandle& db, const QString& sql, const QVariantList& args,
             const std::function<void(sqlite3_stmt*)>& each)
{
    sqlite3_stmt* st = nullptr;
    // The first callback keeps the statement before any row is stepped; without it `each` would
    // get a null pointer.
    db.stepRows(sql, args, [&st](sqlite3_stmt* s) { st = s; }, [&] { each(st); });
}

QString textAt(sqlite3_stmt* st, int column)
{
    // The text is fetched before its byte count, so the count is that of the UTF-8 form. An empty
    // text stays distinct from NULL.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, column)) : QString();
}

bool holds(const QString& text, const QString& needle)
{
    return text.toLower().contains(needle);
}

QStringList textsOf(const Row& row, const QStringList& columns)
{
    QStringList texts;
    for (const QString& column : columns) {
        const QVariant v = row.value(column);
        texts.append(v.isNull() || !v.isValid() ? QString() : v.toString());
    }
    return texts;
}

Rows rowsHolding(const Rows& rows, const QString& search, std::initializer_list<const char*> columns)
{
    const QString needle = search.toLower();
    if (needle.isEmpty())
        return rows;
    Rows out;
    for (const Row& r : rows) {
        for (const char* column : columns) {
            if (holds(r.value(QString::fromLatin1(column)).toString(), needle)) {
                out.append(r);
                // One hit is enough: going on would add a row twice when two columns match.
                break;
            }
        }
    }
    return out;
}

} // namespace TableOracle
