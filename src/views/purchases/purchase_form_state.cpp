/*
 * Holds a purchase bill while it is being typed and applies its rules for supplier, slip, product
 * price and advance deductions. load() reads the lists and the stored bill into a plain value, and
 * apply() copies that in; entry() packs the state for checking and saving. Methods that change
 * lines or charges finish with calculateTotals(), except takeProduct() and dropAdvanceRows(),
 * whose callers do it. Advance deductions are ordinary charge rows with readOnly set, and that
 * flag is how they are found again.
 */
#include "views/purchases/purchase_form_screen.h"

#include "services/documents.h"
#include "services/format.h"

using namespace PurchaseService;

PurchaseFormScreenState::Loaded PurchaseFormScreenState::load(DatabaseHandle& db, std::optional<qint64> purchaseId)
{
    // The bill is read last, so a failure in one of the lists leaves `purchase` empty and apply()
    // then fills in no stored values.
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = readAccounts(db);
        l.products = readProducts(db);
        l.mandiCharges = readCharges(db);
        l.freeSlips = loadFreeSlips(db);
        if (purchaseId)
            l.purchase = loadPurchase(db, *purchaseId);
    });
}

const QList<QPair<QString, QString>>& PurchaseFormScreenState::paymentMethods()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<QPair<QString, QString>> methods{{QStringLiteral("Cash"), QStringLiteral("Cash")},
                                                        {QStringLiteral("Bank"), QStringLiteral("Bank")},
                                                        {QStringLiteral("Credit"), QStringLiteral("Credit (Udhar)")}};
    return methods;
}

void PurchaseFormScreenState::apply(const Loaded& loaded, bool editing)
{
    mandiCharges = loaded.mandiCharges;
    freeSlips = loaded.freeSlips;
    // The lists go in before loadBill(), which looks up the party and products in them. A new bill
    // whose reading failed gets no starting line.
    takeLists(loaded.accounts, loaded.products, !editing && loaded.error.isEmpty());
    if (editing && loaded.purchase) {
        const StoredPurchase& stored = *loaded.purchase;
        // The linked slip is kept in its own members because slipText() and entry() read it from
        // there, whether or not it is among freeSlips.
        if (stored.slip) {
            selectedSlipId = Documents::idOf(stored.slip->value(QStringLiteral("id")));
            selectedSlipNo = Format::optionalPlain(stored.slip->value(QStringLiteral("slip_no")));
            selectedVehicleNo = Format::optionalPlain(stored.slip->value(QStringLiteral("vehicle_no")));
        }
        StoredLineKeys keys;
        keys.gstRate = QStringLiteral("gst_rate");
        keys.brand = keys.unit = keys.keepProduct = true;
        // Stored charges whose name passes isAdvanceCharge come back readOnly, so
        // dropAdvanceRows() can still remove them after the bill is reopened.
        loadBill(stored.header, stored.lines, stored.charges, keys, &isAdvanceCharge);
    }
    isLoading = false;
}

void PurchaseFormScreenState::chooseSupplier(const QVariant& id, const QString& name)
{
    // Another supplier's advance must never reduce this bill.
    if (Documents::idOf(id) != selectedAccountId)
        dropAdvanceRows();
    // Must follow the comparison above, because it overwrites selectedAccountId. Picking the same
    // supplier again therefore keeps the deductions.
    chooseParty(id, name);
    calculateTotals();
}

void PurchaseFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name,
                                          const Row& product)
{
    // choose() is given the sale price key, so the rate is put back afterwards and a purchase rate
    // is sought below. If none is found, the earlier rate stays.
    const QString rateBefore = row.rate;
    row.choose(id, name, product, QStringLiteral("sale_price"));
    row.rate = rateBefore;
    const QVariant price = product.value(QStringLiteral("purchase_price"));
    if (Format::isBlank(price)) {
        const double last = Format::readNumber(product.value(QStringLiteral("last_purchase_rate")));
        if (last > 0)
            row.rate = Format::fixed2(last);
    } else if (const auto rate = rateFromPrice(price)) {
        row.rate = *rate;
    }
}

std::optional<QString> PurchaseFormScreenState::onSlipSelected(const QVariant& id, const QString& slipNo, const Row& slip)
{
    selectedSlipId = Documents::idOf(id);
    selectedSlipNo = slipNo;
    selectedVehicleNo = Format::optionalPlain(slip.value(QStringLiteral("vehicle_no")));
    const QVariant net = slip.value(QStringLiteral("net_weight"));
    // The link is already set at this point. A slip without a net weight, or a bill without lines,
    // is still linked; just the quantity and the notice are skipped.
    if (items.isEmpty() || Format::isBlank(net))
        return std::nullopt;
    const QString weight = Format::plain(net);
    items[0].qty = weight;
    calculateTotals();
    return QStringLiteral("Net Weight (") + weight + QStringLiteral(") auto-filled.");
}

void PurchaseFormScreenState::dropAdvanceRows()
{
    // Runs backwards so that a removal does not shift rows still to be visited. With a fee at 0
    // and advances at 1 and 2, it removes 2, then 1, and keeps 0.
    for (int i = int(charges.size()) - 1; i >= 0; --i) {
        if (charges.at(i).readOnly)
            charges.removeAt(i);
    }
}

void PurchaseFormScreenState::applyAdvanceDeductions(double principal, double interest)
{
    // Clearing first means a second call replaces the deductions instead of subtracting them
    // twice.
    dropAdvanceRows();
    DocumentChargeRow p;
    p.name = kAdvancePrincipal;
    p.type = QStringLiteral("Deduction");
    p.amount = Format::fixed2(principal);
    p.readOnly = true;
    charges.append(p);
    if (interest > 0) {
        // The copy carries over the Deduction type and the readOnly flag. Principal 5000 with
        // interest 120 gives two rows; with interest 0 it gives one.
        DocumentChargeRow i = p;
        i.name = kAdvanceInterest;
        i.amount = Format::fixed2(interest);
        charges.append(i);
    }
    calculateTotals();
}

QString PurchaseFormScreenState::slipText() const
{
    // A linked slip with a missing part still shows the separator: number 12 without a vehicle
    // reads "12 - ".
    if (!selectedSlipId)
        return QStringLiteral("No Slip Linked");
    return selectedSlipNo.value_or(QString()) + QStringLiteral(" - ") + selectedVehicleNo.value_or(QString());
}

QString PurchaseFormScreenState::advanceOfferText(double principal, double interest)
{
    return QStringLiteral("This farmer owes ₹") + Format::fixed2(principal) + QStringLiteral(" in principal and ₹")
           + Format::fixed2(interest)
           + QStringLiteral(" in interest.\n\nAuto-deduct this from their final payout?");
}

PurchaseEntry PurchaseFormScreenState::entry(std::optional<qint64> purchaseId) const
{
    PurchaseEntry e;
    e.purchaseId = purchaseId;
    fillEntry(e);
    e.amountPaid = payment.amountValue();
    if (selectedSlipId)
        e.slipId = *selectedSlipId;
    e.items = entryItems<PurchaseItem>(&PurchaseItem::gstRate);
    e.charges = entryCharges<PurchaseCharge>();
    return e;
}

// Checks the entry without a bill id, so the check cannot tell a new bill from an edit.
QString PurchaseFormScreenState::validationMessage() const { return checkPurchase(entry(std::nullopt)); }
