/*
 * Turns stored cheque rows into what the register and the form show, and the form's entries back
 * into rows to write. shownCheques fills a null status with "Pending", and isPending relies on
 * that: a raw row with a null status does not count as pending. entriesFrom and chequeRow are the
 * two directions through ChequeEntries, where the amount stays text until chequeRow parses it. No
 * state is kept between calls.
 */
#include "services/cheque_service.h"

#include "services/format.h"
#include "services/money.h"

#include <QHash>

namespace ChequeService {

Rows shownCheques(const Rows& cheques, const Rows& accounts)
{
    // Keyed by the id as text, so a numeric 7 in one row still matches "7" in the other.
    QHash<QString, QString> names;
    for (const Row& a : accounts) {
        const QString id = a.value(QStringLiteral("id")).toString();
        if (!names.contains(id)) // the first matching account wins
            names.insert(id, a.value(QStringLiteral("name")).toString());
    }
    Rows out;
    out.reserve(cheques.size());
    for (const Row& c : cheques) {
        Row r = c;
        const QString account = c.value(QStringLiteral("account_id")).toString();
        r.insert(QStringLiteral("party_name"), names.value(account, QStringLiteral("Unknown Party")));
        const QVariant status = c.value(QStringLiteral("status"));
        r.insert(QStringLiteral("status"), status.isNull() ? QStringLiteral("Pending") : status.toString());
        out.append(r);
    }
    return out;
}

QColor statusColor(const QString& status)
{
    const QString s = status.toLower();
    if (s == QLatin1String("cleared"))
        return QColor(0x10, 0xB9, 0x81);
    if (s == QLatin1String("bounced"))
        return QColor(0xEF, 0x44, 0x44);
    if (s == QLatin1String("returned"))
        return QColor(0x75, 0x75, 0x75);
    // Every other status lands here, "Pending" and unknown text alike.
    return QColor(0xF5, 0x9E, 0x0B);
}

bool isPending(const Row& cheque)
{
    // Case matters here, unlike in statusColor: "pending" gets the pending colour but answers
    // false.
    return cheque.value(QStringLiteral("status")).toString() == QLatin1String("Pending");
}

bool isSecurity(const QVariant& flag)
{
    if (flag.typeId() == QMetaType::Bool)
        return flag.toBool();
    if (flag.typeId() == QMetaType::QString)
        return flag.toString() == QLatin1String("1");
    // The whole-number test comes first because toLongLong alone would turn 1.2 into 1 and flag
    // the cheque.
    return Format::isWholeNumber(flag) && flag.toLongLong() == 1;
}

Rows bankAccounts(const Rows& accounts)
{
    Rows out;
    for (const Row& a : accounts)
        if (a.value(QStringLiteral("type")).toString() == QLatin1String("Bank"))
            out.append(a);
    return out;
}

ChequeEntries entriesFrom(const Row& c, const QDate& today)
{
    ChequeEntries e;
    e.issueDate = today;
    e.dueDate = today;
    bool ok = false;
    // A null or non-numeric account_id fails to parse and leaves accountId unset, so it can't pass
    // for account 0.
    const qint64 account = c.value(QStringLiteral("account_id")).toString().toLongLong(&ok);
    if (ok)
        e.accountId = account;
    const QVariant id = c.value(QStringLiteral("id"));
    if (!id.isNull())
        e.id = Format::readInt(id);
    const QVariant type = c.value(QStringLiteral("type"));
    e.type = type.isNull() ? QStringLiteral("Receivable") : type.toString();
    e.chequeNo = c.value(QStringLiteral("cheque_no")).toString();
    e.bankName = c.value(QStringLiteral("party_bank_name")).toString();
    e.notes = c.value(QStringLiteral("notes")).toString();
    const QVariant amount = c.value(QStringLiteral("amount"));
    // A null amount gives an empty field rather than a zero.
    e.amount = amount.isNull() ? QString() : Format::plain(amount);
    auto date = [&](const char* key, QDate* out) {
        const QVariant v = c.value(QLatin1String(key));
        if (v.isNull())
            return;
        // Only the first ten characters count, so "2026-03-14 09:26:53" reads as 2026-03-14. Text
        // that is no date becomes today, while a null returns earlier and keeps the today set at
        // the start.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        *out = d.isValid() ? d : today;
    };
    date("issue_date", &e.issueDate);
    date("due_date", &e.dueDate);
    e.securityOnly = isSecurity(c.value(QStringLiteral("is_security_only")));
    return e;
}

Row chequeRow(const ChequeEntries& e)
{
    // Status is left out, so saving the form names no change to it; clearanceRow and dishonourRow
    // carry that column. An unset id or account is omitted rather than sent as null.
    Row r;
    if (e.id)
        r.insert(QStringLiteral("id"), *e.id);
    if (e.accountId)
        r.insert(QStringLiteral("account_id"), *e.accountId);
    r.insert(QStringLiteral("type"), e.type);
    r.insert(QStringLiteral("cheque_no"), e.chequeNo.trimmed());
    r.insert(QStringLiteral("party_bank_name"), e.bankName.trimmed());
    // To the paisa, as a document's amounts are stored; the form refuses
    // text that is not a number before this.
    r.insert(QStringLiteral("amount"), roundToPaisa(Format::readTyped(e.amount).value_or(0.0)));
    r.insert(QStringLiteral("issue_date"), Format::businessDate(e.issueDate));
    r.insert(QStringLiteral("due_date"), Format::businessDate(e.dueDate));
    r.insert(QStringLiteral("is_security_only"), e.securityOnly ? 1 : 0);
    r.insert(QStringLiteral("notes"), e.notes.trimmed());
    return r;
}

Row clearanceRow(qint64 chequeId, qint64 bankAccountId, const QDate& clearedOn)
{
    return {{QStringLiteral("id"), chequeId},
            {QStringLiteral("status"), QStringLiteral("Cleared")},
            {QStringLiteral("our_bank_account_id"), bankAccountId},
            {QStringLiteral("cleared_on"), Format::businessDate(clearedOn)}};
}

Row dishonourRow(qint64 chequeId, const QString& answer)
{
    return {{QStringLiteral("id"), chequeId}, {QStringLiteral("status"), answer}};
}

QString amountText(const QVariant& amount)
{
    return Format::plain(amount);
}

} // namespace ChequeService
