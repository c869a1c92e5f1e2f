/*
 * Stores and lists weighbridge slips, farmer advances, empty-bag movements and brokerage through a
 * DatabaseHandle the caller passes in; between calls it keeps nothing but constant listings and
 * SQL texts. Going in, a form entry of typed texts is checked, turned into a Row and handed to
 * Saving together with the refusal text, where an empty text means nothing to refuse, and a
 * callback that writes it. Coming out, the registers are read a window at a time backwards from an
 * id, and entryFromRow turns a stored row back into form texts. Totals and bag balances are worked
 * out by SQL, whose column order the C++ readers depend on.
 */
#include "services/mandi_service.h"

#include "services/bounds.h"
#include "services/format.h"
#include "services/ledger_window.h"
#include "services/register_page.h"
#include "services/saving.h"
#include "services/stored_value.h"

#include <QHash>

#include <sqlite3.h>

#include <cmath>

namespace {

// Gives ids one text form so that they can be compared and hashed: a stored whole 7 becomes "7",
// the same text QString::number(7) gives in the lookups. A null or invalid value becomes an empty
// string.
QString idText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return Format::isWholeNumber(value) ? QString::number(value.toLongLong()) : Format::plain(value);
}

// The first row of each id text, so lookups follow "the first row whose id matches".
QHash<QString, Row> byId(const Rows& rows)
{
    QHash<QString, Row> out;
    out.reserve(rows.size());
    for (const Row& r : rows) {
        const QString key = idText(r.value(QStringLiteral("id")));
        // QHash::insert replaces the value of a key it already holds, so without this test the
        // last row of a repeated id would win.
        if (!out.contains(key))
            out.insert(key, r);
    }
    return out;
}

// Reads an id from a stored number or from text, so 12 and "12" both give 12. Null, or text that
// is no whole number within qint64, gives nullopt, which callers treat as no id chosen. The sign
// is not checked.
std::optional<qint64> readId(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = Format::plainOr(value).trimmed().toLongLong(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

// Reads a table that may not exist yet: its absence gives no rows instead of an SQL error. The
// three texts are spliced into the statement as they stand, so they must be fixed program text,
// and the order must bring its own leading space.
Rows tableOrEmpty(DatabaseHandle& db, const QString& table, const QString& columns, const QString& order)
{
    if (!db.tableExists(table))
        return {};
    return db.querySql(QStringLiteral("SELECT %1 FROM %2%3").arg(columns, table, order));
}

} // namespace

// ---- Weighbridge slips ------------------------------------------------------

double Weighbridge::netWeight(const QString& grossText, const QString& tareText)
{
    // Typed 5000 gross and 1200 tare give 3800. A tare equal to or above the gross gives 0, and so
    // does a difference that is infinite or NaN, so the result is never negative and can be stored
    // and compared without further tests.
    const double net = Bounds::typed(grossText) - Bounds::typed(tareText);
    return std::isfinite(net) && net > 0 ? net : 0.0;
}

// Returns the problem with one typed weight, or an empty string when it is acceptable. The sign is
// tested after quantityText has accepted the text, so its message takes precedence over the one
// for negative weights.
QString Weighbridge::weightText(const QString& text)
{
    if (const QString problem = Bounds::quantityText(text); !problem.isEmpty())
        return problem;
    return Bounds::typedAtSave(text) < 0 ? QString::fromUtf8(kNegativeWeight) : QString();
}

// Fills the slip form from a stored row or a register row. Date and time start at the present
// moment and are replaced as far as the row's own values can be read.
Weighbridge::SlipEntry Weighbridge::entryFromRow(const Row& slip, const QDateTime& now)
{
    SlipEntry e;
    e.slipNo = Format::plainOr(slip.value(QStringLiteral("slip_no")));
    e.vehicleNo = Format::plainOr(slip.value(QStringLiteral("vehicle_no")));
    e.gross = Format::plainOr(slip.value(QStringLiteral("gross_weight")), QStringLiteral("0"));
    e.tare = Format::plainOr(slip.value(QStringLiteral("tare_weight")), QStringLiteral("0"));
    e.date = now.date();
    // Seconds are dropped because the time is stored as HH:mm: 14:35:50 opens as 14:35.
    e.time = QTime(now.time().hour(), now.time().minute());
    const QString date = Format::plainOr(slip.value(QStringLiteral("date"))).trimmed();
    if (!date.isEmpty()) {
        // The first ten characters are the date, so a time of day following it does not spoil the
        // parse.
        const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
        e.date = d.isValid() ? d : now.date();
        // A readable date with no usable time opens at midnight rather than at the present time,
        // which would look like a recorded one. An unreadable date keeps both the present date and
        // time.
        e.time = d.isValid() ? QTime(0, 0) : e.time;
        // The picked time of day is kept beside the date; a register row
        // carries the stored one as picked_at (its date_time shows the date).
        const QString key = slip.contains(QStringLiteral("picked_at")) ? QStringLiteral("picked_at")
                                                                       : QStringLiteral("date_time");
        const QDateTime at =
            QDateTime::fromString(Format::plainOr(slip.value(key)).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
        // The time counts when its own day agrees with the slip's date. A slip dated the 5th with
        // a stored time of 14:30 on the 5th opens at 14:30; if the stored time belongs to the 6th,
        // it stays at 00:00.
        if (d.isValid() && at.isValid() && at.date() == d)
            e.time = at.time();
    }
    return e;
}

// Returns the first problem found, or an empty string when the slip may be saved. The weights are
// judged one by one before the net, so a bad weight is reported as such and not as a net that is
// not positive.
QString Weighbridge::checkSlip(const SlipEntry& entry)
{
    if (entry.vehicleNo.isEmpty())
        return QString::fromUtf8(kRequired);
    for (const QString& weight : {entry.gross, entry.tare}) {
        if (const QString problem = weightText(weight); !problem.isEmpty())
            return problem;
    }
    // Equal weights are refused as well: 1200 gross and 1200 tare give a net of 0.
    if (!(netWeight(entry.gross, entry.tare) > 0))
        return QString::fromUtf8(kNetNotPositive);
    return {};
}

// Builds the columns saveSlip writes. The net is worked out here from the two typed weights, so it
// cannot disagree with them.
Row Weighbridge::slipRow(const SlipEntry& entry, qint64 tenantId)
{
    // An invalid QTime formats as an empty string, which would leave date_time without the HH:mm
    // part that entryFromRow parses; midnight keeps the stored form whole.
    const QTime time = entry.time.isValid() ? entry.time : QTime(0, 0);
    return {
        {QStringLiteral("tenant_id"), tenantId},
        {QStringLiteral("slip_no"), entry.slipNo.trimmed()},
        {QStringLiteral("vehicle_no"), entry.vehicleNo.trimmed()},
        {QStringLiteral("date"), Format::businessDate(entry.date)},
        {QStringLiteral("date_time"),
         Format::businessDate(entry.date) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("gross_weight"), Bounds::typedAtSave(entry.gross)},
        {QStringLiteral("tare_weight"), Bounds::typedAtSave(entry.tare)},
        {QStringLiteral("net_weight"), netWeight(entry.gross, entry.tare)},
    };
}

// Inserts a new slip, or updates the one named by editId. An edit of a linked slip must still pass
// checkSlip with the weights on the form, although those weights are then left out of the update.
Outcome Weighbridge::saveSlip(DatabaseHandle& db, const SlipEntry& entry, std::optional<qint64> editId,
                              qint64 tenantId)
{
    Row row = slipRow(entry, tenantId);
    return Saving::save(db, checkSlip(entry), QStringLiteral("Weighbridge Slip Save Error: "), [&](DatabaseHandle& tx) {
        if (!editId)
            return Outcome::done(tx.insertRow(QStringLiteral("weighbridge_slips"), row), QString::fromUtf8(kSaved));
        // The link is read again here, just before the update, because the slip may have been
        // billed or deleted since the form was opened.
        const Rows stored = tx.querySql(
            QStringLiteral("SELECT transaction_id FROM weighbridge_slips WHERE id = ?"), {*editId});
        if (stored.isEmpty())
            return Outcome::refused(QString::fromUtf8(kMissing));
        // A column absent from the row is absent from the update and keeps its stored value. All
        // three weights go together: dropping the net alone would let gross and tare drift away
        // from it.
        if (isLinked(stored.first())) {
            // The bill took this net weight: the weights stay as billed.
            row.remove(QStringLiteral("gross_weight"));
            row.remove(QStringLiteral("tare_weight"));
            row.remove(QStringLiteral("net_weight"));
        }
        tx.updateRows(QStringLiteral("weighbridge_slips"), row, QStringLiteral("id = ?"), {*editId});
        return Outcome::done(*editId, QString::fromUtf8(kSaved));
    });
}

// No refusal can be given up front, since the answer depends on the stored row. The link is
// therefore looked up inside the callback: a slip that is gone and a slip held by a bill get
// different messages, and neither is deleted.
Outcome Weighbridge::deleteSlip(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), QStringLiteral("Weighbridge Slip Delete Error: "), [&](DatabaseHandle& tx) {
        const Rows stored =
            tx.querySql(QStringLiteral("SELECT transaction_id FROM weighbridge_slips WHERE id = ?"), {id});
        if (stored.isEmpty())
            return Outcome::refused(QString::fromUtf8(kMissing));
        if (isLinked(stored.first()))
            return Outcome::refused(QString::fromUtf8(kLinked));
        tx.deleteRows(QStringLiteral("weighbridge_slips"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id, QString::fromUtf8(kDeleted));
    });
}

namespace {

// Nothing writes a slip's invoice_no: a linked slip is named by its bill's number.
const RegisterPage::Listing& slipListing()
{
    // The date is shown under the name date_time, while the stored date_time travels as picked_at,
    // the key entryFromRow prefers. NULLIF turns a blank invoice_no into NULL so that COALESCE
    // moves on to the bill's number, and the LEFT JOIN keeps slips that have no bill.
    static const RegisterPage::Listing l{
        "SELECT w.id, w.slip_no, w.vehicle_no, w.date, w.date AS date_time, w.date_time AS picked_at, "
        "w.gross_weight, w.tare_weight, w.net_weight, "
        "w.transaction_id, COALESCE(NULLIF(TRIM(w.invoice_no), ''), t.invoice_no) AS invoice_no "
        "FROM weighbridge_slips w LEFT JOIN transactions t ON t.id = w.transaction_id WHERE 1",
        "w.id",
        {"w.slip_no", "w.vehicle_no"},
        {RegisterPage::textsMatching("weighbridge_search", "slip_no vehicle_no")}};
    return l;
}

} // namespace

RegisterPage::Window Weighbridge::loadSlipsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                                int limit)
{
    return RegisterPage::read(db, slipListing(), search, beforeId, limit);
}

// A slip is linked as soon as transaction_id holds any value. Whether that bill still exists is
// not looked up, so a slip whose bill is gone stays locked.
bool Weighbridge::isLinked(const Row& slip)
{
    const QVariant t = slip.value(QStringLiteral("transaction_id"));
    return t.isValid() && !t.isNull();
}

QString Weighbridge::lockBanner(const Row& slip)
{
    // A slip billed as INV-12 is announced as "Invoice INV-12"; with no number to show,
    // transaction 42 is announced as "Invoice #42". The row therefore needs transaction_id as well
    // as invoice_no.
    QString invoice = Format::plainOr(slip.value(QStringLiteral("invoice_no"))).trimmed();
    if (invoice.isEmpty()) // nothing writes invoice_no: name the bill by its id
        invoice = QStringLiteral("#") + idText(slip.value(QStringLiteral("transaction_id")));
    return QStringLiteral("Weights are locked because this slip is attached to Invoice %1.").arg(invoice);
}

// ---- Farmer advances --------------------------------------------------------

namespace {

// Lists the advances not yet cleared, with the farmer's name and phone. IS NOT also keeps rows
// whose status is NULL, which a plain <> would drop, and advanceRow writes no status. The order of
// the selected columns is relied on by appendAdvance and advanceTable.
const RegisterPage::Listing& advanceListing()
{
    static const RegisterPage::Listing l{
        "SELECT a.id, a.advance_date, a.principal_amount, a.interest_rate_monthly, "
        "CASE WHEN p.id IS NULL THEN 'Unknown Farmer' ELSE IFNULL(p.name, '') END, "
        "CASE WHEN p.id IS NULL THEN '' ELSE IFNULL(p.phone, '') END FROM farmer_advances a "
        "LEFT JOIN accounts p ON p.id = a.account_id "
        "WHERE a.status IS NOT 'Cleared'",
        "a.id",
        {"CASE WHEN p.id IS NULL THEN 'Unknown Farmer' ELSE IFNULL(p.name, '') END",
         "CASE WHEN p.id IS NULL THEN '' ELSE IFNULL(p.phone, '') END"},
        {"SELECT id FROM farmer_advances WHERE account_id IN "
         "(SELECT rowid FROM account_search WHERE account_search MATCH '{name phone} : ' || :match)",
         // An advance whose farmer is gone shows as "Unknown Farmer".
         "SELECT a.id FROM farmer_advances a WHERE kestro_contains('Unknown Farmer', ?2) "
         "AND NOT EXISTS (SELECT 1 FROM accounts p WHERE p.id = a.account_id)"}};
    return l;
}

// The first six names follow the columns of advanceListing, the last three the values
// appendAdvance works out. Cells are filled in sequence, so a change in any of the three places
// has to be made in all of them.
RowTable advanceTable()
{
    return RowTable({QStringLiteral("id"), QStringLiteral("advance_date"), QStringLiteral("principal_amount"),
                     QStringLiteral("interest_rate_monthly"), QStringLiteral("farmer_name"), QStringLiteral("phone"),
                     QStringLiteral("days_elapsed"), QStringLiteral("accrued_interest"), QStringLiteral("total_due")});
}

// The stored columns straight into the compact table, the interest worked out as each is read.
AdvanceInterest::Accrual appendAdvance(RowTable& rows, const RowCursor& c, AdvanceInterest::Accruer& accruer)
{
    // Positions in advanceListing's SELECT. A column added there and not here would shift the
    // values and charge interest on the wrong ones.
    enum { Id, Date, Principal, Rate, FarmerName, Phone };
    const AdvanceInterest::Accrual a = accruer.accrue(c.value(Principal), c.value(Rate), c.value(Date));
    for (int i = Id; i <= Phone; ++i)
        c.copyTo(rows, i);
    // These three complete the row begun by the copied columns, in the order advanceTable names
    // them: days, interest, then the sum due.
    rows.appendInteger(a.days);
    rows.appendReal(a.interest);
    rows.appendReal(a.due());
    return a;
}

} // namespace

RegisterPage::Window Advances::loadRegisterPage(DatabaseHandle& db, const QDateTime& now, const QString& search,
                                                std::optional<qint64> beforeId, int limit)
{
    // A limit of zero or less still reads one row. One more row than the window is requested, so
    // that the read itself tells whether older advances remain.
    const int window = qMax(1, limit);
    sqlite3_stmt* st = RegisterPage::prepareWindow(db, advanceListing(), search, beforeId, window + 1);
    RegisterPage::Window out{advanceTable()};
    // One accruer with one moment serves the whole window, so all its rows are charged up to the
    // same time.
    AdvanceInterest::Accruer accruer(now);
    int read = 0;
    RegisterPage::stepAll(db, st, [&](sqlite3_stmt* row) {
        // With a window of 50 the statement may yield 51 rows: the 51st sets the flag and is not
        // added to the table.
        if (++read > window)
            out.more = true;
        else
            appendAdvance(out.rows, RowCursor(row), accruer);
    });
    return out;
}

Advances::Totals Advances::loadTotals(DatabaseHandle& db, const QDateTime& now)
{
    // Interest is linear in principal x rate for one date: one row per date, not per advance.
    // Grouped by status too, the sums stream in the order of their covering index, unsorted.
    Totals totals;
    AdvanceInterest::Accruer accruer(now);
    // TOTAL answers 0.0 where SUM would answer NULL, and it adds in floating point, so large whole
    // amounts cannot overflow. The status filter is the one the register uses, which keeps the
    // totals in step with the rows listed.
    forEachRow(db,
               QStringLiteral("SELECT advance_date, TOTAL(principal_amount), TOTAL(principal_amount * interest_rate_monthly) "
                              "FROM farmer_advances WHERE status IS NOT 'Cleared' GROUP BY status, advance_date"),
               {}, [&](const RowCursor& c) {
                   // The summed products take the place of the rate on a principal of 1. For one
                   // date, 1000 at 1.5 and 2000 at 2 sum to 1500 + 4000 = 5500, and interest on 1
                   // at 5500 equals the interest of both advances together.
                   const AdvanceInterest::Accrual a = accruer.accrue(1.0, c.value(2), c.value(0));
                   totals.principal += c.value(1).toDouble();
                   totals.interest += a.interest;
               });
    return totals;
}

// Reads one advance whatever its status, cleared ones included. Unlike the register it returns all
// stored columns, among them account_id and notes, which entryFromRow needs to fill the form.
std::optional<Row> Advances::loadAdvance(DatabaseHandle& db, qint64 id)
{
    const Rows found = db.querySql(
        QStringLiteral("SELECT a.*, CASE WHEN p.id IS NULL THEN 'Unknown Farmer' ELSE IFNULL(p.name, '') END AS farmer_name "
                       "FROM farmer_advances a LEFT JOIN accounts p ON p.id = a.account_id WHERE a.id = ?"),
        {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// Clearing marks the advance and keeps its row; the status is what takes it out of the register
// and the totals.
Outcome Advances::clearAdvance(DatabaseHandle& db, qint64 id, const QDateTime& now)
{
    const Row cleared{{QStringLiteral("status"), QStringLiteral("Cleared")},
                      {QStringLiteral("cleared_date"), Format::isoTimestamp(now)}};
    return Saving::save(db, QString(), QStringLiteral("Advance Clear Error: "), [&](DatabaseHandle& tx) {
        // Zero updated rows means that no advance has this id, for instance because it was deleted
        // meanwhile, and this must not be reported as cleared.
        if (tx.updateRows(QStringLiteral("farmer_advances"), cleared, QStringLiteral("id = ?"), {id}) == 0)
            return Outcome::refused(QString::fromUtf8(kClearFailed));
        return Outcome::done(id, QString::fromUtf8(kCleared));
    });
}

// Fills the advance form from a row. The party's name comes from the accounts list, then from the
// row's own farmer_name, and is "Unknown" when both are missing or blank.
Advances::AdvanceEntry Advances::entryFromRow(const Row& registerRow, const Rows& accounts, const QDate& today)
{
    AdvanceEntry e;
    e.date = today;
    e.accountId = readId(registerRow.value(QStringLiteral("account_id")));
    if (e.accountId) {
        const QHash<QString, Row> parties = byId(accounts);
        // byId keys its rows by idText, so the number has to be turned into the same decimal text
        // to be found.
        const auto party = parties.constFind(QString::number(*e.accountId));
        if (party != parties.constEnd())
            e.partyName = party->value(QStringLiteral("name")).toString();
    }
    if (e.partyName.isEmpty()) {
        const QString fallback = Format::plainOr(registerRow.value(QStringLiteral("farmer_name")));
        e.partyName = fallback.isEmpty() ? QStringLiteral("Unknown") : fallback;
    }
    e.principal = Format::plainOr(registerRow.value(QStringLiteral("principal_amount")));
    e.rate = Format::plainOr(registerRow.value(QStringLiteral("interest_rate_monthly")), QStringLiteral("1.50"));
    e.notes = Format::plainOr(registerRow.value(QStringLiteral("notes")));
    const QDate d = QDate::fromString(Format::plainOr(registerRow.value(QStringLiteral("advance_date"))).trimmed().left(10),
                                      QStringLiteral("yyyy-MM-dd"));
    // A missing or unreadable date leaves today's date, set at the start.
    if (d.isValid())
        e.date = d;
    return e;
}

// Judges the two fields separately so that the form can show both problems at once; an empty text
// means the field is fine. The party is not judged here but in saveAdvance.
Advances::AdvanceProblems Advances::checkFields(const AdvanceEntry& entry)
{
    AdvanceProblems p;
    if (entry.principal.isEmpty())
        p.principal = QStringLiteral("Required");
    else
        p.principal = Bounds::amountText(entry.principal);
    if (entry.rate.isEmpty())
        p.rate = QStringLiteral("Req.");
    else
        p.rate = Bounds::rateText(entry.rate);
    return p;
}

Row Advances::advanceRow(const AdvanceEntry& entry, const QDateTime& now)
{
    // A blank rate is the usual 1.5% a month.
    const double rate = Format::readTyped(entry.rate).value_or(1.5);
    // The tenant is left out on purpose: saveAdvance adds it for a new advance, and an edit leaves
    // the stored one alone.
    return {
        {QStringLiteral("account_id"), StoredValue::idOrNull(entry.accountId)},
        {QStringLiteral("advance_date"), Format::businessDate(entry.date)},
        {QStringLiteral("principal_amount"), Bounds::typedAmountAtSave(entry.principal)},
        {QStringLiteral("interest_rate_monthly"), rate},
        {QStringLiteral("notes"), entry.notes.trimmed()},
        {QStringLiteral("financial_year_id"), 1},
        {QStringLiteral("created_at"), Format::isoTimestamp(now)},
    };
}

// Inserts or updates an advance after its own check of party and numbers, so it does not depend on
// checkFields having been called.
Outcome Advances::saveAdvance(DatabaseHandle& db, const AdvanceEntry& entry, std::optional<qint64> editId,
                              qint64 tenantId, const QDateTime& now)
{
    QString refusal;
    // A missing party is reported before the numbers are looked at. This holds for an edit too,
    // even though an edit does not write the party.
    if (!entry.accountId) {
        refusal = QString::fromUtf8(kSelectParty);
    } else {
        Bounds::Check typed;
        typed.amount(Bounds::typedAtSave(entry.principal)).rate(Bounds::typedAtSave(entry.rate));
        refusal = typed.problem();
    }
    Row row = advanceRow(entry, now);
    return Saving::save(db, refusal, QStringLiteral("Advance Save Error: "), [&](DatabaseHandle& tx) {
        if (!editId) {
            row.insert(QStringLiteral("tenant_id"), tenantId);
            return Outcome::done(tx.insertRow(QStringLiteral("farmer_advances"), row), QString::fromUtf8(kSaved));
        }
        // The party of an issued advance stays as issued.
        row.remove(QStringLiteral("account_id"));
        // An update that reaches no row means the advance has gone since the form was opened; the
        // user is told so, and no new row is made in its place.
        if (tx.updateRows(QStringLiteral("farmer_advances"), row, QStringLiteral("id = ?"), {*editId}) == 0)
            return Outcome::refused(QString::fromUtf8(kMissing));
        return Outcome::done(*editId, QString::fromUtf8(kSaved));
    });
}

// ---- Bardana ----------------------------------------------------------------

bool Bardana::isCommissionable(const QVariant& value)
{
    // On means a true boolean, the whole number 1 or exactly the text "1". Other values, such as
    // 2, the text "true" or null, mean off, in line with the comparison with 1 in the SQL below.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (Format::isWholeNumber(value))
        return value.toLongLong() == 1;
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("1");
    return false;
}

namespace {

// readBags and readNumber in SQL: stored integers and reals read natively,
// anything else through the program's own reader.
QByteArray bagsSql(const char* column)
{
    // The column name is placed in the SQL as written, so it must be a fixed column reference.
    // NULL has the type 'null' and therefore goes through kestro_bags too, like text and reals.
    return QByteArray("CASE typeof(") + column + ") WHEN 'integer' THEN " + column + " ELSE kestro_bags(" + column +
           ") END";
}

// Integers are cast to REAL so that bags times rate is a floating-point product, which cannot
// overflow as an integer one could. For an infinite rate the subtraction gives NaN, which SQLite
// holds as NULL; IIF takes that as false and answers 0.0.
QByteArray rateSql(const char* column)
{
    // x - x is 0 only for a finite real; readNumber reads infinity as 0.
    return QByteArray("CASE typeof(") + column + ") WHEN 'real' THEN IIF(" + column + " - " + column + " = 0, " +
           column + ", 0.0) WHEN 'integer' THEN CAST(" + column + " AS REAL) ELSE kestro_number(" + column + ") END";
}

// Names the party of a movement, the receiving one first: a movement with both accounts shows the
// one the bags were given to. A given account that no longer exists reads "Unknown Party" even
// when the other one is known, while an account without a name reads as blank. The query around it
// must supply the aliases t, g and r.
const QByteArray& bardanaPartySql()
{
    static const QByteArray sql =
        "CASE WHEN t.given_account_id IS NOT NULL THEN IFNULL(g.name, CASE WHEN g.id IS NULL THEN 'Unknown Party' ELSE '' END) "
        "WHEN r.id IS NOT NULL THEN IFNULL(r.name, '') ELSE 'Unknown Party' END";
    return sql;
}

// Keeps a deleted bag type ("Unknown Bag") apart from one whose name is NULL (blank). It needs
// bag_types joined as b with a LEFT JOIN.
const QByteArray& bardanaBagSql()
{
    static const QByteArray sql = "CASE WHEN b.id IS NULL THEN 'Unknown Bag' ELSE IFNULL(b.name, '') END";
    return sql;
}

// A totals statement's row: bags out, bags in, then the commission in rupees.
Bardana::Totals totalsFrom(sqlite3_stmt* st)
{
    // Bags in come first in Totals but second in the statement, hence column 1 before column 0.
    // SQLite reads a NULL column as 0, which covers sums over an empty table.
    return {sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 0), sqlite3_column_double(st, 2)};
}

} // namespace

// Tries three sources from cheapest to dearest: the stored totals row, a plain SUM over the
// movements, and a sum that converts each value. A later one runs when the earlier cannot vouch
// for its result.
Bardana::Totals Bardana::readTotals(DatabaseHandle& db)
{
    Totals totals;
    // The totals kept by the movements' triggers, while every movement is
    // summed there and no sum has overflowed.
    bool kept = false;
    // The conditions are part of the WHERE, so a totals row that cannot be used yields no row at
    // all and leaves kept false.
    RegisterPage::stepAll(
        db,
        RegisterPage::prepare(db, "SELECT bags_out, bags_in, commission_paise FROM bardana_totals WHERE id = 1 "
                                  "AND odd_count = 0 AND typeof(bags_out) = 'integer' AND typeof(bags_in) = 'integer' "
                                  "AND typeof(commission_paise) = 'integer'"),
        [&](sqlite3_stmt* st) {
            totals = totalsFrom(st);
            // The stored commission is in whole paise and replaces the value totalsFrom has just
            // taken over unscaled: 12345 becomes 123.45 rupees.
            totals.commission = double(sqlite3_column_int64(st, 2)) / 100.0;
            kept = true;
        });
    if (kept)
        return totals;
    // Whole counts and real rates, as the form stores them, add up as they
    // stand: SUM answers an integer only when every count was one, and MAX
    // answers a text or blob when any value is one (the column's type makes
    // any other number of the switch a whole one). Anything else is summed
    // again through the lenient readers, row by row.
    bool plain = false;
    try {
        RegisterPage::stepAll(
            db,
            LedgerWindow::prepare(db, "SELECT SUM(given_qty), SUM(received_qty), SUM(IIF(is_commissionable = 1, "
                                      "given_qty * commission_rate, 0.0)), MAX(commission_rate), MAX(is_commissionable) "
                                      "FROM bardana_tracking"),
            [&](sqlite3_stmt* st) {
                // NULL passes as whole because SUM gives it for a table without movements, whose
                // totals are then 0.
                auto whole = [st](int c) {
                    return sqlite3_column_type(st, c) == SQLITE_INTEGER || sqlite3_column_type(st, c) == SQLITE_NULL;
                };
                // SQLite sorts numbers below text and text below blobs, so a single text or blob
                // in the column surfaces as the MAX.
                auto numeric = [st](int c) {
                    return sqlite3_column_type(st, c) != SQLITE_TEXT && sqlite3_column_type(st, c) != SQLITE_BLOB;
                };
                totals = totalsFrom(st);
                // An infinite rate makes the sum infinite or NaN and forces the sum below, where
                // rateSql counts such a rate as 0.
                plain = whole(0) && whole(1) && numeric(3) && numeric(4) && std::isfinite(totals.commission);
            });
    } catch (const DatabaseError&) {
        // Any other database error lands here as well; if its cause persists, the next statement
        // fails in turn and that error reaches the caller.
        plain = false; // an integer overflow: the lenient sum below
    }
    if (plain)
        return totals;
    // The inner select converts each count once and names it o, i or c, so the sums outside work
    // on clean whole numbers. Whatever the plain attempt left in totals is overwritten.
    const QByteArray sql = "SELECT IFNULL(SUM(o), 0), IFNULL(SUM(i), 0), IFNULL(SUM(IIF(c = 1, o * " +
                           rateSql("commission_rate") + ", 0.0)), 0.0) FROM (SELECT " + bagsSql("given_qty") + " AS o, " +
                           bagsSql("received_qty") + " AS i, " + bagsSql("is_commissionable") +
                           " AS c, commission_rate FROM bardana_tracking)";
    RegisterPage::stepAll(db, LedgerWindow::prepare(db, sql), [&](sqlite3_stmt* st) { totals = totalsFrom(st); });
    return totals;
}

// Works out where the next, older window starts from the last row on screen. A row without a
// usable id or a whole balance gives nullopt, since no correct balance could be carried on from
// it.
std::optional<Bardana::From> Bardana::fromRow(const Row& lastShown)
{
    const std::optional<qint64> id = readId(lastShown.value(QStringLiteral("id")));
    if (!id)
        return std::nullopt;
    const QVariant balance = lastShown.value(QStringLiteral("running_balance"));
    // The step goes back over the row's own movement: a balance of 70 after 20 given and 5
    // received was 70 - 20 + 5 = 55 before it, and 55 is the balance the next older row must show.
    if (!Format::isWholeNumber(balance))
        return std::nullopt;
    // The row's own quantities are its whole counts as the window gave them.
    return From{*id, balance.toLongLong() - readBags(lastShown.value(QStringLiteral("given_qty")))
                         + readBags(lastShown.value(QStringLiteral("received_qty")))};
}

// Reads movements newest first, each with its running balance. The caller must pass a balance that
// belongs to the newest movement in range: the overall balance without beforeId, or the one
// fromRow gives for that id.
RegisterPage::RowsWindow Bardana::readLedgerWindow(DatabaseHandle& db, const QString& search, const From& from, int limit)
{
    // Each movement's balance is the balance where the window starts less the
    // movements between there and it, summed over the id range the window
    // spans (rows the search skips count too); the sum streams newest first,
    // so the read stops with the window.
    const QByteArray lowered = RegisterPage::loweredQuery(search);
    const QByteArray below = from.beforeId ? " WHERE t.id < ?1" : "";
    // The frame ends one row before the current one, so a row's own bags are not taken off its
    // balance. Starting from 100, the newest row shows 100; if it gave 30 and received none, the
    // next shows 70. For the first row the frame is empty and its SUM NULL, hence the IFNULL.
    QByteArray sql = "SELECT * FROM (SELECT t.id, t.date, " + bardanaPartySql() + " AS party_name, " + bardanaBagSql() +
                     " AS bag_name, t.bag_type, o AS given_qty, i AS received_qty, t.is_commissionable, "
                     "IIF(c = 1, o * " + rateSql("t.commission_rate") + ", 0.0) AS commission_amount, "
                     "?4 - IFNULL(SUM(o - i) OVER (ORDER BY t.id DESC ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) "
                     "AS running_balance "
                     "FROM (SELECT t.id, t.date, t.given_account_id, t.received_account_id, t.bag_type_id, t.bag_type, "
                     "t.is_commissionable, t.commission_rate, " + bagsSql("t.given_qty") + " AS o, " +
                     bagsSql("t.received_qty") + " AS i, " + bagsSql("t.is_commissionable") +
                     " AS c FROM bardana_tracking t" + below + ") t "
                     "LEFT JOIN accounts g ON g.id = t.given_account_id "
                     "LEFT JOIN accounts r ON r.id = t.received_account_id LEFT JOIN bag_types b ON b.id = t.bag_type_id)";
    // SQL applies a WHERE before the window functions of the same select. The filter therefore
    // stands outside the inner select; placed within it, hidden movements would drop out of the
    // balances.
    if (!lowered.isEmpty())
        sql += " WHERE kestro_contains(party_name, ?2) OR kestro_contains(bag_name, ?2)";
    // Rows leave the window function in its own order, newest first; an outer
    // ORDER BY would make SQLite read every movement before the first row.
    sql += " LIMIT ?3";
    sqlite3_stmt* st = LedgerWindow::prepare(db, sql);
    const int window = qMax(1, limit);
    // The row beyond the window is asked for to learn whether older movements remain.
    RegisterPage::bindWindow(st, lowered, from.beforeId, window + 1);
    // The starting balance is the parameter this statement has beyond id, search text and limit.
    sqlite3_bind_int64(st, 4, from.balance);
    return LedgerWindow::readWindow(
        db, st,
        {QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("party_name"), QStringLiteral("bag_name"),
         QStringLiteral("bag_type"), QStringLiteral("given_qty"), QStringLiteral("received_qty"),
         QStringLiteral("is_commissionable"), QStringLiteral("commission_amount"), QStringLiteral("running_balance")},
        window);
}

// Returns the stored columns unconverted, including the account ids, the bag type id and the rate,
// which the ledger window leaves out and entryFromRow needs.
std::optional<Row> Bardana::loadMovement(DatabaseHandle& db, qint64 id)
{
    const Rows found = db.querySql(QStringLiteral("SELECT * FROM bardana_tracking WHERE id = ?"), {id});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

Row Bardana::bagTypeRow(const QString& name, const QString& commissionText)
{
    return {{QStringLiteral("name"), name.trimmed()},
            {QStringLiteral("commission_rate"), Bounds::typedAtSave(commissionText)}};
}

Outcome Bardana::saveBagType(DatabaseHandle& db, const Row& row, std::optional<qint64> editId, qint64 tenantId)
{
    // A typed rate that is not a number reads NaN (bagTypeRow): never stored.
    const QString refusal = Bounds::isQuantity(row.value(QStringLiteral("commission_rate")).toDouble())
                                ? QString()
                                : Bounds::invalidRate();
    return Saving::save(db, refusal, QStringLiteral("Bag Type Save Error: "), [&](DatabaseHandle& tx) {
        // The tenant is set when the type is created; an edit writes the name and the rate and
        // leaves the owner as stored.
        if (!editId) {
            Row insert = row;
            insert.insert(QStringLiteral("tenant_id"), tenantId);
            return Outcome::done(tx.insertRow(QStringLiteral("bag_types"), insert), QStringLiteral("Bag Type Saved"));
        }
        if (tx.updateRows(QStringLiteral("bag_types"), row, QStringLiteral("id = ?"), {*editId}) == 0)
            return Outcome::refused(QStringLiteral("Bag type no longer exists"));
        return Outcome::done(*editId, QStringLiteral("Bag Type Saved"));
    });
}

Outcome Bardana::deleteBagType(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), QStringLiteral("Bag Type Delete Error: "), [&](DatabaseHandle& tx) {
        // One movement is enough to keep the type: without it the ledger would show that
        // movement's bags as "Unknown Bag". An id that matches no type passes this test and is
        // reported as deleted.
        const Rows used =
            tx.querySql(QStringLiteral("SELECT 1 FROM bardana_tracking WHERE bag_type_id = ? LIMIT 1"), {id});
        if (!used.isEmpty())
            return Outcome::refused(QString::fromUtf8(kBagTypeInUse));
        tx.deleteRows(QStringLiteral("bag_types"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id, QString::fromUtf8(kBagTypeDeleted));
    });
}

// Needs no correction of other rows: balances are worked out at each read, so the remaining
// movements show the right ones the next time the ledger is loaded.
Outcome Bardana::deleteMovement(DatabaseHandle& db, qint64 id)
{
    return Saving::remove(db, QString(), QStringLiteral("Bardana Delete Error: "), [&](DatabaseHandle& tx) {
        tx.deleteRows(QStringLiteral("bardana_tracking"), QStringLiteral("id = ?"), {id});
        return Outcome::done(id, QString::fromUtf8(kEntryDeleted));
    });
}

// Fills the movement form from a stored row: the received side becomes "from", the given side
// "to".
Bardana::MovementEntry Bardana::entryFromRow(const Row& registerRow, const Rows& accounts, const QDate& today)
{
    MovementEntry e;
    e.date = today;
    const QDate d = QDate::fromString(Format::plainOr(registerRow.value(QStringLiteral("date"))).trimmed(),
                                      QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        e.date = d;
    e.bagTypeId = readId(registerRow.value(QStringLiteral("bag_type_id")));
    const QHash<QString, Row> parties = byId(accounts);
    // No account leaves the name blank, whereas an account that is set but not in the list reads
    // "Unknown Party", so the user can tell an unused side from a lost party.
    auto nameOf = [&](const std::optional<qint64>& id) {
        if (!id)
            return QString();
        const auto party = parties.constFind(QString::number(*id));
        return party != parties.constEnd() ? party->value(QStringLiteral("name")).toString()
                                           : QStringLiteral("Unknown Party");
    };
    const qint64 in = readBags(registerRow.value(QStringLiteral("received_qty")));
    const qint64 out = readBags(registerRow.value(QStringLiteral("given_qty")));
    e.fromId = readId(registerRow.value(QStringLiteral("received_account_id")));
    e.fromName = nameOf(e.fromId);
    // A count of 0 becomes an empty field, which bagsText accepts when the form is saved again.
    e.receivedQty = in != 0 ? QString::number(in) : QString();
    e.toId = readId(registerRow.value(QStringLiteral("given_account_id")));
    e.toName = nameOf(e.toId);
    e.givenQty = out != 0 ? QString::number(out) : QString();
    e.commission = isCommissionable(registerRow.value(QStringLiteral("is_commissionable")));
    e.rate = Format::plainOr(registerRow.value(QStringLiteral("commission_rate")), QStringLiteral("0.00"));
    // A side is shown when it has a party or bags. With neither on both sides, the out side is
    // opened so that the form is not left without one; a row with just 10 bags received shows the
    // in side alone.
    e.showIn = e.fromId.has_value() || in != 0;
    e.showOut = e.toId.has_value() || out != 0 || !e.showIn;
    return e;
}

double Bardana::commissionTotal(const MovementEntry& entry)
{
    if (!entry.commission)
        return 0.0;
    return Bounds::typed(entry.givenQty) * Bounds::typed(entry.rate);
}

// Returns the rate text of the first bag type with this id. Nullopt means there is no such type,
// which differs from a type whose rate is blank.
std::optional<QString> Bardana::defaultRate(const Rows& bagTypes, qint64 bagTypeId)
{
    const QString key = QString::number(bagTypeId);
    for (const Row& b : bagTypes)
        if (idText(b.value(QStringLiteral("id"))) == key)
            return Format::plainOr(b.value(QStringLiteral("commission_rate")));
    return std::nullopt;
}

// "12" gives 12, while "12.5" and "abc" give 0. The conversion to qint64 comes after isQuantity
// has accepted the number, because converting a double outside the integer's range is undefined.
qint64 Bardana::typedBags(const QString& text)
{
    const std::optional<double> n = Format::readTyped(text);
    return n && *n == std::floor(*n) && Bounds::isQuantity(*n) ? qint64(*n) : 0;
}

// Applies the same test as typedBags, and the two must stay alike: a text accepted here but not
// there would be stored as 0 without a word. Blank is accepted because a movement may use one side
// alone.
QString Bardana::bagsText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> n = Format::readTyped(text);
    return n && *n == std::floor(*n) && Bounds::isQuantity(*n) ? QString() : Bounds::invalidQuantity();
}

QString Bardana::checkMovement(const MovementEntry& entry)
{
    if (!entry.bagTypeId)
        return QStringLiteral("Required");
    if (const QString problem = Bounds::rateText(entry.rate); !problem.isEmpty())
        return problem;
    for (const QString& bags : {entry.receivedQty, entry.givenQty}) {
        if (const QString problem = bagsText(bags); !problem.isEmpty())
            return problem;
    }
    // A side is complete with a party and more than zero bags, and one complete side is enough.
    // Ten bags received from a chosen party pass with the other side blank; ten bags with no party
    // do not.
    const bool inDone = entry.fromId && typedBags(entry.receivedQty) > 0;
    const bool outDone = entry.toId && typedBags(entry.givenQty) > 0;
    if (!inDone && !outDone)
        return QString::fromUtf8(kIncomplete);
    return {};
}

// Counts are stored as whole numbers and the switch as 1 or 0, the form readTotals can add up
// without converting row by row. An unused side is stored as a null account with 0 bags.
Row Bardana::movementRow(const MovementEntry& entry)
{
    return {
        {QStringLiteral("date"), Format::businessDate(entry.date)},
        {QStringLiteral("bag_type_id"), StoredValue::idOrNull(entry.bagTypeId)},
        {QStringLiteral("received_account_id"), StoredValue::idOrNull(entry.fromId)},
        {QStringLiteral("received_qty"), typedBags(entry.receivedQty)},
        {QStringLiteral("given_account_id"), StoredValue::idOrNull(entry.toId)},
        {QStringLiteral("given_qty"), typedBags(entry.givenQty)},
        {QStringLiteral("is_commissionable"), entry.commission ? 1 : 0},
        {QStringLiteral("commission_rate"), Bounds::typedAtSave(entry.rate)},
    };
}

Outcome Bardana::saveMovement(DatabaseHandle& db, const MovementEntry& entry, std::optional<qint64> editId,
                              qint64 tenantId)
{
    Row row = movementRow(entry);
    return Saving::save(db, checkMovement(entry), QStringLiteral("Bardana Save Error: "), [&](DatabaseHandle& tx) {
        if (!editId) {
            row.insert(QStringLiteral("tenant_id"), tenantId);
            return Outcome::done(tx.insertRow(QStringLiteral("bardana_tracking"), row), QString::fromUtf8(kSaved));
        }
        // An edit rewrites both parties, the bag type and the counts, unlike an advance, whose
        // party is fixed once issued.
        if (tx.updateRows(QStringLiteral("bardana_tracking"), row, QStringLiteral("id = ?"), {*editId}) == 0)
            return Outcome::refused(QStringLiteral("Entry no longer exists"));
        return Outcome::done(*editId, QString::fromUtf8(kSaved));
    });
}

// ---- Brokerage ----------------------------------------------------------------

bool Brokerage::isPayable(const Row& row)
{
    // Either sign is enough: the type "Payable", matched exactly, or a credit above 0 whatever the
    // type says.
    return row.value(QStringLiteral("type")).toString() == QLatin1String("Payable")
        || Format::readNumber(row.value(QStringLiteral("credit"))) > 0;
}

double Brokerage::amountOf(const Row& row)
{
    // A readable amount wins, even 0. Otherwise the side that isPayable picks supplies it: without
    // an amount, a credit of 250 gives 250, and a row that is not payable gives its debit.
    double amount = 0;
    if (Format::tryReadNumber(row.value(QStringLiteral("amount")), &amount))
        return amount;
    return Format::readNumber(row.value(isPayable(row) ? QStringLiteral("credit") : QStringLiteral("debit")));
}

namespace {

// The party and particulars in SQL, so that the search looks in them.
const RegisterPage::Listing& brokerageListing()
{
    // The notes win over the particulars whenever they are not NULL, so empty notes show as blank.
    // The searched expressions repeat the selected ones, so a search matches what the register
    // shows.
    static const RegisterPage::Listing l{
        "SELECT b.*, CASE WHEN a.id IS NULL THEN 'Unknown Party' ELSE IFNULL(a.name, '') END AS party_name, "
        "COALESCE(b.notes, b.particulars, '') AS particulars FROM brokerage b "
        "LEFT JOIN accounts a ON a.id = b.account_id WHERE 1",
        "b.id",
        {"CASE WHEN a.id IS NULL THEN 'Unknown Party' ELSE IFNULL(a.name, '') END",
         "COALESCE(b.notes, b.particulars, '')"},
        {RegisterPage::textsMatching("brokerage_search", "notes particulars"), RegisterPage::rowsOfParties("brokerage"),
         RegisterPage::rowsOfUnknownParties("brokerage", "1")}};
    return l;
}

} // namespace

RegisterPage::Window Brokerage::loadRegisterPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                                 int limit)
{
    return RegisterPage::read(db, brokerageListing(), search, beforeId, limit);
}

Rows Brokerage::loadParties(DatabaseHandle& db)
{
    return tableOrEmpty(db, QStringLiteral("accounts"), QStringLiteral("id, name, phone"), QStringLiteral(" ORDER BY id DESC"));
}

// Returns an empty text for an amount that may be posted. The checks go from blank to malformed to
// not positive, so the message names the most basic problem.
QString Brokerage::checkAmount(const QString& amountText)
{
    if (amountText.isEmpty())
        return QStringLiteral("Required");
    if (const QString problem = Bounds::amountText(amountText); !problem.isEmpty())
        return problem;
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative amounts.
    if (!(Bounds::typedAtSave(amountText) > 0))
        return QStringLiteral("Must be > 0");
    return {};
}

// The type is stored as the entry gives it, and isPayable later compares it letter for letter.
// Credit and debit are not written; amountOf reads the amount first.
Row Brokerage::brokerageRow(const BrokerageEntry& entry)
{
    return {
        {QStringLiteral("account_id"), StoredValue::idOrNull(entry.accountId)},
        {QStringLiteral("amount"), Bounds::typedAmountAtSave(entry.amount)},
        {QStringLiteral("date"), Format::businessDate(entry.date)},
        {QStringLiteral("type"), entry.type},
        {QStringLiteral("notes"), entry.notes.trimmed()},
    };
}

Outcome Brokerage::postBrokerage(DatabaseHandle& db, const BrokerageEntry& entry, qint64 tenantId)
{
    // A problem with the amount is reported before a missing party.
    QString refusal = checkAmount(entry.amount);
    if (refusal.isEmpty() && !entry.accountId)
        refusal = QString::fromUtf8(kSelectParty);
    Row row = brokerageRow(entry);
    // Posting always inserts, so the tenant goes into the row at once instead of in a branch for
    // new entries.
    row.insert(QStringLiteral("tenant_id"), tenantId);
    return Saving::save(db, refusal, QStringLiteral("Brokerage Post Error: "), [&](DatabaseHandle& tx) {
        return Outcome::done(tx.insertRow(QStringLiteral("brokerage"), row), QString::fromUtf8(kPosted));
    });
}
