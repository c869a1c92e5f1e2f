#pragma once

#include "services/database_handle.h"
#include "services/line_documents.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Delivery challans: the note that goes with goods sent to a party. They
// move no stock, no balance and no ledger. The save and the delete each run
// in one transaction on the database handle, so a challan is never stored
// in part.
namespace ChallanService {

// One line of the form, numbers already read leniently.
struct ChallanLine {
    std::optional<qint64> id; // the stored line this row came from; none: a new line
    QVariant productId;       // empty: no product picked (allowed after the first row)
    double quantity = 0;
    double rate = 0;
};

struct ChallanEntry {
    std::optional<qint64> challanId; // set: edit of that stored challan
    QVariant accountId;              // the party; empty refuses the save
    QString status = QStringLiteral("Pending");
    QDate date;
    QString challanNo; // trimmed; stays empty when left empty
    QString vehicleNo; // trimmed
    QString notes;     // trimmed
    QList<ChallanLine> lines;
};

// Sum of quantity x rate over the lines, each to the paisa.
double challanTotal(const ChallanEntry& entry);

// "Please select a Party", "Please add at least one product", "Please select a
// product on every item row.", a number out of
// its bound (Documents::boundsProblem) or empty text.
QString checkChallan(const ChallanEntry& entry);

// Checks, then in one transaction writes the header (the number into
// challan_no and invoice_no), deletes the stored lines the form no longer
// holds, updates the kept lines in place and inserts the new ones. Any
// refused write rolls everything back and fails with its message; an edit of
// a challan that no longer exists fails with "Exception: Document not found".
// Done carries the challan's id.
Outcome saveChallan(DatabaseHandle& db, const ChallanEntry& entry, qint64 tenantId);

// The form's lists: every party and every product, newest id first.
Rows loadParties(DatabaseHandle& db);
Rows loadProducts(DatabaseHandle& db);

using StoredChallan = LineDocuments::Stored; // lines newest id first
// nullopt when no challans row has that id.
std::optional<StoredChallan> loadChallan(DatabaseHandle& db, qint64 challanId);

// The number the form shows: invoice_no, else challan_no, else empty (a
// stored empty text stays empty).
QString formNumber(const Row& header);
// The number the register shows: challan_no, else invoice_no, else "-".
QString registerNumber(const Row& header);

// A window of the register (every challan, newest first, with party_name,
// "Unknown Party" when the party is gone, and challan_no replaced by the
// register's number): up to `limit` challans below `beforeId` (none: from the
// newest) whose party name or number holds `search` (any case).
RegisterPage::Window loadChallansPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// The status in upper case, "PENDING" when absent.
QString statusText(const Row& row);

// Deletes the lines and the header together; a challan already gone is
// done with nothing written.
Outcome deleteChallan(DatabaseHandle& db, qint64 challanId);

} // namespace ChallanService
