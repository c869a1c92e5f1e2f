#include "services/posting.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/clock_stamps.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/kept_write.h"
#include "services/row_table.h"
#include "services/stock_moves.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace Posting {

namespace {

const QString kSupplier = QStringLiteral("Supplier");

// The condition of the lines of these references of one document, its
// values in `args`: one statement for them all, each reference an index seek.
// `table` names the lines' table in a join ("p."), empty when alone.
QString postingRefsWhere(const QStringList& refs, qint64 refId, QVariantList& args, const QString& table = {})
{
    args = {refId};
    QStringList marks;
    for (const QString& ref : refs) {
        args << ref;
        marks << QStringLiteral("?%1").arg(args.size());
    }
    return QStringLiteral("%1ref_type IN (%2) AND %1ref_id = ?1").arg(table, marks.join(QStringLiteral(", ")));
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

std::optional<QString> Books::move(qint64 account, Money debit, Money credit)
{
    // The side is the type's, so the move and the side are read in one step.
    // Kept prepared: every line of every save moves a balance.
    static const QString cr = sideOfType(kSupplier), dr = sideOfType(QString());
    std::optional<QString> side;
    QVariant balance;
    QString name;
    KeptWrite moved(m_tx, QByteArrayLiteral("UPDATE accounts SET current_balance = round(current_balance + CASE type "
                                            "WHEN 'Supplier' THEN ?2 - ?1 ELSE ?1 - ?2 END, 2) WHERE id = ?3 "
                                            "RETURNING type, current_balance, name"));
    moved.real(1, debit.rupees());
    moved.real(2, credit.rupees());
    moved.integer(3, account);
    moved.run([&](sqlite3_stmt* r) {
        // The type as its text reads: only the bytes "Supplier" read as a supplier.
        const int kind = sqlite3_column_type(r, 0);
        const bool supplier = (kind == SQLITE_TEXT || kind == SQLITE_BLOB)
                              && QByteArrayView(static_cast<const char*>(sqlite3_column_blob(r, 0)),
                                                sqlite3_column_bytes(r, 0)) == QByteArrayView("Supplier");
        side = supplier ? cr : dr;
        balance = DatabaseHandle::valueAt(r, 1);
        // The name only for the refusal below.
        if (!Bounds::isStoredAmount(balance))
            name = DatabaseHandle::valueAt(r, 2).toString();
    });
    // A balance beyond the bound could no longer be shown, undone or summed.
    if (side && !Bounds::isStoredAmount(balance))
        throw Bounds::Exceeded(Bounds::beyondAmount(QStringLiteral("The balance of ") + name));
    return side;
}

void Books::post(const Line& line)
{
    if (const auto account = Documents::idOf(line.accountId))
        postOn(*account, line);
}

bool Books::postOn(qint64 account, const Line& line)
{
    if (line.debit.isZero() && line.credit.isZero())
        return false;
    const std::optional<QString> side = move(account, line.debit, line.credit);
    // A line on an account that is gone would be a line nobody can see.
    if (!side)
        return false;
    // Both lines through kept statements, their values bound straight.
    const QByteArray date = line.date.toUtf8(), particulars = line.particulars.toUtf8(), refType = line.refType.toUtf8();
    KeptWrite khata(m_tx, QByteArrayLiteral("INSERT INTO party_ledgers (tenant_id, branch_id, financial_year_id, "
                                            "account_id, date, particulars, ref_type, ref_id, debit, credit, "
                                            "running_balance, balance_type) "
                                            "VALUES (?1, 0, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10)"));
    khata.integer(1, m_tenantId);
    khata.integer(2, year());
    khata.integer(3, account);
    khata.text(4, date);
    khata.text(5, particulars);
    khata.text(6, refType);
    khata.integer(7, line.refId);
    khata.real(8, line.debit.rupees());
    khata.real(9, line.credit.rupees());
    khata.text(10, *side);
    khata.run();
    KeptWrite ledger(m_tx, QByteArrayLiteral("INSERT INTO ledgers (tenant_id, account_id, date, particulars, voucher_type, "
                                             "debit, credit, voucher_no, ref_type, ref_id, notes) "
                                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    ledger.integer(1, m_tenantId);
    ledger.integer(2, account);
    ledger.text(3, date);
    ledger.text(4, particulars);
    ledger.text(5, line.voucherType);
    ledger.real(6, line.debit.rupees());
    ledger.real(7, line.credit.rupees());
    ledger.text(8, line.voucherNo);
    ledger.text(9, refType);
    ledger.integer(10, line.refId);
    if (line.note.isEmpty())
        ledger.null(11);
    else
        ledger.text(11, line.note);
    ledger.run();
    return true;
}

QHash<qint64, Money> Books::rewrite(std::optional<qint64> account, const Line& line)
{
    // Both books' lines of the reference in one read: exactly one pair when
    // each book holds exactly one.
    const Rows stored = m_tx.querySql(
        QStringLiteral("SELECT p.id, p.account_id, p.debit, p.credit, l.id AS ledger FROM party_ledgers p "
                       "JOIN ledgers l ON l.ref_type = ?1 AND l.ref_id = ?2 WHERE p.ref_type = ?1 AND p.ref_id = ?2 "
                       "LIMIT 2"),
        {line.refType, line.refId});
    // Not exactly one line in each book (none yet, or rows of older data),
    // or a line of no amount: taken off and written afresh.
    const bool inPlace = stored.size() == 1 && account && !(line.debit.isZero() && line.credit.isZero())
                         && Documents::idOf(stored.first().value(QStringLiteral("account_id")));
    QHash<qint64, Money> changed;
    if (!inPlace) {
        for (auto [taken, amount] : takeOff(line.refType, line.refId).asKeyValueRange())
            changed[taken] -= amount;
        if (account && postOn(*account, line))
            changed[*account] += line.debit - line.credit;
        return changed;
    }
    const Row& old = stored.first();
    const qint64 oldAccount = *Documents::idOf(old.value(QStringLiteral("account_id")));
    const Money oldDebit = Money::fromStored(old.value(QStringLiteral("debit")));
    const Money oldCredit = Money::fromStored(old.value(QStringLiteral("credit")));
    // The stored line's move comes off its account (debit and credit swapped).
    move(oldAccount, oldCredit, oldDebit);
    changed[oldAccount] -= oldDebit - oldCredit;
    const std::optional<QString> side = move(*account, line.debit, line.credit);
    if (!side) { // the new account is gone: the line goes with it
        m_tx.deleteRows(QStringLiteral("party_ledgers"), QStringLiteral("id = ?"), {old.value(QStringLiteral("id"))});
        m_tx.deleteRows(QStringLiteral("ledgers"), QStringLiteral("id = ?"), {old.value(QStringLiteral("ledger"))});
        return changed;
    }
    changed[*account] += line.debit - line.credit;
    m_tx.updateSql(QStringLiteral("UPDATE party_ledgers SET financial_year_id = ?, account_id = ?, date = ?, particulars = ?, "
                                  "debit = ?, credit = ?, balance_type = ? WHERE id = ?"),
                   {year(), *account, line.date, line.particulars, line.debit.rupees(), line.credit.rupees(), *side,
                    old.value(QStringLiteral("id"))});
    m_tx.updateSql(QStringLiteral("UPDATE ledgers SET account_id = ?, date = ?, particulars = ?, voucher_type = ?, debit = ?, "
                                  "credit = ?, voucher_no = ? WHERE id = ?"),
                   {*account, line.date, line.particulars, line.voucherType, line.debit.rupees(), line.credit.rupees(),
                    line.voucherNo, old.value(QStringLiteral("ledger"))});
    return changed;
}

std::optional<qint64> Books::moneyAccount(const QString& method)
{
    QString type, name, group;
    if (method == QLatin1String("Cash")) {
        type = QStringLiteral("Cash");
        name = QStringLiteral("Cash-in-Hand");
        group = QStringLiteral("Cash-in-Hand");
    } else if (method == QLatin1String("Bank") || method == QLatin1String("UPI")) {
        type = QStringLiteral("Bank");
        name = QStringLiteral("Bank Account");
        group = QStringLiteral("Bank Accounts");
    } else {
        return std::nullopt; // Credit (Udhar) moves no money
    }
    const Rows found = m_tx.querySql(QStringLiteral("SELECT id FROM accounts WHERE type = ? ORDER BY id LIMIT 1"), {type});
    if (!found.isEmpty())
        return found.first().value(QStringLiteral("id")).toLongLong();
    m_tx.updateSql(QStringLiteral("INSERT INTO accounts (tenant_id, name, type, account_group_id, current_balance, "
                                  "current_balance_type, created_at) VALUES (?, ?, ?, (SELECT id FROM account_groups "
                                  "WHERE name = ? ORDER BY id LIMIT 1), 0, 'Dr', ?)"),
                   {m_tenantId, name, type, group,
                    ClockStamps::valueFor(QStringLiteral("accounts"), QStringLiteral("created_at"))});
    m_made.append(name);
    return sqlite3_last_insert_rowid(m_tx.raw());
}

void Books::postMoney(const Line& partyLine, const QString& method)
{
    if (partyLine.debit.isZero() && partyLine.credit.isZero())
        return;
    const std::optional<qint64> account = moneyAccount(method);
    if (!account)
        return;
    // Money in from the party is a debit of the money account, money out a credit.
    Line money = partyLine;
    money.accountId = *account;
    money.debit = partyLine.credit;
    money.credit = partyLine.debit;
    money.refType = moneyRef(partyLine.refType);
    postOn(*account, money);
}

void Books::postSigned(Line line, Money debitLessCredit)
{
    line.debit = debitLessCredit > Money() ? debitLessCredit : Money();
    line.credit = debitLessCredit < Money() ? -debitLessCredit : Money();
    post(line);
}

QHash<qint64, Money> Books::takeOff(const QString& refType, qint64 refId)
{
    return takeOff(QStringList{refType}, refId);
}

QHash<qint64, Money> Books::takeOff(const QStringList& counted, qint64 refId, const QStringList& alsoOff)
{
    const QStringList refs = counted + alsoOff;
    QVariantList args;
    const QString among = postingRefsWhere(refs, refId, args);
    QHash<qint64, Money> taken;
    // Each account's lines come off its balance in one move: the sum of
    // their paise, rounded once, is what rounding after each line leaves.
    QHash<qint64, Money> moves;
    QList<qint64> accounts;
    // The khata holds every line with its account; the ledger holds the same
    // lines, so its rows go by the same references.
    forEachRow(m_tx,
               QStringLiteral("SELECT p.account_id, p.debit, p.credit, a.type, p.ref_type FROM party_ledgers p "
                              "LEFT JOIN accounts a ON a.id = p.account_id WHERE ")
                   + postingRefsWhere(refs, refId, args, QStringLiteral("p.")),
               args, [&](const RowCursor& l) {
                   const auto account = Documents::idOf(l.value(0));
                   if (!account)
                       return;
                   const Money dc = Money::fromStored(l.value(1)) - Money::fromStored(l.value(2));
                   const bool creditSide = sideOfType(l.value(3).toString()) == QLatin1String("Cr");
                   if (!moves.contains(*account))
                       accounts.append(*account);
                   moves[*account] += creditSide ? dc : -dc;
                   if (counted.contains(l.value(4).toString()))
                       taken[*account] += dc;
               });
    for (qint64 account : std::as_const(accounts))
        m_tx.updateSql(QStringLiteral("UPDATE accounts SET current_balance = round(current_balance + ?, 2) WHERE id = ?"),
                       {moves.value(account).rupees(), account});
    m_tx.deleteRows(QStringLiteral("party_ledgers"), among, args);
    m_tx.deleteRows(QStringLiteral("ledgers"), among, args);
    return taken;
}

void Books::adjust(const QVariant& accountId, Money debitLessCredit, const QString& particulars, qint64 refId,
                   const QString& voucherNo, const QString& note)
{
    Line line;
    line.accountId = accountId;
    line.date = Format::businessDate(Clock::now().date());
    line.particulars = particulars;
    line.refType = QStringLiteral("Adjustment");
    line.refId = refId;
    line.voucherType = QStringLiteral("Adjustment");
    line.voucherNo = voucherNo;
    line.note = note;
    postSigned(line, debitLessCredit);
}

// ---- documents ---------------------------------------------------------

QString moneyRef(const QString& partyRef)
{
    return partyRef + QStringLiteral(" (Money)");
}

QString voucherNote(qint64 voucher)
{
    return QString::number(voucher);
}

QString keptNote(const QList<qint64>& vouchers)
{
    QStringList ids;
    for (qint64 v : vouchers)
        ids << voucherNote(v);
    return ids.join(QLatin1Char(' '));
}

QList<qint64> notedVouchers(const QVariant& note)
{
    QList<qint64> ids;
    const QStringList parts = note.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (!ok || id <= 0)
            return {};
        ids << id;
    }
    return ids;
}

QString madeNotice(const QStringList& made)
{
    if (made.isEmpty())
        return {};
    return (made.size() == 1 ? QStringLiteral("The account %1 was made to hold this money.")
                             : QStringLiteral("The accounts %1 were made to hold this money."))
        .arg(made.join(QStringLiteral(" and ")));
}

QString atSaveRef(const DocumentKind& kind)
{
    return kind.settledType + QStringLiteral(" at Save");
}

QString atEditRef(const DocumentKind& kind)
{
    return kind.settledType + QStringLiteral(" at Edit");
}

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
    using StockMoves::MissingStock;
    switch (kind.stock) {
    case DocumentKind::Stock::OutInserting:
        StockMoves::moveStock(tx, tenantId, productId, -quantity, rate, MissingStock::Insert);
        break;
    case DocumentKind::Stock::OutExisting:
        StockMoves::moveStock(tx, tenantId, productId, -quantity, 0, MissingStock::Skip);
        break;
    case DocumentKind::Stock::InAveraged:
        StockMoves::stockIn(tx, tenantId, productId, quantity, rate);
        break;
    case DocumentKind::Stock::InInserting:
        StockMoves::moveStock(tx, tenantId, productId, quantity, rate, MissingStock::Insert);
        break;
    }
}

// Puts the stored lines' goods back (existing stock rows only; an average
// cost stays as it is).
void undoStock(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, const Rows& lines)
{
    const double sign = goesOut(kind.stock) ? 1.0 : -1.0;
    for (const Row& line : lines) {
        if (const auto product = Documents::idOf(line.value(QStringLiteral("product_id"))))
            StockMoves::moveStock(tx, tenantId, *product, sign * Format::readNumber(line.value(QStringLiteral("quantity"))),
                                 0, StockMoves::MissingStock::Skip);
    }
}

// The party's debit - credit that a stored document stands for: its total on
// its side, less the money settled on it.
Money storedDebitLessCredit(const DocumentKind& kind, const Row& stored)
{
    const Money unpaid = Money::fromStored(stored.value(QStringLiteral("total_amount")))
                         - Money::fromStored(stored.value(QStringLiteral("amount_paid")));
    return kind.partyDebited ? unpaid : -unpaid;
}

enum class Undo { Edit, Delete };

// What a deleted bill's excess leaves on each money account, as money in
// (received on a sale, paid on a purchase), in the order it is written, with
// the vouchers kept for it through that account; and every voucher kept.
struct KeptOn {
    qint64 account = 0;
    Money in;
    QList<qint64> vouchers;
};
struct Kept {
    QList<KeptOn> on;
    QList<qint64> vouchers;
};

// The party references of a document's lines: its total and the money
// settled on it (at save, at edits, later).
QStringList partyRefs(const DocumentKind& kind)
{
    QStringList refs{kind.type};
    if (!kind.settledType.isEmpty())
        refs << atSaveRef(kind) << atEditRef(kind) << kind.settledType;
    return refs;
}

// The money references of a document's lines.
QStringList moneyRefs(const DocumentKind& kind)
{
    QStringList refs;
    if (!kind.settledType.isEmpty())
        refs << moneyRef(atSaveRef(kind)) << moneyRef(atEditRef(kind)) << moneyRef(kind.settledType);
    return refs;
}

QString leftText(Undo undo, const DocumentKind& kind, const QString& number)
{
    return (undo == Undo::Delete ? QStringLiteral("Left by deleted ") : QStringLiteral("Balance adjustment: ")) + kind.name
           + QLatin1Char(' ') + number;
}

// Takes a stored document off the party: its lines (and the money settled
// on it) come off both books, and the balance moves by what the edit or the
// delete takes back: everything for an edit, for a delete only an unpaid
// part (an overpaid bill's excess stays). What the lines did not carry (a
// document of an earlier build) or what stays is written as a line of its own.
// A delete takes the money lines off too and writes what `kept` leaves on
// each money account (money in, see keepExcess); the lines of what stays
// name the vouchers kept for it.
void undoParty(Books& books, const DocumentKind& kind, const Row& stored, qint64 id, Undo undo, const Kept& kept = {})
{
    const QVariant account = stored.value(QStringLiteral("account_id"));
    const auto accountId = Documents::idOf(account).value_or(0);
    // A delete takes the money lines off with the party's: they go with
    // their lines, and what an overpaid excess leaves on the money accounts
    // is written after (kept.on).
    QHash<qint64, Money> takenBy =
        books.takeOff(partyRefs(kind), id, undo == Undo::Delete ? moneyRefs(kind) : QStringList());
    const Money taken = takenBy.take(accountId);
    const Money standing = storedDebitLessCredit(kind, stored);
    const Money unpaid = kind.partyDebited ? standing : -standing;
    const Money back = (undo == Undo::Edit || unpaid > Money()) ? -standing : Money();
    const Money left = back + taken;
    const QString number = stored.value(QStringLiteral("invoice_no")).toString();
    if (!left.isZero())
        books.adjust(account, left, leftText(undo, kind, number), id, number, keptNote(kept.vouchers));
    // Lines on an earlier party of the document (an edit changed it) were
    // balanced there by the edit's adjustment: their balance stays.
    QList<qint64> others = takenBy.keys();
    std::sort(others.begin(), others.end());
    for (qint64 other : others)
        if (!takenBy.value(other).isZero())
            books.adjust(other, takenBy.value(other), leftText(undo, kind, number), id, number);
    if (undo == Undo::Edit)
        return;
    // An overpaid excess, which stays on the party, stays on the money
    // accounts it came through as well.
    for (const KeptOn& on : kept.on)
        books.adjust(on.account, kind.partyDebited ? on.in : -on.in, leftText(undo, kind, number), id, number,
                     keptNote(on.vouchers));
}

// An id as a row value: null when there is none.
QVariant idCell(const std::optional<qint64>& id)
{
    return id ? QVariant(*id) : QVariant();
}

// A line on the document's party, posted by the id it holds.
bool postOnParty(Books& books, const Document& doc, const Line& line)
{
    return doc.accountId && books.postOn(*doc.accountId, line);
}

// The line of money settled on a document: the party's side of it.
Line settledLine(const Document& doc, qint64 id, const QString& refType, const QString& date, Money settled,
                 const QString& particulars)
{
    const DocumentKind& kind = *doc.kind;
    Line line;
    line.accountId = idCell(doc.accountId);
    line.date = date;
    line.particulars = particulars;
    line.refType = refType;
    line.refId = id;
    line.voucherType = kind.settledType;
    line.voucherNo = doc.number;
    // Money received on a sale is a credit of the customer; a negative
    // amount (taken back at an edit) stands on the other side.
    const Money partyCredit = kind.partyDebited ? settled : -settled;
    line.credit = partyCredit > Money() ? partyCredit : Money();
    line.debit = partyCredit < Money() ? -partyCredit : Money();
    return line;
}

// The document's own total line on its party.
Line totalLine(const Document& doc, qint64 id)
{
    const DocumentKind& kind = *doc.kind;
    Line line;
    line.accountId = idCell(doc.accountId);
    line.date = doc.date;
    line.particulars = kind.name + QLatin1Char(' ') + doc.number;
    line.refType = kind.type;
    line.refId = id;
    line.voucherType = kind.name;
    line.voucherNo = doc.number;
    (kind.partyDebited ? line.debit : line.credit) = doc.total;
    return line;
}

void postParty(Books& books, const Document& doc, qint64 id)
{
    const DocumentKind& kind = *doc.kind;
    postOnParty(books, doc, totalLine(doc, id));
    if (kind.settledType.isEmpty() || doc.settled.isZero())
        return;
    const Line settled = settledLine(doc, id, atSaveRef(kind), doc.date, doc.settled,
                                     kind.settledType + QStringLiteral(" against ") + doc.number);
    postOnParty(books, doc, settled);
    books.postMoney(settled, doc.paymentMethod);
}

// An edit of a stored document of the same kind: its total line rewritten
// in place, the money settled on it left where it is, what the edit settles
// a line of its own dated today. Whatever the stored lines did not carry
// (older data, a change of party) becomes an adjustment line, so each
// party's balance moves by exactly what the document stood for before and
// stands for now.
void editParty(Books& books, const Document& doc, const Row& stored, qint64 id)
{
    const DocumentKind& kind = *doc.kind;
    // How the party lines of the document changed on each account, as the
    // writes below report it: no read of the lines before or after.
    QHash<qint64, Money> changed = books.rewrite(doc.accountId, totalLine(doc, id));
    const Money storedPaid = Money::fromStored(stored.value(QStringLiteral("amount_paid")));
    const Money difference = kind.settledType.isEmpty() ? Money() : doc.settled - storedPaid;
    if (!difference.isZero()) {
        const Line settled = settledLine(doc, id, atEditRef(kind), Format::businessDate(Clock::now().date()), difference,
                                         kind.settledType + QStringLiteral(" against ") + doc.number
                                             + QStringLiteral(" (changed at edit)"));
        if (postOnParty(books, doc, settled))
            changed[*doc.accountId] += settled.debit - settled.credit;
        // More money: the method chosen now; money given back: the stored
        // method's account (cash when it was on credit).
        QString method = difference > Money() ? doc.paymentMethod
                                              : stored.value(QStringLiteral("payment_method")).toString();
        if (difference < Money() && method == QLatin1String("Credit"))
            method = QStringLiteral("Cash");
        books.postMoney(settled, method);
    }

    // What each party's balance must move by: the stored document off its
    // party, the edited one onto its party.
    QHash<qint64, Money> due;
    if (const auto old = Documents::idOf(stored.value(QStringLiteral("account_id"))))
        due[*old] -= storedDebitLessCredit(kind, stored);
    if (const auto now = doc.accountId) {
        const Money unpaid = doc.total - doc.settled;
        due[*now] += kind.partyDebited ? unpaid : -unpaid;
    }
    QList<qint64> ordered = changed.keys();
    for (auto it = due.cbegin(); it != due.cend(); ++it)
        if (!changed.contains(it.key()))
            ordered.append(it.key());
    std::sort(ordered.begin(), ordered.end());
    for (qint64 a : std::as_const(ordered)) {
        const Money left = due.value(a) - changed.value(a);
        if (!left.isZero())
            books.adjust(a, left, leftText(Undo::Edit, kind, doc.number), id, doc.number);
    }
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

// A receipt or payment recorded later against a bill: the amount of its
// line, its voucher and the money account it moved (none for a method that
// moves no money).
struct LaterPayment {
    Money amount;
    QVariant date;
    QVariant voucherNo;
    QVariant partyAccount; // the account of its party line; empty without a party
    std::optional<qint64> named; // the voucher its lines name; none for lines of an earlier build
    std::optional<qint64> voucher;
    std::optional<qint64> moneyAccount;
};

// The voucher a receipt's or payment's line names in its notes (voucherNote).
std::optional<qint64> namedVoucher(const QVariant& note)
{
    bool ok = false;
    const qint64 id = note.toString().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// The vouchers that deleted bills kept for their excess: named on their
// "Left by deleted" lines (keptNote).
QSet<qint64> keptVouchers(DatabaseHandle& tx)
{
    QSet<qint64> kept;
    forEachRow(tx, QStringLiteral("SELECT notes FROM ledgers WHERE ref_type = 'Adjustment' AND notes IS NOT NULL"), {},
               [&kept](const RowCursor& r) {
                   for (qint64 v : notedVouchers(r.value(0)))
                       kept.insert(v);
               });
    return kept;
}

// Lines of an earlier build name no voucher. A voucher then names its bill
// only by the number it had (the day book's line keeps it too, whatever an
// edit made of the bill's number), its day, its party and amount (a bill
// without a party: its number and day, and no entry); and bills may share
// all of these, with their money through different accounts. Such vouchers
// are told apart by the order they were written in, each receipt's lines
// with its voucher in one transaction: among the vouchers of one key that no
// line names and no delete kept, the k-th belongs to the k-th of the
// unnamed lines of that key of the live bills of the kind, and so moved the
// money account that line's money line moved. A delete takes exactly its
// own lines' vouchers and names those it keeps, so the order holds for the
// bills that stay.
// A file may list more of them than there are lines (a voucher kept by an
// earlier version's delete): the lines take the oldest, the newer ones are
// left listed. Or fewer (a voucher lost): the vouchers are the newest lines',
// and the bill takes only as many as leaves every other live line of the
// key one, so the register lists neither more than the live lines carry nor
// fewer than it must.
void matchUnnamed(DatabaseHandle& tx, const DocumentKind& kind, bool partyLess, qint64 id, QList<LaterPayment>& found)
{
    const QString money = moneyRef(kind.settledType);
    QList<LaterPayment*> open;
    for (LaterPayment& p : found)
        if (!p.named)
            open.append(&p);
    if (open.isEmpty())
        return;
    const QSet<qint64> kept = keptVouchers(tx);
    const auto sameKey = [partyLess](const LaterPayment& a, const LaterPayment& b) {
        return a.date == b.date && a.voucherNo.toString() == b.voucherNo.toString()
               && (partyLess || (a.partyAccount == b.partyAccount && a.amount == b.amount));
    };
    // Party lines are the customer's credit (a payment: the supplier's debit).
    const QString partyColumn = kind.partyDebited ? QStringLiteral("credit") : QStringLiteral("debit");
    while (!open.isEmpty()) {
        const LaterPayment key = *open.first();
        QList<LaterPayment*> ours; // in the order written
        for (auto it = open.begin(); it != open.end();) {
            if (sameKey(**it, key)) {
                ours.append(*it);
                it = open.erase(it);
            } else {
                ++it;
            }
        }
        // The vouchers of the key that no line names, in the order written:
        // with the party's entry of the amount, or (without a party) none.
        QString voucherSql = QStringLiteral(
            "SELECT v.id FROM vouchers v WHERE v.type = ?1 AND v.posted_from = ?2 AND IFNULL(v.ref_no, '') = "
            "IFNULL(?3, '') AND v.date IS ?4 AND NOT EXISTS (SELECT 1 FROM ledgers l WHERE l.date = v.date "
            "AND l.ref_type IN (?1, ?5) AND l.notes = CAST(v.id AS TEXT)) AND ");
        QVariantList voucherValues{kind.settledType, kind.name, key.voucherNo, key.date, money};
        if (partyLess) {
            voucherSql += QStringLiteral("NOT EXISTS (SELECT 1 FROM voucher_entries e WHERE e.voucher_id = v.id)");
        } else {
            voucherSql += QStringLiteral("EXISTS (SELECT 1 FROM voucher_entries e WHERE e.voucher_id = v.id "
                                         "AND e.account_id = ?6 AND round(e.amount, 2) = ?7)");
            voucherValues << key.partyAccount << key.amount.rupees();
        }
        QList<qint64> vouchers;
        for (const Row& v : tx.querySql(voucherSql + QStringLiteral(" ORDER BY v.id"), voucherValues)) {
            const qint64 voucher = v.value(QStringLiteral("id")).toLongLong();
            if (!kept.contains(voucher))
                vouchers.append(voucher);
        }
        // The lines of the key of every live bill of the kind, in the order
        // written: party lines, or (without a party) money lines.
        QString lineSql = QStringLiteral(
            "SELECT l.notes, t.id AS bill, t.account_id FROM ledgers l JOIN transactions t ON t.id = l.ref_id "
            "AND t.type = ?1 WHERE l.ref_type = ?2 AND l.date = ?3 AND IFNULL(l.voucher_no, '') = IFNULL(?4, '')");
        QVariantList lineValues{kind.type, partyLess ? money : kind.settledType, key.date, key.voucherNo};
        if (!partyLess) {
            lineSql += QStringLiteral(" AND l.account_id = ?5 AND round(l.%1, 2) = ?6").arg(partyColumn);
            lineValues << key.partyAccount << key.amount.rupees();
        }
        const Rows lines = tx.querySql(lineSql + QStringLiteral(" ORDER BY l.id"), lineValues);
        QList<qint64> claims; // the lines' bills, in the order written
        for (const Row& l : lines) {
            if (namedVoucher(l.value(QStringLiteral("notes"))))
                continue;
            if (partyLess && Documents::idOf(l.value(QStringLiteral("account_id"))))
                continue;
            claims.append(l.value(QStringLiteral("bill")).toLongLong());
        }
        // Where this bill's lines stand among the key's.
        QList<qsizetype> at;
        for (qsizetype k = 0; k < claims.size(); ++k)
            if (claims.at(k) == id)
                at.append(k);
        const qsizetype n = std::min(ours.size(), at.size());
        const qsizetype count = vouchers.size(), lineCount = claims.size();
        if (count >= lineCount) {
            for (qsizetype i = 0; i < n; ++i)
                ours.at(i)->voucher = vouchers.at(at.at(i));
        } else {
            const qsizetype missing = lineCount - count;
            qsizetype taking = std::max<qsizetype>(0, n - missing);
            for (qsizetype i = n - 1; i >= 0 && taking > 0; --i) {
                if (at.at(i) < missing)
                    break;
                ours.at(i)->voucher = vouchers.at(at.at(i) - missing);
                --taking;
            }
        }
    }
}

// The bill's later receipts (or payments), newest first, each with the
// voucher it wrote. Each party line has its money line written right after
// it; the lines of this build name their voucher (voucherNote), and a
// voucher named by a line is that line's bill's and no other's. Lines of an
// earlier build are matched by matchUnnamed.
QList<LaterPayment> laterPayments(DatabaseHandle& tx, const DocumentKind& kind, const Row& stored, qint64 id)
{
    QList<LaterPayment> found;
    if (kind.settledType.isEmpty())
        return found;
    const bool partyLess = !Documents::idOf(stored.value(QStringLiteral("account_id")));
    const QString money = moneyRef(kind.settledType);
    // Money in from a customer is his credit and the money account's debit.
    const Rows lines = tx.querySql(
        QStringLiteral("SELECT account_id, date, voucher_no, ref_type, notes, "
                       "CASE WHEN ref_type = ?1 THEN %1 ELSE %2 END AS amount "
                       "FROM ledgers WHERE ref_id = ?2 AND ref_type IN (?1, ?3) ORDER BY id")
            .arg(kind.partyDebited ? QStringLiteral("debit") : QStringLiteral("credit"),
                 kind.partyDebited ? QStringLiteral("credit") : QStringLiteral("debit")),
        {money, id, kind.settledType});
    for (const Row& line : lines) {
        const Money amount = Money::fromStored(line.value(QStringLiteral("amount")));
        const QVariant date = line.value(QStringLiteral("date"));
        const auto account = Documents::idOf(line.value(QStringLiteral("account_id")));
        const std::optional<qint64> named = namedVoucher(line.value(QStringLiteral("notes")));
        if (line.value(QStringLiteral("ref_type")).toString() != money) {
            found.append({amount, date, line.value(QStringLiteral("voucher_no")), line.value(QStringLiteral("account_id")),
                          named, std::nullopt, std::nullopt});
        } else if (partyLess) {
            found.append(
                {amount, date, line.value(QStringLiteral("voucher_no")), QVariant(), named, std::nullopt, account});
        } else {
            for (qsizetype i = found.size() - 1; i >= 0; --i) {
                LaterPayment& p = found[i];
                if (!p.moneyAccount && (named ? p.named == named : !p.named && p.amount == amount && p.date == date)) {
                    p.moneyAccount = account;
                    break;
                }
            }
        }
    }
    for (LaterPayment& p : found) {
        if (!p.named)
            continue;
        const Rows voucher = tx.querySql(
            QStringLiteral("SELECT 1 FROM vouchers WHERE id = ? AND type = ? AND posted_from = ?"),
            {*p.named, kind.settledType, kind.name});
        if (!voucher.isEmpty())
            p.voucher = p.named;
    }
    matchUnnamed(tx, kind, partyLess, id, found);
    std::reverse(found.begin(), found.end());
    return found;
}

// Money beyond the total stays on the party and the money accounts, so the
// newest later payments that carried it stay for it, the oldest of them
// cut to its part, and the excess stays on the money accounts those moved,
// in the same shares: each money account then holds what its live
// vouchers and lines carry. The kept vouchers are named on the lines of
// what stays, so that they no longer count among the vouchers of their
// key that live bills' lines claim (matchUnnamed). What is left beyond them
// was settled at save or at edits: it stays on the accounts that money
// moved net, the account of the newest line first. The other vouchers go
// with their lines, so the register never lists more than the books carry.
Kept keepExcess(DatabaseHandle& tx, const DocumentKind& kind, const QList<LaterPayment>& later, Money excess, qint64 id)
{
    Kept kept;
    const auto keepOn = [&kept](qint64 account, Money amount, std::optional<qint64> voucher) {
        auto at = std::find_if(kept.on.begin(), kept.on.end(), [account](const KeptOn& k) { return k.account == account; });
        if (at == kept.on.end()) {
            kept.on.append({account, Money(), {}});
            at = kept.on.end() - 1;
        }
        at->in += amount;
        if (voucher)
            at->vouchers.append(*voucher);
    };
    for (const LaterPayment& p : later) {
        const Money keep = excess < p.amount ? excess : p.amount;
        if (keep > Money()) {
            excess -= keep;
            if (p.moneyAccount)
                keepOn(*p.moneyAccount, keep, p.voucher);
            if (p.voucher) {
                kept.vouchers.append(*p.voucher);
                if (keep != p.amount)
                    tx.updateSql(QStringLiteral("UPDATE voucher_entries SET amount = ? WHERE voucher_id = ?"),
                                 {keep.rupees(), *p.voucher});
            }
            continue;
        }
        if (p.voucher) {
            tx.deleteRows(QStringLiteral("voucher_entries"), QStringLiteral("voucher_id = ?"), {*p.voucher});
            tx.deleteRows(QStringLiteral("vouchers"), QStringLiteral("id = ?"), {*p.voucher});
        }
    }
    if (!(excess > Money()) || kind.settledType.isEmpty())
        return kept;
    const Rows lines = tx.querySql(QStringLiteral("SELECT account_id, debit, credit FROM ledgers WHERE ref_id = ? "
                                                  "AND ref_type IN (?, ?) ORDER BY id DESC"),
                                   {id, moneyRef(atSaveRef(kind)), moneyRef(atEditRef(kind))});
    QList<std::pair<qint64, Money>> net;
    for (const Row& l : lines) {
        const auto account = Documents::idOf(l.value(QStringLiteral("account_id")));
        if (!account)
            continue;
        const Money in = Money::fromStored(l.value(QStringLiteral("debit"))) - Money::fromStored(l.value(QStringLiteral("credit")));
        const Money signedIn = kind.partyDebited ? in : -in;
        auto at = std::find_if(net.begin(), net.end(), [&](const auto& n) { return n.first == *account; });
        if (at == net.end())
            net.append({*account, signedIn});
        else
            at->second += signedIn;
    }
    for (const auto& [account, through] : std::as_const(net)) {
        const Money keep = excess < through ? excess : through;
        if (!(keep > Money()))
            continue;
        keepOn(account, keep, std::nullopt);
        excess -= keep;
    }
    return kept;
}

} // namespace

Row headerRow(const Document& doc, qint64 tenantId, qint64 financialYearId, const HeaderFigures& figures)
{
    return Row{
        {QStringLiteral("tenant_id"), tenantId},
        {QStringLiteral("financial_year_id"), financialYearId},
        {QStringLiteral("branch_id"), 0},
        {QStringLiteral("account_id"), idCell(doc.accountId)},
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

void setHeader(Document& doc, qint64 tenantId, qint64 financialYearId, const HeaderFigures& figures)
{
    doc.year = financialYearId;
    doc.paymentMethod = figures.paymentMethod;
    doc.header = headerRow(doc, tenantId, financialYearId, figures);
}

Document documentOf(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, const Documents::Reading& read)
{
    const Documents::Entries& entered = read.entries;
    const Documents::Totals& totals = read.totals;
    Document doc;
    doc.kind = &kind;
    doc.accountId = read.accountId;
    doc.total = totals.grandTotal;
    doc.settled = entered.settled;
    doc.number = read.number;
    doc.date = Format::businessDate(entered.date);
    setHeader(doc, tenantId, Documents::activeFinancialYearId(tx),
              {totals.subtotal, totals.cgst, totals.sgst, entered.gstBill, entered.paymentMethod});
    // GST rate and amount 0 on a bill without GST.
    for (qsizetype i = 0; i < entered.items.size(); ++i) {
        const Documents::ItemEntry& item = entered.items.at(i);
        const Documents::LineFigures& f = totals.lines.at(i);
        const std::optional<qint64> product = read.productIds.value(i);
        doc.lines.append({product, item.quantity, item.rate});
        doc.items.append(Row{
            {QStringLiteral("product_id"), idCell(product)},
            {QStringLiteral("quantity"), item.quantity},
            {QStringLiteral("rate"), item.rate},
            {QStringLiteral("amount"), f.gross.rupees()},
            {QStringLiteral("gst_rate"), entered.gstBill ? item.gstRate : 0.0},
            {QStringLiteral("gst_amount"), entered.gstBill ? f.gst.rupees() : 0.0},
        });
    }
    for (const Documents::ChargeEntry& charge : entered.charges) {
        if (charge.name.trimmed().isEmpty())
            continue; // an unnamed row of amount 0 (others are refused)
        doc.charges.append(Row{
            {QStringLiteral("charge_name"), charge.name},
            {QStringLiteral("type"), charge.type},
            {QStringLiteral("amount"), charge.amount.rupees()},
        });
    }
    return doc;
}

Rows storedItems(DatabaseHandle& tx, qint64 id)
{
    return tx.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {id},
                         QStringLiteral("id"));
}

QString editRefusal(DatabaseHandle& tx, qint64 id, const QStringList& types, Stored* read)
{
    const Rows stored = storedHeader(tx, id);
    if (stored.isEmpty() || (!types.isEmpty() && !types.contains(stored.first().value(QStringLiteral("type")).toString())))
        throw DatabaseError(kDocumentNotFound);
    Stored found{stored.first(), storedItems(tx, id)};
    QString refusal = Documents::storedProblem(found.header, found.items);
    if (read)
        *read = std::move(found);
    return refusal;
}

qint64 post(DatabaseHandle& tx, qint64 tenantId, const Document& doc, std::optional<qint64> replacing, QStringList* made,
            const Stored* read)
{
    const DocumentKind& kind = *doc.kind;
    Books books(tx, tenantId, doc.year);
    qint64 id = 0;
    bool sameKind = false;
    if (replacing) {
        id = *replacing;
        const Rows stored = read ? Rows{read->header} : storedHeader(tx, id);
        // Lines, stock and balance under a header that is gone would be
        // orphans nobody can see or delete.
        if (stored.isEmpty())
            throw DatabaseError(kDocumentNotFound);
        const DocumentKind* storedKind = kindOfType(stored.first().value(QStringLiteral("type")).toString());
        if (!storedKind)
            throw DatabaseError(kDocumentNotFound);
        // A document of another kind is taken off as a whole and posted anew.
        sameKind = storedKind == &kind;
        if (sameKind)
            editParty(books, doc, stored.first(), id);
        else
            undoParty(books, *storedKind, stored.first(), id, Undo::Edit);
        undoStock(tx, tenantId, *storedKind, read ? read->items : storedItems(tx, id));
        tx.updateRows(QStringLiteral("transactions"), doc.header, QStringLiteral("id = ?"), {id});
        tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {id});
        tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {id});
    } else {
        id = insertAsGiven(tx, QStringLiteral("transactions"), doc.header);
    }

    const QString owner = QStringLiteral("transaction_id");
    for (qsizetype i = 0; i < doc.items.size(); ++i) {
        insertAsGiven(tx, QStringLiteral("transaction_items"), doc.items.at(i), owner, id);
        const ItemStock line = doc.lines.value(i);
        if (line.productId)
            moveLineStock(tx, tenantId, kind, *line.productId, line.quantity, line.rate);
    }
    for (const Row& charge : doc.charges)
        insertAsGiven(tx, QStringLiteral("transaction_charges"), charge, owner, id);
    if (!sameKind)
        postParty(books, doc, id);
    if (made)
        *made << books.madeAccounts();
    return id;
}

void remove(DatabaseHandle& tx, qint64 tenantId, const Row& stored, qint64 id, const Rows* items)
{
    const DocumentKind* kind = kindOfType(stored.value(QStringLiteral("type")).toString());
    if (!kind)
        throw DatabaseError(kDocumentNotFound);
    Books books(tx, tenantId);
    const Money unpaid = Money::fromStored(stored.value(QStringLiteral("total_amount")))
                         - Money::fromStored(stored.value(QStringLiteral("amount_paid")));
    const Kept kept =
        keepExcess(tx, *kind, laterPayments(tx, *kind, stored, id), unpaid < Money() ? -unpaid : Money(), id);
    undoParty(books, *kind, stored, id, Undo::Delete, kept);
    undoStock(tx, tenantId, *kind, items ? *items : storedItems(tx, id));
    tx.deleteRows(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {id});
    tx.deleteRows(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"), {id});
    tx.deleteRows(QStringLiteral("transactions"), QStringLiteral("id = ?"), {id});
}

} // namespace Posting
