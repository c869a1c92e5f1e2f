/*
 * Holds the rules that fill and price the rows of a document form. Quantities, rates and amounts
 * stay as text and are parsed only when a number is needed. Totals use the charge texts as they
 * stand, so when lines change, followSubtotal has to run with the new subtotal before the grand
 * total is taken, and PaymentFollower::follow comes after that.
 */
#include "widgets/document_rows.h"

#include "services/bounds.h"
#include "services/documents.h"
#include "services/format.h"

namespace {
// Keeps a missing value apart from an empty text.
std::optional<QString> textOrNone(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return Format::plain(v);
}
} // namespace

QString priceColumnOf(const QString& priceTier)
{
    if (priceTier == QLatin1String("mrp"))
        return QStringLiteral("mrp");
    if (priceTier == QLatin1String("wholesale_price"))
        return QStringLiteral("wholesale_price");
    return QStringLiteral("sale_price");
}

double DocumentItemRow::quantity() const { return Bounds::typed(qty); }
double DocumentItemRow::rateValue() const { return Bounds::typed(rate); }

QString DocumentItemRow::productText() const
{
    // A line with a name but no id still shows its text. Name "Rice" with unit "Kg" and no brand
    // gives "Rice (Kg)".
    if (!hasProduct() && !productName)
        return {};
    QString text;
    if (brandName && !brandName->isEmpty())
        text += *brandName + QStringLiteral(" - ");
    text += productName.value_or(QString());
    if (unit && !unit->isEmpty())
        text += QStringLiteral(" (") + *unit + QLatin1Char(')');
    return text;
}

QString DocumentItemRow::qtyHint() const
{
    return unit && !unit->isEmpty() ? QStringLiteral("Qty (%1)").arg(*unit) : QStringLiteral("Qty");
}

QString DocumentItemRow::rateHint() const
{
    return unit && !unit->isEmpty() ? QStringLiteral("Rate / %1 (₹)").arg(*unit) : QStringLiteral("Rate (₹)");
}

double DocumentItemRow::priceIn(const Row& product, const QString& priceTier)
{
    return Format::readNumber(product.value(priceColumnOf(priceTier)));
}

void DocumentItemRow::choose(const QVariant& id, const QString& shownName, const Row& product, const QString& priceTier)
{
    bool ok = false;
    // The id is read through its text, so a number and a numeric string work alike. Anything else
    // leaves productId empty while the name and prices are still filled.
    const qint64 v = Format::plain(id).trimmed().toLongLong(&ok);
    productId = ok ? std::optional<qint64>(v) : std::nullopt;
    productName = shownName;
    brandName = textOrNone(product.value(QStringLiteral("brand_name")));
    unit = textOrNone(product.value(QStringLiteral("unit")));
    fullProduct = product;
    gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
    rate = Format::fixed2(priceIn(product, priceTier));
}

// Replaces a rate typed by hand as well, since the row does not record where its rate came from.
void DocumentItemRow::reprice(const QString& priceTier)
{
    if (fullProduct)
        rate = Format::fixed2(priceIn(*fullProduct, priceTier));
}

double DocumentChargeRow::amountValue() const { return Bounds::typed(amount); }

double DocumentChargeRow::signedAmount() const { return isAddition() ? amountValue() : -amountValue(); }

void DocumentChargeRow::choose(const Row& charge, Money subtotal)
{
    name = Format::plain(charge.value(QStringLiteral("name")));
    const QVariant t = charge.value(QStringLiteral("type"));
    type = t.isNull() || !t.isValid() ? QString() : t.toString();
    // Assigned on each choice, so picking a fixed charge clears the percentage of the one before.
    // A 5 percent charge on a subtotal of 2000 starts at "100.00".
    percent = Documents::chargePercent(charge);
    if (percent) {
        followSubtotal(subtotal);
    } else {
        const QVariant def = charge.value(QStringLiteral("default_value"));
        amount = Format::isBlank(def) ? QStringLiteral("0") : Format::plain(def);
    }
}

void DocumentChargeRow::typeAmount(const QString& text)
{
    amount = text;
    // Clearing the percentage is what makes followSubtotal leave the typed amount alone.
    percent.reset();
}

void DocumentChargeRow::followSubtotal(Money subtotal)
{
    if (percent)
        amount = Format::fixed2(subtotal.percent(*percent));
}

void PaymentFollower::chooseMethod(const QString& chosen, Money grandTotal)
{
    // The method is set first because amountShown reads it. With a grand total of 250, switching
    // from "Credit" to another method fills "250.00", and switching back gives "0". Clearing
    // manual lets the amount follow the total again, even after typing.
    method = chosen;
    manual = false;
    amount = amountShown() ? Format::fixed2(grandTotal) : QStringLiteral("0");
}

void PaymentFollower::typeAmount(const QString& text)
{
    amount = text;
    manual = true;
}

void PaymentFollower::follow(Money grandTotal)
{
    if (!manual && amountShown())
        amount = Format::fixed2(grandTotal);
}

void PaymentFollower::load(const QVariant& storedMethod, const QVariant& storedAmount)
{
    method = Format::isBlank(storedMethod) ? QStringLiteral("Credit") : storedMethod.toString();
    amount = !storedAmount.isValid() || storedAmount.isNull() ? QStringLiteral("0") : Format::plain(storedAmount);
    // The loaded amount is not protected: unless the method is "Credit", the next follow replaces
    // it with the grand total.
    manual = false;
}

Money PaymentFollower::amountValue() const { return Money::fromRupees(Bounds::typed(amount)); }

DocumentTotals documentTotals(const QList<DocumentItemRow>& items, const QList<DocumentChargeRow>& charges,
                              bool isGstBill)
{
    Documents::DocumentInput input;
    input.gstBill = isGstBill;
    for (const DocumentItemRow& row : items) {
        Documents::LineInput line;
        line.quantity = row.quantity();
        line.rate = row.rateValue();
        line.gstRate = row.gstRate;
        input.lines.append(line);
    }
    // A percentage charge already holds its share of the subtotal as text.
    for (const DocumentChargeRow& c : charges) {
        Documents::ChargeInput charge;
        charge.name = c.name.value_or(QString());
        charge.type = c.type;
        // Passed without a sign, next to its type; signedAmount is not applied here.
        charge.amount = c.amountValue();
        charge.typed = true;
        input.charges.append(charge);
    }
    const Documents::Totals t = Documents::computeTotals(input);
    // Filled by position, and all four are Money, so a changed order in either struct would still
    // compile while swapping totals.
    return {t.subtotal, t.tax, t.chargesTotal, t.grandTotal};
}

// An invalid total gets no sign and goes to Format::money as it is. A negative one is negated so
// that the minus appears once: -250 gives "- ₹250.00". Zero takes the minus form.
QString signedChargesText(Money chargesTotal)
{
    if (!chargesTotal.isValid())
        return Format::money(chargesTotal);
    const bool adds = chargesTotal > Money();
    return (adds ? QStringLiteral("+ ₹") : QStringLiteral("- ₹")) + Format::fixed2(adds ? chargesTotal : -chargesTotal);
}
