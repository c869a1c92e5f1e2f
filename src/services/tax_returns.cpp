#include "services/tax_returns.h"

#include "services/format.h"
#include "services/ledger_window.h"
#include "services/plain_date.h"
#include "services/register_page.h"
#include "services/row_table.h"
#include "services/saving.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

#include <sqlite3.h>

namespace TaxReturns {

namespace {

const QString kPartyId = QStringLiteral("__party_id");
const QString kPartyName = QStringLiteral("__party_name");
const QString kPartyGst = QStringLiteral("__party_gst");

const QStringList& amountColumns()
{
    static const QStringList columns{QStringLiteral("subtotal"), QStringLiteral("cgst_amount"),
                                     QStringLiteral("sgst_amount"), QStringLiteral("igst_amount"),
                                     QStringLiteral("total_amount")};
    return columns;
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// A text range holding every date text of the month and of the day on each
// side of it, where a zone designator can move a time into the month.
std::pair<QString, QString> candidateRange(int month, int year)
{
    const QDate first(year, month, 1);
    return {dayText(first.addDays(-1)), dayText(first.addMonths(1).addDays(1))};
}

// The rows of candidateRange, newest first, as ?1 to ?4 of monthArgs: every
// date text of the month itself, through the date index, then, of the day on
// each side, only the texts longer than a plain date (only a time with a zone
// can move one into the month). A plain date equals its day's bound, so the
// neighbouring days' plain dates are stepped over by the index, not read.
// `columns` starts with the document's id; `where` adds to both halves.
QByteArray monthSelect(const QByteArray& columns, const QByteArray& from, const QByteArray& alias,
                       const QByteArray& where = {})
{
    const QByteArray date = alias + ".date";
    const QByteArray head = "SELECT " + columns + " FROM " + from + " WHERE ";
    return head + date + " >= ?2 AND " + date + " < ?3" + where + " UNION ALL " + head + "((" + date + " > ?1 AND " +
           date + " < ?2) OR (" + date + " > ?3 AND " + date + " < ?4)) AND length(" + date + ") > 10" + where +
           " ORDER BY 1 DESC";
}

// The same rows as monthSelect, highest id first, without a sort of the
// rows: the ids of the month (and of the neighbouring days' timed dates)
// are read from the date index alone, and the documents are then met in id
// order through their rowids, so no sorter holds the month's rows.
// `from` is the table as `alias`, with any joins after it.
QByteArray monthByIdSelect(const QByteArray& columns, const QByteArray& table, const QByteArray& alias,
                           const QByteArray& joins)
{
    const QByteArray ids = "SELECT id FROM " + table + " WHERE ";
    return "SELECT " + columns + " FROM " + table + " " + alias + " " + joins + " WHERE " + alias + ".id IN (" + ids +
           "date >= ?2 AND date < ?3 UNION ALL " + ids +
           "((date > ?1 AND date < ?2) OR (date > ?3 AND date < ?4)) AND length(date) > 10) ORDER BY " + alias +
           ".id DESC";
}

// The month's candidates (as monthByIdSelect finds them) as their lowest
// and highest id and their count, from the date index alone.
QByteArray monthSpanSelect(const QByteArray& table)
{
    const QByteArray ids = "SELECT id FROM " + table + " WHERE ";
    return "SELECT min(id), max(id), count(*) FROM (" + ids + "date >= ?2 AND date < ?3 UNION ALL " + ids +
           "((date > ?1 AND date < ?2) OR (date > ?3 AND date < ?4)) AND length(date) > 10)";
}

// The same rows as monthByIdSelect, highest id first, read along the table
// down from id ?6 to id ?5 (the candidates' span): where a month's
// documents lie together, as a book saved day by day keeps them, the walk
// seeks no row by its id and makes no set of the ids. The date terms are
// the candidates' own, kept off the date index (+).
QByteArray monthSpanWalk(const QByteArray& columns, const QByteArray& table, const QByteArray& alias,
                         const QByteArray& joins)
{
    const QByteArray date = "+" + alias + ".date";
    return "SELECT " + columns + " FROM " + table + " " + alias + " " + joins + " WHERE " + alias + ".id >= ?5 AND " +
           alias + ".id <= ?6 AND ((" + date + " >= ?2 AND " + date + " < ?3) OR (((" + date + " > ?1 AND " + date +
           " < ?2) OR (" + date + " > ?3 AND " + date + " < ?4)) AND length(" + alias + ".date) > 10)) ORDER BY " +
           alias + ".id DESC";
}

// Ids walked past per candidate, at most, for the walk along the table to
// be taken: more, and the rows of other months it steps over cost more than
// a seek per candidate.
constexpr quint64 kWalkedPerCandidate = 2;

QVariantList monthArgs(int month, int year)
{
    const QDate first(year, month, 1);
    const auto [from, to] = candidateRange(month, year);
    return {from, dayText(first), dayText(first.addMonths(1)), to};
}

QString tableOf(Register which)
{
    return which == Register::Sales ? QStringLiteral("sales") : QStringLiteral("purchases");
}

} // namespace

bool inPeriod(const QVariant& date, int month, int year)
{
    const QString text = date.isValid() && !date.isNull() ? date.toString() : QString();
    if (text.isEmpty())
        return false;
    // A plain business date, as the saves write it, needs no pattern.
    if (text.size() == 10) {
        if (const auto day = plainDateDigits(text))
            return day->isValid() && day->month() == month && day->year() == year;
    }
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[Tt ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,]\d+)?)?)?\s?([zZ]|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return false;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        return false;
    QDate inZone = day;
    if (m.hasCaptured(4)) {
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return false;
        const QString zone = m.captured(7);
        if (!zone.isEmpty()) {
            int offsetSeconds = 0;
            if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
                const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
                offsetSeconds = (digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt()) * 60;
                if (zone.startsWith(QLatin1Char('-')))
                    offsetSeconds = -offsetSeconds;
            }
            const QDateTime utc = QDateTime(day, time, Qt::UTC).addSecs(-offsetSeconds);
            inZone = utc.date();
        }
    }
    return inZone.month() == month && inZone.year() == year;
}

double amount(const QVariant& value)
{
    return Format::readNumber(value);
}

QString gstinOf(const QVariant& gstNo)
{
    if (!gstNo.isValid() || gstNo.isNull())
        return {};
    return gstNo.toString().trimmed();
}

QString partyName(const QVariant& name)
{
    if (!name.isValid() || name.isNull())
        return QStringLiteral("Unknown Party");
    return name.toString();
}

QString documentNumber(const Row& document)
{
    const QVariant invoice = document.value(QStringLiteral("invoice_no"));
    if (invoice.isValid() && !invoice.isNull())
        return invoice.toString();
    const QVariant voucher = document.value(QStringLiteral("voucher_no"));
    if (voucher.isValid() && !voucher.isNull())
        return voucher.toString();
    return QStringLiteral("-");
}

namespace {

// Whether a plain ten-byte yyyy-MM-dd text falls in the month; none for any
// other text.
std::optional<bool> plainInPeriod(QByteArrayView t, int month, int year)
{
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        int parts[3] = {0, 0, 0};
        constexpr int kFrom[3] = {0, 5, 8};
        constexpr int kCount[3] = {4, 2, 2};
        bool digits = true;
        for (int k = 0; k < 3 && digits; ++k) {
            for (int i = kFrom[k]; i < kFrom[k] + kCount[k]; ++i) {
                digits = digits && t[i] >= '0' && t[i] <= '9';
                parts[k] = parts[k] * 10 + (t[i] - '0');
            }
        }
        if (digits)
            return QDate::isValid(parts[0], parts[1], parts[2]) && parts[1] == month && parts[0] == year;
    }
    return std::nullopt;
}

// The party's GSTIN as gstinOf gives it: plain ASCII trimmed in place, any
// other value through QString.
struct Gstin {
    QByteArrayView plain;
    QString other;
    bool isPlain = true;
    bool isEmpty() const { return isPlain ? plain.isEmpty() : other.isEmpty(); }
    void appendTo(RowTable& table) const
    {
        if (isPlain)
            table.appendText(plain.data(), plain.size());
        else
            table.appendValue(other);
    }
};

// The current row of a month's read: each cell asked of the statement once,
// then read through its value (as RowCursor::copyTo reads it), each question
// answered as the general reading (inPeriod, amount, gstinOf) answers it.
class Cells {
public:
    static constexpr int kMost = 16;
    Cells(sqlite3_stmt* row, int count) : m_row(row)
    {
        Q_ASSERT(count <= kMost);
        for (int i = 0; i < count; ++i) {
            m_value[i] = sqlite3_column_value(row, i);
            m_type[i] = sqlite3_value_type(m_value[i]);
        }
    }
    int type(int column) const { return m_type[column]; }
    bool isNull(int column) const { return m_type[column] == SQLITE_NULL; }
    // The bytes of a text cell in place, valid until the next step.
    QByteArrayView text(int column) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(m_value[column]));
        return QByteArrayView(t, sqlite3_value_bytes(m_value[column]));
    }
    QVariant value(int column) const { return DatabaseHandle::valueAt(m_row, column); }

    // inPeriod of the stored date: a plain ten-byte yyyy-MM-dd text read in
    // place, any other value as inPeriod reads it.
    bool inPeriod(int column, int month, int year) const
    {
        const std::optional<bool> plain =
            m_type[column] == SQLITE_TEXT ? plainInPeriod(text(column), month, year) : std::nullopt;
        return plain ? *plain : TaxReturns::inPeriod(value(column), month, year);
    }
    // The stored amount to the paisa, as amount() reads it: a number as it
    // is, without a QVariant; null 0.
    Money money(int column) const
    {
        switch (m_type[column]) {
        case SQLITE_INTEGER: return Money::fromRupees(double(sqlite3_value_int64(m_value[column])));
        case SQLITE_FLOAT: return Money::fromStoredReal(sqlite3_value_double(m_value[column]));
        case SQLITE_NULL: return Money();
        default: return Money::fromRupees(TaxReturns::amount(value(column)));
        }
    }
    Gstin gstin(int column) const
    {
        Gstin g;
        if (isNull(column))
            return g;
        QByteArrayView t = m_type[column] == SQLITE_TEXT ? text(column) : QByteArrayView();
        if (m_type[column] != SQLITE_TEXT || !std::all_of(t.begin(), t.end(), [](char ch) { return uchar(ch) < 0x80; })) {
            g.isPlain = false;
            g.other = gstinOf(value(column));
            return g;
        }
        const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
        while (!t.isEmpty() && space(t.front()))
            t = t.sliced(1);
        while (!t.isEmpty() && space(t.back()))
            t.chop(1);
        g.plain = t;
        return g;
    }
    // The cell as queryRows keeps it.
    void copyTo(RowTable& table, int column) const
    {
        sqlite3_value* v = m_value[column];
        switch (m_type[column]) {
        case SQLITE_INTEGER: table.appendInteger(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: table.appendReal(sqlite3_value_double(v)); break;
        case SQLITE_TEXT: {
            const QByteArrayView t = text(column);
            table.appendText(t.data(), t.size());
            break;
        }
        case SQLITE_BLOB: table.appendBlob(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); break;
        default: table.appendNull();
        }
    }
    // A text cell as it stands, any other value as its text; `fallback` when null.
    void textOr(RowTable& table, int column, const char* fallback) const
    {
        if (isNull(column))
            table.appendText(fallback, qsizetype(qstrlen(fallback)));
        else if (m_type[column] == SQLITE_TEXT)
            copyTo(table, column);
        else
            table.appendValue(value(column).toString());
    }

private:
    sqlite3_stmt* m_row;
    sqlite3_value* m_value[kMost];
    int m_type[kMost];
};

} // namespace

namespace {

// The month's documents of a return: their own columns, then the party's
// id, name and GSTIN.
const QByteArray kReturnColumns = "d.id, d.account_id, d.date, d.invoice_no, d.voucher_no, d.subtotal, d.cgst_amount, "
                                  "d.sgst_amount, d.igst_amount, d.total_amount, a.name, a.gst_no";
const QByteArray kReturnJoin = "LEFT JOIN accounts a ON a.id = d.account_id";

// The statement of a return's read: the candidates' span walked along the
// table when they lie close together (kWalkedPerCandidate), else the
// candidates met by their ids; bound from ?1 to ?4 (monthArgs), the walk
// also its span as ?5 and ?6.
sqlite3_stmt* returnStatement(DatabaseHandle& db, Register which, const QVariantList& args)
{
    const int slot = which == Register::Sales ? 0 : 1;
    const QByteArray table = tableOf(which).toLatin1();
    thread_local std::array<QByteArray, 2> spans, walks, byIds;
    if (spans[slot].isEmpty()) {
        spans[slot] = monthSpanSelect(table);
        walks[slot] = monthSpanWalk(kReturnColumns, table, "d", kReturnJoin);
        byIds[slot] = monthByIdSelect(kReturnColumns, table, "d", kReturnJoin);
    }
    const auto bindMonth = [&args](sqlite3_stmt* st) {
        for (int i = 0; i < args.size(); ++i)
            LedgerWindow::bind(st, i + 1, args.at(i));
    };
    sqlite3_stmt* span = LedgerWindow::prepare(db, spans[slot]);
    bindMonth(span);
    std::optional<std::pair<qint64, qint64>> walk;
    RegisterPage::stepAll(db, span, [&walk](sqlite3_stmt* row) {
        const qint64 count = sqlite3_column_int64(row, 2);
        if (count == 0)
            return;
        const qint64 lowest = sqlite3_column_int64(row, 0), highest = sqlite3_column_int64(row, 1);
        // Ids are whole numbers: the span is their count and the ids between, never more.
        if (highest >= lowest && quint64(highest) - quint64(lowest) < quint64(count) * kWalkedPerCandidate)
            walk = std::pair{lowest, highest};
    });
    sqlite3_stmt* st = LedgerWindow::prepare(db, walk ? walks[slot] : byIds[slot]);
    bindMonth(st);
    if (walk) {
        sqlite3_bind_int64(st, 5, walk->first);
        sqlite3_bind_int64(st, 6, walk->second);
    }
    return st;
}

} // namespace

ReturnSummary loadReturn(DatabaseHandle& db, Register which, int month, int year)
{
    ReturnSummary summary;
    if (!db.tableExists(tableOf(which)))
        return summary;
    // The read's columns, and where each row's cells come from. A missing
    // party reads as nulls, shown as a party without a name or GSTIN is.
    enum { Id, Account, Date, Invoice, Voucher, Subtotal, Cgst, Sgst, Igst, Total, PartyName, PartyGst, kColumns };
    constexpr int kAmounts = 5; // Subtotal to Total
    static const QStringList names = QStringList{QStringLiteral("id"), QStringLiteral("account_id"),
                                                 QStringLiteral("date"), QStringLiteral("invoice_no"),
                                                 QStringLiteral("voucher_no")} +
                                     amountColumns() + QStringList{QStringLiteral("party_name"), QStringLiteral("gstin")};
    sqlite3_stmt* st = returnStatement(db, which, monthArgs(month, year));
    bool started = false;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        // The tables take their columns with the first document read.
        if (!started) {
            started = true;
            summary.registeredRows = RowTable(names);
            summary.unregisteredRows = RowTable(names);
            // Invoice numbers seldom repeat: held as met, without looking for repeats.
            for (RowTable* t : {&summary.registeredRows, &summary.unregisteredRows})
                for (int c : {int(Date), int(Invoice), int(Voucher), int(PartyName)})
                    t->holdTextsAsMet(c);
        }
        const Cells c(row, kColumns);
        if (!c.inPeriod(Date, month, year))
            return;
        const Gstin party = c.gstin(PartyGst);
        // Each amount to the paisa as it is read; the row keeps the same figure.
        Money amounts[kAmounts];
        for (int i = 0; i < kAmounts; ++i)
            amounts[i] = c.money(Subtotal + i);
        SectionTotals& section = party.isEmpty() ? summary.unregistered : summary.registered;
        section.taxable += amounts[0];
        section.tax += amounts[1] + amounts[2] + amounts[3];
        section.total += amounts[4];
        RowTable& rows = party.isEmpty() ? summary.unregisteredRows : summary.registeredRows;
        for (int i : {Id, Account, Date})
            c.copyTo(rows, i);
        // invoice_no, else voucher_no, else "-".
        c.textOr(rows, c.isNull(Invoice) ? Voucher : Invoice, "-");
        c.copyTo(rows, Voucher);
        for (const Money a : amounts)
            rows.appendReal(a.rupees());
        c.textOr(rows, PartyName, "Unknown Party");
        party.appendTo(rows);
    });
    return summary;
}

namespace {
// The part above 0; an invalid figure stays invalid (std::max would give 0).
Money aboveZero(Money m)
{
    return m.isValid() && m < Money() ? Money() : m;
}
} // namespace

Money Gstr3b::payable() const
{
    return aboveZero(netCgst()) + aboveZero(netSgst()) + aboveZero(netIgst());
}

Money Gstr3b::carriedForward() const
{
    return aboveZero(-netCgst()) + aboveZero(-netSgst()) + aboveZero(-netIgst());
}

namespace {
// The characters QString::trimmed() drops, for SQL's trim().
const QString kTrimmedChars = QStringLiteral(
    "char(32, 9, 10, 11, 12, 13, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, "
    "8232, 8233, 8239, 8287, 12288)");
constexpr qsizetype kMostSkippedDates = 1000;

// The row-by-row reading: only the columns the heads need, each figure taken
// to the paisa and added in paise as it is read.
void sumHeadsByRow(DatabaseHandle& db, const QString& table, int month, int year, bool registeredOnly, HeadSums& sums)
{
    const auto [from, to] = candidateRange(month, year);
    const QString party = registeredOnly
                              ? QStringLiteral(", a.id, a.gst_no FROM %1 d LEFT JOIN accounts a ON a.id = d.account_id ")
                              : QStringLiteral(" FROM %1 d ");
    forEachRow(db,
        (QStringLiteral("SELECT d.date, d.subtotal, d.cgst_amount, d.sgst_amount, d.igst_amount") + party +
         QStringLiteral("WHERE d.date >= ? AND d.date < ?"))
            .arg(table),
        {from, to}, [&](const RowCursor& s) {
            if (!inPeriod(s.value(0), month, year))
                return;
            if (registeredOnly && (s.isNull(5) || gstinOf(s.value(6)).isEmpty()))
                return;
            sums.taxable += Money::fromRupees(amount(s.value(1)));
            sums.cgst += Money::fromRupees(amount(s.value(2)));
            sums.sgst += Money::fromRupees(amount(s.value(3)));
            sums.igst += Money::fromRupees(amount(s.value(4)));
        });
}

// The same heads summed in SQL: each figure to the paisa as the row-by-row
// reading takes it, added as whole paise (kestro_sum_paise). Each distinct date
// text of the range is tested once, the sum runs from the first date of the
// period to the last, and any date between them outside the period is left
// out by value. False, with `sums` untouched, where too many dates fall
// outside.
bool sumHeadsInSql(DatabaseHandle& db, const QString& table, int month, int year, bool registeredOnly, HeadSums& sums)
{
    const auto [from, to] = candidateRange(month, year);
    struct Day {
        QByteArray text;
        bool in;
    };
    QList<Day> days;
    forEachRow(db, QStringLiteral("SELECT DISTINCT date FROM %1 WHERE date >= ? AND date < ?").arg(table), {from, to},
               [&](const RowCursor& c) { days.append({c.bytes(0).toByteArray(), inPeriod(c.value(0), month, year)}); });
    // Texts compare as SQL's BINARY collation does: bytes, then length.
    const QByteArray* first = nullptr;
    const QByteArray* last = nullptr;
    for (const Day& d : std::as_const(days)) {
        // Bound back as text, a date must come back as the same bytes.
        if (QString::fromUtf8(d.text).toUtf8() != d.text)
            return false;
        if (!d.in)
            continue;
        if (!first || d.text < *first)
            first = &d.text;
        if (!last || *last < d.text)
            last = &d.text;
    }
    if (!first) {
        sums = {};
        return true;
    }
    QVariantList args{QString::fromUtf8(*first), QString::fromUtf8(*last)};
    for (const Day& d : std::as_const(days))
        if (!d.in && *first < d.text && d.text < *last)
            args.append(QString::fromUtf8(d.text));
    if (args.size() - 2 > kMostSkippedDates)
        return false;
    QString sql = QStringLiteral(
        "SELECT kestro_sum_paise(d.subtotal), kestro_sum_paise(d.cgst_amount), kestro_sum_paise(d.sgst_amount), "
        "kestro_sum_paise(d.igst_amount) FROM %1 d ")
                      .arg(table);
    // CROSS JOIN keeps the documents the outer loop, as the LEFT JOIN of the row-by-row reading does.
    if (registeredOnly)
        sql += QStringLiteral("CROSS JOIN accounts a ON a.id = d.account_id ");
    sql += QStringLiteral("WHERE d.date >= ? AND d.date <= ?");
    if (args.size() > 2) {
        const QStringList marks(args.size() - 2, QStringLiteral("?"));
        sql += QStringLiteral(" AND d.date NOT IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    if (registeredOnly)
        sql += QStringLiteral(" AND trim(CAST(a.gst_no AS TEXT), %1) <> ''").arg(kTrimmedChars);
    sqlite3_stmt* st = LedgerWindow::prepare(db, sql.toUtf8());
    for (int i = 0; i < args.size(); ++i)
        LedgerWindow::bind(st, i + 1, args.at(i));
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        // A figure that is no amount leaves its head no amount.
        auto head = [row](int column) {
            return sqlite3_column_type(row, column) == SQLITE_NULL ? Money::invalid()
                                                                   : Money::fromPaise(sqlite3_column_int64(row, column));
        };
        sums = {head(0), head(1), head(2), head(3)};
    });
    return true;
}

void sumHeads(DatabaseHandle& db, Register which, int month, int year, bool registeredOnly, HeadSums& sums)
{
    const QString table = tableOf(which);
    if (!db.tableExists(table))
        return;
    if (!sumHeadsInSql(db, table, month, year, registeredOnly, sums))
        sumHeadsByRow(db, table, month, year, registeredOnly, sums);
}
} // namespace

Gstr3b loadGstr3b(DatabaseHandle& db, int month, int year)
{
    Gstr3b result;
    sumHeads(db, Register::Sales, month, year, false, result.outward);
    sumHeads(db, Register::Purchases, month, year, true, result.eligibleItc);
    return result;
}

bool hasEwayBill(const Row& sale)
{
    const QVariant number = sale.value(QStringLiteral("eway_bill_no"));
    return number.isValid() && !number.isNull() && !number.toString().trimmed().isEmpty();
}

EwayTracker loadEwayTracker(DatabaseHandle& db, int month, int year)
{
    EwayTracker tracker;
    if (!db.tableExists(QStringLiteral("sales")))
        return tracker;
    // The sale's own columns, then the party's and the state's names (null
    // when the party or its state is missing, shown the same way).
    enum { Id, Date, Account, Invoice, Voucher, Total, Eway, Vehicle, PartyName, State };
    static const QStringList names{QStringLiteral("id"),           QStringLiteral("date"),
                                   QStringLiteral("account_id"),   QStringLiteral("invoice_no"),
                                   QStringLiteral("voucher_no"),   QStringLiteral("total_amount"),
                                   QStringLiteral("eway_bill_no"), QStringLiteral("vehicle_no"),
                                   QStringLiteral("party_name"),   QStringLiteral("state_name")};
    tracker.rows = RowTable(names);
    // Invoice numbers and party names seldom repeat: held as met.
    for (int c : {int(Invoice), int(PartyName)})
        tracker.rows.holdTextsAsMet(c);
    // Numbers below the threshold stay in SQL; SQLite ranks every text and blob
    // above any number, so those come through to be read as amount() reads them.
    thread_local const QByteArray sql = monthSelect(
        "s.id, s.date, s.account_id, s.invoice_no, s.voucher_no, s.total_amount, s.eway_bill_no, s.vehicle_no, "
        "a.name, st.name",
        "sales s LEFT JOIN accounts a ON a.id = s.account_id LEFT JOIN states st ON st.id = a.state_id", "s",
        " AND s.total_amount >= " + QByteArray::number(kEwayThreshold));
    sqlite3_stmt* st = LedgerWindow::prepare(db, sql);
    const QVariantList args = monthArgs(month, year);
    for (int i = 0; i < args.size(); ++i)
        LedgerWindow::bind(st, i + 1, args.at(i));
    RowTable& rows = tracker.rows;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        const Cells c(row, State + 1);
        if (!c.inPeriod(Date, month, year) || TaxReturns::amount(c.value(Total)) < kEwayThreshold)
            return;
        for (int i : {Id, Date, Account})
            c.copyTo(rows, i);
        // invoice_no, else voucher_no, else "-".
        c.textOr(rows, c.isNull(Invoice) ? Voucher : Invoice, "-");
        for (int i : {Voucher, Total, Eway, Vehicle})
            c.copyTo(rows, i);
        c.textOr(rows, PartyName, "Unknown Party");
        c.textOr(rows, State, "Unknown State");
        if (c.gstin(Eway).isEmpty())
            ++tracker.pending;
        else
            ++tracker.completed;
    });
    tracker.required = int(tracker.rows.size());
    return tracker;
}

Row ewayRow(qint64 id, const QString& ewayBillNo, const QString& vehicleNo)
{
    const QString number = ewayBillNo.trimmed();
    const QString vehicle = vehicleNo.trimmed();
    return Row{{QStringLiteral("id"), id},
               {QStringLiteral("eway_bill_no"), number.isEmpty() ? QVariant() : QVariant(number)},
               {QStringLiteral("vehicle_no"), vehicle.isEmpty() ? QVariant() : QVariant(vehicle)}};
}

Outcome updateEway(DatabaseHandle& db, qint64 id, const QString& ewayBillNo, const QString& vehicleNo)
{
    Row row = ewayRow(id, ewayBillNo, vehicleNo);
    row.remove(QStringLiteral("id"));
    return Saving::save(db, QString(), QStringLiteral("E-Way Update Error: "), [&](DatabaseHandle& tx) {
        // The sale may have gone since the tracker was read.
        if (tx.updateRows(QStringLiteral("sales"), row, QStringLiteral("id = ?"), {id}) == 0)
            return Outcome::refused(QStringLiteral("Failed to update E-Way"));
        return Outcome::done(id, QStringLiteral("Saved successfully"));
    });
}

namespace {
double summed(const Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    if (!v.isValid() || v.isNull())
        return 0;
    double d = 0;
    if (v.typeId() == QMetaType::QString || !Format::tryReadNumber(v, &d))
        throw DatabaseError(QStringLiteral("%1 is not a number: %2").arg(column, v.toString()));
    return d;
}
} // namespace

MandiReturns loadMandiReturns(DatabaseHandle& db, int month, int year)
{
    // The range is LIKE 'yyyy-MM-%' written so that the (type, date) index serves it.
    const QString prefix = QStringLiteral("%1-%2-").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    const QString past = QStringLiteral("%1-%2.").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    enum { Subtotal = 3, MandiTax = 4, Total = 8, Columns = 11 };
    static const QStringList names{QStringLiteral("id"),          QStringLiteral("invoice_no"),
                                   QStringLiteral("date"),        QStringLiteral("subtotal"),
                                   QStringLiteral("mandi_tax_amount"), QStringLiteral("cgst_amount"),
                                   QStringLiteral("sgst_amount"), QStringLiteral("igst_amount"),
                                   QStringLiteral("total_amount"), QStringLiteral("farmer_name"),
                                   QStringLiteral("city_name")};
    MandiReturns result;
    result.rows = RowTable(names);
    // Bill numbers seldom repeat: held as met.
    result.rows.holdTextsAsMet(1);
    sqlite3_stmt* st = LedgerWindow::prepare(
        db, QByteArrayLiteral("SELECT t.id, t.invoice_no, t.date, t.subtotal, t.mandi_tax_amount, t.cgst_amount, "
                              "t.sgst_amount, t.igst_amount, t.total_amount, a.name AS farmer_name, a.city AS city_name "
                              "FROM transactions t LEFT JOIN accounts a ON a.id = t.account_id "
                              "WHERE t.type = 'Purchase' AND t.date >= ?1 AND t.date < ?2 "
                              "ORDER BY t.date DESC, t.id DESC"));
    LedgerWindow::bind(st, 1, prefix);
    LedgerWindow::bind(st, 2, past);
    RowTable& rows = result.rows;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        const RowCursor cursor(row);
        for (int c = 0; c < Columns; ++c)
            cursor.copyTo(rows, c);
        // A number is summed as read and a null adds nothing; any other value
        // as summed() reads it from the row (a row of maps is dear per bill).
        const auto add = [&](Money& sum, int column) {
            switch (sqlite3_column_type(row, column)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: sum += Money::fromRupees(double(sqlite3_column_int64(row, column))); break;
            case SQLITE_FLOAT:
                if (const double d = sqlite3_column_double(row, column); std::isfinite(d)) {
                    sum += Money::fromRupees(d);
                    break;
                }
                [[fallthrough]];
            default: sum += Money::fromRupees(summed(rows.row(rows.size() - 1), names.at(column)));
            }
        };
        add(result.totalGross, Subtotal);
        add(result.totalMandiTax, MandiTax);
        add(result.totalNetPayable, Total);
    });
    return result;
}

double jFormTax(const Row& row)
{
    return amount(row.value(QStringLiteral("cgst_amount"))) + amount(row.value(QStringLiteral("sgst_amount"))) +
           amount(row.value(QStringLiteral("igst_amount")));
}

QString monthItemText(int month)
{
    return Format::shortMonthName(month) + QStringLiteral(" - M") + QString::number(month);
}

QList<int> pickerYears(int currentYear)
{
    QList<int> years;
    for (int y = currentYear - 5; y <= currentYear + 4; ++y)
        years.append(y);
    return years;
}

} // namespace TaxReturns
