/*
 * Stores a challan as one header row in challans and its lines in challan_items, and reads both
 * back for the form and the register. Saving is spelled out here, while checking, loading and
 * deleting go through LineDocuments. A save writes the header first because the lines need its id,
 * then drops the lines the form no longer has, then writes the rest. The number sits in two
 * columns, and the form and the register prefer different ones.
 */
#include "services/challan_service.h"

#include "services/format.h"
#include "services/line_documents.h"
#include "services/money.h"
#include "services/register_page.h"
#include "services/saving.h"
#include "services/stored_value.h"

#include <QSet>

namespace ChallanService {

namespace {
const LineDocuments::Tables kTables{"challans", "challan_items", "challan_id"};

// Empty text is not absent, so a blank number is shown blank and does not fall through to the
// other column. COALESCE in the register's SQL likewise passes over NULL only.
bool absent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}
} // namespace

double challanTotal(const ChallanEntry& entry)
{
    return LineDocuments::total(entry.lines).rupees();
}

// Only the account and the lines are looked at; the number, date, status, vehicle and notes reach
// the save unchecked by this step.
QString checkChallan(const ChallanEntry& entry)
{
    return LineDocuments::check(entry.accountId, entry.lines);
}

Outcome saveChallan(DatabaseHandle& db, const ChallanEntry& entry, qint64 tenantId)
{
    return Saving::save(db, checkChallan(entry), QStringLiteral("Challan Save Error: "), [&](DatabaseHandle& tx) {
        const QString number = entry.challanNo.trimmed();
        // The one typed number fills both challan_no and invoice_no, so formNumber and
        // registerNumber agree on a challan saved here. The total is worked out from the lines at
        // each save.
        const Row header{
            {QStringLiteral("tenant_id"), tenantId},
            {QStringLiteral("account_id"), StoredValue::idOrNull(entry.accountId)},
            {QStringLiteral("status"), entry.status},
            {QStringLiteral("date"), Format::businessDate(entry.date)},
            {QStringLiteral("challan_no"), number},
            {QStringLiteral("invoice_no"), number},
            {QStringLiteral("vehicle_no"), entry.vehicleNo.trimmed()},
            {QStringLiteral("total_amount"), challanTotal(entry)},
            {QStringLiteral("notes"), entry.notes.trimmed()},
        };
        qint64 challanId = 0;
        if (entry.challanId) {
            challanId = *entry.challanId;
            // No row changed means the challan is gone. Throwing here leaves before any line is
            // touched, so no lines are written under an id without a header.
            if (tx.updateRows(QStringLiteral("challans"), header, QStringLiteral("id = ?"), {challanId}) == 0)
                throw DatabaseError(LineDocuments::kDocumentNotFound);
            // Lines removed in the form go; the stored total counts only the kept ones.
            QSet<qint64> kept;
            for (const ChallanLine& line : entry.lines) {
                if (line.id)
                    kept.insert(*line.id);
            }
            const Rows stored = tx.querySql(QStringLiteral("SELECT id FROM challan_items WHERE challan_id = ?"),
                                            {challanId});
            for (const Row& r : stored) {
                const qint64 lineId = r.value(QStringLiteral("id")).toLongLong();
                if (!kept.contains(lineId))
                    tx.deleteRows(QStringLiteral("challan_items"), QStringLiteral("id = ?"), {lineId});
            }
        } else {
            challanId = tx.insertRow(QStringLiteral("challans"), header);
        }
        for (const ChallanLine& line : entry.lines) {
            const Row row{{QStringLiteral("tenant_id"), tenantId},
                          {QStringLiteral("challan_id"), challanId},
                          {QStringLiteral("product_id"), StoredValue::idOrNull(line.productId)},
                          {QStringLiteral("quantity"), line.quantity},
                          {QStringLiteral("rate"), line.rate},
                          {QStringLiteral("amount"), Money::times(line.quantity, line.rate).rupees()}};
            // A kept line is updated in place; one that is no longer this
            // challan's (removed elsewhere) is written anew.
            const bool updated = entry.challanId && line.id
                                 && tx.updateRows(QStringLiteral("challan_items"), row,
                                                  QStringLiteral("id = ? AND challan_id = ?"),
                                                  {*line.id, challanId}) > 0;
            // A new challan always inserts, even for a line that carries an id, because the update
            // is tried only when entry.challanId is set. Matching on challan_id as well keeps a
            // save from overwriting another challan's line.
            if (!updated)
                tx.insertRow(QStringLiteral("challan_items"), row);
        }
        return Outcome::done(challanId);
    });
}

Rows loadParties(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT * FROM accounts ORDER BY id DESC"));
}

Rows loadProducts(DatabaseHandle& db)
{
    return db.querySql(QStringLiteral("SELECT * FROM products ORDER BY id DESC"));
}

std::optional<StoredChallan> loadChallan(DatabaseHandle& db, qint64 challanId)
{
    return LineDocuments::load(db, kTables, challanId, QStringLiteral("id DESC"));
}

// The invoice number wins here, the reverse of registerNumber: a row with invoice_no "A7" and
// challan_no "B7" opens in the form as A7 but is listed as B7. With neither, the form gets an
// empty text, not a dash.
QString formNumber(const Row& header)
{
    const QVariant invoice = header.value(QStringLiteral("invoice_no"));
    if (!absent(invoice))
        return invoice.toString();
    const QVariant challan = header.value(QStringLiteral("challan_no"));
    return absent(challan) ? QString() : challan.toString();
}

QString registerNumber(const Row& header)
{
    const QVariant challan = header.value(QStringLiteral("challan_no"));
    if (!absent(challan))
        return challan.toString();
    const QVariant invoice = header.value(QStringLiteral("invoice_no"));
    return absent(invoice) ? QStringLiteral("-") : invoice.toString();
}

// The shown number and party as registerNumber and the register name them,
// in SQL so that the search looks in what is shown (the later challan_no
// stands for the row's, as a Row keeps the last of a name).
const RegisterPage::Listing& registerListing()
{
    // Built on the first call and kept, so the returned reference stays valid. The LEFT JOIN keeps
    // challans whose account is missing. The COALESCE expressions appear both in the SELECT and in
    // the list after it, and the two must be changed together, or a search would look in something
    // other than what is shown.
    static const RegisterPage::Listing l{
        "SELECT c.*, COALESCE(a.name, 'Unknown Party') AS party_name, "
        "COALESCE(c.challan_no, c.invoice_no, '-') AS challan_no FROM challans c "
        "LEFT JOIN accounts a ON c.account_id = a.id WHERE 1",
        "c.id",
        {"COALESCE(a.name, 'Unknown Party')", "COALESCE(c.challan_no, c.invoice_no, '-')"},
        {RegisterPage::textsMatching("challan_search", "challan_no invoice_no"), RegisterPage::rowsOfParties("challans"),
         RegisterPage::rowsOfUnknownParties("challans", "a.name IS NOT NULL")}};
    return l;
}

RegisterPage::Window loadChallansPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, registerListing(), search, beforeId, limit);
}

QString statusText(const Row& row)
{
    return LineDocuments::statusText(row);
}

Outcome deleteChallan(DatabaseHandle& db, qint64 challanId)
{
    return LineDocuments::remove(db, kTables, challanId);
}

} // namespace ChallanService
