#include "services/posting.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/purchase_service.h"
#include "services/row_table.h"

#include <sqlite3.h>

namespace Posting {

namespace {

const QString kSupplier = QStringLiteral("Supplier");

Money readMoney(const QVariant& value)
{
    return Money::fromRupees(Format::readNumber(value));
}

} // namespace

QString sideOfType(const QString& type)
{
    return type == kSupplier ? QStringLiteral("Cr") : QStringLiteral("Dr");
}

Books::Books(DatabaseHandle& tx, qint64 tenantId, std::optional<qint64> financialYearId)
    : m_tx(tx), m_tenantId(tenantId), m_year(financialYearId)
{
}

qint64 Books::year()
{
    if (!m_year)
        m_year = Documents::activeFinancialYearId(m_tx);
    return *m_year;
}

void Books::post(const Line& line)
{
    const auto account = Documents::idOf(line.accountId);
    if (!account || (line.debit.isZero() && line.credit.isZero()))
        return;
    // The side is the type's, so the move and the side are read in one step.
    bool moved = false;
    QString type;
    forEachRow(m_tx,
               QStringLiteral("UPDATE accounts SET current_balance = round(current_balance + CASE type WHEN 'Supplier' "
                              "THEN ?2 - ?1 ELSE ?1 - ?2 END, 2) WHERE id = ?3 RETURNING type"),
               {line.debit.rupees(), line.credit.rupees(), *account}, [&](const RowCursor& r) {
                   moved = true;
                   type = r.value(0).toString();
               });
    // A line on an account that is gone would be a line nobody can see.
    if (!moved)
        return;
    const QString side = sideOfType(type);
    m_tx.updateSql(QStringLiteral("INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, "
                                  "particulars, ref_type, ref_id, debit, credit, running_balance, balance_type) "
                                  "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                   {m_tenantId, year(), *account, line.date, line.particulars, line.refType, line.refId,
                    line.debit.rupees(), line.credit.rupees(), side});
    m_tx.updateSql(QStringLiteral("INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, "
                                  "credit, voucher_no, ref_type, ref_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {m_tenantId, *account, line.date, line.particulars, line.voucherType, line.debit.rupees(),
                    line.credit.rupees(), line.voucherNo, line.refType, line.refId});
}

void Books::postSigned(Line line, Money debitLessCredit)
{
    line.debit = debitLessCredit > Money() ? debitLessCredit : Money();
    line.credit = debitLessCredit < Money() ? -debitLessCredit : Money();
    post(line);
}

QHash<qint64, Money> Books::takeOff(const QString& refType, qint64 refId)
{
    QHash<qint64, Money> taken;
    // The khata holds every line with its account; the ledger holds the same
    // lines, so its rows go by the same reference.
    const Rows lines = m_tx.querySql(
        QStringLiteral("SELECT p.account_id, p.debit, p.credit, a.type FROM party_ledgers p "
                       "LEFT JOIN accounts a ON a.id = p.account_id WHERE p.ref_type = ? AND p.ref_id = ?"),
        {refType, refId});
    for (const Row& l : lines) {
        const auto account = Documents::idOf(l.value(QStringLiteral("account_id")));
        if (!account)
            continue;
        const Money dc = readMoney(l.value(QStringLiteral("debit"))) - readMoney(l.value(QStringLiteral("credit")));
        const bool creditSide = sideOfType(l.value(QStringLiteral("type")).toString()) == QLatin1String("Cr");
        m_tx.updateSql(
            QStringLiteral("UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?"),
            {(creditSide ? dc : -dc).rupees(), *account});
        taken[*account] += dc;
    }
    m_tx.deleteRows(QStringLiteral("party_ledgers"), QStringLiteral("ref_type = ? AND ref_id = ?"), {refType, refId});
    m_tx.deleteRows(QStringLiteral("ledgers"), QStringLiteral("ref_type = ? AND ref_id = ?"), {refType, refId});
    return taken;
}

void Books::adjust(const QVariant& accountId, Money debitLessCredit, const QString& particulars, qint64 refId,
                   const QString& voucherNo)
{
    Line line;
    line.accountId = accountId;
    line.date = Format::businessDate(Clock::now().date());
    line.particulars = particulars;
    line.refType = QStringLiteral("Adjustment");
    line.refId = refId;
    line.voucherType = QStringLiteral("Adjustment");
    line.voucherNo = voucherNo;
    postSigned(line, debitLessCredit);
}

// ---- documents ---------------------------------------------------------

const DocumentKind& saleKind()
{
    static const DocumentKind kind{QStringLiteral("Sale"), QStringLiteral("Sales Invoice"), true,
                                   QStringLiteral("Receipt"), DocumentKind::Stock::OutInserting};
    return kind;
}

const DocumentKind& purchaseKind()
{
    static const DocumentKind kind{QStringLiteral("Purchase"), QStringLiteral("Purchase Bill"), false,
                                   QStringLiteral("Payment"), DocumentKind::Stock::InAveraged};
    return kind;
}

const DocumentKind& creditNoteKind()
{
    static const DocumentKind kind{QStringLiteral("Sale_Return"), QStringLiteral("Credit Note"), false, QString(),
                                   DocumentKind::Stock::InInserting};
    return kind;
}

const DocumentKind& debitNoteKind()
{
    static const DocumentKind kind{QStringLiteral("Purchase_Return"), QStringLiteral("Debit Note"), true, QString(),
                                   DocumentKind::Stock::OutExisting};
    return kind;
}

const DocumentKind* kindOfType(const QString& type)
{
    for (const DocumentKind* kind : {&saleKind(), &purchaseKind(), &creditNoteKind(), &debitNoteKind()}) {
        if (kind->type == type)
            return kind;
    }
    return nullptr;
}

namespace {

const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

bool goesOut(DocumentKind::Stock stock)
{
    return stock == DocumentKind::Stock::OutInserting || stock == DocumentKind::Stock::OutExisting;
}

void moveLineStock(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, qint64 productId, double quantity,
                   double rate)
{
    using Documents::MissingStock;
    switch (kind.stock) {
    case DocumentKind::Stock::OutInserting:
        Documents::moveStock(tx, tenantId, productId, -quantity, rate, MissingStock::Insert);
        break;
    case DocumentKind::Stock::OutExisting:
        Documents::moveStock(tx, tenantId, productId, -quantity, 0, MissingStock::Skip);
        break;
    case DocumentKind::Stock::InAveraged:
        PurchaseService::stockIn(tx, tenantId, productId, quantity, rate);
        break;
    case DocumentKind::Stock::InInserting:
        Documents::moveStock(tx, tenantId, productId, quantity, rate, MissingStock::Insert);
        break;
    }
}

// Puts the stored lines' goods back (existing stock rows only; an average
// cost stays as it is).
void undoStock(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, qint64 id)
{
    const double sign = goesOut(kind.stock) ? 1.0 : -1.0;
    const Rows lines = tx.querySql(
        QStringLiteral("SELECT product_id, quantity FROM transaction_items WHERE transaction_id = ? ORDER BY id"), {id});
    for (const Row& line : lines) {
        if (const auto product = Documents::idOf(line.value(QStringLiteral("product_id"))))
            Documents::moveStock(tx, tenantId, *product, sign * Format::readNumber(line.value(QStringLiteral("quantity"))),
                                 0, Documents::MissingStock::Skip);
    }
}

// The party's debit - credit that a stored document stands for: its total on
// its side, less the money settled on it.
Money storedDebitLessCredit(const DocumentKind& kind, const Row& stored)
{
    const Money unpaid = readMoney(stored.value(QStringLiteral("total_amount")))
                         - readMoney(stored.value(QStringLiteral("amount_paid")));
    return kind.partyDebited ? unpaid : -unpaid;
}

enum class Undo { Edit, Delete };

// Takes a stored document off the party: its lines (and the money settled
// on it) come off both books, and the balance moves by what the edit or the
// delete takes back: everything for an edit, for a delete only an unpaid
// part (an overpaid bill's excess stays). What the lines did not carry (a
// document of an earlier build) or what stays is written as a line of its own.
void undoParty(Books& books, const DocumentKind& kind, const Row& stored, qint64 id, Undo undo)
{
    const QVariant account = stored.value(QStringLiteral("account_id"));
    const auto accountId = Documents::idOf(account).value_or(0);
    Money taken = books.takeOff(kind.type, id).value(accountId);
    if (!kind.settledType.isEmpty())
        taken += books.takeOff(kind.settledType, id).value(accountId);
    const Money standing = storedDebitLessCredit(kind, stored);
    const Money unpaid = kind.partyDebited ? standing : -standing;
    const Money back = (undo == Undo::Edit || unpaid > Money()) ? -standing : Money();
    const Money left = back + taken;
    if (left.isZero())
        return;
    const QString number = stored.value(QStringLiteral("invoice_no")).toString();
    books.adjust(account, left,
                 (undo == Undo::Delete ? QStringLiteral("Left by deleted ") : QStringLiteral("Balance adjustment: "))
                     + kind.name + QLatin1Char(' ') + number,
                 id, number);
}

void postParty(Books& books, const Document& doc, qint64 id)
{
    const DocumentKind& kind = *doc.kind;
    Line line;
    line.accountId = doc.accountId;
    line.date = doc.date;
    line.particulars = kind.name + QLatin1Char(' ') + doc.number;
    line.refType = kind.type;
    line.refId = id;
    line.voucherType = kind.name;
    line.voucherNo = doc.number;
    (kind.partyDebited ? line.debit : line.credit) = doc.total;
    books.post(line);
    if (kind.settledType.isEmpty() || doc.settled.isZero())
        return;
    Line settled = line;
    settled.debit = settled.credit = Money();
    (kind.partyDebited ? settled.credit : settled.debit) = doc.settled;
    settled.particulars = kind.settledType + QStringLiteral(" against ") + doc.number;
    settled.refType = kind.settledType;
    settled.voucherType = kind.settledType;
    books.post(settled);
}

// The insert of a row of `table` with these columns (after `owner`, when
// given), its text made once per shape on this thread: a save writes the
// same few shapes again and again.
QString insertText(const QString& table, const QString& owner, const Row& row)
{
    struct Shape {
        QString table;
        QString owner;
        QStringList columns;
        QString sql;
    };
    thread_local QList<Shape> shapes;
    const auto sameColumns = [&](const QStringList& columns) {
        qsizetype i = 0;
        for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
            if (*it == owner)
                continue;
            if (i >= columns.size() || *it != columns.at(i++))
                return false;
        }
        return i == columns.size();
    };
    for (const Shape& shape : std::as_const(shapes))
        if (shape.table == table && shape.owner == owner && sameColumns(shape.columns))
            return shape.sql;
    Shape shape{table, owner, {}, {}};
    QStringList names, marks;
    if (!owner.isEmpty()) {
        names << DatabaseHandle::quoteName(owner);
        marks << QStringLiteral("?");
    }
    for (auto it = row.keyBegin(); it != row.keyEnd(); ++it) {
        if (*it == owner)
            continue;
        shape.columns << *it;
        names << DatabaseHandle::quoteName(*it);
        marks << QStringLiteral("?");
    }
    shape.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(DatabaseHandle::quoteName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (shapes.size() >= 32)
        shapes.removeFirst();
    shapes.append(shape);
    return shape.sql;
}

// Inserts a row as it stands, never copied: under `owner` = `ownerId` when
// an owner is given (a document's lines), the owner's own value in the row
// left out. Returns the new row's id.
qint64 insertAsGiven(DatabaseHandle& tx, const QString& table, const Row& row, const QString& owner = {},
                     qint64 ownerId = 0)
{
    QVariantList values;
    values.reserve(row.size() + 1);
    if (!owner.isEmpty())
        values << ownerId;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key() != owner)
            values << it.value();
    tx.updateSql(insertText(table, owner, row), values);
    return sqlite3_last_insert_rowid(tx.raw());
}

Rows storedHeader(DatabaseHandle& tx, qint64 id)
{
    return tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {id});
}

} // namespace

Row headerRow(const Document& doc, qint64 tenantId, qint64 financialYearId, const HeaderFigures& figures)
{
    return Row{
        {QStringLiteral("tenant_id"), tenantId},
        {QStringLiteral("financial_year_id"), financialYearId},
        {QStringLiteral("branch_id"), 0},
        {QStringLiteral("account_id"), doc.accountId},
        {QStringLiteral("type"), doc.kind->type},
        {QStringLiteral("date"), doc.date},
        {QStringLiteral("invoice_no"), doc.number},
        {QStringLiteral("is_gst_bill"), figures.gstBill ? 1 : 0},
        {QStringLiteral("subtotal"), figures.subtotal ? QVariant(figures.subtotal->rupees()) : QVariant()},
        {QStringLiteral("cgst_amount"), figures.gstBill ? figures.cgst.rupees() : 0.0},
        {QStringLiteral("sgst_amount"), figures.gstBill ? figures.sgst.rupees() : 0.0},
        {QStringLiteral("total_amount"), doc.total.rupees()},
        {QStringLiteral("amount_paid"), doc.settled.rupees()},
        {QStringLiteral("payment_method"), figures.paymentMethod},
    };
}

Document documentOf(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, const Documents::Totals& totals,
                    const Entered& entered)
{
    Document doc;
    doc.kind = &kind;
    const auto account = Documents::idOf(entered.accountId);
    doc.accountId = account ? QVariant(*account) : QVariant();
    doc.total = totals.grandTotal;
    doc.settled = entered.settled;
    doc.number = entered.number;
    doc.date = Format::businessDate(entered.date);
    doc.header = headerRow(doc, tenantId, Documents::activeFinancialYearId(tx),
                           {totals.subtotal, totals.cgst, totals.sgst, entered.gstBill, entered.paymentMethod});
    doc.items = Documents::itemRows(entered.items, totals, entered.gstBill);
    doc.charges = Documents::chargeRows(entered.charges);
    return doc;
}

QString editRefusal(DatabaseHandle& tx, qint64 id, const QStringList& types)
{
    const Rows stored = storedHeader(tx, id);
    if (stored.isEmpty() || (!types.isEmpty() && !types.contains(stored.first().value(QStringLiteral("type")).toString())))
        throw DatabaseError(kDocumentNotFound);
    return Documents::storedProblem(tx, stored.first(), id);
}

qint64 post(DatabaseHandle& tx, qint64 tenantId, const Document& doc, std::optional<qint64> replacing)
{
    const DocumentKind& kind = *doc.kind;
    const auto year = Documents::idOf(doc.header.value(QStringLiteral("financial_year_id")));
    Books books(tx, tenantId, year);
    qint64 id = 0;
    if (replacing) {
        id = *replacing;
        const Rows stored = storedHeader(tx, id);
        // Lines, stock and balance under a header that is gone would be
        // orphans nobody can see or delete.
        if (stored.isEmpty())
            throw DatabaseError(kDocumentNotFound);
        const DocumentKind* storedKind = kindOfType(stored.first().value(QStringLiteral("type")).toString());
        if (!storedKind)
            throw DatabaseError(kDocumentNotFound);
        undoParty(books, *storedKind, stored.first(), id, Undo::Edit);
        undoStock(tx, tenantId, *storedKind, id);
        tx.updateRows(QStringLiteral("transactions"), doc.header, QStringLiteral("id = ?"), {id});
        tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {id});
        tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {id});
    } else {
        id = insertAsGiven(tx, QStringLiteral("transactions"), doc.header);
    }

    const QString owner = QStringLiteral("transaction_id");
    for (const Row& item : doc.items) {
        insertAsGiven(tx, QStringLiteral("transaction_items"), item, owner, id);
        if (const auto product = Documents::idOf(item.value(QStringLiteral("product_id"))))
            moveLineStock(tx, tenantId, kind, *product, Format::readNumber(item.value(QStringLiteral("quantity"))),
                          Format::readNumber(item.value(QStringLiteral("rate"))));
    }
    for (const Row& charge : doc.charges)
        insertAsGiven(tx, QStringLiteral("transaction_charges"), charge, owner, id);
    postParty(books, doc, id);
    return id;
}

void remove(DatabaseHandle& tx, qint64 tenantId, const Row& stored, qint64 id)
{
    const DocumentKind* kind = kindOfType(stored.value(QStringLiteral("type")).toString());
    if (!kind)
        throw DatabaseError(kDocumentNotFound);
    Books books(tx, tenantId);
    undoParty(books, *kind, stored, id, Undo::Delete);
    undoStock(tx, tenantId, *kind, id);
    tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {id});
    tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {id});
    tx.deleteRows(QStringLiteral("transactions"), QStringLiteral("id = ?"), {id});
}

// ---- upgrade -----------------------------------------------------------

namespace {

// The khata's columns as every line below writes them.
const char* const kKhataInsert =
    "INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, account_id, date, particulars, ref_type, "
    "ref_id, debit, credit, running_balance, balance_type) ";
// The side of the joined account `a`.
const char* const kSideOfA = "CASE a.type WHEN 'Supplier' THEN 'Cr' ELSE 'Dr' END";

} // namespace

void writeStoredLines(DatabaseHandle& tx, const QDate& today)
{
    // The general ledger's indexes that no statement below reads are made
    // again after its bulk insert: one sort each, not a million random
    // inserts.
    const Rows laterIndexes = tx.querySql(QStringLiteral(
        "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = 'ledgers' AND sql IS NOT NULL "
        "AND name IN ('idx_ledgers_date', 'idx_ledgers_account')"));
    for (const Row& index : laterIndexes)
        tx.execute(QStringLiteral("DROP INDEX main.\"%1\"").arg(index.value(QStringLiteral("name")).toString()));
    const QString khata = QString::fromLatin1(kKhataInsert);
    const QString side = QString::fromLatin1(kSideOfA);
    for (const DocumentKind* kind : {&saleKind(), &purchaseKind(), &creditNoteKind(), &debitNoteKind()}) {
        const int debited = kind->partyDebited ? 1 : 0;
        // The document's total on its party.
        tx.updateSql(khata + QStringLiteral(
                       "SELECT t.tenant_id, 0, t.financial_year_id, t.account_id, t.date, ?1 || ' ' || IFNULL(t.invoice_no, ''), "
                       "t.type, t.id, CASE WHEN ?2 THEN round(IFNULL(t.total_amount, 0), 2) ELSE 0 END, "
                       "CASE WHEN ?2 THEN 0 ELSE round(IFNULL(t.total_amount, 0), 2) END, 0, %1 "
                       "FROM transactions t JOIN accounts a ON a.id = t.account_id WHERE t.type = ?3 "
                       "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = t.type AND p.ref_id = t.id) "
                       "ORDER BY t.id").arg(side),
                   {kind->name, debited, kind->type});
        if (kind->settledType.isEmpty())
            continue;
        // What was settled at save: the amount paid beside the receipts or
        // payments that already have their lines.
        tx.updateSql(khata + QStringLiteral(
                       "SELECT t.tenant_id, 0, t.financial_year_id, t.account_id, t.date, ?1 || ' against ' || IFNULL(t.invoice_no, ''), "
                       "?1, t.id, CASE WHEN ?2 THEN 0 ELSE t.settled END, CASE WHEN ?2 THEN t.settled ELSE 0 END, 0, %1 "
                       "FROM (SELECT t.*, round(IFNULL(t.amount_paid, 0) - IFNULL(r.paid, 0), 2) AS settled "
                       "FROM transactions t LEFT JOIN (SELECT p.ref_id, SUM(CASE WHEN ?2 THEN p.credit ELSE p.debit END) AS paid "
                       "FROM party_ledgers p WHERE p.ref_type = ?1 GROUP BY p.ref_id) r ON r.ref_id = t.id "
                       "WHERE t.type = ?3) t JOIN accounts a ON a.id = t.account_id "
                       "WHERE t.settled > 0 ORDER BY t.id").arg(side),
                   {kind->settledType, debited, kind->type});
    }
    // Manual vouchers, entry by entry.
    tx.updateSql(khata + QStringLiteral(
                   "SELECT v.tenant_id, 0, v.financial_year_id, e.account_id, v.date, "
                   "COALESCE(NULLIF(trim(v.narration), ''), IFNULL(v.type, 'Journal') || ' Voucher'), 'Voucher', v.id, "
                   "CASE e.type WHEN 'Dr' THEN round(e.amount, 2) ELSE 0 END, "
                   "CASE e.type WHEN 'Dr' THEN 0 ELSE round(e.amount, 2) END, 0, %1 "
                   "FROM vouchers v JOIN voucher_entries e ON e.voucher_id = v.id JOIN accounts a ON a.id = e.account_id "
                   "WHERE IFNULL(trim(v.posted_from), '') = '' "
                   "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = 'Voucher' AND p.ref_id = v.id) "
                   "ORDER BY v.id, e.id").arg(side));
    // Job-work labour owed to the vendor.
    tx.updateSql(khata + QStringLiteral(
                   "SELECT j.tenant_id, 0, NULL, j.account_id, j.date_sent, 'Job work labour ' || IFNULL(j.challan_no, ''), "
                   "'Job Work', j.id, 0, round(j.total_job_cost, 2), 0, %1 "
                   "FROM job_work_orders j JOIN accounts a ON a.id = j.account_id WHERE IFNULL(j.total_job_cost, 0) > 0 "
                   "AND NOT EXISTS (SELECT 1 FROM party_ledgers p WHERE p.ref_type = 'Job Work' AND p.ref_id = j.id) "
                   "ORDER BY j.id").arg(side));
    // Whatever the lines do not explain stays as one dated line per account.
    tx.updateSql(khata + QStringLiteral(
                   "SELECT a.tenant_id, 0, ?2, a.id, ?1, 'Balance adjustment', 'Adjustment', 0, "
                   "CASE WHEN a.diff > 0 THEN a.diff ELSE 0 END, CASE WHEN a.diff < 0 THEN -a.diff ELSE 0 END, 0, %1 "
                   "FROM (SELECT a.*, round((CASE a.type WHEN 'Supplier' THEN -1 ELSE 1 END) * IFNULL(a.current_balance, 0) "
                   "- IFNULL(s.net, 0), 2) AS diff FROM accounts a LEFT JOIN (SELECT p.account_id, SUM(p.debit) - SUM(p.credit) "
                   "AS net FROM party_ledgers p WHERE p.ref_type IS NOT NULL GROUP BY p.account_id) s ON s.account_id = a.id) a "
                   "WHERE a.diff <> 0 ORDER BY a.id").arg(side),
               {Format::businessDate(today), Documents::activeFinancialYearId(tx)});
    // The general ledger gains each khata line it does not hold yet (a twin
    // has the same reference, account, date and amounts); its own lines, as
    // interest postings, stay as they are.
    tx.updateSql(QStringLiteral(
        "INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, debit, credit, voucher_no, ref_type, ref_id) "
        "SELECT p.tenant_id, p.account_id, p.date, p.particulars, "
        "CASE p.ref_type WHEN 'Sale' THEN ?1 WHEN 'Purchase' THEN ?2 WHEN 'Sale_Return' THEN ?3 WHEN 'Purchase_Return' THEN ?4 "
        "WHEN 'Voucher' THEN IFNULL(v.type, 'Journal') ELSE p.ref_type END, p.debit, p.credit, "
        "CASE WHEN p.ref_type = 'Voucher' THEN COALESCE(NULLIF(trim(v.ref_no), ''), CAST(p.ref_id AS TEXT)) "
        "WHEN p.ref_type = 'Job Work' THEN j.challan_no ELSE t.invoice_no END, p.ref_type, p.ref_id "
        "FROM (SELECT p.*, ROW_NUMBER() OVER (PARTITION BY p.ref_type, p.ref_id, p.account_id, p.date, p.debit, p.credit "
        "ORDER BY p.id) AS k FROM party_ledgers p WHERE p.ref_type IS NOT NULL) p "
        "LEFT JOIN transactions t ON t.id = p.ref_id AND p.ref_type IN ('Sale', 'Purchase', 'Sale_Return', 'Purchase_Return', "
        "'Receipt', 'Payment', 'Adjustment') "
        "LEFT JOIN vouchers v ON v.id = p.ref_id AND p.ref_type = 'Voucher' "
        "LEFT JOIN job_work_orders j ON j.id = p.ref_id AND p.ref_type = 'Job Work' "
        "WHERE p.k > (SELECT COUNT(*) FROM ledgers l WHERE l.ref_type = p.ref_type AND l.ref_id = p.ref_id "
        "AND l.account_id = p.account_id AND l.date IS p.date AND l.debit IS p.debit AND l.credit IS p.credit) "
        "ORDER BY p.id"),
               {saleKind().name, purchaseKind().name, creditNoteKind().name, debitNoteKind().name});
    for (const Row& index : laterIndexes)
        tx.execute(index.value(QStringLiteral("sql")).toString());
}

} // namespace Posting
