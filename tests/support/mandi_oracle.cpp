/*
 * Reads the weighbridge, farmer advance, bardana and brokerage registers in full and tests single
 * rows against a search text. Most of the joining and the fallback names are done in SQL;
 * brokerage instead matches entries to parties in memory. Advances and bardana fill a RowTable
 * cell by cell, so the order of the append calls must follow the column names given when the table
 * is made, and their totals grow in the same pass. The searches share one helper that lowers the
 * stored value only, so callers must lower the search text first.
 */
#include "support/mandi_oracle.h"

#include "services/advance_interest.h"
#include "services/bag_count.h"
#include "services/format.h"

#include <QHash>

namespace {

// A value as the mandi screens showed it: reals in their shortest text.
QString mandiText(const QVariant& value)
{
    // Null gives empty text, so it can't match a search that has any text in it.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return Format::plain(value);
    return value.toString();
}

bool holdsLower(const QVariant& value, const QString& lowerText)
{
    return mandiText(value).toLower().contains(lowerText);
}

} // namespace

// ---- weighbridge --------------------------------------------------------

Rows WeighbridgeOracle::loadSlips(DatabaseHandle& db)
{
    // TRIM and NULLIF turn a blank slip invoice number into null, so COALESCE moves on to the
    // bill's: '  ' gives the bill's number, while ' 12 ' gives '12'.
    return queryRows(db, QStringLiteral("SELECT w.id, w.slip_no, w.vehicle_no, w.date, w.date AS date_time, "
                                        "w.date_time AS picked_at, w.gross_weight, w.tare_weight, w.net_weight, "
                                        "w.transaction_id, COALESCE(NULLIF(TRIM(w.invoice_no), ''), t.invoice_no) AS invoice_no "
                                        "FROM weighbridge_slips w LEFT JOIN transactions t ON t.id = w.transaction_id "
                                        "ORDER BY w.id DESC"))
        .toRows();
}

bool WeighbridgeOracle::matchesSearch(const Row& slip, const QString& lowerText)
{
    return lowerText.isEmpty() || holdsLower(slip.value(QStringLiteral("slip_no")), lowerText)
        || holdsLower(slip.value(QStringLiteral("vehicle_no")), lowerText);
}

// ---- farmer advances ----------------------------------------------------

AdvancesOracle::Register AdvancesOracle::loadRegister(DatabaseHandle& db, const QDateTime& now)
{
    // Nine columns: the first six are copied from the query, the last three are worked out per
    // row. A party that exists without a name shows empty text; only a missing party shows
    // "Unknown Farmer".
    Register reg{RowTable({QStringLiteral("id"), QStringLiteral("advance_date"), QStringLiteral("principal_amount"),
                           QStringLiteral("interest_rate_monthly"), QStringLiteral("farmer_name"), QStringLiteral("phone"),
                           QStringLiteral("days_elapsed"), QStringLiteral("accrued_interest"), QStringLiteral("total_due")}),
                 {}};
    AdvanceInterest::Accruer accruer(now);
    // IS NOT keeps advances whose status is null; with <> the comparison would be null and those
    // rows would drop out.
    forEachRow(db,
               QStringLiteral("SELECT a.id, a.advance_date, a.principal_amount, a.interest_rate_monthly, "
                              "CASE WHEN p.id IS NULL THEN 'Unknown Farmer' ELSE IFNULL(p.name, '') END, "
                              "CASE WHEN p.id IS NULL THEN '' ELSE IFNULL(p.phone, '') END FROM farmer_advances a "
                              "LEFT JOIN accounts p ON p.id = a.account_id "
                              "WHERE a.status IS NOT 'Cleared' ORDER BY a.id DESC"),
               {}, [&](const RowCursor& c) {
                   // id, date, principal, rate, farmer and phone as stored, then the interest to `now`.
                   const AdvanceInterest::Accrual a = accruer.accrue(c.value(2), c.value(3), c.value(1));
                   for (int column = 0; column < 6; ++column)
                       c.copyTo(reg.rows, column);
                   // These three appends complete the row begun by the six copies, in the order
                   // days_elapsed, accrued_interest, total_due.
                   reg.rows.appendInteger(a.days);
                   reg.rows.appendReal(a.interest);
                   reg.rows.appendReal(a.due());
                   reg.totals.principal += a.principal;
                   reg.totals.interest += a.interest;
               });
    return reg;
}

bool AdvancesOracle::matchesSearch(const Row& row, const QString& lowerText)
{
    return lowerText.isEmpty() || holdsLower(row.value(QStringLiteral("farmer_name")), lowerText)
        || holdsLower(row.value(QStringLiteral("phone")), lowerText);
}

// ---- bardana ------------------------------------------------------------

BardanaOracle::Ledger BardanaOracle::readLedger(DatabaseHandle& db)
{
    using Bardana::readBags;
    // Each row shows the bags out after its own movement, counted from the
    // oldest; the rows are read newest first, so the balance starts from the
    // total and steps back.
    qint64 balance = 0;
    // This first pass finds the balance after the newest movement. It must cover the same rows as
    // the second query, or each running balance would be off by the difference.
    forEachRow(db, QStringLiteral("SELECT given_qty, received_qty FROM bardana_tracking"), {},
               [&](const RowCursor& c) { balance += readBags(c.value(0)) - readBags(c.value(1)); });

    Ledger ledger{RowTable({QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("party_name"),
                            QStringLiteral("bag_name"), QStringLiteral("bag_type"), QStringLiteral("given_qty"),
                            QStringLiteral("received_qty"), QStringLiteral("is_commissionable"),
                            QStringLiteral("commission_amount"), QStringLiteral("running_balance")}),
                  {}};
    // Positions in the SELECT below, not in the table: Rate is read for the commission but has no
    // column of its own in the ledger.
    enum { Id, Date, PartyName, BagName, BagType, GivenQty, ReceivedQty, Commissionable, Rate };
    // A given account id that is set decides the party even when its account is gone: the row then
    // shows "Unknown Party" and doesn't turn to the received account.
    forEachRow(
        db,
        QStringLiteral(
            "SELECT t.id, t.date, "
            "CASE WHEN t.given_account_id IS NOT NULL THEN IFNULL(g.name, CASE WHEN g.id IS NULL THEN 'Unknown Party' ELSE '' END) "
            "WHEN r.id IS NOT NULL THEN IFNULL(r.name, '') ELSE 'Unknown Party' END, "
            "CASE WHEN b.id IS NULL THEN 'Unknown Bag' ELSE IFNULL(b.name, '') END, "
            "t.bag_type, t.given_qty, t.received_qty, t.is_commissionable, t.commission_rate "
            "FROM bardana_tracking t LEFT JOIN accounts g ON g.id = t.given_account_id "
            "LEFT JOIN accounts r ON r.id = t.received_account_id LEFT JOIN bag_types b ON b.id = t.bag_type_id "
            "ORDER BY t.id DESC"),
        {}, [&](const RowCursor& c) {
            const qint64 out = readBags(c.value(GivenQty));
            const qint64 in = readBags(c.value(ReceivedQty));
            // Commission counts the bags given out, not those received, and only when the flag
            // reads as 1: 10 bags out at a rate of 2.5 give 25.
            const double commission =
                readBags(c.value(Commissionable)) == 1 ? double(out) * Format::readNumber(c.value(Rate)) : 0.0;
            ledger.totals.in += in;
            ledger.totals.out += out;
            ledger.totals.commission += commission;
            for (int i = Id; i <= BagType; ++i)
                c.copyTo(ledger.rows, i);
            ledger.rows.appendInteger(out);
            ledger.rows.appendInteger(in);
            c.copyTo(ledger.rows, Commissionable);
            ledger.rows.appendReal(commission);
            ledger.rows.appendInteger(balance);
            // Stepping back comes after the balance is appended. With 10 out in the older movement
            // and 4 in for the newer, the total is 6: the newer row shows 6, then 6 - (0 - 4) = 10
            // goes to the older one.
            balance -= out - in;
        });
    return ledger;
}

BardanaOracle::Loaded BardanaOracle::loadLedger(DatabaseHandle& db)
{
    Loaded loaded;
    loaded.ledger = readLedger(db);
    loaded.bagTypes = db.querySql(QStringLiteral("SELECT * FROM bag_types ORDER BY id DESC"));
    loaded.accounts = Brokerage::loadParties(db);
    return loaded;
}

bool BardanaOracle::matchesSearch(const Row& row, const QString& lowerText)
{
    if (lowerText.isEmpty() || holdsLower(row.value(QStringLiteral("party_name")), lowerText))
        return true;
    const QVariant bag = row.value(QStringLiteral("bag_name"));
    // The stored type is searched only when bag_name is null or absent. Rows from readLedger
    // always carry a name, "Unknown Bag" or empty text at the least, so for them the type is not
    // searched.
    return holdsLower(bag.isValid() && !bag.isNull() ? bag : row.value(QStringLiteral("bag_type")), lowerText);
}

// ---- brokerage ----------------------------------------------------------

Rows BrokerageOracle::buildRows(const Rows& entries, const Rows& accounts)
{
    // An id as text, so that 7 and 7.0 name one party; the first row of each id wins.
    auto idText = [](const QVariant& value) {
        if (!value.isValid() || value.isNull())
            return QString();
        return Format::isWholeNumber(value) ? QString::number(value.toLongLong()) : Format::plain(value);
    };
    QHash<QString, QString> names; // filled from the last row back, so the first of an id stays
    // A later insert replaces an earlier one under the same key: with 7 = A listed before 7 = B, B
    // goes in first and A then overwrites it.
    for (auto it = accounts.crbegin(); it != accounts.crend(); ++it)
        names.insert(idText(it->value(QStringLiteral("id"))), it->value(QStringLiteral("name")).toString());
    Rows out;
    out.reserve(entries.size());
    for (const Row& e : entries) {
        Row row = e;
        const QVariant accountId = e.value(QStringLiteral("account_id"));
        const bool has = accountId.isValid() && !accountId.isNull();
        // An entry without an account id skips the lookup; otherwise its null key could meet an
        // account whose own id is null.
        const auto party = has ? names.constFind(idText(accountId)) : names.constEnd();
        row.insert(QStringLiteral("party_name"), party != names.constEnd() ? *party : QStringLiteral("Unknown Party"));
        const QVariant notes = e.value(QStringLiteral("notes"));
        const QVariant older = e.value(QStringLiteral("particulars"));
        // Notes win whenever they are not null, so empty notes still hide the older particulars.
        row.insert(QStringLiteral("particulars"), notes.isValid() && !notes.isNull() ? notes.toString()
                                                  : older.isValid() && !older.isNull() ? older.toString()
                                                                                       : QString());
        out.append(std::move(row));
    }
    return out;
}

Rows BrokerageOracle::loadRegister(DatabaseHandle& db, Rows* accountsOut)
{
    const Rows entries = db.querySql(QStringLiteral("SELECT * FROM brokerage ORDER BY id DESC"));
    const Rows accounts = Brokerage::loadParties(db);
    // The caller gets the same party list the names were taken from, without a second read; a null
    // pointer skips this.
    if (accountsOut)
        *accountsOut = accounts;
    return buildRows(entries, accounts);
}

bool BrokerageOracle::matchesSearch(const Row& row, const QString& lowerText)
{
    return lowerText.isEmpty() || holdsLower(row.value(QStringLiteral("party_name")), lowerText)
        || holdsLower(row.value(QStringLiteral("particulars")), lowerText);
}
