#include "services/books_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/plain_date.h"
#include "services/row_table.h"
#include "services/saving.h"

#include <QtMath>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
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

struct EarlierSums {
    double debit = 0;
    double credit = 0;
};

// Whether a stored date reads as the day book's SQL test reads it,
// date(substr(d, 1, 10), '+0 days') = substr(d, 1, 10) followed by nothing,
// a blank or a T (a modifier makes date() normalise an impossible day such
// as 2024-02-30 to another one, so the comparison fails), for a text whose
// first ten bytes are yyyy-MM-dd digits: a month of 1 to 12 and a day that
// the month has (the proleptic Gregorian calendar, year 0 a leap year).
// Empty for any other text: date() gives none of them back as it was.
std::optional<bool> plainDateReads(QByteArrayView t)
{
    // Summing a book's earlier lines asks this of each of them: plain
    // arithmetic on the bytes, no loop over positions.
    if (t.size() < 10)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(t.data());
    const auto digit = [p](int i) { return unsigned(p[i] - '0'); };
    if (p[4] != '-' || p[7] != '-' || digit(0) > 9 || digit(1) > 9 || digit(2) > 9 || digit(3) > 9 || digit(5) > 9
        || digit(6) > 9 || digit(8) > 9 || digit(9) > 9)
        return std::nullopt;
    const unsigned y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const unsigned m = digit(5) * 10 + digit(6);
    const unsigned d = digit(8) * 10 + digit(9);
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    return t.size() == 10 || p[10] == ' ' || p[10] == 'T';
}

// A statement of the connection's kept ones (prepared the first time its
// text is read), given back reset when it goes; the reads step it by hand,
// with no value or map made per row.
class Statement {
public:
    Statement(DatabaseHandle& db, const char* sql) : m_db(db.raw())
    {
        const QByteArray text(sql);
        m_st = takeIdleStatement(m_db, text);
        if (m_st)
            return;
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_st);
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        lendStatement(m_db, m_st, text);
    }
    ~Statement() { giveBackStatement(m_db, m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_st; }
    void bind(int i, const QByteArray& text) { sqlite3_bind_text(m_st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT); }
    void bind(int i, qint64 n) { sqlite3_bind_int64(m_st, i, n); }
    bool next()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return false;
    }
    QByteArrayView bytes(int c) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return QByteArrayView(t, sqlite3_column_bytes(m_st, c));
    }
    bool isText(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_TEXT; }
    // As Format::readNumber reads the value querySql would give.
    double number(int c) const
    {
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_INTEGER: return double(sqlite3_column_int64(m_st, c));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(m_st, c);
            return std::isfinite(d) ? d : 0.0;
        }
        case SQLITE_NULL: return 0;
        default: return Format::readNumber(RowCursor(m_st).value(c));
        }
    }
    QVariant value(int c) const { return RowCursor(m_st).value(c); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// SQLite's SUM of one column, as its 3.40 sumStep adds: whole numbers
// exactly until one overflows or a real comes, every value also in a double
// in the order read.
struct SqlSum {
    double real;
    sqlite3_int64 whole;
    sqlite3_int64 count;
    bool approx;
    bool overflow;

    void add(sqlite3_value* v)
    {
        const int type = sqlite3_value_numeric_type(v);
        if (type == SQLITE_NULL)
            return;
        ++count;
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            real += double(n);
            if (!approx && !overflow && __builtin_add_overflow(whole, n, &whole))
                approx = overflow = true;
        } else {
            real += sqlite3_value_double(v);
            approx = true;
        }
    }
    // The sum as the day book reads SUM's answer: none is 0, a whole sum
    // its double.
    double value() const { return count == 0 ? 0.0 : approx ? real : double(whole); }
};

// kestro_dated_sums(date, debit, credit): SUM(debit) and SUM(credit) over
// the lines whose date reads, as one blob of two doubles, so the opening is
// the SQL sum to the last bit. One call a line, where a date test beside two
// SUMs took three. Only a text whose first ten bytes are a yyyy-MM-dd day
// reads: date() gives no other value (a number, a text of another form)
// back as its own first ten characters, and a blob sorts after every day's
// text, so the range leaves it out.
struct DatedSums {
    SqlSum debit;
    SqlSum credit;
};

void datedSumsStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT)
        return;
    const auto* date = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!plainDateReads(QByteArrayView(date, sqlite3_value_bytes(argv[0]))).value_or(false))
        return;
    auto* sums = static_cast<DatedSums*>(sqlite3_aggregate_context(ctx, sizeof(DatedSums)));
    if (!sums)
        return;
    sums->debit.add(argv[1]);
    sums->credit.add(argv[2]);
}

void datedSumsFinal(sqlite3_context* ctx)
{
    const auto* sums = static_cast<DatedSums*>(sqlite3_aggregate_context(ctx, 0));
    if (sums && (sums->debit.overflow || sums->credit.overflow)) {
        sqlite3_result_error(ctx, "integer overflow", -1); // as SUM fails
        return;
    }
    const double both[2] = {sums ? sums->debit.value() : 0.0, sums ? sums->credit.value() : 0.0};
    sqlite3_result_blob(ctx, both, int(sizeof both), SQLITE_TRANSIENT);
}

const char* const kDatedSums = "kestro_dated_sums";

// The cash and bank lines before the day whose date reads, summed by SQL in
// one statement kept prepared. The function is added to a connection the
// first time its statement finds it missing.
EarlierSums earlierSums(DatabaseHandle& db, const QByteArray& dayText)
{
    static const QByteArray sql = QByteArray("SELECT ") + kDatedSums
                                  + "(date, debit, credit) FROM ledgers WHERE account_id IN "
                                    "(SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < ?";
    std::optional<Statement> sums;
    try {
        sums.emplace(db, sql.constData());
    } catch (const DatabaseError&) {
        if (sqlite3_create_function_v2(db.raw(), kDatedSums, 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       nullptr, nullptr, datedSumsStep, datedSumsFinal, nullptr)
            != SQLITE_OK)
            throw;
        sums.emplace(db, sql.constData());
    }
    sums->bind(1, dayText);
    double both[2] = {0, 0};
    if (sums->next() && sqlite3_column_bytes(sums->get(), 0) == int(sizeof both))
        std::memcpy(both, sqlite3_column_blob(sums->get(), 0), sizeof both);
    // A sum that is no finite number reads as 0, as readNumber reads it.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    return EarlierSums{finite(both[0]), finite(both[1])};
}

// "else" of a fallback column: the first that holds some text. Plain ASCII
// is tested in place; any other text as Format::isBlank reads it.
bool blankAt(const Statement& s, int c)
{
    switch (sqlite3_column_type(s.get(), c)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return false;
    case SQLITE_TEXT: {
        for (char ch : s.bytes(c)) {
            if (uchar(ch) >= 0x80)
                return Format::isBlank(s.value(c));
            if (ch != ' ' && (ch < '\t' || ch > '\r'))
                return false;
        }
        return true;
    }
    default: return Format::isBlank(s.value(c));
    }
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

namespace {

// The columns of a read as the entries keep them: the statement's own, then
// any of `added` it lacks. Answers where each name lies.
QStringList entryColumns(sqlite3_stmt* st, int count, const QStringList& added)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(st, i));
    for (const QString& name : added)
        if (!names.contains(name))
            names << name;
    return names;
}

// Cash and bank opening balances, "Cr" negated.
Money fundsOpening(DatabaseHandle& db)
{
    Money opening;
    // Through the index of types: with the books analysed, the planner would
    // read every account for the handful that hold cash or bank.
    Statement funds(db, "SELECT opening_balance, opening_balance_type FROM accounts "
                        "WHERE id IN (SELECT id FROM accounts WHERE type IN ('Cash', 'Bank'))");
    while (funds.next()) {
        const Money balance = Money::fromRupees(funds.number(0));
        const bool cr = funds.isText(1) ? funds.bytes(1) == "Cr" : funds.value(1).toString() == QLatin1String("Cr");
        opening += cr ? -balance : balance;
    }
    return opening;
}

// Where each column of a day book entry takes its value from in the read of
// the day's lines: the line's own columns, then the account name last.
class DaybookLayout {
public:
    explicit DaybookLayout(sqlite3_stmt* st)
        : m_read(sqlite3_column_count(st) - 1),
          m_names(entryColumns(st, m_read,
                               {QStringLiteral("debit"), QStringLiteral("credit"), QStringLiteral("particulars"),
                                QStringLiteral("ref_type"), QStringLiteral("ref_id"), QStringLiteral("account_name")})),
          m_debit(at("debit")), m_credit(at("credit")), m_accountName(at("account_name")),
          m_fallbacks{{at("particulars"), readAt("particulars"), readAt("notes")},
                      {at("ref_type"), readAt("voucher_type"), readAt("ref_type")},
                      {at("ref_id"), readAt("voucher_no"), readAt("ref_id")}},
          dateColumn(readAt("date")), debitRead(readAt("debit")), creditRead(readAt("credit"))
    {
    }
    const QStringList& names() const { return m_names; }

    // Appends the read's current line, its debit and credit already read.
    void append(const Statement& lines, const RowCursor& cursor, double dr, double cr, RowTable& entries) const
    {
        sqlite3_stmt* st = lines.get();
        for (int c = 0; c < m_names.size(); ++c) {
            if (c == m_debit || c == m_credit) {
                entries.appendReal(c == m_debit ? dr : cr);
            } else if (c == m_accountName) {
                if (sqlite3_column_type(st, m_read) == SQLITE_TEXT)
                    cursor.copyTo(entries, m_read);
                else if (sqlite3_column_type(st, m_read) == SQLITE_NULL)
                    entries.appendText("Unknown Account", 15);
                else
                    entries.appendValue(lines.value(m_read).toString());
            } else if (const Fallback* f = fallbackOf(c)) {
                const int from = f->first >= 0 && !blankAt(lines, f->first) ? f->first : f->second;
                if (from >= 0)
                    cursor.copyTo(entries, from);
                else
                    entries.appendNull();
            } else if (c < m_read) {
                cursor.copyTo(entries, c);
            } else {
                entries.appendNull();
            }
        }
    }

private:
    // A filled column and the read columns it takes its value from (-1: none).
    struct Fallback {
        int column, first, second;
    };
    int at(const char* name) const { return int(m_names.indexOf(QLatin1String(name))); }
    int readAt(const char* name) const
    {
        const int i = at(name);
        return i < m_read ? i : -1;
    }
    const Fallback* fallbackOf(int c) const
    {
        for (const Fallback& f : m_fallbacks)
            if (f.column == c)
                return &f;
        return nullptr;
    }

    int m_read; // the line's own columns
    QStringList m_names;
    int m_debit, m_credit, m_accountName;
    Fallback m_fallbacks[3];

public:
    const int dateColumn, debitRead, creditRead;
};

} // namespace

Daybook loadDaybook(DatabaseHandle& db, const QDate& day)
{
    Daybook out;
    const QString dayText = Format::businessDate(day);
    out.openingBalance = fundsOpening(db);
    const QByteArray dayBytes = dayText.toUtf8();
    const EarlierSums before = earlierSums(db, dayBytes);
    out.openingBalance += Money::fromRupees(before.debit) - Money::fromRupees(before.credit);

    Statement lines(db, "SELECT l.*, a.name FROM ledgers l LEFT JOIN accounts a ON a.id = l.account_id "
                        "WHERE l.date >= ? AND l.date < ? ORDER BY l.id DESC");
    lines.bind(1, dayBytes);
    lines.bind(2, Format::businessDate(day.addDays(1)).toUtf8());
    const DaybookLayout layout(lines.get());
    out.entries = RowTable(layout.names());
    const RowCursor cursor(lines.get());
    while (layout.dateColumn >= 0 && lines.next()) {
        // A plain date of the day needs no reading; any other text is read as readDay reads it.
        if (!(lines.isText(layout.dateColumn) && lines.bytes(layout.dateColumn) == dayBytes)) {
            const auto d = readDay(lines.value(layout.dateColumn).toString());
            if (!d || *d != day)
                continue;
        }
        const double dr = layout.debitRead >= 0 ? lines.number(layout.debitRead) : 0;
        const double cr = layout.creditRead >= 0 ? lines.number(layout.creditRead) : 0;
        layout.append(lines, cursor, dr, cr, out.entries);
        out.totalDebit += Money::fromRupees(dr);
        out.totalCredit += Money::fromRupees(cr);
    }
    return out;
}

QString daybookOpeningLabel(Money opening)
{
    return opening >= Money() ? QStringLiteral("OPENING LIQUIDITY (DR)") : QStringLiteral("OPENING OVERDRAFT (CR)");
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
            out.cashTotal += Money::fromRupees(signedBalance(a));
        else if (type == QLatin1String("Bank"))
            out.bankTotal += Money::fromRupees(signedBalance(a));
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
    Money balance;
    {
        // The account's three columns the ledger uses, read as querySql reads them.
        Statement account(db, "SELECT name, opening_balance, opening_balance_type FROM accounts WHERE id = ?");
        account.bind(1, accountId);
        if (!account.next())
            return out;
        out.accountFound = true;
        out.accountName = account.value(0).toString();
        balance = Money::fromRupees(account.number(1));
        const QVariant side = account.value(2);
        if (!side.isNull() && side.toString() != QLatin1String("Dr"))
            balance = -balance;
    }
    const QString startText = Format::businessDate(start);
    const QByteArray startUtf8 = startText.toUtf8();
    {
        Statement before(db, "SELECT SUM(debit), SUM(credit) FROM party_ledgers WHERE account_id = ? AND date < ?");
        before.bind(1, accountId);
        before.bind(2, startUtf8);
        if (before.next())
            balance += Money::fromRupees(before.number(0)) - Money::fromRupees(before.number(1));
    }
    out.openingBalance = balance.abs();
    out.openingType = balance >= Money() ? QStringLiteral("Dr") : QStringLiteral("Cr");
    // The columns the ledger shows, no more: a busy party's year is 20,000 lines.
    Statement lines(db, "SELECT id, date, particulars, ref_type, ref_id, debit, credit FROM party_ledgers "
                        "WHERE account_id = ? AND date >= ? AND date <= ? ORDER BY date ASC, id ASC");
    lines.bind(1, accountId);
    lines.bind(2, startUtf8);
    lines.bind(3, Format::businessDate(end).toUtf8());
    sqlite3_stmt* st = lines.get();
    const int read = sqlite3_column_count(st);
    out.entries = RowTable(entryColumns(st, read, {QStringLiteral("running_balance"), QStringLiteral("balance_type")}));
    constexpr int debit = 5, credit = 6;
    const RowCursor cursor(st);
    while (lines.next()) {
        balance += Money::fromRupees(lines.number(debit)) - Money::fromRupees(lines.number(credit));
        for (int c = 0; c < read; ++c)
            cursor.copyTo(out.entries, c);
        out.entries.appendReal(balance.abs().rupees());
        out.entries.appendText(balance >= Money() ? "Dr" : "Cr", 2);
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
    const double rate = Format::readTyped(rateText).value_or(0.0);
    const QString accountId = str(account, "id");
    std::map<QString, Money> dayTotals; // sorted as text
    for (const Row& l : lines) {
        if (str(l, "account_id") != accountId)
            continue;
        const QString date = str(l, "date");
        if (date.isEmpty() || date > asOnText)
            continue;
        dayTotals[date] += Money::fromRupees(num(l, "debit")) - Money::fromRupees(num(l, "credit"));
    }
    // The balance in paise; the interest on it keeps its unrounded formula.
    Money running = Money::fromRupees(num(account, "opening_balance"));
    if (str(account, "opening_balance_type") == QLatin1String("Cr"))
        running = -running;

    QDate start;
    if (dayTotals.empty()) {
        start = QDate(asOn.date().year(), 4, 1);
        if (QDateTime(start, QTime(0, 0)) > asOn)
            start = start.addYears(-1);
    }
    auto charge = [&](const QDate& from, const QDate& to, qint64 days) {
        if (days <= 0 || running.isZero())
            return;
        const double interest = running.abs().rupees() * rate * double(days) / 36500.0;
        out.total += interest;
        out.table.append(periodRow(from, to, days, running.rupees(), interest));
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
    out.finalType = running >= Money() ? QStringLiteral("Dr") : QStringLiteral("Cr");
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
    const QString nothing = QStringLiteral("Nothing to post.");
    // Posted at the paisa figure the confirmation shows.
    const Money posted = Money::fromRupees(total);
    QString refusal;
    if (!(total > 0))
        refusal = nothing;
    else if (!Bounds::isAmount(total))
        refusal = Bounds::invalidAmount();
    else if (!(posted > Money()))
        refusal = nothing;
    const bool debit = finalType == QLatin1String("Dr");
    return Saving::save(db, refusal, QStringLiteral("Interest Post Error: "), [&](DatabaseHandle& tx) {
        const qint64 id = tx.insertRow(QStringLiteral("ledgers"),
                                       {{QStringLiteral("tenant_id"), tenantId},
                                        {QStringLiteral("account_id"), accountId},
                                        {QStringLiteral("date"), Format::businessDate(asOn)},
                                        {QStringLiteral("particulars"), QStringLiteral("Interest Applied")},
                                        {QStringLiteral("voucher_type"), QStringLiteral("Journal")},
                                        {QStringLiteral("debit"), debit ? posted.rupees() : 0.0},
                                        {QStringLiteral("credit"), debit ? 0.0 : posted.rupees()}});
        return Outcome::done(id, QStringLiteral("Interest Posted Successfully!"));
    });
}

QString interestConfirmText(double total, const QString& accountName)
{
    return QStringLiteral("This will post ₹") + Format::fixed2(Money::fromRupees(total)) + QStringLiteral(" as interest to ") + accountName
        + QStringLiteral("'s ledger. Proceed?");
}

} // namespace BooksService
