#include "services/dashboard.h"

#include "services/api_service.h"
#include "services/format.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
const QString kName = QStringLiteral("name");
const QString kAccountId = QStringLiteral("account_id");
const QString kTotal = QStringLiteral("total_amount");
const QString kDate = QStringLiteral("date");
const QString kInvoice = QStringLiteral("invoice_no");

double gstOf(const Row& row)
{
    return Dashboard::amount(row.value(QStringLiteral("cgst_amount")))
        + Dashboard::amount(row.value(QStringLiteral("sgst_amount")))
        + Dashboard::amount(row.value(QStringLiteral("igst_amount")));
}

bool isAbsent(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isActiveYear(const QVariant& v)
{
    if (isAbsent(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: return v.toString() == QLatin1String("1");
    case QMetaType::Double:
    case QMetaType::Float: return v.toDouble() == 1.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short: return v.toLongLong() == 1;
    default: return false;
    }
}

// Accounts by the text of their id. Integer ids, the usual case, are also
// kept under their number so that a line's integer account_id is found
// without making its text; the match is the same (7 and "7" are one id).
class AccountIndex {
public:
    explicit AccountIndex(const Rows& accounts)
    {
        m_byText.reserve(accounts.size());
        m_byInt.reserve(accounts.size());
        for (qsizetype i = 0; i < accounts.size(); ++i) {
            const QString id = Dashboard::idText(accounts.at(i).value(QStringLiteral("id")));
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
    const std::vector<qsizetype>* find(const QVariant& accountId) const
    {
        if (isAbsent(accountId))
            return nullptr;
        const int type = accountId.typeId();
        if (type == QMetaType::LongLong || type == QMetaType::Int) {
            const auto it = m_byInt.constFind(accountId.toLongLong());
            return it == m_byInt.cend() ? nullptr : &*it;
        }
        const QString id = Dashboard::idText(accountId);
        if (id.isEmpty())
            return nullptr;
        const auto it = m_byText.constFind(id);
        return it == m_byText.cend() ? nullptr : &*it;
    }

private:
    QHash<QString, std::vector<qsizetype>> m_byText;
    QHash<qint64, std::vector<qsizetype>> m_byInt;
};

struct Recent {
    const Row* row;
    bool isSale;
    qint64 at; // ms since the epoch
};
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
    double totalSales = 0, totalPurchases = 0, outputGst = 0, inputGst = 0;
    double liquidity = 0, receivable = 0, payable = 0;
    qint64 ewayPending = 0;
    QVector<double> salesByMonth(12, 0.0), purchasesByMonth(12, 0.0);

    // Every account by the text of its id, built once; both the supplier
    // lookup and the recent list's party name take the first in list order.
    const AccountIndex accountIndex(in.accounts);
    auto accountFor = [&](const Row& row) -> const Row* {
        const std::vector<qsizetype>* found = accountIndex.find(row.value(kAccountId));
        return found ? &in.accounts.at(found->front()) : nullptr;
    };

    // Each document's date is read once: for the chart and as the sort key of
    // the recent list.
    const qint64 fallbackMs = fallbackDate().toMSecsSinceEpoch();
    std::vector<qint64> salesDates, purchaseDates;
    salesDates.reserve(size_t(in.sales.size()));
    purchaseDates.reserve(size_t(in.purchases.size()));
    // Documents share few distinct dates, and turning a local time into an
    // instant is costly: each distinct text is read once.
    struct ReadDate {
        bool valid;
        int year;
        int month;
        qint64 ms;
    };
    QHash<QString, ReadDate> dateCache;
    auto readDate = [&](const QVariant& stored) -> ReadDate {
        if (isAbsent(stored))
            return {false, 0, 0, fallbackMs};
        const QString key = stored.toString();
        const auto it = dateCache.constFind(key);
        if (it != dateCache.cend())
            return *it;
        const auto p = parseDate(stored);
        const ReadDate r = p ? ReadDate{true, p->year, p->month, p->at.toMSecsSinceEpoch()}
                             : ReadDate{false, 0, 0, fallbackMs};
        dateCache.insert(key, r);
        return r;
    };
    auto chart = [&](QVector<double>& series, std::vector<qint64>& dates, const Row& row, double total) {
        const ReadDate d = readDate(row.value(kDate));
        dates.push_back(d.ms);
        if (d.valid && d.year == currentYear && d.month >= 1 && d.month <= 12)
            series[d.month - 1] += total;
    };

    for (const Row& sale : in.sales) {
        const double total = amount(sale.value(kTotal));
        totalSales += total;
        outputGst += gstOf(sale);
        if (total >= kEwayThreshold && Format::isBlank(sale.value(QStringLiteral("eway_bill_no"))))
            ++ewayPending;
        chart(salesByMonth, salesDates, sale, total);
    }

    for (const Row& purchase : in.purchases) {
        const double total = amount(purchase.value(kTotal));
        totalPurchases += total;
        const Row* supplier = accountFor(purchase);
        // Input tax is claimable only from a GST-registered supplier.
        if (supplier && !Format::isBlank(supplier->value(QStringLiteral("gst_no"))))
            inputGst += gstOf(purchase);
        chart(purchasesByMonth, purchaseDates, purchase, total);
    }

    // One pass over the ledger lines: each line is added to its account(s)
    // through the index, in list order and starting from the opening balance,
    // so every balance adds up exactly as comparing every account with every
    // line would.
    std::vector<double> balances(size_t(in.accounts.size()), 0.0);
    for (qsizetype i = 0; i < in.accounts.size(); ++i) {
        const Row& account = in.accounts.at(i);
        double opening = amount(account.value(QStringLiteral("opening_balance")));
        const QVariant side = account.value(QStringLiteral("opening_balance_type"));
        if (side.typeId() == QMetaType::QString && side.toString() == QLatin1String("Cr"))
            opening = -opening;
        balances[size_t(i)] = opening;
    }
    for (const Row& line : in.ledgers) {
        const std::vector<qsizetype>* owners = accountIndex.find(line.value(kAccountId));
        if (!owners)
            continue;
        const double move = amount(line.value(QStringLiteral("debit"))) - amount(line.value(QStringLiteral("credit")));
        for (const qsizetype owner : *owners)
            balances[size_t(owner)] += move;
    }
    for (qsizetype i = 0; i < in.accounts.size(); ++i) {
        const Row& account = in.accounts.at(i);
        const double balance = balances[size_t(i)];
        const QVariant typeValue = account.value(QStringLiteral("type"));
        const QString type = typeValue.typeId() == QMetaType::QString ? typeValue.toString() : QString();
        if (type == QLatin1String("Cash") || type == QLatin1String("Bank"))
            liquidity += balance;
        else if (balance > 0)
            receivable += balance;
        else if (balance < 0)
            payable += -balance;
    }

    QString financialYear = QStringLiteral("Current FY");
    for (const Row& year : in.years) {
        if (!isActiveYear(year.value(QStringLiteral("is_active"))))
            continue;
        const QVariant name = year.value(kName);
        if (!isAbsent(name)) {
            if (name.typeId() != QMetaType::QString)
                throw std::invalid_argument("the active financial year's name is not text");
            financialYear = name.toString();
        }
        break;
    }

    // The recent list: only the sort keys of every document are collected;
    // maps are built for the five that are kept.
    std::vector<Recent> recent;
    recent.reserve(size_t(salesDates.size() + purchaseDates.size()));
    for (qsizetype i = 0; i < in.sales.size(); ++i)
        recent.push_back({&in.sales.at(i), true, salesDates.at(i)});
    for (qsizetype i = 0; i < in.purchases.size(); ++i)
        recent.push_back({&in.purchases.at(i), false, purchaseDates.at(i)});
    // Stable, so documents of one date keep the order they were collected in.
    std::stable_sort(recent.begin(), recent.end(), [](const Recent& a, const Recent& b) { return a.at > b.at; });
    QVariantList recentList;
    for (size_t i = 0; i < std::min<size_t>(5, recent.size()); ++i) {
        const Row& row = *recent[i].row;
        const bool isSale = recent[i].isSale;
        QVariantMap e;
        e.insert(QStringLiteral("type"), isSale ? QStringLiteral("Sale") : QStringLiteral("Purchase"));
        const Row* party = accountFor(row);
        if (!party)
            e.insert(QStringLiteral("party_name"), QStringLiteral("Unknown"));
        else if (!isAbsent(party->value(kName)))
            e.insert(QStringLiteral("party_name"), party->value(kName));
        QVariant invoice = row.value(kInvoice);
        if (!isSale && isAbsent(invoice))
            invoice = row.value(QStringLiteral("voucher_no"));
        e.insert(kInvoice, isAbsent(invoice) ? QVariant(QStringLiteral("-")) : invoice);
        const QVariant date = row.value(kDate);
        e.insert(kDate, isAbsent(date) ? QVariant(QStringLiteral("-")) : date);
        e.insert(kTotal, row.value(kTotal));
        e.insert(QStringLiteral("_dt"), QDateTime::fromMSecsSinceEpoch(recent[i].at));
        recentList.append(e);
    }

    auto toList = [](const QVector<double>& v) {
        QVariantList out;
        for (double d : v)
            out.append(d);
        return out;
    };
    QVariantList months;
    for (int m = 1; m <= 12; ++m)
        months.append(Format::shortMonthName(m));

    const QVariantMap kpi{
        {QStringLiteral("total_liquidity"), liquidity},
        {QStringLiteral("net_profit"), totalSales - totalPurchases},
        {QStringLiteral("stock_value"), 0.0},
        {QStringLiteral("total_sales"), totalSales},
        {QStringLiteral("total_purchases"), totalPurchases},
        {QStringLiteral("total_receivable"), receivable},
        {QStringLiteral("total_payable"), payable},
    };
    const QVariantMap gst{
        {QStringLiteral("output_gst"), outputGst},
        {QStringLiteral("input_gst"), inputGst},
        {QStringLiteral("net_liability"), outputGst - inputGst},
    };
    return QVariantMap{
        {QStringLiteral("kpi"), kpi},
        {QStringLiteral("gst_summary"), gst},
        {QStringLiteral("compliance_and_flow"), QVariantMap{{QStringLiteral("eway_pending_count"), ewayPending}}},
        {QStringLiteral("charts"),
         QVariantMap{{QStringLiteral("months"), months},
                     {QStringLiteral("sales"), toList(salesByMonth)},
                     {QStringLiteral("purchases"), toList(purchasesByMonth)}}},
        {QStringLiteral("recent_transactions"), recentList},
        {QStringLiteral("financial_year"), financialYear},
    };
}

Dashboard::Input Dashboard::read(DatabaseHandle& db)
{
    auto list = [&db](const QString& key) {
        return ApiService::parseSafeList(ApiService::getApiOn(db, key).value(QStringLiteral("data")), key);
    };
    Input in;
    in.sales = list(QStringLiteral("sales"));
    in.purchases = list(QStringLiteral("purchases"));
    in.accounts = list(QStringLiteral("accounts"));
    in.ledgers = list(QStringLiteral("ledgers"));
    in.years = list(QStringLiteral("financial_years"));
    return in;
}
