#include "services/books_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/plain_date.h"
#include "services/row_table.h"

#include <QHash>
#include <QSet>
#include <QtMath>

#include <map>
#include <stdexcept>

namespace BooksService {

namespace {

QString str(const Row& r, const char* key)
{
    return r.value(QLatin1String(key)).toString();
}

double num(const Row& r, const char* key)
{
    return Format::readNumber(r.value(QLatin1String(key)));
}

// "else" of a fallback column: the first that holds some text.
QVariant firstOf(const Row& r, const char* key, const char* fallback)
{
    const QVariant v = r.value(QLatin1String(key));
    return Format::isBlank(v) ? r.value(QLatin1String(fallback)) : v;
}

struct EarlierSums {
    double debit = 0;
    double credit = 0;
};

// Lines before the day sort before its text; the validity test keeps out the
// dates that do not read (a modifier makes date() normalise an impossible day
// such as 2024-02-30 to another one, so the comparison fails).
const QString kEarlierFrom = QStringLiteral(
    " FROM ledgers WHERE account_id IN (SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < ?");
const QString kDateReads = QStringLiteral(
    "date(substr(%1, 1, 10), '+0 days') = substr(%1, 1, 10) AND (length(%1) = 10 OR substr(%1, 11, 1) IN (' ', 'T'))");

EarlierSums earlierSumsInSql(DatabaseHandle& db, const QString& dayText)
{
    const Rows sums = db.querySql(
        QStringLiteral("SELECT SUM(debit) AS dr, SUM(credit) AS cr") + kEarlierFrom + QStringLiteral(" AND ") +
            kDateReads.arg(QStringLiteral("date")),
        {dayText});
    return sums.isEmpty() ? EarlierSums{} : EarlierSums{num(sums.first(), "dr"), num(sums.first(), "cr")};
}

// SUM() of one column as SQLite (3.40) adds it: whole numbers exactly while
// no real has joined them, every value into a double in the order read; 0
// when nothing was added. A text or blob, which SUM() reads by its own
// rules, or an overflow is left to SQL.
class SqlSum {
public:
    bool add(const QVariant& v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType: return true; // null
        case QMetaType::LongLong: {
            const qint64 whole = v.toLongLong();
            m_real += double(whole);
            m_seen = true;
            return m_approx || !__builtin_add_overflow(m_whole, whole, &m_whole);
        }
        case QMetaType::Double:
            m_real += v.toDouble();
            m_seen = m_approx = true;
            return true;
        default: return false;
        }
    }
    double result() const { return !m_seen ? 0 : m_approx ? m_real : double(m_whole); }

private:
    qint64 m_whole = 0;
    double m_real = 0;
    bool m_seen = false;
    bool m_approx = false;
};

// The date test of kDateReads for a text whose first ten bytes are
// yyyy-MM-dd digits, as SQLite's date() reads them: a month of 1 to 12 and a
// day that the month has (the proleptic Gregorian calendar, year 0 a leap
// year). Empty for any other text, which SQL tests.
std::optional<bool> plainDateReads(QByteArrayView t)
{
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    int digits[8];
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        digits[n++] = t[i] - '0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int m = digits[4] * 10 + digits[5];
    const int d = digits[6] * 10 + digits[7];
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    return t.size() == 10 || t[10] == ' ' || t[10] == 'T';
}

// The cash and bank lines before the day, summed as the SQL of
// earlierSumsInSql adds them, with the date test done here for plain dates
// and in SQL, once per distinct text, for any other.
EarlierSums earlierFundLines(DatabaseHandle& db, const QString& dayText)
{
    SqlSum debit, credit;
    bool exact = true;
    QHash<QByteArray, bool> odd; // texts of another shape, tested in SQL
    const QString dateTest = QStringLiteral("SELECT ") + kDateReads.arg(QStringLiteral("?1")) + QStringLiteral(" AS ok");
    const auto testInSql = [&](const QVariant& date) {
        const Rows answer = db.querySql(dateTest, {date});
        return !answer.isEmpty() && Format::readNumber(answer.first().value(QStringLiteral("ok"))) != 0;
    };
    forEachRow(db, QStringLiteral("SELECT date, debit, credit") + kEarlierFrom, {dayText}, [&](const RowCursor& c) {
        if (!exact)
            return;
        bool reads = false;
        const QByteArrayView date = c.bytes(0); // empty for a number
        if (const auto plain = plainDateReads(date)) {
            reads = *plain;
        } else if (c.kind(0) != RowTable::Kind::Text) {
            reads = testInSql(c.value(0));
        } else {
            const QByteArray text = date.toByteArray();
            auto known = odd.constFind(text);
            if (known == odd.constEnd())
                known = odd.insert(text, testInSql(c.value(0)));
            reads = *known;
        }
        if (reads)
            exact = debit.add(c.value(1)) && credit.add(c.value(2));
    });
    if (!exact)
        return earlierSumsInSql(db, dayText);
    return {debit.result(), credit.result()};
}

} // namespace

std::optional<QDate> readDay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10)
        return std::nullopt;
    if (t.size() > 10 && t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T'))
        return std::nullopt;
    // Plain digits read as fromString would read them, without parsing the
    // pattern for every line.
    if (const auto plain = plainDateDigits(t)) {
        if (!plain->isValid())
            return std::nullopt;
        return *plain;
    }
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// ---- day book ----

Daybook loadDaybook(DatabaseHandle& db, const QDate& day)
{
    Daybook out;
    const QString dayText = Format::businessDate(day);
    const Rows funds = db.querySql(QStringLiteral(
        "SELECT id, opening_balance, opening_balance_type FROM accounts WHERE type IN ('Cash', 'Bank')"));
    for (const Row& a : funds) {
        const double opening = num(a, "opening_balance");
        out.openingBalance += str(a, "opening_balance_type") == QLatin1String("Cr") ? -opening : opening;
    }
    const EarlierSums before = earlierFundLines(db, dayText);
    out.openingBalance += before.debit - before.credit;

    const RowTable lines = queryRows(db, QStringLiteral(
        "SELECT l.*, a.name AS joined_account_name FROM ledgers l LEFT JOIN accounts a ON a.id = l.account_id "
        "WHERE l.date >= ? AND l.date < ? ORDER BY l.id DESC"),
        {dayText, Format::businessDate(day.addDays(1))});
    const QString joinedName = QStringLiteral("joined_account_name");
    const int dateColumn = lines.columnOf(QStringLiteral("date"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto d = readDay(lines.at(i, dateColumn).toString());
        if (!d || *d != day)
            continue;
        // Each line becomes its one map: the entry is filled in place.
        Row e = lines.row(i);
        const QVariant name = e.take(joinedName);
        e.insert(QStringLiteral("account_name"), name.isNull() ? QStringLiteral("Unknown Account") : name.toString());
        e.insert(QStringLiteral("debit"), num(e, "debit"));
        e.insert(QStringLiteral("credit"), num(e, "credit"));
        e.insert(QStringLiteral("particulars"), firstOf(e, "particulars", "notes"));
        e.insert(QStringLiteral("ref_type"), firstOf(e, "voucher_type", "ref_type"));
        e.insert(QStringLiteral("ref_id"), firstOf(e, "voucher_no", "ref_id"));
        out.totalDebit += num(e, "debit");
        out.totalCredit += num(e, "credit");
        out.entries.append(std::move(e));
    }
    return out;
}

QString daybookOpeningLabel(double opening)
{
    return opening >= 0 ? QStringLiteral("OPENING LIQUIDITY (DR)") : QStringLiteral("OPENING OVERDRAFT (CR)");
}

QString referenceText(const Row& entry)
{
    const QString type = str(entry, "ref_type");
    if (type.isEmpty())
        return {};
    const QVariant id = entry.value(QStringLiteral("ref_id"));
    // Interest lines carry no number: the badge then shows the type alone.
    if (Format::isBlank(id))
        return type;
    return type + QStringLiteral(" • ") + id.toString();
}

// ---- cash and bank book ----

QString balanceSide(const Row& account)
{
    const QVariant side = account.value(QStringLiteral("current_balance_type"));
    return side.isNull() ? QStringLiteral("Dr") : side.toString();
}

QColor cashColour()
{
    return QColor(0xF5, 0x7C, 0x00);
}

double signedBalance(const Row& account)
{
    const double balance = num(account, "current_balance");
    return balanceSide(account) == QLatin1String("Dr") ? balance : -balance;
}

CashBankBook computeCashBankBook(const Rows& accounts)
{
    CashBankBook out;
    for (const Row& a : accounts) {
        const QString type = str(a, "type");
        if (type == QLatin1String("Cash"))
            out.cashTotal += signedBalance(a);
        else if (type == QLatin1String("Bank"))
            out.bankTotal += signedBalance(a);
        else
            continue;
        out.accounts.append(a);
    }
    out.liquidity = out.cashTotal + out.bankTotal;
    return out;
}

CashBankBook loadCashBankBook(DatabaseHandle& db)
{
    return computeCashBankBook(db.querySql(QStringLiteral(
        "SELECT id, name, type, current_balance, current_balance_type FROM accounts "
        "WHERE type IN ('Cash', 'Bank') ORDER BY id DESC")));
}

// ---- party ledger ----

Rows loadAccountsByName(DatabaseHandle& db)
{
    return db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
}

QDate defaultLedgerStart(const QDate& today)
{
    return QDate(today.year(), today.month(), 1);
}

PartyLedger loadPartyLedger(DatabaseHandle& db, qint64 accountId, const QDate& start, const QDate& end)
{
    PartyLedger out;
    const Rows rows = db.queryTable(QStringLiteral("accounts"), QStringLiteral("id = ?"), {accountId});
    if (rows.isEmpty())
        return out;
    const Row& a = rows.first();
    out.accountFound = true;
    out.accountName = str(a, "name");
    double balance = num(a, "opening_balance");
    const QVariant side = a.value(QStringLiteral("opening_balance_type"));
    if (!side.isNull() && side.toString() != QLatin1String("Dr"))
        balance = -balance;
    const QString startText = Format::businessDate(start);
    const Rows before = db.querySql(
        QStringLiteral("SELECT SUM(debit) AS tot_dr, SUM(credit) AS tot_cr FROM party_ledgers "
                       "WHERE account_id = ? AND date < ?"),
        {accountId, startText});
    if (!before.isEmpty())
        balance += num(before.first(), "tot_dr") - num(before.first(), "tot_cr");
    out.openingBalance = qAbs(balance);
    out.openingType = balance >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
    const RowTable lines = queryRows(db,
        QStringLiteral("SELECT * FROM party_ledgers WHERE account_id = ? AND date >= ? AND date <= ? "
                       "ORDER BY date ASC, id ASC"),
        {accountId, startText, Format::businessDate(end)});
    out.entries.reserve(lines.size());
    const QString runningKey = QStringLiteral("running_balance");
    const QString sideKey = QStringLiteral("balance_type");
    const QString dr = QStringLiteral("Dr"), cr = QStringLiteral("Cr");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // One map per line, filled in place (the read columns of the same names are replaced).
        Row e = lines.row(i);
        balance += num(e, "debit") - num(e, "credit");
        e.insert(runningKey, qAbs(balance));
        e.insert(sideKey, balance >= 0 ? dr : cr);
        out.entries.append(std::move(e));
    }
    return out;
}

// ---- interest ----

namespace {

Row periodRow(const QDate& from, const QDate& to, qint64 days, double balance, double interest)
{
    return {{QStringLiteral("from_date"), from.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("to_date"), to.toString(QStringLiteral("dd/MM/yyyy"))},
            {QStringLiteral("days"), days},
            {QStringLiteral("balance"), Format::fixed2(qAbs(balance))},
            {QStringLiteral("type"), balance >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr")},
            {QStringLiteral("interest"), Format::fixed2(interest)}};
}

} // namespace

InterestResult calculateInterest(const Row& account, const Rows& lines, const QString& rateText,
                                 const QDateTime& asOn)
{
    InterestResult out;
    const QString asOnText = Format::businessDate(asOn.date());
    bool ok = false;
    double rate = rateText.trimmed().toDouble(&ok);
    if (!ok || !qIsFinite(rate))
        rate = 0;
    const QString accountId = str(account, "id");
    std::map<QString, double> dayTotals; // sorted as text
    for (const Row& l : lines) {
        if (str(l, "account_id") != accountId)
            continue;
        const QString date = str(l, "date");
        if (date.isEmpty() || date > asOnText)
            continue;
        dayTotals[date] += num(l, "debit") - num(l, "credit");
    }
    double running = num(account, "opening_balance");
    if (str(account, "opening_balance_type") == QLatin1String("Cr"))
        running = -running;

    QDate start;
    if (dayTotals.empty()) {
        start = QDate(asOn.date().year(), 4, 1);
        if (QDateTime(start, QTime(0, 0)) > asOn)
            start = start.addYears(-1);
    }
    auto charge = [&](const QDate& from, const QDate& to, qint64 days) {
        if (days <= 0 || running == 0)
            return;
        const double interest = qAbs(running) * rate * double(days) / 36500.0;
        out.total += interest;
        out.table.append(periodRow(from, to, days, running, interest));
    };
    bool first = true;
    for (const auto& [text, delta] : dayTotals) {
        const auto d = readDay(text);
        if (!d)
            throw std::runtime_error(QStringLiteral("Invalid date format: %1").arg(text).toStdString());
        if (first) {
            start = *d;
            first = false;
        }
        if (start < *d)
            charge(start, *d, start.daysTo(*d));
        running += delta;
        start = *d;
    }
    const QDateTime startAt(start, QTime(0, 0));
    if (asOn > startAt)
        charge(start, asOn.date(), startAt.msecsTo(asOn) / 86400000);
    out.finalType = running >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
    return out;
}

Rows loadInterestLines(DatabaseHandle& db, qint64 accountId)
{
    return db.querySql(QStringLiteral("SELECT account_id, date, debit, credit FROM ledgers WHERE account_id = ?"),
                       {accountId});
}

Outcome postInterest(DatabaseHandle& db, qint64 tenantId, qint64 accountId, const QDate& asOn, double total,
                     const QString& finalType)
{
    if (!(total > 0))
        return Outcome::refused(QStringLiteral("Nothing to post."));
    if (!Bounds::isAmount(total))
        return Outcome::refused(Bounds::invalidAmount());
    const bool debit = finalType == QLatin1String("Dr");
    const qint64 id = db.insertRow(QStringLiteral("ledgers"),
                                   {{QStringLiteral("tenant_id"), tenantId},
                                    {QStringLiteral("account_id"), accountId},
                                    {QStringLiteral("date"), Format::businessDate(asOn)},
                                    {QStringLiteral("particulars"), QStringLiteral("Interest Applied")},
                                    {QStringLiteral("voucher_type"), QStringLiteral("Journal")},
                                    {QStringLiteral("debit"), debit ? total : 0.0},
                                    {QStringLiteral("credit"), debit ? 0.0 : total}});
    return Outcome::done(id, QStringLiteral("Interest Posted Successfully!"));
}

QString interestConfirmText(double total, const QString& accountName)
{
    return QStringLiteral("This will post ₹") + Format::fixed2(total) + QStringLiteral(" as interest to ") + accountName
        + QStringLiteral("'s ledger. Proceed?");
}

} // namespace BooksService
