#include "services/documents.h"

#include "services/clock.h"
#include "services/format.h"

namespace Documents {

QString documentNumber(const QString& prefix)
{
    return prefix + QString::number(Clock::nowMs()).right(8);
}

QString numberOrNew(const QString& typed, const QString& prefix)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? documentNumber(prefix) : trimmed;
}

DiscountType discountTypeFrom(const QString& text)
{
    if (text == QLatin1String("Fixed"))
        return DiscountType::Fixed;
    if (text == QLatin1String("Percentage"))
        return DiscountType::Percentage;
    return DiscountType::None;
}

QString discountTypeName(DiscountType type)
{
    switch (type) {
    case DiscountType::Fixed:
        return QStringLiteral("Fixed");
    case DiscountType::Percentage:
        return QStringLiteral("Percentage");
    case DiscountType::None:
        break;
    }
    return QStringLiteral("None");
}

double discountOf(DiscountType type, double value, double base)
{
    switch (type) {
    case DiscountType::Fixed:
        return value;
    case DiscountType::Percentage:
        return base * (value / 100.0);
    case DiscountType::None:
        break;
    }
    return 0;
}

LineFigures lineFigures(const LineInput& line, bool gstBill)
{
    LineFigures f;
    f.gross = line.quantity * line.rate;
    f.discount = discountOf(line.discountType, line.discountValue, f.gross);
    f.taxable = f.gross - f.discount;
    f.gst = gstBill ? f.taxable * line.gstRate / 100.0 : 0.0;
    f.total = f.taxable + f.gst;
    return f;
}

bool isAddition(const QString& chargeType)
{
    return chargeType == QLatin1String("Addition");
}

double chargeAmount(const ChargeInput& charge, double subtotal)
{
    if (charge.percentOfSubtotal && !charge.typed)
        return subtotal * *charge.percentOfSubtotal / 100.0;
    return charge.amount;
}

std::optional<double> chargePercent(const Row& catalogueCharge)
{
    if (catalogueCharge.value(QStringLiteral("value_type")).toString() == QLatin1String("Percentage"))
        return Format::readNumber(catalogueCharge.value(QStringLiteral("default_value")));
    return std::nullopt;
}

double chargeStartAmount(const Row& catalogueCharge, double subtotal)
{
    if (const auto percent = chargePercent(catalogueCharge))
        return subtotal * *percent / 100.0;
    return Format::readNumber(catalogueCharge.value(QStringLiteral("default_value")));
}

Totals computeTotals(const DocumentInput& input)
{
    Totals t;
    for (const LineInput& line : input.lines) {
        const LineFigures f = lineFigures(line, input.gstBill);
        t.lines.append(f);
        t.subtotal += f.gross;
        t.lineDiscounts += f.discount;
        t.tax += f.gst;
    }
    t.taxable = t.subtotal - t.lineDiscounts;
    t.billDiscount = discountOf(input.billDiscountType, input.billDiscountValue, t.taxable);
    if (input.capBillDiscount && t.billDiscount > t.taxable)
        t.billDiscount = t.taxable;
    t.cgst = t.tax / 2.0;
    t.sgst = t.tax / 2.0;
    for (const ChargeInput& charge : input.charges) {
        const double amount = chargeAmount(charge, t.subtotal);
        t.chargeAmounts.append(amount);
        t.chargesTotal += isAddition(charge.type) ? amount : -amount;
    }
    t.grandTotal = t.taxable - t.billDiscount + t.tax + t.chargesTotal;
    return t;
}

PaymentStatus paymentStatus(double total, double paid)
{
    if (paid >= total && total > 0)
        return PaymentStatus::Paid;
    if (paid > 0 && paid < total)
        return PaymentStatus::Partial;
    return PaymentStatus::Udhar;
}

PaymentStatus paymentStatus(const QVariant& total, const QVariant& paid)
{
    return paymentStatus(Format::readNumber(total), Format::readNumber(paid));
}

QString paymentStatusText(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Paid:
        return QStringLiteral("PAID");
    case PaymentStatus::Partial:
        return QStringLiteral("PARTIAL");
    case PaymentStatus::Udhar:
        break;
    }
    return QStringLiteral("UDHAR");
}

bool canReceivePayment(const QVariant& total, const QVariant& paid)
{
    return Format::readNumber(paid) < Format::readNumber(total);
}

qint64 activeFinancialYearId(DatabaseHandle& db)
{
    const Rows rows = db.querySql(
        QStringLiteral("SELECT id FROM financial_years WHERE is_active = 1 ORDER BY id LIMIT 1"));
    return rows.isEmpty() ? 1 : rows.first().value(QStringLiteral("id")).toLongLong();
}

std::optional<Row> mainStockRow(DatabaseHandle& db, qint64 tenantId, qint64 productId)
{
    const Rows rows = db.querySql(QStringLiteral("SELECT * FROM inventory WHERE product_id = ? AND tenant_id = ? "
                                                 "AND IFNULL(branch_id, 0) = 0 ORDER BY id LIMIT 1"),
                                  {productId, tenantId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

bool moveStock(DatabaseHandle& db, qint64 tenantId, qint64 productId, double signedQuantity, double avgCost,
               MissingStock missing)
{
    const auto row = mainStockRow(db, tenantId, productId);
    if (row) {
        db.updateSql(QStringLiteral("UPDATE inventory SET quantity = quantity + ? WHERE id = ?"),
                     {signedQuantity, row->value(QStringLiteral("id"))});
        return true;
    }
    if (missing == MissingStock::Skip)
        return false;
    db.insertRow(QStringLiteral("inventory"), Row{
                                                  {QStringLiteral("tenant_id"), tenantId},
                                                  {QStringLiteral("product_id"), productId},
                                                  {QStringLiteral("quantity"), signedQuantity},
                                                  {QStringLiteral("avg_cost"), avgCost},
                                              });
    return true;
}

std::optional<qint64> idOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const qint64 id = Format::readInt(value, 0);
    if (id <= 0)
        return std::nullopt;
    return id;
}

void moveBalance(DatabaseHandle& db, const QVariant& accountId, double delta)
{
    const auto id = idOf(accountId);
    if (!id)
        return;
    db.updateSql(QStringLiteral("UPDATE accounts SET current_balance = current_balance + ? WHERE id = ?"),
                 {delta, *id});
}

} // namespace Documents
