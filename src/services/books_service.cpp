#include "services/books_service.h"

#include "services/bounds.h"
#include "services/format.h"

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

} // namespace

std::optional<QDate> readDay(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10)
        return std::nullopt;
    if (t.size() > 10 && t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T'))
        return std::nullopt;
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
    // Lines before the day sort before its text; the validity test keeps
    // out the dates that do not read (a modifier makes date() normalise an
    // impossible day such as 2024-02-30 to another one, so the comparison fails).
    const Rows before = db.querySql(QStringLiteral(
        "SELECT SUM(debit) AS dr, SUM(credit) AS cr FROM ledgers "
        "WHERE account_id IN (SELECT id FROM accounts WHERE type IN ('Cash', 'Bank')) AND date < ? "
        "AND date(substr(date, 1, 10), '+0 days') = substr(date, 1, 10) "
        "AND (length(date) = 10 OR substr(date, 11, 1) IN (' ', 'T'))"),
        {dayText});
    if (!before.isEmpty())
        out.openingBalance += num(before.first(), "dr") - num(before.first(), "cr");

    const Rows lines = db.querySql(QStringLiteral(
        "SELECT l.*, a.name AS joined_account_name FROM ledgers l LEFT JOIN accounts a ON a.id = l.account_id "
        "WHERE l.date >= ? AND l.date < ? ORDER BY l.id DESC"),
        {dayText, Format::businessDate(day.addDays(1))});
    for (const Row& l : lines) {
        const auto d = readDay(str(l, "date"));
        if (!d || *d != day)
            continue;
        Row e = l;
        e.remove(QStringLiteral("joined_account_name"));
        const QVariant name = l.value(QStringLiteral("joined_account_name"));
        e.insert(QStringLiteral("account_name"), name.isNull() ? QStringLiteral("Unknown Account") : name.toString());
        e.insert(QStringLiteral("debit"), num(l, "debit"));
        e.insert(QStringLiteral("credit"), num(l, "credit"));
        e.insert(QStringLiteral("particulars"), firstOf(l, "particulars", "notes"));
        e.insert(QStringLiteral("ref_type"), firstOf(l, "voucher_type", "ref_type"));
        e.insert(QStringLiteral("ref_id"), firstOf(l, "voucher_no", "ref_id"));
        out.totalDebit += num(e, "debit");
        out.totalCredit += num(e, "credit");
        out.entries.append(e);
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
    const Rows lines = db.querySql(
        QStringLiteral("SELECT * FROM party_ledgers WHERE account_id = ? AND date >= ? AND date <= ? "
                       "ORDER BY date ASC, id ASC"),
        {accountId, startText, Format::businessDate(end)});
    out.entries.reserve(lines.size());
    for (const Row& l : lines) {
        Row e = l;
        balance += num(l, "debit") - num(l, "credit");
        e.insert(QStringLiteral("running_balance"), qAbs(balance));
        e.insert(QStringLiteral("balance_type"), balance >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr"));
        out.entries.append(e);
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
