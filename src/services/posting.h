#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/money.h"

#include <QHash>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Every movement of an account's live balance goes through here. A movement
// is a debit or a credit of one account: it moves current_balance by the
// account's side (Dr - Cr on a debit-side account, Cr - Dr on a supplier's)
// and writes the same line into the khata (party_ledgers) and the general
// ledger (ledgers), so the balance, the party's statement and the day book
// never disagree. Interest postings are the one exception: ledger only.
namespace Posting {

// "Cr" for a supplier, "Dr" for every other account type.
QString sideOfType(const QString& type);

struct Line {
    QVariant accountId;   // empty or not a positive id: nothing is posted
    Money debit;
    Money credit;
    QString date;         // yyyy-MM-dd
    QString particulars;
    QString refType;      // what the line belongs to: "Sale", "Receipt", "Voucher", ...
    qint64 refId = 0;
    QString voucherType;  // the day book's reference: "Sale", "Receipt", "Journal", ...
    QString voucherNo;    // ... and its number
    QString note;         // the general ledger's notes: on a bill's receipt or payment, the id of its voucher
};

// The books of one transaction: posts lines and takes them off again.
class Books {
public:
    Books(DatabaseHandle& tx, qint64 tenantId, std::optional<qint64> financialYearId = std::nullopt);

    // Moves the balance by the line and writes it to both books. A line of
    // no amount or without an account does nothing.
    void post(const Line& line);
    // The same on an account already held as an id (the line's accountId is
    // not read): a document's party, a money account. True when a line was
    // written.
    bool postOn(qint64 account, const Line& line);
    // Rewrites the one line of the line's reference in place (the same row
    // in both books, so it keeps its place among the lines of its date): the
    // stored move comes off its account and the new one goes on `account`
    // (the line's accountId is not read). Without exactly one stored line,
    // or for a line of no amount, the reference's lines are taken off and
    // the line posted afresh. Returns how the debit - credit of the
    // reference's lines changed on each account.
    QHash<qint64, Money> rewrite(std::optional<qint64> account, const Line& line);
    // Money received from or paid to a party moves the money account of the
    // method: the party's credit is the money account's debit and the other
    // way round, under the reference moneyRef(partyLine.refType). Credit
    // (and any method that is no money) moves none.
    void postMoney(const Line& partyLine, const QString& method);
    // The account a method's money moves: "Cash" the lowest-id account of
    // type exactly "Cash", "Bank" and "UPI" that of type exactly "Bank".
    // When there is none it is made ("Cash-in-Hand" / "Bank Account", in the
    // group of that name when one exists). None for any other method.
    std::optional<qint64> moneyAccount(const QString& method);
    // The names of the money accounts made by these books.
    QStringList madeAccounts() const { return m_made; }
    // Moves the balance by (debit - credit) of a debit-side account (the
    // opposite on a supplier's) and writes a line of that amount on the side
    // it stands: a signed posting.
    void postSigned(Line line, Money debitLessCredit);
    // Takes every line of the reference off both books and puts their
    // balance moves back. Returns the debit - credit taken off each account.
    QHash<qint64, Money> takeOff(const QString& refType, qint64 refId);
    // The same for the lines of several references at once (those of
    // `counted` and of `alsoOff`); returns what the lines of `counted` took
    // off each account.
    QHash<qint64, Money> takeOff(const QStringList& counted, qint64 refId, const QStringList& alsoOff = {});
    // Writes `debitLessCredit` as a dated "Balance adjustment" line of the
    // reference's, for what a stored document or voucher moved that its
    // lines did not carry. `note` goes to the general ledger's notes.
    void adjust(const QVariant& accountId, Money debitLessCredit, const QString& particulars, qint64 refId,
                const QString& voucherNo, const QString& note = {});

private:
    qint64 year();
    // Moves the balance (side by type) and answers the side, or nothing
    // when the account is gone; a balance beyond the bound throws
    // Bounds::Exceeded.
    std::optional<QString> move(qint64 account, Money debit, Money credit);

    DatabaseHandle& m_tx;
    qint64 m_tenantId;
    std::optional<qint64> m_year;
    QStringList m_made;
};

// The reference of the money account's line that goes with a party line
// of reference `partyRef`: "<partyRef> (Money)".
QString moneyRef(const QString& partyRef);
// The note of a bill's receipt or payment lines in the general ledger: the
// id of the voucher it wrote, so a delete of the bill finds that voucher and
// no other, whatever the vouchers of other bills share with it.
QString voucherNote(qint64 voucher);
// The note of a deleted bill's "Left by deleted" lines: the ids of the
// vouchers kept for its excess, so that no later delete takes them for a
// live bill's. Empty when none is kept.
QString keptNote(const QList<qint64>& vouchers);
// The vouchers a note names (keptNote or voucherNote); none for any other text.
QList<qint64> notedVouchers(const QVariant& note);
// The notice of a save that made money accounts, empty when none.
QString madeNotice(const QStringList& made);

// ---- documents ---------------------------------------------------------

// What differs between the kinds of transactions documents. The posting,
// the edit and the delete are the same for all.
struct DocumentKind {
    QString type;         // transactions.type: "Sale", "Purchase", "Sale_Return", "Purchase_Return"
    QString name;         // in statement lines: "Sales Invoice", "Purchase Bill", "Credit Note", "Debit Note";
                          // also the posted_from of its receipts' or payments' vouchers
    bool partyDebited;    // the total is a debit of the party (a sale, a debit note)
    // Money settled on the bill: later receipts / payments are "Receipt" /
    // "Payment" (empty for notes); the money settled at save and the
    // differences settled at edits have references of their own
    // (atSaveRef, atEditRef), so the three are told apart.
    QString settledType;
    enum class Stock {
        OutInserting,    // goods out; a product without a main row gets one (sales)
        OutExisting,     // goods out of existing rows only (debit notes)
        InAveraged,      // goods in at a weighted average cost (purchases)
        InInserting,     // goods in; a missing main row is made at the line's rate (credit notes)
    } stock;
};
// "Receipt at Save" / "Payment at Save".
QString atSaveRef(const DocumentKind& kind);
// "Receipt at Edit" / "Payment at Edit".
QString atEditRef(const DocumentKind& kind);
const DocumentKind& saleKind();
const DocumentKind& purchaseKind();
const DocumentKind& creditNoteKind();
const DocumentKind& debitNoteKind();
// The kind of a stored transactions type, or null.
const DocumentKind* kindOfType(const QString& type);

// What one line of a document moves in stock.
struct ItemStock {
    std::optional<qint64> productId; // none: the line moves no stock (a line of older data)
    double quantity = 0;
    // A unit rate as the line holds it (up to four decimals, as Money::times
    // reads a rate): the input of the average cost, never an amount.
    double rate = 0;
};

// A document as posting takes it: the rows it stores, written as given and
// never read back, and the typed values it posts by.
struct Document {
    const DocumentKind* kind = nullptr;
    Row header;            // transactions columns, without the id
    QList<Row> items;      // transaction_items columns without transaction_id
    QList<Row> charges;    // transaction_charges columns without transaction_id
    QList<ItemStock> lines; // what each of `items` moves in stock, in the same order
    std::optional<qint64> accountId; // the party; none posts no party line
    std::optional<qint64> year;      // the financial year of its lines; none: the active one
    QString paymentMethod = QStringLiteral("Credit"); // the money settled moves this method's account
    Money total;
    Money settled;         // received or paid at save
    QString number;
    QString date;          // yyyy-MM-dd
};

// The transactions row every document kind writes: tenant, year, party,
// type, date, number, GST flag and halves, subtotal, total, amount settled and
// payment method. Kinds add their own columns to it.
struct HeaderFigures {
    std::optional<Money> subtotal; // none: stored empty
    Money cgst;
    Money sgst;
    bool gstBill = false;
    QString paymentMethod = QStringLiteral("Credit");
};
Row headerRow(const Document& doc, qint64 tenantId, qint64 financialYearId, const HeaderFigures& figures);
// The document's header by headerRow, with the year and payment method it
// posts by.
void setHeader(Document& doc, qint64 tenantId, qint64 financialYearId, const HeaderFigures& figures);

// A document as the sale, purchase and note forms enter it: its party,
// products, figures and number as their reading gives them, its rows, its
// header made by setHeader.
Document documentOf(DatabaseHandle& tx, qint64 tenantId, const DocumentKind& kind, const Documents::Reading& read);

// A stored document as an edit reads it once: its header and its lines in
// id order.
struct Stored {
    Row header;
    Rows items;
};
// A stored document's lines (transaction_items) in id order.
Rows storedItems(DatabaseHandle& tx, qint64 id);

// Before an edit: the refusal of a stored document with a value out of
// bound (Documents::storedProblem), else empty. A document that no longer
// exists, or whose type is not among `types` (when given), throws
// "Exception: Document not found". `read`, when given, gets the document as
// read, for post to take it from there.
QString editRefusal(DatabaseHandle& tx, qint64 id, const QStringList& types = {}, Stored* read = nullptr);

// Writes a document in the caller's transaction: its header (a new row, or
// the stored one rewritten after taking it off the books), lines, charges,
// stock and its party's lines and balance. Returns its id. A stored id that
// no longer exists throws "Exception: Document not found".
//
// An edit rewrites the document's own total line in place. The lines of
// money settled on it (at its save, at earlier edits, receipts and payments
// recorded later) keep their rows, dates and vouchers; what the edit settles
// (the new amount less the stored amount_paid) is a line of its own dated
// on the day of the edit, with its money line: a positive difference on the
// money account of the method chosen now, a negative one off that of the
// stored method (Cash when that is Credit). The money settled at a new
// save moves the money account of its method (header payment_method).
// `made` gains the names of money accounts made on the way.
// `read`: the stored document as editRefusal read it in this transaction
// (none: read here).
qint64 post(DatabaseHandle& tx, qint64 tenantId, const Document& doc, std::optional<qint64> replacing = std::nullopt,
            QStringList* made = nullptr, const Stored* read = nullptr);

// Deletes a stored document in the caller's transaction: its goods back,
// its lines off the books, and what its delete leaves on the party (an
// overpaid bill keeps its excess there) as a line of its own; then its
// charges, lines and header. Rows whose type is no document kind throw
// "Exception: Document not found".
// Money lines go with the lines they belong to, and the vouchers of later
// receipts or payments with theirs: the voucher that a receipt's lines name
// (voucherNote), never another bill's, whatever the two share; those of an
// earlier build, whose lines name none, by the order they were written in
// (see matchUnnamed in the source). An overpaid bill's excess stays in the
// newest of those vouchers that carried it (the oldest of them cut to its
// part), named on its "Left by deleted" lines (keptNote), and on the money
// accounts they moved, in the same shares; what is beyond them stays on the
// accounts that the money settled at save and at edits moved. Each live
// bill then keeps its vouchers with their amounts, and each money account
// holds what its live vouchers and lines carry.
// `items`: its lines as storedItems read them in this transaction (none:
// read here).
void remove(DatabaseHandle& tx, qint64 tenantId, const Row& stored, qint64 id, const Rows* items = nullptr);

} // namespace Posting
