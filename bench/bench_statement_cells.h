#pragma once

// The profit and loss account, the balance sheet, the outstanding balances
// and the receivables and payables reports, each as its screen reads it and
// as the fastest plain SQL of the same figures. Both sides fold every cell
// the screen shows, in its order: names, amounts to the paisa, group tiles
// and their totals, each account's city, phone, last date, age and side,
// the ageing buckets, each report row's date, source, principal and interest.

#include "bench_fixture.h"
#include "services/statements_service.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Bench {

namespace StatementCells {

inline std::string_view textOf(sqlite3_stmt* st, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(st, column))) : std::string_view();
}

inline void text(Digest& d, std::string_view t)
{
    d.text(t.data(), t.size());
}

inline void text(Digest& d, const QString& t)
{
    d.text(t.toStdString());
}

// A stored side: a null one is a debit, a text "Dr" or "Cr" is itself, any
// other value neither.
enum class Side { Dr, Cr, Neither };
inline Side sideOf(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL: return Side::Dr;
    case SQLITE_TEXT: {
        const std::string_view s = textOf(st, column);
        return s == "Dr" ? Side::Dr : s == "Cr" ? Side::Cr : Side::Neither;
    }
    default: return Side::Neither;
    }
}

// Days from 1970-01-01 to a civil date.
inline sqlite3_int64 civilDays(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return sqlite3_int64(era) * 146097 + doe - 719468;
}

// A yyyy-MM-dd text's day number, or false.
inline bool dayOf(std::string_view t, sqlite3_int64* day)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    const auto digits = [&](size_t at, size_t n, int* v) {
        *v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            *v = *v * 10 + (t[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0;
    if (!digits(0, 4, &y) || !digits(5, 2, &m) || !digits(8, 2, &d) || m < 1 || m > 12 || d < 1)
        return false;
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap))
        return false;
    *day = civilDays(y, m, d);
    return true;
}

// SQLite's round(x, 2) in paise, worked out here away from a half paisa and
// asked of SQLite near one (where its printing decides).
inline sqlite3_int64 roundedPaise(sqlite3* raw, double x)
{
    if (x >= 0 && x < 1e7) {
        const double hundredths = x * 100.0;
        const double whole = std::floor(hundredths);
        const double fraction = hundredths - whole;
        if (std::fabs(fraction - 0.5) >= 1e-5)
            return sqlite3_int64(fraction > 0.5 ? whole + 1 : whole);
    }
    sqlite3_stmt* q = kept(raw, "SELECT round(?, 2)");
    sqlite3_bind_double(q, 1, x);
    const sqlite3_int64 p = sqlite3_step(q) == SQLITE_ROW ? paiseOf(sqlite3_column_double(q, 0)) : 0;
    sqlite3_reset(q);
    return p;
}

} // namespace StatementCells

// ---------------------------------------------------------- profit and loss
//
// Shown: sales, closing stock, purchases, the gross result; each indirect
// income and expense with its total (a list shown only when it has lines);
// the net result. Sums: sales, purchases, closing stock, net, in that order.

inline Figures profitLossFigures(const Statements::ProfitLoss& pl)
{
    Figures f;
    Digest cells;
    cells.number(pl.salesTotal.paise());
    cells.number(pl.closingStockValue.paise());
    cells.number(pl.purchaseTotal.paise());
    cells.number(pl.grossProfit.paise());
    for (const Statements::ItemList* list : {&pl.otherIncome, &pl.indirectExpenses}) {
        if (list->items.isEmpty())
            continue;
        for (const Statements::StatementItem& i : list->items) {
            ++f.rows;
            StatementCells::text(cells, i.name);
            cells.number(i.balance.paise());
        }
        cells.number(list->total.paise());
    }
    cells.number(pl.netProfit.paise());
    f.paise[0] = pl.salesTotal.paise();
    f.paise[1] = pl.purchaseTotal.paise();
    f.paise[2] = pl.closingStockValue.paise();
    f.paise[3] = pl.netProfit.paise();
    f.cells = cells.value();
    return f;
}

// args: the first and the last day (yyyy-MM-dd).
inline Figures bareProfitLoss(sqlite3* raw, const SqlArgs& args)
{
    using namespace StatementCells;
    const auto sum = [&](const char* sql, bool ranged) {
        sqlite3_stmt* q = kept(raw, sql);
        if (ranged) {
            sqlite3_bind_text(q, 1, args.at(0).c_str(), int(args.at(0).size()), SQLITE_STATIC);
            sqlite3_bind_text(q, 2, args.at(1).c_str(), int(args.at(1).size()), SQLITE_STATIC);
        }
        const sqlite3_int64 p = sqlite3_step(q) == SQLITE_ROW ? paiseOf(sqlite3_column_double(q, 0)) : 0;
        sqlite3_reset(q);
        return p;
    };
    const sqlite3_int64 sales =
        sum("SELECT SUM(total_amount) FROM transactions WHERE type = 'Sale' AND date >= ? AND date <= ?", true);
    const sqlite3_int64 purchases =
        sum("SELECT SUM(total_amount) FROM transactions WHERE type = 'Purchase' AND date >= ? AND date <= ?", true);
    const sqlite3_int64 stock = sum("SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0", false);
    const sqlite3_int64 gross = sales - purchases + stock;
    Figures f;
    Digest cells;
    cells.number(sales);
    cells.number(stock);
    cells.number(purchases);
    cells.number(gross);
    // Each list keeps the balances that stand on its side (income: credit).
    const auto list = [&](const char* sql, bool credit) {
        sqlite3_stmt* q = kept(raw, sql);
        sqlite3_int64 total = 0;
        bool any = false;
        while (sqlite3_step(q) == SQLITE_ROW) {
            const Side side = sideOf(q, 2);
            if (side == Side::Neither)
                continue;
            const sqlite3_int64 b = paiseOf(sqlite3_column_double(q, 1));
            const bool debit = (b >= 0) == (side == Side::Dr);
            const sqlite3_int64 amount = b < 0 ? -b : b;
            if (debit == credit || amount == 0)
                continue;
            any = true;
            ++f.rows;
            text(cells, textOf(q, 0)); // a name as the program reads it to a QString
            cells.number(amount);
            total += amount;
        }
        sqlite3_reset(q);
        if (any)
            cells.number(total);
        return total;
    };
    const sqlite3_int64 income =
        list("SELECT a.name, a.current_balance, a.current_balance_type FROM accounts a LEFT JOIN account_groups g "
             "ON a.account_group_id = g.id WHERE (g.type LIKE '%Income%' OR g.name LIKE '%Income%') "
             "AND a.name NOT LIKE '%Sale%'",
             true);
    const sqlite3_int64 expenses =
        list("SELECT a.name, a.current_balance, a.current_balance_type FROM accounts a LEFT JOIN account_groups g "
             "ON a.account_group_id = g.id WHERE g.type LIKE '%Expense%' OR g.name LIKE '%Expense%'",
             false);
    const sqlite3_int64 net = gross + income - expenses;
    cells.number(net);
    f.paise[0] = sales;
    f.paise[1] = purchases;
    f.paise[2] = stock;
    f.paise[3] = net;
    f.cells = cells.value();
    return f;
}

// ------------------------------------------------------------ balance sheet
//
// Shown, liabilities then assets: each group tile (name and total) with its
// accounts (name and amount, highest id first); under the liabilities the
// net profit and their total, under the assets the closing stock and their
// total. A tile's accounts fold into one digest after its name and total.
// Sums: assets, liabilities (before the net line), closing stock, net.

inline Figures balanceSheetFigures(const Statements::BalanceSheet& bs)
{
    Figures f;
    Digest cells;
    sqlite3_int64 liabilities = 0;
    for (const bool liabilitySide : {true, false}) {
        for (const Statements::SheetBlock& b : liabilitySide ? bs.liabilities : bs.assets) {
            if (!Statements::showsTile(b))
                continue;
            Digest lines;
            for (const Statements::StatementItem& a : b.accounts) {
                ++f.rows;
                StatementCells::text(lines, a.name);
                lines.number(a.balance.paise());
            }
            StatementCells::text(cells, b.groupName);
            cells.number(b.total.paise());
            cells.then(lines.value());
            if (liabilitySide)
                liabilities += b.total.paise();
        }
        if (liabilitySide) {
            cells.number(bs.netProfit.paise());
            cells.number(bs.liabilitiesTotal.paise());
        } else {
            cells.number(bs.closingStock.paise());
            cells.number(bs.assetsTotal.paise());
        }
    }
    f.paise[0] = bs.assetsTotal.paise();
    f.paise[1] = liabilities;
    f.paise[2] = bs.closingStock.paise();
    f.paise[3] = bs.netProfit.paise();
    f.cells = cells.value();
    return f;
}

inline Figures bareBalanceSheet(sqlite3* raw)
{
    using namespace StatementCells;
    // The groups' names by id first (a handful), so that the accounts'
    // read joins nothing; groups of one name share one tile per side.
    struct Block {
        std::string name;
        sqlite3_int64 total = 0;
        Digest lines;
    };
    struct Group {
        std::string name;
        int blocks[2] = {-1, -1}; // liabilities, assets
    };
    std::unordered_map<sqlite3_int64, Group> groups;
    sqlite3_stmt* g = kept(raw, "SELECT id, name FROM account_groups");
    while (sqlite3_step(g) == SQLITE_ROW) {
        const bool named = sqlite3_column_type(g, 1) != SQLITE_NULL;
        groups[sqlite3_column_int64(g, 0)].name = named ? std::string(textOf(g, 1)) : std::string("Uncategorized");
    }
    sqlite3_reset(g);
    Group none{"Uncategorized", {-1, -1}};
    std::vector<Block> blocks[2];
    std::unordered_map<std::string, int> byName[2];
    sqlite3_int64 totals[2] = {0, 0};
    Figures f;
    sqlite3_stmt* q = kept(raw, "SELECT name, current_balance, current_balance_type, account_group_id FROM accounts "
                                "WHERE current_balance <> 0 ORDER BY id DESC");
    while (sqlite3_step(q) == SQLITE_ROW) {
        const sqlite3_int64 b = paiseOf(sqlite3_column_double(q, 1));
        if (b == 0)
            continue;
        Group* group = &none;
        if (sqlite3_column_type(q, 3) == SQLITE_INTEGER) {
            const auto at = groups.find(sqlite3_column_int64(q, 3));
            if (at != groups.end())
                group = &at->second;
        }
        const int side = (b >= 0) == (sideOf(q, 2) == Side::Dr) ? 1 : 0;
        int& index = group->blocks[side];
        if (index < 0) {
            const auto [at, added] = byName[side].try_emplace(group->name, int(blocks[side].size()));
            if (added)
                blocks[side].push_back(Block{group->name, 0, {}});
            index = at->second;
        }
        const sqlite3_int64 amount = b < 0 ? -b : b;
        Block& block = blocks[side][size_t(index)];
        ++f.rows;
        text(block.lines, textOf(q, 0));
        block.lines.number(amount);
        block.total += amount;
        totals[side] += amount;
    }
    sqlite3_reset(q);
    sqlite3_stmt* s = kept(raw, "SELECT SUM(quantity * avg_cost) FROM inventory WHERE quantity > 0");
    const sqlite3_int64 stock = sqlite3_step(s) == SQLITE_ROW ? paiseOf(sqlite3_column_double(s, 0)) : 0;
    sqlite3_reset(s);
    const sqlite3_int64 assets = totals[1] + stock;
    const sqlite3_int64 net = assets - totals[0];
    Digest cells;
    for (const int side : {0, 1}) {
        for (const Block& b : blocks[side]) {
            if (b.total == 0)
                continue;
            cells.text(b.name);
            cells.number(b.total);
            cells.then(b.lines.value());
        }
        cells.number(side == 0 ? net : stock);
        cells.number(side == 0 ? totals[0] + net : assets);
    }
    f.paise[0] = assets;
    f.paise[1] = totals[0];
    f.paise[2] = stock;
    f.paise[3] = net;
    f.cells = cells.value();
    return f;
}

// -------------------------------------------------------------- outstanding
//
// Shown: the receivable and payable totals and the four ageing buckets; then
// each account: name, city and phone, the last transaction's date and its
// age in days, receivable or payable, and the balance. Rows by account id;
// sums: receivable, payable.

inline Figures outstandingFigures(const Statements::Outstanding& o)
{
    Figures f;
    Digest cells, rows;
    const Statements::Ageing& a = o.summary;
    for (const Money m : {a.totalDr, a.totalCr, a.b1, a.b2, a.b3, a.b4})
        cells.number(m.paise());
    const auto shown = [&](const Row& r, const char* key, const char* orElse) {
        const QVariant v = r.value(QLatin1String(key));
        StatementCells::text(rows, v.isNull() ? QString::fromLatin1(orElse) : v.toString());
    };
    for (const Row& r : o.accounts) {
        f.row(r.value(QStringLiteral("id")).toLongLong());
        shown(r, "name", "Unknown");
        shown(r, "city_name", "N/A");
        shown(r, "phone", "");
        shown(r, "last_tx_date", "Never");
        rows.number(r.value(QStringLiteral("days_old")).toLongLong());
        const QVariant side = r.value(QStringLiteral("current_balance_type"));
        rows.text(side.isNull() || side.toString() == QLatin1String("Dr") ? "Receivable" : "Payable");
        rows.number(paiseOf(r.value(QStringLiteral("current_balance")).toDouble()));
    }
    cells.then(rows.value());
    f.paise[0] = a.totalDr.paise();
    f.paise[1] = a.totalCr.paise();
    f.cells = cells.value();
    return f;
}

// args: now as seconds since the epoch, and now's local date (yyyy-MM-dd).
// The list "All".
inline Figures bareOutstanding(sqlite3* raw, const SqlArgs& args)
{
    using namespace StatementCells;
    const sqlite3_int64 nowSeconds = std::stoll(args.at(0));
    sqlite3_int64 today = 0;
    dayOf(args.at(1), &today);
    // The last bill's date is one step down the (account, date) index.
    sqlite3_stmt* q = kept(raw, "SELECT a.id, a.name, c.name, a.phone, a.current_balance, a.current_balance_type, "
                                "COALESCE((SELECT MAX(t.date) FROM transactions t WHERE t.account_id = a.id), "
                                "a.created_at) FROM accounts a LEFT JOIN cities c ON c.id = a.city_id "
                                "WHERE a.current_balance >= 0.005 ORDER BY a.current_balance DESC");
    // A date-time counts whole days from its local moment.
    sqlite3_stmt* stamp = kept(raw, "SELECT unixepoch(?, 'utc')");
    Figures f;
    Digest rows;
    sqlite3_int64 sums[2] = {0, 0}, buckets[4] = {0, 0, 0, 0};
    while (sqlite3_step(q) == SQLITE_ROW) {
        f.row(sqlite3_column_int64(q, 0));
        const bool receivable = sideOf(q, 5) == Side::Dr;
        const sqlite3_int64 balance = paiseOf(sqlite3_column_double(q, 4));
        sqlite3_int64 days = 0;
        const std::string_view last = textOf(q, 6);
        sqlite3_int64 day = 0;
        if (dayOf(last, &day)) {
            days = std::max<sqlite3_int64>(0, today - day);
        } else if (!last.empty()) {
            sqlite3_bind_text(stamp, 1, last.data(), int(last.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(stamp) == SQLITE_ROW && sqlite3_column_type(stamp, 0) != SQLITE_NULL)
                days = std::max<sqlite3_int64>(0, (nowSeconds - sqlite3_column_int64(stamp, 0)) / 86400);
            sqlite3_reset(stamp);
        }
        sums[receivable ? 0 : 1] += balance;
        buckets[days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : 3] += balance;
        text(rows, sqlite3_column_type(q, 1) == SQLITE_NULL ? std::string_view("Unknown") : textOf(q, 1));
        text(rows, sqlite3_column_type(q, 2) == SQLITE_NULL ? std::string_view("N/A") : textOf(q, 2));
        text(rows, textOf(q, 3));
        if (sqlite3_column_type(q, 6) == SQLITE_NULL) {
            rows.text("Never", 5);
        } else {
            // A date-time shows as its date.
            std::string_view shown = last;
            if (last.size() > 10 && last[10] == 'T' && last[4] == '-')
                shown = last.substr(0, 10);
            else if (const size_t space = last.find(' '); space != std::string_view::npos)
                shown = last.substr(0, space);
            text(rows, shown);
        }
        rows.number(days);
        rows.text(receivable ? "Receivable" : "Payable", receivable ? 10 : 7);
        rows.number(balance);
    }
    sqlite3_reset(q);
    // The summary stands above the rows: its cells first, the rows' after.
    Digest cells;
    cells.number(sums[0]);
    cells.number(sums[1]);
    for (const sqlite3_int64 b : buckets)
        cells.number(b);
    cells.then(rows.value());
    f.paise[0] = sums[0];
    f.paise[1] = sums[1];
    f.cells = cells.value();
    return f;
}

// ------------------------------------------------- receivables and payables
//
// Shown: the total; then each row, newest first: the name ("Unknown" where
// the party is gone), an advance's principal and its interest (to the
// paisa, when above 0), the date, the source and the amount. Sum: the total.

inline Figures partyReportFigures(const Statements::PartyReport& report)
{
    const RowTable& t = report.rows.table();
    const int name = t.columnOf(QStringLiteral("name")), date = t.columnOf(QStringLiteral("date"));
    const int source = t.columnOf(QStringLiteral("source")), amount = t.columnOf(QStringLiteral("amount"));
    const int principal = t.columnOf(QStringLiteral("principal")), interest = t.columnOf(QStringLiteral("interest"));
    Figures f;
    Digest rows;
    for (qsizetype r = 0; r < t.size(); ++r) {
        ++f.rows;
        if (t.kindAt(r, name) == RowTable::Kind::Null)
            rows.text("Unknown", 7);
        else
            foldCell(rows, t, r, name);
        if (principal >= 0 && t.kindAt(r, principal) != RowTable::Kind::Null) {
            rows.number(paiseOf(t.at(r, principal).toDouble()));
            const double i = std::round(t.at(r, interest).toDouble() * 100.0);
            if (i > 0)
                rows.number(sqlite3_int64(i));
        }
        foldCell(rows, t, r, date);
        foldCell(rows, t, r, source);
        rows.number(paiseOf(t.at(r, amount).toDouble()));
    }
    // The total stands above the rows.
    Digest cells;
    cells.number(report.total.paise());
    cells.then(rows.value());
    f.paise[0] = report.total.paise();
    f.cells = cells.value();
    return f;
}

namespace StatementCells {

// A row of the report that is not a bill (an advance, a payslip), read
// before the bills and placed after those of its date.
struct OtherRow {
    std::string name;
    std::string date;
    sqlite3_int64 amount = 0;
    bool advance = false;
    sqlite3_int64 principal = 0;
    sqlite3_int64 interest = 0; // hundredths, as shown
};

// The unpaid bills of `sql` (account, date and what is owed) newest first
// (a date's bills by id downwards, as the (type, date) index gives them),
// the other rows merged in after the bills of their date; args' range (first
// and last day) when `ranged`.
inline Figures billsWith(sqlite3* raw, const char* sql, bool ranged, const SqlArgs& args, const char* source,
                         const std::vector<OtherRow>& others, sqlite3_int64 othersTotal)
{
    // The parties' names read once and looked up here: cheaper than a join
    // per bill.
    std::unordered_map<sqlite3_int64, std::string> names;
    sqlite3_stmt* n = kept(raw, "SELECT id, name FROM accounts WHERE name IS NOT NULL");
    while (sqlite3_step(n) == SQLITE_ROW)
        names.emplace(sqlite3_column_int64(n, 0), textOf(n, 1));
    sqlite3_reset(n);
    sqlite3_stmt* q = kept(raw, sql);
    if (ranged) {
        sqlite3_bind_text(q, 1, args.at(0).c_str(), int(args.at(0).size()), SQLITE_STATIC);
        sqlite3_bind_text(q, 2, args.at(1).c_str(), int(args.at(1).size()), SQLITE_STATIC);
    }
    Figures f;
    Digest rows;
    sqlite3_int64 total = othersTotal;
    size_t next = 0;
    const size_t sourceSize = std::strlen(source);
    const auto other = [&](const OtherRow& o) {
        ++f.rows;
        rows.text(o.name);
        if (o.advance) {
            rows.number(o.principal);
            if (o.interest > 0)
                rows.number(o.interest);
        }
        rows.text(o.date);
        if (o.advance)
            rows.text("Advance", 7);
        else
            rows.text("Salary", 6);
        rows.number(o.amount);
    };
    while (sqlite3_step(q) == SQLITE_ROW) {
        const sqlite3_int64 owed = roundedPaise(raw, sqlite3_column_double(q, 2));
        if (owed <= 0)
            continue;
        const std::string_view date = textOf(q, 1);
        while (next < others.size() && std::string_view(others[next].date) > date)
            other(others[next++]);
        ++f.rows;
        const auto name = sqlite3_column_type(q, 0) == SQLITE_INTEGER ? names.find(sqlite3_column_int64(q, 0))
                                                                          : names.end();
        if (name == names.end())
            rows.text("Unknown", 7);
        else
            rows.text(name->second);
        if (sqlite3_column_type(q, 1) == SQLITE_NULL)
            rows.blank();
        else
            text(rows, date);
        rows.text(source, sourceSize);
        rows.number(owed);
        total += owed;
    }
    sqlite3_reset(q);
    while (next < others.size())
        other(others[next++]);
    Digest cells;
    cells.number(total);
    cells.then(rows.value());
    f.paise[0] = total;
    f.cells = cells.value();
    return f;
}

} // namespace StatementCells

// args: now as seconds since the epoch, then the range's first and last day
// when the report has one.
inline Figures bareReceivables(sqlite3* raw, const SqlArgs& args)
{
    using namespace StatementCells;
    const bool ranged = args.size() == 3;
    const sqlite3_int64 nowMs = std::stoll(args.at(0)) * 1000;
    sqlite3_stmt* a = kept(raw, ranged ? "SELECT a.name, f.advance_date, f.principal_amount, f.interest_rate_monthly, "
                                         "unixepoch(f.advance_date, 'utc') FROM farmer_advances f "
                                         "LEFT JOIN accounts a ON a.id = f.account_id WHERE f.status = 'Active' "
                                         "AND f.advance_date >= ?1 AND f.advance_date <= ?2 "
                                         "ORDER BY f.advance_date, f.principal_amount, f.interest_rate_monthly, f.id"
                                       : "SELECT a.name, f.advance_date, f.principal_amount, f.interest_rate_monthly, "
                                         "unixepoch(f.advance_date, 'utc') FROM farmer_advances f "
                                         "LEFT JOIN accounts a ON a.id = f.account_id WHERE f.status = 'Active' "
                                         "ORDER BY f.advance_date, f.principal_amount, f.interest_rate_monthly, f.id");
    if (ranged) {
        sqlite3_bind_text(a, 1, args.at(1).c_str(), int(args.at(1).size()), SQLITE_STATIC);
        sqlite3_bind_text(a, 2, args.at(2).c_str(), int(args.at(2).size()), SQLITE_STATIC);
    }
    std::vector<OtherRow> advances;
    sqlite3_int64 total = 0;
    while (sqlite3_step(a) == SQLITE_ROW) {
        OtherRow o;
        o.advance = true;
        o.name = sqlite3_column_type(a, 0) == SQLITE_NULL ? std::string("Unknown") : std::string(textOf(a, 0));
        o.date = textOf(a, 1);
        const double principal = sqlite3_column_double(a, 2), rate = sqlite3_column_double(a, 3);
        // Whole days from the date's local midnight; interest a month of 30 days.
        sqlite3_int64 days = 0;
        if (sqlite3_column_type(a, 4) != SQLITE_NULL && o.date.size() == 10) {
            const sqlite3_int64 startMs = sqlite3_column_int64(a, 4) * 1000;
            days = nowMs > startMs ? (nowMs - startMs) / 86400000 : 0;
        }
        const double interest = (rate / 100.0) * principal * (double(days) / 30.0);
        o.principal = paiseOf(principal);
        o.interest = sqlite3_int64(std::round(interest * 100.0));
        o.amount = paiseOf(principal + interest);
        total += o.amount;
        advances.push_back(std::move(o));
    }
    sqlite3_reset(a);
    // Read in the index's order; newest date first, a date's advances kept in theirs.
    std::reverse(advances.begin(), advances.end());
    for (auto run = advances.begin(); run != advances.end();) {
        const auto end = std::find_if(run, advances.end(), [&](const OtherRow& o) { return o.date != run->date; });
        std::reverse(run, end);
        run = end;
    }
    const SqlArgs range = ranged ? SqlArgs{args.at(1), args.at(2)} : SqlArgs{};
    return billsWith(raw,
                     ranged ? "SELECT t.account_id, t.date, t.total_amount - t.amount_paid FROM transactions t "
                              "WHERE t.type = 'Sale' "
                              "AND t.total_amount - t.amount_paid > 0.004 AND t.date >= ?1 AND t.date <= ?2 "
                              "ORDER BY t.date DESC, t.id DESC"
                            : "SELECT t.account_id, t.date, t.total_amount - t.amount_paid FROM transactions t "
                              "WHERE t.type = 'Sale' "
                              "AND t.total_amount - t.amount_paid > 0.004 ORDER BY t.date DESC, t.id DESC",
                     ranged, range, "Sales", advances, total);
}

// The report without a range.
inline Figures barePayables(sqlite3* raw)
{
    using namespace StatementCells;
    sqlite3_stmt* p = kept(raw, "SELECT e.name, p.year, p.month, p.net_salary FROM payroll p "
                                "LEFT JOIN employees e ON e.id = p.employee_id WHERE p.payment_status = 'Pending' "
                                "ORDER BY p.year DESC, p.month DESC, p.id");
    std::vector<OtherRow> slips;
    sqlite3_int64 total = 0;
    while (sqlite3_step(p) == SQLITE_ROW) {
        OtherRow o;
        o.name = sqlite3_column_type(p, 0) == SQLITE_NULL ? std::string("Unknown Employee") : std::string(textOf(p, 0));
        const int month = sqlite3_column_int(p, 2);
        o.date = std::to_string(sqlite3_column_int64(p, 1)) + (month < 10 ? "-0" : "-") + std::to_string(month) + "-01";
        o.amount = paiseOf(sqlite3_column_double(p, 3));
        total += o.amount;
        slips.push_back(std::move(o));
    }
    sqlite3_reset(p);
    return billsWith(raw,
                     "SELECT t.account_id, t.date, t.total_amount - t.amount_paid FROM transactions t "
                     "WHERE t.type = 'Purchase' "
                     "AND t.total_amount - t.amount_paid > 0.004 ORDER BY t.date DESC, t.id DESC",
                     false, {}, "Purchases", slips, total);
}

} // namespace Bench
