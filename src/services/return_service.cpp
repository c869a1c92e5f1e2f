/*
 * Checks, saves, loads, lists and deletes credit and debit notes. readReturn turns a typed entry
 * into a Reading; checkReturn gives its problem back, and saveReturn uses the same Reading to
 * refuse the entry or to build the document that Posting writes. Deleting goes the other way: the
 * stored header and lines are read back first, then Posting undoes them. Saving and deleting run
 * inside a lambda handed to Saving and use the handle it passes in.
 */
#include "services/return_service.h"

#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/plain_date.h"
#include "services/saving.h"

using namespace Documents;

namespace ReturnService {

namespace {

// Also raised when a row exists but is no note: to a caller deleting a note, a bill under that id
// counts as not found.
const QString kDocumentNotFound = QStringLiteral("Exception: Document not found");

// A note settles nothing at its save and carries no charges.
Reading readReturn(const ReturnEntry& entry)
{
    // Designated initializers have to follow the order in which the struct declares its fields.
    return readEntry({.accountId = entry.accountId,
                      .date = entry.date,
                      .items = entry.items,
                      .charges = {},
                      .gstBill = entry.isGstNote,
                      .settled = Money(),
                      .typedNumber = entry.docNo,
                      .numberPrefix = numberPrefix(entry.returnType),
                      .noPartyText = QStringLiteral("Please select a Party")});
}

} // namespace

bool isNoteType(const QString& type)
{
    return type == kSaleReturn || type == kPurchaseReturn;
}

// The fallback is the debit side here but the sale side in documentKindOf and chipText: a type
// such as "Sale" gives "DBN-" and yet "sale_return".
QString numberPrefix(const QString& returnType)
{
    return returnType == kSaleReturn ? QStringLiteral("CRN-") : QStringLiteral("DBN-");
}

QString documentKindOf(const QString& type)
{
    return type == kPurchaseReturn ? QStringLiteral("purchase_return") : QStringLiteral("sale_return");
}

QString chipText(const QString& type)
{
    return type == kPurchaseReturn ? QStringLiteral("DEBIT NOTE (DN)") : QStringLiteral("CREDIT NOTE (CN)");
}

QString checkReturn(const ReturnEntry& entry)
{
    return readReturn(entry).problem;
}

Outcome saveReturn(DatabaseHandle& db, const ReturnEntry& entry, qint64 tenantId)
{
    const Reading note = readReturn(entry);
    QString refusal = note.problem;
    // Tested last, so a missing party or product is reported first. Without it an unknown type
    // would go on as a debit note, since the choice of kind below tests for kSaleReturn alone.
    if (refusal.isEmpty() && !isNoteType(entry.returnType))
        refusal = QStringLiteral("Please choose a Return Type");
    return Saving::save(db, refusal, QStringLiteral("Offline Return Save Error: "), [&](DatabaseHandle& tx) {
        const QString docNo = note.number;
        const Posting::Document doc = Posting::documentOf(
            tx, tenantId, entry.returnType == kSaleReturn ? Posting::creditNoteKind() : Posting::debitNoteKind(),
            note);
        // A row that is no note (a bill) must not be rewritten as one
        // without undoing it as what it is.
        Posting::Stored stored;
        // The list names both note types, not just the entry's own type.
        if (entry.returnId) {
            if (const QString bad = Posting::editRefusal(tx, *entry.returnId, {kSaleReturn, kPurchaseReturn}, &stored);
                !bad.isEmpty())
                return Outcome::refused(bad);
        }
        // An edit passes the stored note that editRefusal was given to fill, so that call must
        // come first; a new note passes null.
        const qint64 noteId = Posting::post(tx, tenantId, doc, entry.returnId, nullptr, entry.returnId ? &stored : nullptr);
        return Outcome::done(noteId, docNo);
    });
}

std::optional<StoredReturn> loadReturn(DatabaseHandle& db, qint64 returnId)
{
    const Rows header = db.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {returnId});
    if (header.isEmpty())
        return std::nullopt;
    // A header without lines still gives a result, with `lines` empty.
    return StoredReturn{header.first(),
                        db.queryTable(QStringLiteral("transaction_items"), QStringLiteral("transaction_id = ?"),
                                      {returnId}, QStringLiteral("id"))};
}

// Read along the index of the notes in id order: no sort of every note, no
// sale walked past (the filter is the index's condition).
const RegisterPage::Listing& registerListing()
{
    // INDEXED BY makes SQLite reject the statement when it cannot use that index, so dropping the
    // index or changing this WHERE breaks the register instead of slowing it. The left join keeps
    // notes whose party is gone.
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.type, a.name AS party_name "
        "FROM transactions t INDEXED BY idx_transactions_returns LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE t.type IN ('Sale_Return', 'Purchase_Return')",
        "t.id",
        {"a.name", "t.invoice_no", "t.type"},
        // The type is one of two texts: every note of a type whose name matches.
        {RegisterPage::kDocumentNumbers, RegisterPage::kDocumentsOfParties,
         "SELECT id FROM transactions WHERE type = 'Sale_Return' AND kestro_contains('Sale_Return', ?2)",
         "SELECT id FROM transactions WHERE type = 'Purchase_Return' AND kestro_contains('Purchase_Return', ?2)"}};
    return l;
}

RegisterPage::Window loadReturnsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

Outcome deleteReturn(DatabaseHandle& db, qint64 returnId, qint64 tenantId)
{
    return Saving::remove(db, QString(), QStringLiteral("Offline Return Delete Error: "), [&](DatabaseHandle& tx) -> Outcome {
        const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {returnId});
        // A repeated delete ends here, before balance or stock could be moved a second time.
        if (stored.isEmpty())
            return Outcome::done(returnId);
        const Row& note = stored.first();
        const QString type = note.value(QStringLiteral("type")).toString();
        // Only notes are undone as notes; a bill has its own delete.
        if (!isNoteType(type))
            throw DatabaseError(kDocumentNotFound);
        // Read before the removal, which needs the lines to undo the stock and deletes them with
        // the note.
        const Rows items = Posting::storedItems(tx, returnId);
        if (const QString bad = storedProblem(note, items); !bad.isEmpty())
            return Outcome::refused(bad);
        Posting::remove(tx, tenantId, note, returnId, &items);
        return Outcome::done(returnId);
    });
}

} // namespace ReturnService
