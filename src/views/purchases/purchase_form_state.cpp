#include "views/purchases/purchase_form_screen.h"

#include "services/clock.h"
#include "services/format.h"

using namespace PurchaseService;

namespace {
std::optional<qint64> idOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = Format::plain(v).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString textOf(const QVariant& v, const QString& nullText = {})
{
    return !v.isValid() || v.isNull() ? nullText : Format::plain(v);
}

std::optional<QString> optionalText(const QVariant& v)
{
    return !v.isValid() || v.isNull() ? std::nullopt : std::optional<QString>(Format::plain(v));
}

std::optional<Row> rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        if (idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}
} // namespace

PurchaseFormScreenState::PurchaseFormScreenState() : selectedDate(Clock::now()) {}

PurchaseFormScreenState::Loaded PurchaseFormScreenState::load(DatabaseHandle& db, std::optional<qint64> purchaseId)
{
    Loaded l;
    try {
        l.accounts = db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
        l.products = db.querySql(QStringLiteral(
            "SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
            "LEFT JOIN product_categories c ON p.category_id = c.id "
            "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1"));
        l.mandiCharges = db.queryTable(QStringLiteral("mandi_charges"), QStringLiteral("is_active = 1"));
        l.freeSlips = loadFreeSlips(db);
        if (purchaseId)
            l.purchase = loadPurchase(db, *purchaseId);
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QList<QPair<QString, QString>>& PurchaseFormScreenState::paymentMethods()
{
    static const QList<QPair<QString, QString>> methods{{QStringLiteral("Cash"), QStringLiteral("Cash")},
                                                        {QStringLiteral("Bank"), QStringLiteral("Bank")},
                                                        {QStringLiteral("Credit"), QStringLiteral("Credit (Udhar)")}};
    return methods;
}

void PurchaseFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    mandiCharges = loaded.mandiCharges;
    freeSlips = loaded.freeSlips;
    if (!editing) {
        if (loaded.error.isEmpty())
            addItemRow();
    } else if (loaded.purchase) {
        loadStored(*loaded.purchase);
    }
    isLoading = false;
}

void PurchaseFormScreenState::loadStored(const StoredPurchase& stored)
{
    const Row& bill = stored.header;
    selectedAccountId = idOf(bill.value(QStringLiteral("account_id")));
    selectedAccountName = std::nullopt;
    if (selectedAccountId) {
        if (const auto account = rowWithId(accounts, *selectedAccountId))
            selectedAccountName = optionalText(account->value(QStringLiteral("name")));
    }
    invoiceNo = textOf(bill.value(QStringLiteral("invoice_no")));
    payment.load(bill.value(QStringLiteral("payment_method")), bill.value(QStringLiteral("amount_paid")));
    const QVariant date = bill.value(QStringLiteral("date"));
    if (!Format::isBlank(date)) {
        const QDate d = QDate::fromString(date.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
        selectedDate = d.isValid() ? QDateTime(d, Clock::now().time()) : Clock::now();
    }
    isGstBill = Format::readInt(bill.value(QStringLiteral("is_gst_bill"))) == 1;
    if (stored.slip) {
        selectedSlipId = idOf(stored.slip->value(QStringLiteral("id")));
        selectedSlipNo = optionalText(stored.slip->value(QStringLiteral("slip_no")));
        selectedVehicleNo = optionalText(stored.slip->value(QStringLiteral("vehicle_no")));
    }

    items.clear();
    for (const Row& line : stored.lines) {
        DocumentItemRow row;
        row.productId = idOf(line.value(QStringLiteral("product_id")));
        const std::optional<Row> product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
        if (product) {
            row.productName = textOf(product->value(QStringLiteral("name")));
            row.brandName = optionalText(product->value(QStringLiteral("brand_name")));
            row.unit = optionalText(product->value(QStringLiteral("unit")));
            row.fullProduct = product;
        } else {
            row.productName = QStringLiteral("Unknown Product");
            row.unit = QString();
        }
        row.qty = textOf(line.value(QStringLiteral("quantity")), QStringLiteral("0"));
        row.rate = textOf(line.value(QStringLiteral("rate")), QStringLiteral("0"));
        row.gstRate = Format::readNumber(line.value(QStringLiteral("gst_rate")));
        items.append(row);
    }
    charges.clear();
    for (const Row& c : stored.charges) {
        DocumentChargeRow row;
        row.name = optionalText(c.value(QStringLiteral("charge_name")));
        row.type = textOf(c.value(QStringLiteral("type")));
        row.amount = textOf(c.value(QStringLiteral("amount")), QStringLiteral("0"));
        row.readOnly = row.name && isAdvanceCharge(*row.name);
        charges.append(row);
    }
    calculateTotals(false);
}

void PurchaseFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotals();
}

void PurchaseFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotals();
}

void PurchaseFormScreenState::addChargeRow()
{
    charges.append(DocumentChargeRow{});
    calculateTotals();
}

void PurchaseFormScreenState::removeChargeRow(int index)
{
    if (index >= 0 && index < charges.size() && !charges.at(index).readOnly)
        charges.removeAt(index);
    calculateTotals();
}

void PurchaseFormScreenState::calculateTotals(bool autoUpdatePayment)
{
    const double subtotal = documentTotals(items, {}, false).subtotal;
    for (DocumentChargeRow& c : charges)
        c.followSubtotal(subtotal);
    totals = documentTotals(items, charges, isGstBill);
    if (autoUpdatePayment)
        payment.follow(totals.grandTotal);
}

void PurchaseFormScreenState::setGstBill(bool on)
{
    isGstBill = on;
    calculateTotals();
}

void PurchaseFormScreenState::setDate(const QDate& date)
{
    if (date.isValid() && date != selectedDate.date())
        selectedDate = QDateTime(date, selectedDate.time());
}

void PurchaseFormScreenState::chooseSupplier(const QVariant& id, const QString& name)
{
    const std::optional<qint64> chosen = idOf(id);
    // Another supplier's advance must never reduce this bill.
    if (chosen != selectedAccountId)
        dropAdvanceRows();
    selectedAccountId = chosen;
    selectedAccountName = name;
    calculateTotals();
}

void PurchaseFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    DocumentItemRow& row = items[index];
    const QString rateBefore = row.rate;
    row.choose(id, name, product, QStringLiteral("sale_price"));
    row.rate = rateBefore;
    const QVariant price = product.value(QStringLiteral("purchase_price"));
    if (Format::isBlank(price)) {
        const double last = Format::readNumber(product.value(QStringLiteral("last_purchase_rate")));
        if (last > 0)
            row.rate = Format::fixed2(last);
    } else if (Format::readNumber(price) > 0) {
        row.rate = Format::fixed2(Format::readNumber(price));
    } else {
        const QString text = Format::plain(price).trimmed();
        if (!text.isEmpty())
            row.rate = text;
    }
    calculateTotals();
}

void PurchaseFormScreenState::chooseCharge(int index, const Row& charge)
{
    if (index < 0 || index >= charges.size() || charges.at(index).readOnly)
        return;
    charges[index].choose(charge, documentTotals(items, {}, false).subtotal);
    calculateTotals();
}

std::optional<QString> PurchaseFormScreenState::onSlipSelected(const QVariant& id, const QString& slipNo, const Row& slip)
{
    selectedSlipId = idOf(id);
    selectedSlipNo = slipNo;
    selectedVehicleNo = optionalText(slip.value(QStringLiteral("vehicle_no")));
    const QVariant net = slip.value(QStringLiteral("net_weight"));
    if (items.isEmpty() || Format::isBlank(net))
        return std::nullopt;
    const QString weight = Format::plain(net);
    items[0].qty = weight;
    calculateTotals();
    return QStringLiteral("Net Weight (") + weight + QStringLiteral(") auto-filled.");
}

void PurchaseFormScreenState::dropAdvanceRows()
{
    for (int i = int(charges.size()) - 1; i >= 0; --i) {
        if (charges.at(i).readOnly)
            charges.removeAt(i);
    }
}

void PurchaseFormScreenState::applyAdvanceDeductions(double principal, double interest)
{
    dropAdvanceRows();
    DocumentChargeRow p;
    p.name = kAdvancePrincipal;
    p.type = QStringLiteral("Deduction");
    p.amount = Format::fixed2(principal);
    p.readOnly = true;
    charges.append(p);
    if (interest > 0) {
        DocumentChargeRow i = p;
        i.name = kAdvanceInterest;
        i.amount = Format::fixed2(interest);
        charges.append(i);
    }
    calculateTotals();
}

void PurchaseFormScreenState::choosePaymentMethod(const QString& method)
{
    payment.chooseMethod(method, totals.grandTotal);
}

void PurchaseFormScreenState::typeAmountPaid(const QString& text) { payment.typeAmount(text); }

void PurchaseFormScreenState::typeQty(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].qty = text;
    calculateTotals();
}

void PurchaseFormScreenState::typeRate(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].rate = text;
    calculateTotals();
}

void PurchaseFormScreenState::typeChargeAmount(int index, const QString& text)
{
    if (index < 0 || index >= charges.size() || charges.at(index).readOnly)
        return;
    charges[index].typeAmount(text);
    calculateTotals();
}

QString PurchaseFormScreenState::slipText() const
{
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
    if (selectedAccountId)
        e.accountId = *selectedAccountId;
    e.date = selectedDate.date();
    e.invoiceNo = invoiceNo;
    e.isGstBill = isGstBill;
    e.paymentMethod = payment.method;
    e.amountPaid = payment.amountValue();
    if (selectedSlipId)
        e.slipId = *selectedSlipId;
    for (const DocumentItemRow& row : items) {
        PurchaseItem item;
        if (row.productId)
            item.productId = *row.productId;
        item.quantity = row.quantity();
        item.rate = row.rateValue();
        item.gstRate = row.gstRate;
        e.items.append(item);
    }
    for (const DocumentChargeRow& c : charges) {
        PurchaseCharge charge;
        charge.name = c.name.value_or(QString());
        charge.type = c.type;
        charge.amount = c.amountValue();
        e.charges.append(charge);
    }
    return e;
}

QString PurchaseFormScreenState::validationMessage() const { return checkPurchase(entry(std::nullopt)); }

QString PurchaseFormScreenState::dateText() const { return Format::businessDate(selectedDate.date()); }
