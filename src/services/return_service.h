#pragma once

#include "services/database_handle.h"
#include "services/documents.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Credit notes ("Sale_Return": goods back from a customer) and debit notes
// ("Purchase_Return": goods back to a supplier). Both lower the party's
// balance by their whole total; a credit note puts stock back (creating the
// main row when missing), a debit note takes it out of existing rows only.
// Notes carry no charges, payment, statement line or voucher.
namespace ReturnService {

inline const QString kSaleReturn = QStringLiteral("Sale_Return");
inline const QString kPurchaseReturn = QStringLiteral("Purchase_Return");

bool isNoteType(const QString& type);
// "CRN-" for a credit note, "DBN-" for anything else.
QString numberPrefix(const QString& returnType);
// The print/edit kind of a stored type: "purchase_return" or "sale_return".
QString documentKindOf(const QString& type);
// The register's chip: "DEBIT NOTE (DN)" or "CREDIT NOTE (CN)".
QString chipText(const QString& type);

using ReturnItem = Documents::ItemEntry;

struct ReturnEntry {
    std::optional<qint64> returnId; // set: edit of that stored note
    QVariant accountId;             // the party; empty refuses the save
    QString returnType = kSaleReturn;
    QDate date;
    QString docNo; // typed; trimmed, "CRN-"/"DBN-" numbering when empty
    bool isGstNote = false;
    QList<ReturnItem> items;
};

// The refusal text of the first failed check, or empty text:
// "Please select a Party", "Please add at least one product",
// "Please select a product on every item row.", a number out of its bound
// (Documents::boundsProblem).
QString checkReturn(const ReturnEntry& entry);

// Checks, then writes header, lines, stock and balance in one transaction;
// an edit first undoes the stored note. Done carries the note's id and its
// number. An edit of a note that no longer exists fails with
// "Exception: Document not found" and writes nothing.
Outcome saveReturn(DatabaseHandle& db, const ReturnEntry& entry, qint64 tenantId);

struct StoredReturn {
    Row header;
    Rows lines; // in id order
};
std::optional<StoredReturn> loadReturn(DatabaseHandle& db, qint64 returnId);

// A window of the register (every note of every tenant and year, newest id
// first: id, invoice_no, date, total_amount, type and party_name, absent when
// the party is gone): up to `limit` notes below `beforeId` (none: from the
// newest) whose party name, number or stored type holds `search` (any case).
RegisterPage::Window loadReturnsPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);

// Undoes the note (its total back on the party, its lines out of or into
// existing stock rows) and deletes it with its lines and any statement
// line naming it, in one transaction. A note already gone is done.
Outcome deleteReturn(DatabaseHandle& db, qint64 returnId, qint64 tenantId);

} // namespace ReturnService
