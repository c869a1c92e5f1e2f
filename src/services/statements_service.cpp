#include "services/statements_service.h"

#include "services/advance_interest.h"
#include "services/format.h"
#include "services/money.h"
#include "services/row_table.h"

#include <QDebug>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>
#include <stdexcept>

namespace Statements {

namespace {

const QString kDr = QStringLiteral("Dr");
const QString kCr = QStringLiteral("Cr");

QString sideText(const QVariant& side)
{
    return side.isNull() ? kDr : side.toString();
}

// A value of a list row read strictly: null is 0, anything else must read as a number.
double strictBalance(const QVariant& value)
{
    if (value.isNull())
        return 0;
    double n = 0;
    if (!Format::tryReadNumber(value, &n))
        throw std::runtime_error(QStringLiteral("balance is not a number: %1").arg(value.toString()).toStdString());
    return n;
}

Money sumOf(DatabaseHandle& db, const QString& sql, const QVariantList& args = {})
{
    const Rows rows = db.querySql(sql, args);
    if (rows.isEmpty())
        return {};
    const QVariant total = rows.first().value(QStringLiteral("total"));
    return total.isNull() ? Money() : Money::fromRupees(total.toDouble());
}

// One guarded list of the profit and loss account: a failure keeps what was
// taken before it and ends the list. An expense is a debit balance, an
// income a credit one, each read by the account's side; so an account that
// both lists select shows only on the side its balance stands.
ItemList accountList(DatabaseHandle& db, const QString& sql, bool credit, const QString& failurePrefix)
{
    ItemList list;
    try {
        const Rows rows = db.querySql(sql);
        for (const Row& r : rows) {
            const auto [dr, cr] =
                trialColumns(Money::fromRupees(strictBalance(r.value(QStringLiteral("current_balance")))),
                             r.value(QStringLiteral("current_balance_type")));
            const Money balance = credit ? cr : dr;
            if (!(balance > Money()))
                continue;
            list.items.append({r.value(QStringLiteral("name")).toString(), balance});
            list.total += balance;
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << failurePrefix + QString::fromUtf8(e.what());
    }
    return list;
}

// A stored date-time shows as its date: the part before the first space, or
// before the T of an ISO-8601 stamp (older files' creation times).
QString datePart(const QString& text)
{
    if (text.size() > 10 && text.at(10) == QLatin1Char('T') && text.at(4) == QLatin1Char('-'))
        return text.left(10);
    const int space = text.indexOf(QLatin1Char(' '));
    return space >= 0 ? text.left(space) : text;
}

QString rangeText(const QDate& d)
{
    return Format::businessDate(d);
}

} // namespace

// ------------------------------------------------------------ trial balance

namespace {
// The columns of a balance on the side "Dr" (`dr`) or "Cr".
std::pair<Money, Money> sideColumns(Money balance, bool dr)
{
    // A credited Dr-side account reads below 0: it is a credit balance.
    const bool debit = balance >= Money() ? dr : !dr;
    const Money amount = balance >= Money() ? balance : -balance;
    return debit ? std::pair<Money, Money>{amount, Money()} : std::pair<Money, Money>{Money(), amount};
}
} // namespace

std::pair<Money, Money> trialColumns(Money balance, const QVariant& side)
{
    const QString s = sideText(side);
    const bool dr = s == kDr;
    if (!dr && s != kCr)
        return {};
    return sideColumns(balance, dr);
}

bool totalsAgree(Money debit, Money credit)
{
    return debit == credit;
}

namespace {
// A text value's bytes in place (valid until the statement steps on).
QByteArrayView stepText(sqlite3_value* v)
{
    return QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A balance column as Money::fromStored reads the value querySql gives,
// numbers taken straight from the statement.
Money storedBalanceAt(sqlite3_stmt* st, int column)
{
    sqlite3_value* v = sqlite3_column_value(st, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Money::fromRupees(double(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Money::fromStoredReal(sqlite3_value_double(v));
    default: return Money::fromStored(DatabaseHandle::valueAt(st, column));
    }
}
} // namespace

TrialBalance loadTrialBalance(DatabaseHandle& db)
{
    TrialBalance tb;
    QHash<QString, int> byName;
    TrialGroup* group = nullptr; // the last row's group: rows come grouped by name
    QByteArray groupBytes;       // its name as stored, when a text
    bool groupIsText = false;
    // Read as the rows are stepped, each column's value taken once: no map
    // per account, and a text only for the account's name and a new
    // group's. round() prints every value it rounds; a balance of a paisa or
    // more never rounds to 0, so only the smaller ones are asked, and a 0
    // never.
    sqlite3_stmt* st = nullptr;
    db.stepRows(QStringLiteral(
        "SELECT g.name AS group_name, a.id AS account_id, a.name AS account_name, a.current_balance, "
        "a.current_balance_type FROM accounts a INNER JOIN account_groups g ON a.account_group_id = g.id "
        "WHERE a.current_balance <> 0 AND (abs(CAST(a.current_balance AS REAL)) >= 0.01 "
        "OR round(a.current_balance, 2) <> 0) "
        "ORDER BY g.name ASC, a.name ASC"), {}, [&](sqlite3_stmt* s) { st = s; }, [&] {
        // A residue below half a paisa is no balance.
        const Money balance = storedBalanceAt(st, 3);
        if (balance.isZero())
            return;
        sqlite3_value* groupName = sqlite3_column_value(st, 0);
        const int groupType = sqlite3_value_type(groupName);
        if (groupType == SQLITE_NULL)
            throw std::runtime_error("account group without a name");
        sqlite3_value* sideValue = sqlite3_column_value(st, 4);
        const bool textSide = sqlite3_value_type(sideValue) == SQLITE_TEXT;
        const QByteArrayView side = textSide ? stepText(sideValue) : QByteArrayView();
        const auto [debit, credit] = textSide && side == "Dr"   ? sideColumns(balance, true)
                                     : textSide && side == "Cr" ? sideColumns(balance, false)
                                                                : trialColumns(balance, DatabaseHandle::valueAt(st, 4));
        tb.totalDebit += debit;
        tb.totalCredit += credit;
        const bool textGroup = groupType == SQLITE_TEXT;
        if (!group || !textGroup || !groupIsText || stepText(groupName) != groupBytes) {
            const QString name = DatabaseHandle::valueAt(st, 0).toString();
            groupBytes = textGroup ? stepText(groupName).toByteArray() : QByteArray();
            groupIsText = textGroup;
            if (!group || group->name != name) {
                auto at = byName.find(name);
                if (at == byName.end()) {
                    at = byName.insert(name, int(tb.groups.size()));
                    tb.groups.append(TrialGroup{name, {}, {}, {}});
                }
                group = &tb.groups[*at];
            }
        }
        group->totalDr += debit;
        group->totalCr += credit;
        sqlite3_value* id = sqlite3_column_value(st, 1);
        sqlite3_value* name = sqlite3_column_value(st, 2);
        group->accounts.append({sqlite3_value_type(id) == SQLITE_INTEGER ? qint64(sqlite3_value_int64(id))
                                                                         : Format::readInt(DatabaseHandle::valueAt(st, 1)),
                                sqlite3_value_type(name) == SQLITE_TEXT ? QString::fromUtf8(stepText(name))
                                                                        : DatabaseHandle::valueAt(st, 2).toString(),
                                debit, credit});
    });
    tb.isBalanced = totalsAgree(tb.totalDebit, tb.totalCredit);
    return tb;
}

// ---------------------------------------------------------- profit and loss

Money closingStockValue(DatabaseHandle& db)
{
    return sumOf(db, QStringLiteral("SELECT SUM(quantity * avg_cost) AS total FROM inventory WHERE quantity > 0"));
}

ProfitLoss loadProfitLoss(DatabaseHandle& db, const QDate& start, const QDate& end)
{
    ProfitLoss pl;
    const QVariantList range{rangeText(start), rangeText(end)};
    pl.salesTotal = sumOf(db,
                          QStringLiteral("SELECT SUM(total_amount) AS total FROM transactions "
                                         "WHERE type = 'Sale' AND date >= ? AND date <= ?"),
                          range);
    pl.purchaseTotal = sumOf(db,
                             QStringLiteral("SELECT SUM(total_amount) AS total FROM transactions "
                                            "WHERE type = 'Purchase' AND date >= ? AND date <= ?"),
                             range);
    pl.closingStockValue = closingStockValue(db);
    pl.grossProfit = pl.salesTotal - pl.purchaseTotal + pl.closingStockValue;
    pl.indirectExpenses = accountList(
        db,
        QStringLiteral("SELECT a.name, a.current_balance, a.current_balance_type FROM accounts a LEFT JOIN account_groups g "
                       "ON a.account_group_id = g.id WHERE g.type LIKE '%Expense%' OR g.name LIKE '%Expense%'"),
        false, QStringLiteral("Expenses mapping error: "));
    pl.otherIncome = accountList(
        db,
        QStringLiteral("SELECT a.name, a.current_balance, a.current_balance_type FROM accounts a LEFT JOIN account_groups g "
                       "ON a.account_group_id = g.id WHERE (g.type LIKE '%Income%' OR g.name LIKE '%Income%') "
                       "AND a.name NOT LIKE '%Sale%'"),
        true, QStringLiteral("Incomes mapping error: "));
    pl.netProfit = pl.grossProfit + pl.otherIncome.total - pl.indirectExpenses.total;
    return pl;
}

// ------------------------------------------------------------ balance sheet

bool isAssetSide(double balance, const QVariant& side)
{
    const bool dr = sideText(side) == kDr;
    return balance >= 0 ? dr : !dr;
}

bool showsTile(const SheetBlock& block)
{
    return !block.total.isZero();
}

BalanceSheet loadBalanceSheet(DatabaseHandle& db)
{
    BalanceSheet bs;
    // Blocks are kept by group name (two groups of one name share one);
    // each group id keeps where its blocks are, so a row costs no text.
    QHash<QString, int> assetAt;
    QHash<QString, int> liabilityAt;
    struct GroupBlocks {
        QString name;
        int asset = -1;
        int liability = -1;
    };
    QHash<qint64, GroupBlocks> byId;
    GroupBlocks unkept;
    const QString uncategorized = QStringLiteral("Uncategorized");
    Money assets;
    Money liabilities;
    // A zero balance (null, or a number equal to 0) shows nowhere: leaving
    // it to SQL drops no row that would show.
    sqlite3_stmt* st = nullptr;
    db.stepRows(QStringLiteral(
        "SELECT a.name, a.current_balance, a.current_balance_type, g.name AS group_name, g.id AS group_id "
        "FROM accounts a LEFT JOIN account_groups g ON g.id = a.account_group_id "
        "WHERE a.current_balance <> 0 ORDER BY a.id DESC"), {}, [&](sqlite3_stmt* s) { st = s; }, [&] {
        const Money balance = storedBalanceAt(st, 1);
        if (balance.isZero())
            return;
        GroupBlocks* group = &unkept;
        sqlite3_value* groupId = sqlite3_column_value(st, 4);
        const int groupIdType = sqlite3_value_type(groupId);
        const auto groupName = [&] {
            return sqlite3_column_type(st, 3) == SQLITE_NULL ? uncategorized : DatabaseHandle::valueAt(st, 3).toString();
        };
        if (groupIdType == SQLITE_INTEGER) {
            const qint64 id = sqlite3_value_int64(groupId);
            auto known = byId.find(id);
            if (known == byId.end())
                known = byId.insert(id, {groupName()});
            group = &*known;
        } else {
            unkept = {groupIdType == SQLITE_NULL ? uncategorized : groupName()};
        }
        sqlite3_value* sideValue = sqlite3_column_value(st, 2);
        const bool asset = sqlite3_value_type(sideValue) == SQLITE_TEXT
                               ? (balance >= Money()) == (stepText(sideValue) == "Dr")
                               : isAssetSide(balance.rupees(), DatabaseHandle::valueAt(st, 2));
        QList<SheetBlock>& blocks = asset ? bs.assets : bs.liabilities;
        int& index = asset ? group->asset : group->liability;
        if (index < 0) {
            QHash<QString, int>& at = asset ? assetAt : liabilityAt;
            auto found = at.find(group->name);
            if (found == at.end()) {
                found = at.insert(group->name, int(blocks.size()));
                blocks.append(SheetBlock{group->name, {}, {}});
            }
            index = *found;
        }
        const Money amount = balance >= Money() ? balance : -balance;
        SheetBlock& block = blocks[index];
        sqlite3_value* name = sqlite3_column_value(st, 0);
        block.accounts.append({sqlite3_value_type(name) == SQLITE_TEXT ? QString::fromUtf8(stepText(name))
                                                                       : DatabaseHandle::valueAt(st, 0).toString(),
                               amount});
        block.total += amount;
        (asset ? assets : liabilities) += amount;
    });
    bs.closingStock = closingStockValue(db);
    bs.assetsTotal = assets + bs.closingStock;
    bs.netProfit = bs.assetsTotal - liabilities;
    bs.liabilitiesTotal = liabilities + bs.netProfit;
    bs.isBalanced = true;
    return bs;
}

// -------------------------------------------------------------- outstanding

int ageingBucket(qint64 days)
{
    if (days <= 30)
        return 1;
    if (days <= 60)
        return 2;
    if (days <= 90)
        return 3;
    return 4;
}

qint64 daysSince(const QVariant& dateText, const QDateTime& now)
{
    // A plain yyyy-MM-dd (what bills store) is counted from its midnight by
    // calendar days, without parsing a format per row; anything else takes
    // the advances' whole-day rule.
    const QString text = dateText.toString();
    if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
        bool okY = false, okM = false, okD = false;
        const QDate date(QStringView(text).left(4).toInt(&okY), QStringView(text).mid(5, 2).toInt(&okM),
                         QStringView(text).mid(8, 2).toInt(&okD));
        if (okY && okM && okD && date.isValid())
            return std::max<qint64>(0, date.daysTo(now.date()));
    }
    return AdvanceInterest::daysElapsed(dateText, now);
}

namespace {
// A plain yyyy-MM-dd (what bills store), read from its bytes.
std::optional<QDate> plainDate(QByteArrayView t)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    int parts[3] = {};
    const int at[3][2] = {{0, 4}, {5, 2}, {8, 2}};
    for (int p = 0; p < 3; ++p) {
        for (int i = at[p][0]; i < at[p][0] + at[p][1]; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return std::nullopt;
            parts[p] = parts[p] * 10 + (t[i] - '0');
        }
    }
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}
} // namespace

Outstanding loadOutstanding(DatabaseHandle& db, const QString& selectedType, const QDateTime& now)
{
    const bool all = selectedType == QLatin1String("All");
    const bool customers = selectedType == QLatin1String("Customer");
    const bool suppliers = selectedType == QLatin1String("Supplier");
    Outstanding out;
    RowTable table({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city_name"), QStringLiteral("phone"),
                    QStringLiteral("current_balance"), QStringLiteral("current_balance_type"),
                    QStringLiteral("last_tx_date"), QStringLiteral("days_old")});
    const QDate today = now.date();
    sqlite3_stmt* st = nullptr;
    // Rows go straight from the statement into one table: a map per account
    // cost more than the read. The last bill's date is one step down the
    // (account, date) index, not a walk over every bill of the account.
    // round() prints the value it rounds, so it is asked only of a balance
    // below a paisa.
    db.stepRows(QStringLiteral(
        "SELECT a.id, a.name, c.name AS city_name, a.phone, a.current_balance, a.current_balance_type, "
        "COALESCE((SELECT MAX(t.date) FROM transactions t WHERE t.account_id = a.id), a.created_at) AS last_tx_date "
        "FROM accounts a LEFT JOIN cities c ON c.id = a.city_id "
        "WHERE CAST(a.current_balance AS REAL) >= 0.01 OR round(a.current_balance, 2) > 0 "
        "ORDER BY a.current_balance DESC"), {}, [&](sqlite3_stmt* s) { st = s; }, [&] {
        // A side that is neither "Dr" nor "Cr" lists only under "All", with the credits.
        sqlite3_value* sideValue = sqlite3_column_value(st, 5);
        const bool textSide = sqlite3_value_type(sideValue) == SQLITE_TEXT;
        const QString otherSide = textSide ? QString() : sideText(DatabaseHandle::valueAt(st, 5));
        const bool debit = textSide ? stepText(sideValue) == "Dr" : otherSide == kDr;
        const bool credit = textSide ? stepText(sideValue) == "Cr" : otherSide == kCr;
        if (!(all || (customers && debit) || (suppliers && credit)))
            return;
        const Money balance = storedBalanceAt(st, 4);
        const RowCursor r(st);
        for (int c = 0; c < 6; ++c)
            r.copyTo(table, c);
        qint64 days = 0;
        sqlite3_value* last = sqlite3_column_value(st, 6);
        const bool text = sqlite3_value_type(last) == SQLITE_TEXT;
        const std::optional<QDate> date = text ? plainDate(stepText(last)) : std::nullopt;
        if (date) {
            days = std::max<qint64>(0, date->daysTo(today));
            r.copyTo(table, 6);
        } else if (sqlite3_value_type(last) == SQLITE_NULL) {
            table.appendNull();
        } else {
            const QVariant value = DatabaseHandle::valueAt(st, 6);
            days = daysSince(value, now);
            table.appendValue(datePart(value.toString()));
        }
        table.appendInteger(days);
        (debit ? out.summary.totalDr : out.summary.totalCr) += balance;
        switch (ageingBucket(days)) {
        case 1: out.summary.b1 += balance; break;
        case 2: out.summary.b2 += balance; break;
        case 3: out.summary.b3 += balance; break;
        default: out.summary.b4 += balance; break;
        }
    });
    out.accounts = PartyRows(std::move(table));
    return out;
}

// ------------------------------------------------- receivables and payables

Row PartyRows::at(qsizetype row) const
{
    Row r = m_table.row(row);
    static const QString principal = QStringLiteral("principal");
    auto it = r.find(principal);
    if (it != r.end() && it->isNull()) {
        r.erase(it);
        r.remove(QStringLiteral("interest"));
    }
    return r;
}

Rows PartyRows::toRows() const
{
    Rows out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

namespace {
// round(x, 2) as SQLite answers it, in paise, without the text it prints to
// round: it prints x to two places, nudged up a few units in the sixteenth
// digit, and reads that text back. Away from a half paisa that is x's
// nearest whole number of paise. Within 1e-5 of a paisa of a half (where the
// nudge decides), below 0 or from ten million on, none: SQLite is asked
// (roundedBySql).
std::optional<Money> quickRoundToPaise(double x)
{
    if (!(x >= 0 && x < 1e7))
        return std::nullopt;
    const double hundredths = x * 100.0;
    const double whole = std::floor(hundredths);
    const double fraction = hundredths - whole;
    if (std::fabs(fraction - 0.5) < 1e-5)
        return std::nullopt;
    return Money::fromPaise(qint64(fraction > 0.5 ? whole + 1 : whole));
}

// SQLite's round(x, 2) is the double nearest a whole number of paise: taken
// to that paisa.
Money roundedBySql(DatabaseHandle& db, double x)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT round(?, 2) AS rounded"), {x});
    return rows.isEmpty() ? Money() : Money::fromStored(rows.first().value(QStringLiteral("rounded")));
}

// The one builder of both reports, into one table of name, date, source and
// amount (then `extra` columns): the rows that `addMore` gives (with their
// total), sorted newest first, merged into the unpaid bills (when
// `withBills`) as they come newest first from SQL, after the bills of the
// same date, as one stable sort of both would place them.
PartyReport partyReport(DatabaseHandle& db, bool withBills, const QString& type, const QString& source,
                        const std::optional<DateRange>& range, const QStringList& extra,
                        const std::function<void(Rows& more, Money& total)>& addMore)
{
    PartyReport report;
    Rows more;
    addMore(more, report.total);
    static const QString dateKey = QStringLiteral("date");
    QList<QString> moreKeys;
    moreKeys.reserve(more.size());
    for (const Row& r : std::as_const(more))
        moreKeys.append(r.value(dateKey).toString());
    QList<qsizetype> order(more.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return moreKeys[a] > moreKeys[b]; });

    const QStringList columns = QStringList{QStringLiteral("name"), dateKey, QStringLiteral("source"),
                                            QStringLiteral("amount")} +
                                extra;
    RowTable table(columns);
    qsizetype next = 0;
    const auto appendMore = [&](const Row& r) {
        for (const QString& c : columns)
            table.appendValue(r.value(c));
    };

    if (withBills) {
        QVariantList args{type};
        if (range)
            args << rangeText(range->start) << rangeText(range->end);
        const QByteArray sourceText = source.toUtf8();
        QByteArray lastDateBytes;
        bool textDate = false;
        // The parties' names are read once and looked up by id: a join
        // costs a search of the accounts per bill, and bills outnumber
        // parties. Ids come in order, so a lookup is an index where they
        // run without gaps and a binary search elsewhere. A name that is not
        // a text is kept as it is.
        struct Name {
            qint64 id;
            qsizetype at;   // in `nameBytes`, or in `otherNames` when `size` is -1
            qsizetype size;
        };
        std::vector<Name> names;
        QByteArray nameBytes;
        QVariantList otherNames;
        sqlite3_stmt* st = nullptr;
        db.stepRows(QStringLiteral("SELECT id, name FROM accounts WHERE name IS NOT NULL ORDER BY id"), {},
                    [&](sqlite3_stmt* s) { st = s; }, [&] {
            sqlite3_value* name = sqlite3_column_value(st, 1);
            const qint64 id = sqlite3_column_int64(st, 0);
            if (sqlite3_value_type(name) == SQLITE_TEXT) {
                const QByteArrayView bytes = stepText(name);
                names.push_back({id, nameBytes.size(), bytes.size()});
                nameBytes.append(bytes);
            } else {
                names.push_back({id, otherNames.size(), -1});
                otherNames.append(DatabaseHandle::valueAt(st, 1));
            }
        });
        const bool dense = names.empty() || names.back().id - names.front().id == qint64(names.size()) - 1;
        const auto nameOf = [&](qint64 id) -> const Name* {
            if (names.empty())
                return nullptr;
            if (dense) {
                const qint64 at = id - names.front().id;
                return at >= 0 && at < qint64(names.size()) ? &names[size_t(at)] : nullptr;
            }
            const auto at = std::lower_bound(names.begin(), names.end(), id,
                                             [](const Name& n, qint64 key) { return n.id < key; });
            return at != names.end() && at->id == id ? &*at : nullptr;
        };
        // What is owed is rounded here, not by SQL's round(): that prints
        // each value to round it, the better part of the read's own time.
        db.stepRows(QStringLiteral("SELECT t.account_id, t.date, t.total_amount - t.amount_paid FROM transactions t "
                                   "WHERE t.type = ? AND t.total_amount - t.amount_paid > 0.004") +
                        (range ? QStringLiteral(" AND t.date >= ? AND t.date <= ?") : QString()) +
                        // A date's bills newest first, as the (type, date) index gives them.
                        QStringLiteral(" ORDER BY t.date DESC, t.id DESC"),
                    args, [&](sqlite3_stmt* s) { st = s; }, [&] {
            const double stored = sqlite3_column_double(st, 2);
            const std::optional<Money> quick = quickRoundToPaise(stored);
            const Money owed = quick ? *quick : roundedBySql(db, stored);
            if (!(owed > Money()))
                return;
            // A new run of dates at every change of the stored date (every
            // row whose date is not a text starts one); the other rows of a
            // later date go before it.
            sqlite3_value* date = sqlite3_column_value(st, 1);
            const bool text = sqlite3_value_type(date) == SQLITE_TEXT;
            const QByteArrayView dateBytes =
                text ? QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(date)), sqlite3_value_bytes(date))
                     : QByteArrayView();
            if (!text || !textDate || dateBytes != lastDateBytes) {
                textDate = text;
                lastDateBytes = dateBytes.toByteArray();
                const QString key = DatabaseHandle::valueAt(st, 1).toString();
                while (next < order.size() && moreKeys[order[next]] > key)
                    appendMore(more[order[next++]]);
            }
            report.total += owed;
            const RowCursor r(st);
            // An account id matches only as a whole number, as the join would.
            sqlite3_value* account = sqlite3_column_value(st, 0);
            const bool known = sqlite3_value_type(account) == SQLITE_INTEGER;
            const qint64 id = known ? sqlite3_value_int64(account) : 0;
            if (const Name* name = known ? nameOf(id) : nullptr; !name)
                table.appendNull();
            else if (name->size < 0)
                table.appendValue(otherNames.at(name->at));
            else
                table.appendText(nameBytes.constData() + name->at, name->size);
            if (text)
                table.appendText(dateBytes.data(), dateBytes.size());
            else
                r.copyTo(table, 1);
            table.appendText(sourceText.constData(), sourceText.size());
            table.appendReal(owed.rupees());
            for (qsizetype i = 0; i < extra.size(); ++i)
                table.appendNull();
        });
    }
    while (next < order.size())
        appendMore(more[order[next++]]);
    report.rows = PartyRows(std::move(table));
    return report;
}
} // namespace

PartyReport loadReceivables(DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range,
                            const QDateTime& now)
{
    const bool all = filter == QLatin1String("All");
    return partyReport(db, all || filter == QLatin1String("Sales"), QStringLiteral("Sale"), QStringLiteral("Sales"),
                       range, {QStringLiteral("principal"), QStringLiteral("interest")}, [&](Rows& more, Money& total) {
        if (!(all || filter == QLatin1String("Advances")) || !db.tableExists(QStringLiteral("farmer_advances")))
            return;
        QVariantList args;
        if (range)
            args = {rangeText(range->start), rangeText(range->end)};
        const Rows advances = db.querySql(
            QStringLiteral("SELECT a.name AS name, f.advance_date AS date, f.principal_amount AS principal, "
                           "f.interest_rate_monthly AS rate FROM farmer_advances f "
                           "LEFT JOIN accounts a ON a.id = f.account_id WHERE f.status = 'Active'") +
                (range ? QStringLiteral(" AND f.advance_date >= ? AND f.advance_date <= ?") : QString()) +
                // Advances of one date in a fixed order: the (status, date,
                // principal, rate) index's, which costs no sort.
                QStringLiteral(" ORDER BY f.advance_date, f.principal_amount, f.interest_rate_monthly, f.id"),
            args);
        AdvanceInterest::Accruer accruer(now); // a date's start is read once
        for (const Row& f : advances) {
            const QVariant date = f.value(QStringLiteral("date"));
            const AdvanceInterest::Accrual a =
                accruer.accrue(f.value(QStringLiteral("principal")), f.value(QStringLiteral("rate")), date);
            const QVariant name = f.value(QStringLiteral("name"));
            more.append(Row{{QStringLiteral("name"), name.isNull() ? QStringLiteral("Unknown") : name},
                            {QStringLiteral("date"), date},
                            {QStringLiteral("source"), QStringLiteral("Advance")},
                            {QStringLiteral("amount"), a.due()},
                            {QStringLiteral("principal"), a.principal},
                            {QStringLiteral("interest"), a.interest}});
            total += Money::fromRupees(a.due());
        }
    });
}

PartyReport loadPayables(DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range)
{
    const bool all = filter == QLatin1String("All");
    return partyReport(db, all || filter == QLatin1String("Purchases"), QStringLiteral("Purchase"),
                       QStringLiteral("Purchases"), range, {}, [&](Rows& more, Money& total) {
        if (!(all || filter == QLatin1String("Salary")) || !db.tableExists(QStringLiteral("payroll")))
            return;
        const Rows slips = db.querySql(QStringLiteral(
            "SELECT e.name AS name, p.year AS year, p.month AS month, p.net_salary AS amount FROM payroll p "
            "LEFT JOIN employees e ON e.id = p.employee_id WHERE p.payment_status = 'Pending'"));
        const auto monthIndex = [](const QDate& d) { return qint64(d.year()) * 12 + d.month() - 1; };
        for (const Row& p : slips) {
            const QVariant year = p.value(QStringLiteral("year"));
            const QVariant month = p.value(QStringLiteral("month"));
            if (!Format::isWholeNumber(year) || !Format::isWholeNumber(month))
                throw std::runtime_error("payslip month is not a whole number");
            const qint64 y = year.toLongLong();
            const qint64 m = month.toLongLong();
            if (range) {
                const qint64 at = y * 12 + m - 1;
                if (at < monthIndex(range->start) || at > monthIndex(range->end))
                    continue;
            }
            const QVariant name = p.value(QStringLiteral("name"));
            const QVariant net = p.value(QStringLiteral("amount"));
            const double value = net.isNull() ? 0.0 : Format::readNumber(net);
            more.append(Row{{QStringLiteral("name"), name.isNull() ? QStringLiteral("Unknown Employee") : name},
                            {QStringLiteral("date"), QStringLiteral("%1-%2-01").arg(y).arg(m, 2, 10, QLatin1Char('0'))},
                            {QStringLiteral("source"), QStringLiteral("Salary")},
                            {QStringLiteral("amount"), value}});
            total += Money::fromRupees(value);
        }
    });
}

} // namespace Statements
