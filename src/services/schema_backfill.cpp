#include "services/schema_backfill.h"

#include "services/documents.h"
#include "services/format.h"
#include "services/posting.h"

namespace Posting {

namespace {

// The khata's columns as every line below writes them.
const char* const kKhataInsert =
    "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, ref_type, "
    "ref_id, debit, credit, running_balance, balance_type) ";
// The amount column of a bill's money line and its vouchers' marker.
struct PaymentKindRef {
    const char* column;
    const char* postedFrom;
};

// The side of the joined account `a`.
const char* const kSideOfA = "CASE a.type WHEN 'Supplier' THEN 'Cr' ELSE 'Dr' END";

// Writes the khata lines a select makes, its %1 the side of its account `a`.
void insertKhataLines(DatabaseHandle& tx, const char* select, const QVariantList& values = {})
{
    tx.updateSql(QString::fromLatin1(kKhataInsert) + QString::fromLatin1(select).arg(QString::fromLatin1(kSideOfA)), values);
}

// The books' indexes that no statement below reads are made again after the
// bulk inserts: one sort each, not a million random inserts. Answers the
// ones dropped, with their definitions.
Rows dropUnreadBookIndexes(DatabaseHandle& tx)
{
    const Rows unread = tx.querySql(QStringLiteral(
        "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name IN ('ledgers', 'party_ledgers') "
        "AND sql IS NOT NULL AND name IN ('idx_ledgers_date', 'idx_ledgers_account', 'idx_ledgers_account_date', "
        "'idx_party_ledgers_account_date')"));
    for (const Row& index : unread)
        tx.execute(QStringLiteral("DROP INDEX main.\"%1\"").arg(index.value(QStringLiteral("name")).toString()));
    return unread;
}

// A stored document's total on its party, and what was settled at its save:
// the amount paid beside the receipts or payments that already have their
// lines.
void writeDocumentLines(DatabaseHandle& tx, const DocumentKind& kind)
{
    const int debited = kind.partyDebited ? 1 : 0;
    insertKhataLines(tx,
                     "SELECT t.tenant_id, 0, t.financial_year_id, t.account_id, t.date, ?1 || ' ' || IFNULL(t.invoice_no, ''), "
                     "t.type, t.id, CASE WHEN ?2 THEN round(IFNULL(t.total_amount, 0), 2) ELSE 0 END, "
                     "CASE WHEN ?2 THEN 0 ELSE round(IFNULL(t.total_amount, 0), 2) END, 0, %1 "
                     "FROM transactions t JOIN accounts a ON a.id = t.account_id WHERE t.type = ?3 "
                     "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = t.type AND p.ref_id = t.id) "
                     "ORDER BY t.id",
                     {kind.name, debited, kind.type});
    if (kind.settledType.isEmpty())
        return;
    // Under the reference of money settled at save, as a save writes it: a
    // later step matches the receipts' own lines to their vouchers.
    insertKhataLines(tx,
                     "SELECT t.tenant_id, 0, t.financial_year_id, t.account_id, t.date, ?1 || ' against ' || IFNULL(t.invoice_no, ''), "
                     "?4, t.id, CASE WHEN ?2 THEN 0 ELSE t.settled END, CASE WHEN ?2 THEN t.settled ELSE 0 END, 0, %1 "
                     "FROM (SELECT t.*, round(IFNULL(t.amount_paid, 0) - IFNULL(r.paid, 0), 2) AS settled "
                     "FROM transactions t LEFT JOIN (SELECT p.ref_id, SUM(CASE WHEN ?2 THEN p.credit ELSE p.debit END) AS paid "
                     "FROM party_ledgers p WHERE p.ref_type IN (?1, ?4) GROUP BY p.ref_id) r ON r.ref_id = t.id "
                     "WHERE t.type = ?3) t JOIN accounts a ON a.id = t.account_id "
                     "WHERE t.settled > 0 ORDER BY t.id",
                     {kind.settledType, debited, kind.type, atSaveRef(kind)});
}

// Manual vouchers, entry by entry, and job-work labour owed to the vendor.
void writeVoucherAndJobWorkLines(DatabaseHandle& tx)
{
    insertKhataLines(tx,
                     "SELECT v.tenant_id, 0, v.financial_year_id, e.account_id, v.date, "
                     "COALESCE(NULLIF(trim(v.narration), ''), IFNULL(v.type, 'Journal') || ' Voucher'), 'Voucher', v.id, "
                     "CASE e.type WHEN 'Dr' THEN round(e.amount, 2) ELSE 0 END, "
                     "CASE e.type WHEN 'Dr' THEN 0 ELSE round(e.amount, 2) END, 0, %1 "
                     "FROM vouchers v JOIN voucher_entries e ON e.voucher_id = v.id JOIN accounts a ON a.id = e.account_id "
                     "WHERE IFNULL(trim(v.posted_from), '') = '' "
                     "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = 'Voucher' AND p.ref_id = v.id) "
                     "ORDER BY v.id, e.id");
    insertKhataLines(tx,
                     "SELECT j.tenant_id, 0, NULL, j.account_id, j.date_sent, 'Job work labour ' || IFNULL(j.challan_no, ''), "
                     "'Job Work', j.id, 0, round(j.total_job_cost, 2), 0, %1 "
                     "FROM job_work_orders j JOIN accounts a ON a.id = j.account_id WHERE IFNULL(j.total_job_cost, 0) > 0 "
                     "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = 'Job Work' AND p.ref_id = j.id) "
                     "ORDER BY j.id");
}

// Whatever the lines do not explain stays as one dated line per account.
void writeAdjustmentLines(DatabaseHandle& tx, const QDate& today)
{
    insertKhataLines(tx,
                     "SELECT a.tenant_id, 0, ?2, a.id, ?1, 'Balance adjustment', 'Adjustment', 0, "
                     "CASE WHEN a.diff > 0 THEN a.diff ELSE 0 END, CASE WHEN a.diff < 0 THEN -a.diff ELSE 0 END, 0, %1 "
                     "FROM (SELECT a.*, round((CASE a.type WHEN 'Supplier' THEN -1 ELSE 1 END) * IFNULL(a.current_balance, 0) "
                     "- IFNULL(s.net, 0), 2) AS diff FROM accounts a LEFT JOIN (SELECT p.account_id, SUM(p.debit) - SUM(p.credit) "
                     "AS net FROM party_ledgers p WHERE p.ref_type IS NOT NULL GROUP BY p.account_id) s ON s.account_id = a.id) a "
                     "WHERE a.diff <> 0 ORDER BY a.id",
                     {Format::businessDate(today), Documents::activeFinancialYearId(tx)});
}

// The same reference, account, date and amounts: `a` and `b` are twins.
QString twinOf(const char* a, const char* b)
{
    return QStringLiteral("%1.ref_type = %2.ref_type AND %1.ref_id = %2.ref_id AND %1.account_id = %2.account_id "
                          "AND %1.date IS %2.date AND %1.debit IS %2.debit AND %1.credit IS %2.credit")
        .arg(QLatin1String(a), QLatin1String(b));
}

// The general ledger gains each khata line it does not hold yet: the n-th
// of a khata line's twins is copied when the ledger holds fewer than n of
// them. Its own lines, as interest postings, stay as they are. The ledger's
// lines are looked up in a copy of their keys, typed as the khata's columns
// (a reference kept as text compares as the khata's number), so the khata
// is read once in its own order and the ledger written as it is read.
void copyLinesToLedger(DatabaseHandle& tx)
{
    tx.execute(QStringLiteral("DROP TABLE IF EXISTS temp.kestro_ledger_twins"));
    tx.execute(QStringLiteral("CREATE TEMP TABLE kestro_ledger_twins (ref_type TEXT, ref_id INTEGER, account_id INTEGER, "
                              "date TEXT, debit REAL, credit REAL)"));
    tx.execute(QStringLiteral("INSERT INTO temp.kestro_ledger_twins SELECT ref_type, ref_id, account_id, date, debit, credit "
                              "FROM main.ledgers WHERE ref_type IS NOT NULL AND ref_id IS NOT NULL AND account_id IS NOT NULL"));
    tx.execute(QStringLiteral("CREATE INDEX temp.kestro_ledger_twins_key ON kestro_ledger_twins "
                              "(ref_type, ref_id, account_id, date, debit, credit)"));
    tx.updateSql(QStringLiteral(
        "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, voucher_no, ref_type, ref_id) "
        "SELECT p.tenant_id, p.account_id, p.date, p.particulars, "
        "CASE p.ref_type WHEN 'Sale' THEN ?1 WHEN 'Purchase' THEN ?2 WHEN 'Sale_Return' THEN ?3 WHEN 'Purchase_Return' THEN ?4 "
        "WHEN 'Voucher' THEN IFNULL(v.type, 'Journal') WHEN 'Receipt at Save' THEN 'Receipt' "
        "WHEN 'Payment at Save' THEN 'Payment' ELSE p.ref_type END, p.debit, p.credit, "
        "CASE WHEN p.ref_type = 'Voucher' THEN COALESCE(NULLIF(trim(v.ref_no), ''), CAST(p.ref_id AS TEXT)) "
        "WHEN p.ref_type = 'Job Work' THEN j.challan_no ELSE t.invoice_no END, p.ref_type, p.ref_id "
        "FROM party_ledgers p "
        "LEFT JOIN transactions t ON t.id = p.ref_id AND p.ref_type IN ('Sale', 'Purchase', 'Sale_Return', 'Purchase_Return', "
        "'Receipt', 'Payment', 'Receipt at Save', 'Payment at Save', 'Adjustment') "
        "LEFT JOIN vouchers v ON v.id = p.ref_id AND p.ref_type = 'Voucher' "
        "LEFT JOIN job_work_orders j ON j.id = p.ref_id AND p.ref_type = 'Job Work' "
        "WHERE p.ref_type IS NOT NULL "
        "AND (NOT EXISTS (SELECT 1 FROM temp.kestro_ledger_twins w WHERE %1) "
        "OR (SELECT COUNT(*) FROM temp.kestro_ledger_twins w WHERE %1) "
        "< (SELECT COUNT(*) FROM party_ledgers q WHERE %2 AND q.id <= p.id)) "
        "ORDER BY p.id").arg(twinOf("w", "p"), twinOf("q", "p")),
               {saleKind().name, purchaseKind().name, creditNoteKind().name, debitNoteKind().name});
    tx.execute(QStringLiteral("DROP TABLE temp.kestro_ledger_twins"));
}

} // namespace

void writeStoredLines(DatabaseHandle& tx, const QDate& today)
{
    const Rows unreadIndexes = dropUnreadBookIndexes(tx);
    for (const DocumentKind* kind : {&saleKind(), &purchaseKind(), &creditNoteKind(), &debitNoteKind()})
        writeDocumentLines(tx, *kind);
    writeVoucherAndJobWorkLines(tx);
    writeAdjustmentLines(tx, today);
    copyLinesToLedger(tx);
    for (const Row& index : unreadIndexes)
        tx.execute(index.value(QStringLiteral("sql")).toString());
}

void tellSettledApart(DatabaseHandle& tx)
{
    for (const DocumentKind* kind : {&saleKind(), &purchaseKind()}) {
        const PaymentKindRef pay = kind == &saleKind() ? PaymentKindRef{"credit", "Sales Invoice"}
                                                       : PaymentKindRef{"debit", "Purchase Bill"};
        for (const char* table : {"party_ledgers", "ledgers"}) {
            // A voucher names its bill by number only, and its entry names
            // the party, so each voucher entry speaks for one line of its
            // bill number, day, party and amount, whichever of the bills
            // sharing the number it belongs to. A save wrote its money
            // right after the bill's own line; a receipt recorded later
            // follows whatever was written before it. So the vouchers speak
            // first for the lines not written with their bill, newest
            // first, and the lines beyond their count are those of a save
            // (a bill saved on credit whose receipt came next is told by
            // its voucher).
            tx.updateSql(QStringLiteral(
                "UPDATE %1 SET ref_type = ?2 WHERE id IN (SELECT id FROM (SELECT p.id, "
                "ROW_NUMBER() OVER (PARTITION BY t.invoice_no, p.date, p.account_id, round(p.%2, 2) "
                "ORDER BY IFNULL((SELECT q.ref_type = ?4 AND q.ref_id IS p.ref_id FROM %1 q WHERE q.id < p.id "
                "ORDER BY q.id DESC LIMIT 1), 0), p.id DESC) AS k, "
                "IFNULL(c.n, 0) AS c FROM %1 p JOIN transactions t ON t.id = p.ref_id AND t.type = ?4 "
                "LEFT JOIN (SELECT v.date, v.ref_no, e.account_id, round(e.amount, 2) AS amount, COUNT(*) AS n "
                "FROM vouchers v JOIN voucher_entries e ON e.voucher_id = v.id WHERE v.type = ?1 AND v.posted_from = ?3 "
                "GROUP BY v.date, v.ref_no, e.account_id, round(e.amount, 2)) c "
                "ON c.date IS p.date AND c.ref_no IS t.invoice_no AND c.account_id IS p.account_id "
                "AND c.amount = round(p.%2, 2) WHERE p.ref_type = ?1) WHERE k > c)")
                             .arg(QLatin1String(table), QLatin1String(pay.column)),
                         {kind->settledType, atSaveRef(*kind), QString::fromLatin1(pay.postedFrom), kind->type});
        }
    }
}

} // namespace Posting
