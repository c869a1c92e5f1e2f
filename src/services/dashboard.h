#pragma once

#include "services/database_handle.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The dashboard's headline figures. Nothing here touches a widget or writes a
// row. compute() makes them from five lists of rows (tests feed it fixtures);
// load() makes exactly the same figures straight from the database, reading
// only the columns they need and never holding a table in memory.
namespace Dashboard {

// The five lists the figures are made from, each as ApiService reads it
// (highest id first), and the stock valuation of the stock status screen.
struct Input {
    Rows sales{};
    Rows purchases{};
    Rows accounts{};
    Rows ledgers{};
    Rows years{};
    double stockValue = 0;
};

// A stored value read as a real; absent or not a number is 0.
double amount(const QVariant& value);
// A stored id as text, for matching accounts with rows ("7" and 7 match);
// absent or null is the empty text, which matches nothing.
QString idText(const QVariant& value);

// A stored business date read as ISO-8601 (yyyy-MM-dd or yyyyMMdd, optionally
// a time after a blank or T, optionally a zone). A value without a zone is
// local time; one with a zone is taken in UTC, and its year and month are
// the UTC ones. Anything else (31/12/2024) is unreadable.
struct ParsedDate {
    QDateTime at;
    int year = 0;
    int month = 0;
};
std::optional<ParsedDate> parseDate(const QVariant& stored);

// The sort key of an undated or unreadable recent entry.
QDateTime fallbackDate();

// Sales at or above this total need an e-way bill.
inline constexpr double kEwayThreshold = 50000.0;

// The dashboard map: kpi, gst_summary, compliance_and_flow, charts,
// recent_transactions (at most five, newest first) and financial_year.
// currentYear limits the monthly chart; every total covers all rows.
// Throws std::invalid_argument when the active year's name is not text.
QVariantMap compute(const Input& input, int currentYear);

// The valuation the stock status screen shows; 0, with a debug line, when
// the stock cannot be read.
double stockValue(DatabaseHandle& db);

// The figures from the five tables of the open database, as compute() would
// make them from the request facade's whole-table reads: rows highest id
// first, a missing column read as absent, a missing table as empty, and a
// failed read as empty with the facade's "Offline Get Error for ..." line;
// the stock value is InventoryService's live valuation.
// Database thread only. Throws std::invalid_argument as compute() does.
QVariantMap load(DatabaseHandle& db, int currentYear);

} // namespace Dashboard
