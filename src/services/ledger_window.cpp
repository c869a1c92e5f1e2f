/*
 * Lets SQL use the C++ readers of stored values and turns stepped rows into a window of a ledger.
 * prepare reuses an idle statement with the same text if the connection has one; otherwise it
 * makes sure the kestro_ functions exist before compiling text that names them. The caller then
 * fills the parameters with bind and hands the statement to readWindow, which steps it to the end.
 */
#include "services/ledger_window.h"

#include "services/bag_count.h"
#include "services/format.h"
#include "services/money.h"
#include "services/register_page.h"
#include "services/row_table.h"

#include <sqlite3.h>

#include <cmath>

namespace LedgerWindow {

namespace {

// NULL comes out as an invalid QVariant, so the readers meet it as an absent value.
QVariant variantOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void bags(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_int64(ctx, Bardana::readBags(variantOf(argv[0])));
}

void number(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_double(ctx, Format::readNumber(variantOf(argv[0])));
}

// NULL counts as 0 rupees and text goes through Format::readNumber, so a stored 12.5 reaches
// Money::fromRupees as 12.5 and an infinity as 0.
Money paiseOf(sqlite3_value* v)
{
    // Stored numbers straight from SQLite (readNumber reads a non-finite one as 0).
    double rupees = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: rupees = double(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        rupees = std::isfinite(d) ? d : 0.0;
        break;
    }
    case SQLITE_NULL: break;
    default: rupees = Format::readNumber(variantOf(v));
    }
    return Money::fromRupees(rupees);
}

// kestro_sum_paise(value): the values each taken to the paisa, added in
// paise; null when any is no amount. SQLite hands the sum over zeroed.
struct PaiseSum {
    qint64 paise;
    // Once set it stays set: a single invalid amount makes the whole sum null, however many valid
    // ones follow.
    int invalid;
};

void sumPaiseStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* sum = static_cast<PaiseSum*>(sqlite3_aggregate_context(ctx, sizeof(PaiseSum)));
    if (!sum)
        return;
    const Money m = paiseOf(argv[0]);
    if (m.isValid())
        sum->paise += m.paise();
    else
        sum->invalid = 1;
}

void sumPaiseFinal(sqlite3_context* ctx)
{
    // Asking for 0 bytes allocates nothing, so the pointer is null when no step ran. An empty set
    // therefore sums to 0, where SQL's own SUM gives null.
    const auto* sum = static_cast<PaiseSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!sum)
        sqlite3_result_int64(ctx, 0); // no rows
    else if (sum->invalid)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sum->paise);
}

} // namespace

sqlite3_stmt* prepare(DatabaseHandle& db, const QByteArray& sql)
{
    // A ledger's texts repeat call after call: each is prepared once per
    // connection (its functions were registered when it was).
    if (sqlite3_stmt* idle = takeIdleStatement(db.raw(), sql))
        return idle;
    // Registered once per connection: a registration expires every prepared statement.
    const bool needed = sql.contains("kestro_bags") || sql.contains("kestro_number") || sql.contains("kestro_sum_paise");
    if (needed) {
        // Compiling the probe fails if a function is unknown, and it is never stepped. It names
        // all three because they are registered together.
        sqlite3_stmt* probe = nullptr;
        const int rc =
            sqlite3_prepare_v2(db.raw(), "SELECT kestro_bags(1), kestro_number(1), kestro_sum_paise(1)", -1, &probe, nullptr);
        sqlite3_finalize(probe);
        if (rc != SQLITE_OK) {
            const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
            sqlite3_create_function_v2(db.raw(), "kestro_bags", 1, flags, nullptr, &bags, nullptr, nullptr, nullptr);
            sqlite3_create_function_v2(db.raw(), "kestro_number", 1, flags, nullptr, &number, nullptr, nullptr, nullptr);
            sqlite3_create_function_v2(db.raw(), "kestro_sum_paise", 1, flags, nullptr, nullptr, &sumPaiseStep,
                                       &sumPaiseFinal, nullptr);
        }
    }
    sqlite3_stmt* st = RegisterPage::prepare(db, sql);
    // Filed under its text, which is how takeIdleStatement finds it on a later call.
    lendStatement(db.raw(), st, sql);
    return st;
}

// Indexes count from 1, as SQLite's do. A bool is stored as 0 or 1, and a type without its own
// case goes in as its toString text.
void bind(sqlite3_stmt* st, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(st, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray blob = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since this local buffer is gone before the
        // statement is stepped.
        sqlite3_bind_blob(st, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

RegisterPage::RowsWindow readWindow(DatabaseHandle& db, sqlite3_stmt* st, const QStringList& columns, int limit)
{
    RowTable rows(columns);
    RegisterPage::RowsWindow out;
    int count = 0;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        // The extra row only proves that more follow: with a limit of 50, a 51st row sets the flag
        // and is not copied, while exactly 50 rows leave it false.
        if (++count > limit) {
            out.more = true;
            return;
        }
        const RowCursor cursor(row);
        // Matched by position, not name, so the statement must select its columns in the order of
        // `columns`.
        for (int c = 0; c < rows.columnCount(); ++c)
            cursor.copyTo(rows, c);
    });
    out.table = std::move(rows);
    return out;
}

} // namespace LedgerWindow
