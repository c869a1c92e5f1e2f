#include "services/dashboard.h"

#include "services/format.h"
#include "services/inventory_service.h"

#include <sqlite3.h>

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Every column a figure reads, over the five tables.
enum Field : int {
    Total,
    Cgst,
    Sgst,
    Igst,
    EwayNo,
    Date,
    AccountId,
    InvoiceNo,
    VoucherNo,
    Id,
    Name,
    Type,
    Opening,
    OpeningSide,
    GstNo,
    Debit,
    Credit,
    IsActive,
    FieldCount
};

const QString& fieldName(Field f)
{
    static const std::array<QString, FieldCount> names = {
        QStringLiteral("total_amount"), QStringLiteral("cgst_amount"),     QStringLiteral("sgst_amount"),
        QStringLiteral("igst_amount"),  QStringLiteral("eway_bill_no"),    QStringLiteral("date"),
        QStringLiteral("account_id"),   QStringLiteral("invoice_no"),      QStringLiteral("voucher_no"),
        QStringLiteral("id"),           QStringLiteral("name"),            QStringLiteral("type"),
        QStringLiteral("opening_balance"), QStringLiteral("opening_balance_type"), QStringLiteral("gst_no"),
        QStringLiteral("debit"),        QStringLiteral("credit"),          QStringLiteral("is_active"),
    };
    return names[size_t(f)];
}

constexpr size_t kRecentCount = 5;

bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isActiveYear(const QVariant& v)
{
    if (isAbsent(v))
        return false;
    if (Format::isWholeNumber(v))
        return v.toLongLong() == 1;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: return v.toString() == QLatin1String("1");
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble() == 1.0;
    default: return false;
    }
}

struct ReadDate {
    bool valid;
    int year;
    int month;
    qint64 ms; // the sort key of the recent list
};

// Documents share few distinct dates, and turning a local time into an
// instant is costly: each distinct stored date is read once.
class DateReader {
public:
    ReadDate read(const QVariant& stored)
    {
        if (isAbsent(stored))
            return absent();
        const QString key = stored.toString();
        const auto it = m_byText.constFind(key);
        if (it != m_byText.cend())
            return *it;
        const ReadDate r = parse(stored);
        m_byText.insert(key, r);
        return r;
    }
    // Text as SQLite holds it. The usual yyyy-MM-dd is keyed by its digits,
    // so that no text is made for it.
    ReadDate readUtf8(const char* p, int n)
    {
        const auto digits = [p](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i) {
                if (p[i] < '0' || p[i] > '9')
                    return -1;
                v = v * 10 + (p[i] - '0');
            }
            return v;
        };
        if (n == 10 && p[4] == '-' && p[7] == '-') {
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y >= 0 && m >= 0 && d >= 0) {
                const int key = y * 10000 + m * 100 + d;
                const auto it = m_byDigits.constFind(key);
                if (it != m_byDigits.cend())
                    return *it;
                const ReadDate r = parse(QVariant(QString::fromLatin1(p, n)));
                m_byDigits.insert(key, r);
                return r;
            }
        }
        return read(QVariant(QString::fromUtf8(p, n)));
    }
    ReadDate absent() const { return {false, 0, 0, m_fallbackMs}; }

private:
    ReadDate parse(const QVariant& stored) const
    {
        const auto p = Dashboard::parseDate(stored);
        return p ? ReadDate{true, p->year, p->month, p->at.toMSecsSinceEpoch()} : absent();
    }

    qint64 m_fallbackMs = Dashboard::fallbackDate().toMSecsSinceEpoch();
    QHash<QString, ReadDate> m_byText;
    QHash<int, ReadDate> m_byDigits;
};

// What the figures keep of an account.
struct Account {
    QVariant id;
    QVariant name;
    double opening; // negated for "Cr"
    bool liquid;    // type exactly "Cash" or "Bank"
    bool registered; // has a GST number
};

// Accounts by the text of their id. Integer ids, the usual case, are also
// kept under their number so that a line's integer account_id is found
// without making its text; the match is the same (7 and "7" are one id).
class AccountIndex {
public:
    explicit AccountIndex(const std::vector<Account>& accounts)
    {
        m_byText.reserve(qsizetype(accounts.size()));
        m_byInt.reserve(qsizetype(accounts.size()));
        for (size_t i = 0; i < accounts.size(); ++i) {
            const QString id = Dashboard::idText(accounts[i].id);
            if (id.isEmpty())
                continue;
            m_byText[id].push_back(i);
            bool ok = false;
            const qint64 n = id.toLongLong(&ok);
            if (ok && QString::number(n) == id)
                m_byInt[n].push_back(i);
        }
    }
    // The accounts, in list order, whose id matches a row's account_id.
    const std::vector<size_t>* find(const QVariant& accountId) const
    {
        if (isAbsent(accountId))
            return nullptr;
        const int type = accountId.typeId();
        if (type == QMetaType::LongLong || type == QMetaType::Int)
            return find(accountId.toLongLong());
        const QString id = Dashboard::idText(accountId);
        if (id.isEmpty())
            return nullptr;
        const auto it = m_byText.constFind(id);
        return it == m_byText.cend() ? nullptr : &*it;
    }
    const std::vector<size_t>* find(qint64 accountId) const
    {
        const auto it = m_byInt.constFind(accountId);
        return it == m_byInt.cend() ? nullptr : &*it;
    }

private:
    QHash<QString, std::vector<size_t>> m_byText;
    QHash<qint64, std::vector<size_t>> m_byInt;
};

// A row of a list read through the request facade.
class MapRow {
public:
    explicit MapRow(const Row& row) : m_row(row) {}
    QVariant value(Field f) const { return m_row.value(fieldName(f)); }
    double amount(Field f) const { return Dashboard::amount(value(f)); }
    bool blank(Field f) const { return Format::isBlank(value(f)); }
    ReadDate date(Field f, DateReader& dates) const { return dates.read(value(f)); }
    const std::vector<size_t>* accounts(Field f, const AccountIndex& index) const { return index.find(value(f)); }

private:
    const Row& m_row;
};

// The current row of a statement whose columns hold the fields. A cell is
// made into the value a row map would hold (as DatabaseHandle makes it)
// only when a plain number does not settle the figure.
class StatementRow {
public:
    StatementRow(sqlite3_stmt* st, const std::array<int, FieldCount>& columns) : m_st(st), m_columns(columns) {}

    QVariant value(Field f) const
    {
        const int c = m_columns[size_t(f)];
        if (c < 0)
            return {};
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(m_st, c));
        case SQLITE_FLOAT: return sqlite3_column_double(m_st, c);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, c)),
                                     sqlite3_column_bytes(m_st, c));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, c)), sqlite3_column_bytes(m_st, c));
        default: return {};
        }
    }
    double amount(Field f) const
    {
        const int c = m_columns[size_t(f)];
        if (c < 0)
            return 0;
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER: return double(qint64(sqlite3_column_int64(m_st, c)));
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(m_st, c);
            return std::isfinite(d) ? d : 0.0;
        }
        default: return Dashboard::amount(value(f));
        }
    }
    bool blank(Field f) const
    {
        const int c = m_columns[size_t(f)];
        return c < 0 || sqlite3_column_type(m_st, c) == SQLITE_NULL || Format::isBlank(value(f));
    }
    ReadDate date(Field f, DateReader& dates) const
    {
        const int c = m_columns[size_t(f)];
        if (c < 0)
            return dates.absent();
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL: return dates.absent();
        case SQLITE_TEXT:
            return dates.readUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, c)),
                                  sqlite3_column_bytes(m_st, c));
        default: return dates.read(value(f));
        }
    }
    const std::vector<size_t>* accounts(Field f, const AccountIndex& index) const
    {
        const int c = m_columns[size_t(f)];
        if (c < 0)
            return nullptr;
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL: return nullptr;
        case SQLITE_INTEGER: return index.find(qint64(sqlite3_column_int64(m_st, c)));
        default: return index.find(value(f));
        }
    }

private:
    sqlite3_stmt* m_st;
    const std::array<int, FieldCount>& m_columns;
};

template <class Source>
Account accountOf(const Source& row)
{
    Account a{row.value(Id), row.value(Name), row.amount(Opening), false, !row.blank(GstNo)};
    const QVariant side = row.value(OpeningSide);
    if (side.typeId() == QMetaType::QString && side.toString() == QLatin1String("Cr"))
        a.opening = -a.opening;
    const QVariant type = row.value(Type);
    if (type.typeId() == QMetaType::QString) {
        const QString t = type.toString();
        a.liquid = t == QLatin1String("Cash") || t == QLatin1String("Bank");
    }
    return a;
}

struct Recent {
    qint64 at;
    bool isSale;
    QVariant accountId;
    QVariant invoice; // a purchase's voucher number already stands in
    QVariant date;
    QVariant total;
};

// What the passes add up. A copy is cheap, so a read that fails half-way can
// be undone and count nothing, as the facade's empty list would.
// Every figure is read to the paisa and added in paise.
struct DashboardTotals {
    Money totalSales, totalPurchases, outputGst, inputGst;
    qint64 ewayPending = 0;
    std::array<Money, 12> salesByMonth{}, purchasesByMonth{};
    std::vector<Money> balances; // one per account, from its opening balance
    std::vector<Recent> recent;   // at most five, newest first
    bool yearFound = false;
    QVariant yearName; // of the first active year
    double stockValue = 0; // the live stock status valuation
};

// The figures, fed row by row in list order. Every sum is added up in the
// order of its own list, so the order in which the lists are fed (accounts
// first) changes no bit of the result.
class Figures {
public:
    Figures(int currentYear, std::vector<Account> accounts)
        : m_year(currentYear), m_accounts(std::move(accounts)), m_index(m_accounts)
    {
        totals.balances.reserve(m_accounts.size());
        for (const Account& a : m_accounts)
            totals.balances.push_back(Money::fromRupees(a.opening));
    }

    template <class Source>
    void addSale(const Source& row)
    {
        const Money total = paise(row, Total);
        totals.totalSales += total;
        totals.outputGst += paise(row, Cgst) + paise(row, Sgst) + paise(row, Igst);
        if (total.rupees() >= Dashboard::kEwayThreshold && row.blank(EwayNo))
            ++totals.ewayPending;
        const ReadDate d = row.date(Date, m_dates);
        chart(totals.salesByMonth, d, total);
        offerRecent(d, true, row);
    }

    template <class Source>
    void addPurchase(const Source& row)
    {
        const Money total = paise(row, Total);
        totals.totalPurchases += total;
        // Input tax is claimable only from a GST-registered supplier, the
        // first account in list order that matches.
        const std::vector<size_t>* supplier = row.accounts(AccountId, m_index);
        if (supplier && m_accounts[supplier->front()].registered)
            totals.inputGst += paise(row, Cgst) + paise(row, Sgst) + paise(row, Igst);
        const ReadDate d = row.date(Date, m_dates);
        chart(totals.purchasesByMonth, d, total);
        offerRecent(d, false, row);
    }

    // Each line goes to its account(s) through the index: the same sums as
    // comparing every account with every line.
    template <class Source>
    void addLedgerLine(const Source& row)
    {
        const std::vector<size_t>* owners = row.accounts(AccountId, m_index);
        if (!owners)
            return;
        const Money move = paise(row, Debit) - paise(row, Credit);
        for (const size_t owner : *owners)
            totals.balances[owner] += move;
    }

    template <class Source>
    void addYear(const Source& row)
    {
        if (totals.yearFound || !isActiveYear(row.value(IsActive)))
            return;
        totals.yearFound = true;
        totals.yearName = row.value(Name);
    }

    QVariantMap result() const;

    DashboardTotals totals;

private:
    template <class Source>
    static Money paise(const Source& row, Field f)
    {
        return Money::fromRupees(row.amount(f));
    }

    void chart(std::array<Money, 12>& series, const ReadDate& d, Money total) const
    {
        if (d.valid && d.year == m_year && d.month >= 1 && d.month <= 12)
            series[size_t(d.month - 1)] += total;
    }

    // Keeps the five newest documents. A newcomer goes after every entry at
    // least as new, so documents of one date keep the order they came in
    // (sales first, each highest id first); values are taken only from the
    // few rows that are kept.
    template <class Source>
    void offerRecent(const ReadDate& d, bool isSale, const Source& row)
    {
        std::vector<Recent>& list = totals.recent;
        if (list.size() == kRecentCount && d.ms <= list.back().at)
            return;
        const auto at = std::find_if(list.begin(), list.end(), [&d](const Recent& r) { return r.at < d.ms; });
        QVariant invoice = row.value(InvoiceNo);
        if (!isSale && isAbsent(invoice))
            invoice = row.value(VoucherNo);
        list.insert(at, Recent{d.ms, isSale, row.value(AccountId), invoice, row.value(Date), row.value(Total)});
        if (list.size() > kRecentCount)
            list.pop_back();
    }

    int m_year;
    std::vector<Account> m_accounts;
    AccountIndex m_index;
    DateReader m_dates;
};

QVariantMap Figures::result() const
{
    const DashboardTotals& t = totals;
    Money liquidity, receivable, payable;
    for (size_t i = 0; i < m_accounts.size(); ++i) {
        const Money balance = t.balances[i];
        if (m_accounts[i].liquid)
            liquidity += balance;
        else if (balance > Money())
            receivable += balance;
        else if (balance < Money())
            payable += -balance;
    }

    QString financialYear = QStringLiteral("Current FY");
    if (t.yearFound && !isAbsent(t.yearName)) {
        if (t.yearName.typeId() != QMetaType::QString)
            throw std::invalid_argument("the active financial year's name is not text");
        financialYear = t.yearName.toString();
    }

    QVariantList recentList;
    for (const Recent& r : t.recent) {
        QVariantMap e;
        e.insert(QStringLiteral("type"), r.isSale ? QStringLiteral("Sale") : QStringLiteral("Purchase"));
        const std::vector<size_t>* party = m_index.find(r.accountId);
        if (!party)
            e.insert(QStringLiteral("party_name"), QStringLiteral("Unknown"));
        else if (!isAbsent(m_accounts[party->front()].name))
            e.insert(QStringLiteral("party_name"), m_accounts[party->front()].name);
        e.insert(fieldName(InvoiceNo), isAbsent(r.invoice) ? QVariant(QStringLiteral("-")) : r.invoice);
        e.insert(fieldName(Date), isAbsent(r.date) ? QVariant(QStringLiteral("-")) : r.date);
        e.insert(fieldName(Total), r.total);
        e.insert(QStringLiteral("_dt"), QDateTime::fromMSecsSinceEpoch(r.at));
        recentList.append(e);
    }

    auto toList = [](const std::array<Money, 12>& v) {
        QVariantList out;
        for (Money m : v)
            out.append(m.rupees());
        return out;
    };
    QVariantList months;
    for (int m = 1; m <= 12; ++m)
        months.append(Format::shortMonthName(m));

    const QVariantMap kpi{
        {QStringLiteral("total_liquidity"), liquidity.rupees()},
        {QStringLiteral("net_profit"), (t.totalSales - t.totalPurchases).rupees()},
        {QStringLiteral("stock_value"), Money::fromRupees(t.stockValue).rupees()},
        {QStringLiteral("total_sales"), t.totalSales.rupees()},
        {QStringLiteral("total_purchases"), t.totalPurchases.rupees()},
        {QStringLiteral("total_receivable"), receivable.rupees()},
        {QStringLiteral("total_payable"), payable.rupees()},
    };
    const QVariantMap gst{
        {QStringLiteral("output_gst"), t.outputGst.rupees()},
        {QStringLiteral("input_gst"), t.inputGst.rupees()},
        {QStringLiteral("net_liability"), (t.outputGst - t.inputGst).rupees()},
    };
    return QVariantMap{
        {QStringLiteral("kpi"), kpi},
        {QStringLiteral("gst_summary"), gst},
        {QStringLiteral("compliance_and_flow"), QVariantMap{{QStringLiteral("eway_pending_count"), t.ewayPending}}},
        {QStringLiteral("charts"),
         QVariantMap{{QStringLiteral("months"), months},
                     {QStringLiteral("sales"), toList(t.salesByMonth)},
                     {QStringLiteral("purchases"), toList(t.purchasesByMonth)}}},
        {QStringLiteral("recent_transactions"), recentList},
        {QStringLiteral("financial_year"), financialYear},
    };
}

// Streams a table's rows, highest id first as the facade reads them, with
// only the given fields; a field the table has no column for (names compared
// exactly, as a row map's keys are) reads as null. Names in the SQL text come
// from this file and from the table's own column list. A missing table has
// no rows.
template <class OnRow>
void streamTable(DatabaseHandle& db, const QString& table, std::initializer_list<Field> fields, OnRow&& onRow)
{
    if (!db.tableExists(table))
        return;
    // table_xinfo, not table_info: a generated column is in the row maps of
    // SELECT *, a virtual table's hidden column is not.
    QStringList present;
    for (const Row& c : db.querySql(QStringLiteral("PRAGMA table_xinfo(%1)").arg(DatabaseHandle::quoteName(table)))) {
        if (c.value(QStringLiteral("hidden")).toLongLong() != 1)
            present << c.value(QStringLiteral("name")).toString();
    }
    std::array<int, FieldCount> columns;
    columns.fill(-1);
    QStringList select;
    for (const Field f : fields) {
        columns[size_t(f)] = int(select.size());
        select << (present.contains(fieldName(f)) ? DatabaseHandle::quoteName(fieldName(f)) : QStringLiteral("NULL"));
    }
    const QByteArray sql = (QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                            + DatabaseHandle::quoteName(table) + QStringLiteral(" ORDER BY id DESC"))
                               .toUtf8();
    sqlite3* raw = db.raw();
    sqlite3_stmt* st = nullptr;
    const int prepared = sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &st, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(st, sqlite3_finalize);
    if (prepared != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
    const StatementRow row(st, columns);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        onRow(row);
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(raw)));
}

// A read that fails gives what the facade gives: nothing from that table,
// and its debug line. Returns false after a failure.
template <class OnRow>
bool readTable(DatabaseHandle& db, const QString& table, std::initializer_list<Field> fields, QString& error,
               OnRow&& onRow)
{
    try {
        streamTable(db, table, fields, std::forward<OnRow>(onRow));
        return true;
    } catch (const std::exception& e) {
        error = QStringLiteral("Offline Get Error for ") + table + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

double Dashboard::amount(const QVariant& value)
{
    return Format::readNumber(value);
}

QString Dashboard::idText(const QVariant& value)
{
    if (isAbsent(value))
        return QString();
    return Format::plain(value);
}

QDateTime Dashboard::fallbackDate()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
}

std::optional<Dashboard::ParsedDate> Dashboard::parseDate(const QVariant& stored)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([0-9]{4})-?([0-9]{2})-?([0-9]{2})(?:[ T]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?( ?[zZ]| ?([-+])([0-9]{2})(?::?([0-9]{2}))?)?)?$)"));
    const QString text = isAbsent(stored) ? QString() : stored.toString();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        // The usual stored form, read without the expression.
        bool y = false, mo = false, d = false;
        const QDate date(QStringView(text).left(4).toInt(&y), QStringView(text).mid(5, 2).toInt(&mo),
                         QStringView(text).mid(8, 2).toInt(&d));
        const auto digits = [&text](int from, int n) {
            for (int i = from; i < from + n; ++i)
                if (text.at(i).unicode() < '0' || text.at(i).unicode() > '9')
                    return false;
            return true;
        };
        if (!(y && mo && d && digits(0, 4) && digits(5, 2) && digits(8, 2)))
            return std::nullopt;
        if (!date.isValid())
            return std::nullopt;
        return ParsedDate{QDateTime(date, QTime(0, 0), Qt::LocalTime), date.year(), date.month()};
    }
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    if (m.hasCaptured(7)) {
        // Fractions beyond milliseconds are dropped, shorter ones padded.
        ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    }
    const QTime time(m.hasCaptured(4) ? m.captured(4).toInt() : 0, m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    if (!time.isValid())
        return std::nullopt;
    ParsedDate out;
    if (!m.hasCaptured(8)) {
        out.at = QDateTime(date, time, Qt::LocalTime);
        out.year = date.year();
        out.month = date.month();
        return out;
    }
    int offsetSeconds = 0;
    if (m.hasCaptured(9)) {
        offsetSeconds = m.captured(10).toInt() * 3600 + (m.hasCaptured(11) ? m.captured(11).toInt() * 60 : 0);
        if (m.captured(9) == QLatin1String("-"))
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    out.at = utc;
    out.year = utc.date().year();
    out.month = utc.date().month();
    return out;
}

QVariantMap Dashboard::compute(const Input& in, int currentYear)
{
    std::vector<Account> accounts;
    accounts.reserve(size_t(in.accounts.size()));
    for (const Row& account : in.accounts)
        accounts.push_back(accountOf(MapRow(account)));
    Figures figures(currentYear, std::move(accounts));
    for (const Row& sale : in.sales)
        figures.addSale(MapRow(sale));
    for (const Row& purchase : in.purchases)
        figures.addPurchase(MapRow(purchase));
    for (const Row& line : in.ledgers)
        figures.addLedgerLine(MapRow(line));
    for (const Row& year : in.years)
        figures.addYear(MapRow(year));
    figures.totals.stockValue = in.stockValue;
    return figures.result();
}

double Dashboard::stockValue(DatabaseHandle& db)
{
    try {
        return InventoryService::stockValuation(db);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Offline Get Error for inventory: ") + QString::fromUtf8(e.what());
        return 0;
    }
}

QVariantMap Dashboard::load(DatabaseHandle& db, int currentYear)
{
    // The facade's order of reads, kept for the order of the debug lines.
    enum { Sales, Purchases, Accounts, Ledgers, Years, TableCount };
    std::array<QString, TableCount> errors;

    // Accounts first: purchases need their GST numbers, ledger lines their index.
    std::vector<Account> accounts;
    if (!readTable(db, QStringLiteral("accounts"), {Id, Name, Type, Opening, OpeningSide, GstNo}, errors[Accounts],
                   [&accounts](const StatementRow& row) { accounts.push_back(accountOf(row)); }))
        accounts.clear();
    Figures figures(currentYear, std::move(accounts));

    const auto stream = [&](int which, const QString& table, std::initializer_list<Field> fields, auto add) {
        const DashboardTotals before = figures.totals;
        if (!readTable(db, table, fields, errors[size_t(which)], add))
            figures.totals = before;
    };
    stream(Sales, QStringLiteral("sales"), {Total, Cgst, Sgst, Igst, EwayNo, Date, AccountId, InvoiceNo},
           [&figures](const StatementRow& row) { figures.addSale(row); });
    stream(Purchases, QStringLiteral("purchases"), {Total, Cgst, Sgst, Igst, Date, AccountId, InvoiceNo, VoucherNo},
           [&figures](const StatementRow& row) { figures.addPurchase(row); });
    stream(Ledgers, QStringLiteral("ledgers"), {AccountId, Debit, Credit},
           [&figures](const StatementRow& row) { figures.addLedgerLine(row); });
    stream(Years, QStringLiteral("financial_years"), {IsActive, Name},
           [&figures](const StatementRow& row) { figures.addYear(row); });

    for (const QString& error : errors) {
        if (!error.isEmpty())
            qDebug().noquote() << error;
    }
    figures.totals.stockValue = stockValue(db);
    return figures.result();
}
