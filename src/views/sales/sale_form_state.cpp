#include "views/sales/sale_form_screen.h"

#include "services/clock.h"
#include "services/format.h"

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

std::optional<Row> rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        if (idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}

std::optional<QString> nameOf(const Rows& rows, qint64 id)
{
    const auto r = rowWithId(rows, id);
    if (!r || r->value(QStringLiteral("name")).isNull())
        return std::nullopt;
    return r->value(QStringLiteral("name")).toString();
}
} // namespace

SaleFormScreenState::SaleFormScreenState() : selectedDate(Clock::now()) {}

SaleFormScreenState::Loaded SaleFormScreenState::load(DatabaseHandle& db, std::optional<qint64> saleId)
{
    Loaded l;
    try {
        l.accounts = db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
        l.products = db.querySql(QStringLiteral(
            "SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
            "LEFT JOIN product_categories c ON p.category_id = c.id "
            "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1"));
        l.mandiCharges = db.queryTable(QStringLiteral("mandi_charges"), QStringLiteral("is_active = 1"));
        if (saleId) {
            if (const auto stored = SaleService::loadSale(db, *saleId)) {
                l.sale = stored->header;
                l.saleItems = stored->lines;
                l.saleCharges = stored->charges;
            }
        }
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QList<QPair<QString, QString>>& SaleFormScreenState::priceTiers()
{
    static const QList<QPair<QString, QString>> tiers{{QStringLiteral("sale_price"), QStringLiteral("Retail Price")},
                                                      {QStringLiteral("wholesale_price"), QStringLiteral("Wholesale")},
                                                      {QStringLiteral("mrp"), QStringLiteral("MRP")}};
    return tiers;
}

const QList<QPair<QString, QString>>& SaleFormScreenState::paymentMethods()
{
    static const QList<QPair<QString, QString>> methods{{QStringLiteral("Cash"), QStringLiteral("Cash")},
                                                        {QStringLiteral("Bank"), QStringLiteral("Bank")},
                                                        {QStringLiteral("Credit"), QStringLiteral("Credit (Udhar)")},
                                                        {QStringLiteral("UPI"), QStringLiteral("UPI")}};
    return methods;
}

void SaleFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    mandiCharges = loaded.mandiCharges;
    if (!editing) {
        if (loaded.error.isEmpty())
            addItemRow();
    } else if (loaded.sale) {
        loadStored(loaded);
    }
    isLoading = false;
}

void SaleFormScreenState::loadStored(const Loaded& loaded)
{
    const Row& sale = *loaded.sale;
    selectedAccountId = idOf(sale.value(QStringLiteral("account_id")));
    selectedAccountName = selectedAccountId ? nameOf(accounts, *selectedAccountId) : std::nullopt;
    if (!Format::isBlank(sale.value(QStringLiteral("commission_account_id")))) {
        selectedCommissionId = idOf(sale.value(QStringLiteral("commission_account_id")));
        selectedCommissionName = selectedCommissionId ? nameOf(accounts, *selectedCommissionId) : std::nullopt;
    }
    invoiceNo = textOf(sale.value(QStringLiteral("invoice_no")));
    payment.load(sale.value(QStringLiteral("payment_method")), sale.value(QStringLiteral("amount_paid")));
    const QVariant date = sale.value(QStringLiteral("date"));
    if (!Format::isBlank(date)) {
        const QDate d = QDate::fromString(date.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
        selectedDate = d.isValid() ? QDateTime(d, Clock::now().time()) : Clock::now();
    }
    isGstBill = Format::readInt(sale.value(QStringLiteral("is_gst_bill"))) == 1;

    items.clear();
    for (const Row& line : loaded.saleItems) {
        DocumentItemRow row;
        row.productId = idOf(line.value(QStringLiteral("product_id")));
        const std::optional<Row> product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
        if (product) {
            row.productName = textOf(product->value(QStringLiteral("name")));
            const QVariant brand = product->value(QStringLiteral("brand_name"));
            const QVariant unit = product->value(QStringLiteral("unit"));
            row.brandName = brand.isNull() || !brand.isValid() ? std::nullopt : std::optional<QString>(textOf(brand));
            row.unit = unit.isNull() || !unit.isValid() ? std::nullopt : std::optional<QString>(textOf(unit));
            row.fullProduct = product;
        } else {
            row.productName = QStringLiteral("Unknown Product");
            row.brandName = QString();
            row.unit = QString();
            row.fullProduct = Row{{QStringLiteral("name"), *row.productName},
                                  {QStringLiteral("brand_name"), QString()},
                                  {QStringLiteral("unit"), QString()}};
        }
        row.qty = textOf(line.value(QStringLiteral("quantity")), QStringLiteral("0"));
        row.rate = textOf(line.value(QStringLiteral("rate")), QStringLiteral("0"));
        row.gstRate = Format::readNumber(line.value(QStringLiteral("gst_rate")));
        items.append(row);
    }
    charges.clear();
    for (const Row& c : loaded.saleCharges) {
        DocumentChargeRow row;
        const QVariant name = c.value(QStringLiteral("charge_name"));
        row.name = name.isNull() || !name.isValid() ? std::nullopt : std::optional<QString>(name.toString());
        row.type = textOf(c.value(QStringLiteral("type")));
        row.amount = textOf(c.value(QStringLiteral("amount")), QStringLiteral("0"));
        charges.append(row);
    }
    calculateTotals(false);
}

void SaleFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotals();
}

void SaleFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotals();
}

void SaleFormScreenState::addChargeRow()
{
    charges.append(DocumentChargeRow{});
    calculateTotals();
}

void SaleFormScreenState::removeChargeRow(int index)
{
    if (index >= 0 && index < charges.size())
        charges.removeAt(index);
    calculateTotals();
}

void SaleFormScreenState::calculateTotals(bool autoUpdatePayment)
{
    // Percentage charges take their share of the subtotal before the totals are summed.
    const double subtotal = documentTotals(items, {}, false).subtotal;
    for (DocumentChargeRow& c : charges)
        c.followSubtotal(subtotal);
    totals = documentTotals(items, charges, isGstBill);
    if (autoUpdatePayment)
        payment.follow(totals.grandTotal);
}

void SaleFormScreenState::updateAllItemRates()
{
    for (DocumentItemRow& row : items)
        row.reprice(priceTier);
    calculateTotals();
}

void SaleFormScreenState::setPriceTier(const QString& tier)
{
    priceTier = tier;
    updateAllItemRates();
}

void SaleFormScreenState::setGstBill(bool on)
{
    isGstBill = on;
    calculateTotals();
}

void SaleFormScreenState::setDate(const QDate& date)
{
    if (date.isValid() && date != selectedDate.date())
        selectedDate = QDateTime(date, selectedDate.time());
}

void SaleFormScreenState::chooseCustomer(const QVariant& id, const QString& name)
{
    selectedAccountId = idOf(id);
    selectedAccountName = name;
}

void SaleFormScreenState::chooseBroker(const QVariant& id, const QString& name)
{
    selectedCommissionId = idOf(id);
    selectedCommissionName = selectedCommissionId ? std::optional<QString>(name) : std::nullopt;
}

void SaleFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].choose(id, name, product, priceTier);
    calculateTotals();
}

void SaleFormScreenState::chooseCharge(int index, const Row& charge)
{
    if (index < 0 || index >= charges.size())
        return;
    charges[index].choose(charge, documentTotals(items, {}, false).subtotal);
    calculateTotals();
}

void SaleFormScreenState::choosePaymentMethod(const QString& method)
{
    payment.chooseMethod(method, totals.grandTotal);
}

void SaleFormScreenState::typeAmountReceived(const QString& text) { payment.typeAmount(text); }

void SaleFormScreenState::typeQty(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].qty = text;
    calculateTotals();
}

void SaleFormScreenState::typeRate(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].rate = text;
    calculateTotals();
}

void SaleFormScreenState::typeChargeAmount(int index, const QString& text)
{
    if (index < 0 || index >= charges.size())
        return;
    charges[index].typeAmount(text);
    calculateTotals();
}

Rows SaleFormScreenState::brokerChoices() const
{
    Rows rows{Row{{QStringLiteral("name"), QStringLiteral(".. No Commission ..")}}};
    rows.append(accounts);
    return rows;
}

SaleService::SaleEntry SaleFormScreenState::entry(std::optional<qint64> saleId) const
{
    SaleService::SaleEntry e;
    e.saleId = saleId;
    if (selectedAccountId)
        e.accountId = *selectedAccountId;
    if (selectedCommissionId)
        e.commissionAccountId = *selectedCommissionId;
    e.date = selectedDate.date();
    e.invoiceNo = invoiceNo;
    e.isGstBill = isGstBill;
    e.paymentMethod = payment.method;
    e.amountReceived = payment.amountValue();
    for (const DocumentItemRow& row : items) {
        SaleService::SaleItem item;
        if (row.productId)
            item.productId = *row.productId;
        item.quantity = row.quantity();
        item.rate = row.rateValue();
        item.gstRate = row.gstRate;
        e.items.append(item);
    }
    for (const DocumentChargeRow& c : charges) {
        SaleService::SaleCharge charge;
        charge.name = c.name.value_or(QString());
        charge.type = c.type;
        charge.amount = c.amountValue();
        e.charges.append(charge);
    }
    return e;
}

QString SaleFormScreenState::validationMessage() const { return SaleService::checkSale(entry(std::nullopt)); }

QString SaleFormScreenState::dateText() const { return Format::businessDate(selectedDate.date()); }
