#include "services/posting.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/purchase_service.h"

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
    const Rows found = m_tx.querySql(QStringLiteral("SELECT type FROM accounts WHERE id = ?"), {*account});
    // A line on an account that is gone would be a line nobody can see.
    if (found.isEmpty())
        return;
    const QString side = sideOfType(found.first().value(QStringLiteral("type")).toString());
    const Money move = side == QLatin1String("Cr") ? line.credit - line.debit : line.debit - line.credit;
    m_tx.updateSql(QStringLiteral("UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?"),
                   {move.rupees(), *account});
    m_tx.insertRow(QStringLiteral("party_ledgers"), Row{
                                                        {QStringLiteral("tenant_id"), m_tenantId},
                                                        {QStringLiteral("branch_id"), 0},
                                                        {QStringLiteral("financial_year_id"), year()},
                                                        {QStringLiteral("account_id"), *account},
                                                        {QStringLiteral("date"), line.date},
                                                        {QStringLiteral("particulars"), line.particulars},
                                                        {QStringLiteral("ref_type"), line.refType},
                                                        {QStringLiteral("ref_id"), line.refId},
                                                        {QStringLiteral("debit"), line.debit.rupees()},
                                                        {QStringLiteral("credit"), line.credit.rupees()},
                                                        {QStringLiteral("running_balance"), 0.0},
                                                        {QStringLiteral("balance_type"), side},
                                                    });
    m_tx.insertRow(QStringLiteral("ledgers"), Row{
                                                  {QStringLiteral("tenant_id"), m_tenantId},
                                                  {QStringLiteral("account_id"), *account},
                                                  {QStringLiteral("date"), line.date},
                                                  {QStringLiteral("particulars"), line.particulars},
                                                  {QStringLiteral("voucher_type"), line.voucherType},
                                                  {QStringLiteral("debit"), line.debit.rupees()},
                                                  {QStringLiteral("credit"), line.credit.rupees()},
                                                  {QStringLiteral("voucher_no"), line.voucherNo},
                                                  {QStringLiteral("ref_type"), line.refType},
                                                  {QStringLiteral("ref_id"), line.refId},
                                              });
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
        {QStringLiteral("subtotal"), figures.subtotal},
        {QStringLiteral("cgst_amount"), figures.gstBill ? figures.cgst : QVariant(0.0)},
        {QStringLiteral("sgst_amount"), figures.gstBill ? figures.sgst : QVariant(0.0)},
        {QStringLiteral("total_amount"), doc.total.rupees()},
        {QStringLiteral("amount_paid"), doc.settled.rupees()},
        {QStringLiteral("payment_method"), figures.paymentMethod},
    };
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
        id = tx.insertRow(QStringLiteral("transactions"), doc.header);
    }

    for (Row item : doc.items) {
        item.insert(QStringLiteral("transaction_id"), id);
        tx.insertRow(QStringLiteral("transaction_items"), item);
        if (const auto product = Documents::idOf(item.value(QStringLiteral("product_id"))))
            moveLineStock(tx, tenantId, kind, *product, Format::readNumber(item.value(QStringLiteral("quantity"))),
                          Format::readNumber(item.value(QStringLiteral("rate"))));
    }
    for (Row charge : doc.charges) {
        charge.insert(QStringLiteral("transaction_id"), id);
        tx.insertRow(QStringLiteral("transaction_charges"), charge);
    }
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

} // namespace Posting
