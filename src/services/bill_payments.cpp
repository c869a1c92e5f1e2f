/*
 * Records money paid against a stored bill, for sales and purchases alike, inside one Saving::save
 * transaction. The caller picks a PaymentKind, which supplies the texts and the debit or credit
 * side, and recordPayment does the rest. The bill is read and checked first; the new paid amount,
 * the voucher, its entry and the statement lines follow. The voucher's id ties these together, so
 * it must exist before the entry and the lines are built.
 */
#include "services/bill_payments.h"

#include "services/bounds.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/posting.h"
#include "services/saving.h"

using Documents::activeFinancialYearId;
using Documents::idOf;

namespace BillPayments {

// Built on the first call and kept until the program ends, so the returned reference may be held.
const PaymentKind& saleReceipt()
{
    // The values fill PaymentKind by position: a field added or moved there must be matched here
    // and in purchasePayment.
    static const PaymentKind kind{QStringLiteral("Receipt"), QStringLiteral("Receipt against "),
                                  QStringLiteral("Invoice"), QStringLiteral("Payment received for Sales Invoice #"),
                                  Posting::saleKind().name, false};
    return kind;
}

const PaymentKind& purchasePayment()
{
    static const PaymentKind kind{QStringLiteral("Payment"), QStringLiteral("Payment against "), QStringLiteral("Bill"),
                                  QStringLiteral("Payment recorded against Purchase Bill #"),
                                  Posting::purchaseKind().name, true};
    return kind;
}

Outcome recordPayment(DatabaseHandle& db, const PaymentKind& kind, qint64 documentId, Money paid, qint64 tenantId,
                      const QDate& today, const QString& method)
{
    // Zero and negative amounts are refused too; an empty text means there is nothing to refuse.
    const QString refusal = !Bounds::isAmount(paid) || paid <= Money() ? Bounds::invalidAmount() : QString();
    return Saving::save(db, refusal, QStringLiteral("Offline Payment Save Error: "), [&](DatabaseHandle& tx) {
        const Rows stored = tx.querySql(
            QStringLiteral("SELECT account_id, invoice_no, amount_paid FROM transactions WHERE id = ?"), {documentId});
        // A payment against a bill deleted meanwhile would leave a
        // statement line and a voucher against nothing.
        if (stored.isEmpty())
            throw DatabaseError(QStringLiteral("Exception: Document not found"));
        // Kept as the raw value so that it can be tested before Money reads it.
        const QVariant storedPaid = stored.first().value(QStringLiteral("amount_paid"));
        if (!Bounds::isStoredAmount(storedPaid))
            return Outcome::refused(Bounds::storedInvalid(QStringLiteral("amount paid")));
        // The sum is made here in paise, never as a sum of doubles in SQL.
        const Money paidAfter = Money::fromStored(storedPaid) + paid;
        // Two amounts within the bound can pass it together, so the sum is checked as well, still
        // ahead of the first write.
        Bounds::holdAmount(paidAfter, QStringLiteral("The amount paid on this bill"));
        const auto partyId = idOf(stored.first().value(QStringLiteral("account_id")));
        const QVariant party = partyId ? QVariant(*partyId) : QVariant();
        // The voucher's ref_no takes the value as stored, while the text form serves for joining
        // and for the empty test.
        const QVariant storedNo = stored.first().value(QStringLiteral("invoice_no"));
        const QString invoiceNo = storedNo.toString();
        // The voucher goes into the active financial year under the payment's day, whatever the
        // bill's own date.
        const qint64 year = activeFinancialYearId(tx);
        const QString date = Format::businessDate(today);

        Posting::Books books(tx, tenantId, year);
        tx.updateSql(QStringLiteral("UPDATE transactions SET amount_paid = ? WHERE id = ?"),
                     {paidAfter.rupees(), documentId});
        const qint64 voucherId = tx.insertRow(QStringLiteral("vouchers"),
                                              Row{
                                                  {QStringLiteral("tenant_id"), tenantId},
                                                  {QStringLiteral("financial_year_id"), year},
                                                  {QStringLiteral("branch_id"), 0},
                                                  {QStringLiteral("date"), date},
                                                  {QStringLiteral("type"), kind.refType},
                                                  {QStringLiteral("ref_no"), storedNo},
                                                  {QStringLiteral("narration"), kind.narrationPrefix + invoiceNo},
                                                  {QStringLiteral("posted_from"), kind.postedFrom},
                                              });
        if (partyId) {
            // With a party, a receipt of 500 gives one "Cr" entry of 500, and a purchase payment
            // of 500 one "Dr" entry.
            tx.insertRow(QStringLiteral("voucher_entries"),
                         Row{
                             {QStringLiteral("voucher_id"), voucherId},
                             {QStringLiteral("account_id"), party},
                             {QStringLiteral("type"), kind.partyDebited ? QStringLiteral("Dr") : QStringLiteral("Cr")},
                             {QStringLiteral("amount"), paid.rupees()},
                         });
        }
        // The party's line (none without a party) and the money's, which
        // reaches the money account of the method in any case. Both name the
        // voucher: the bill's number, day, party and amount may be another
        // bill's too, so only this names it.
        Posting::Line line;
        // Null when the bill has no party; the line is still filled, because postMoney needs it
        // too.
        line.accountId = party;
        (kind.partyDebited ? line.debit : line.credit) = paid;
        line.date = date;
        // A receipt for bill 42 reads "Receipt against 42", and one without a number "Receipt
        // against Invoice".
        line.particulars = kind.particularsPrefix + (invoiceNo.isEmpty() ? kind.unnumbered : invoiceNo);
        line.refType = kind.refType;
        // The line refers to the bill, not the voucher; the voucher is named in the note.
        line.refId = documentId;
        line.voucherType = kind.refType;
        line.voucherNo = invoiceNo;
        line.note = Posting::voucherNote(voucherId);
        books.post(line);
        books.postMoney(line, method);
        Outcome done = Outcome::done(voucherId);
        // Asked only after postMoney, which may have just made the money account.
        done.notice = Posting::madeNotice(books.madeAccounts());
        return done;
    });
}

} // namespace BillPayments
