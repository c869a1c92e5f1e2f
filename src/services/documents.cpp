/*
 * Works out the figures of a bill and tells whether it may be saved. A form's raw values enter
 * through readEntry, which turns them into a DocumentInput, totals them with computeTotals and
 * then looks for the first problem to show. computeTotals rests on lineFigures for each line and
 * adds the bill discount and the charges on top. A figure out of bounds does not stop the sums: it
 * travels on as an invalid Money, and boundsProblem turns it into a refusal. The remaining
 * functions read stored text, ids and amounts, and no state is kept between calls.
 */
#include "services/documents.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/money.h"
#include "services/plain_date.h"

#include <cmath>
#include <limits>

namespace Documents {

// The digits are cut from the clock's text, so leading zeros stay: a reading of 1700000123456 with
// prefix "B-" gives "B-00123456".
QString documentNumber(const QString& prefix)
{
    return prefix + QString::number(Clock::nowMs()).right(8);
}

QString numberOrNew(const QString& typed, const QString& prefix)
{
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? documentNumber(prefix) : trimmed;
}

// The match is exact, capitals included: "fixed" reads as None, as does an empty text. The words
// must stay the same as those discountTypeName writes, or a stored discount would be read back as
// none.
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
    // Reached by None and by a value outside the enumerators.
    return QStringLiteral("None");
}

namespace {

// The base matters to a percentage alone: lineFigures passes the line's gross, computeTotals the
// taxable sum left after line discounts.
Money discountMoney(DiscountType type, double value, Money base)
{
    switch (type) {
    case DiscountType::Fixed:
        return Money::fromRupees(value);
    case DiscountType::Percentage:
        return base.percent(value);
    case DiscountType::None:
        break;
    }
    return {};
}

Money chargeMoney(const ChargeInput& charge, Money subtotal)
{
    // Once the user has typed an amount it wins over the catalogue's percentage; until then the
    // charge moves with the subtotal.
    if (charge.percentOfSubtotal && !charge.typed)
        return subtotal.percent(*charge.percentOfSubtotal);
    return Money::fromRupees(charge.amount);
}

} // namespace

namespace {

// A line that paise cannot carry (a typed "inf", or a figure beyond the
// bound): every figure of it is invalid, so the form shows the error and the
// save's bound check refuses it, instead of a rounded 0.
bool outOfBound(const LineInput& line)
{
    // Quantity and rate may each be in bounds while their product is not, so the product is
    // checked as well, before any Money is made from it.
    return !Bounds::isQuantity(line.quantity) || !Bounds::isQuantity(line.rate) || !Bounds::isQuantity(line.gstRate)
           || !Bounds::isAmount(line.discountValue) || !Bounds::isAmount(line.quantity * line.rate);
}

LineFigures invalidLine()
{
    const Money x = Money::invalid();
    return {x, x, x, x, x, x, x};
}

} // namespace

LineFigures lineFigures(const LineInput& line, bool gstBill)
{
    if (outOfBound(line))
        return invalidLine();
    // Each figure to the paisa, as a tax invoice prints it; the line's GST is
    // its two halves.
    const Money gross = Money::times(line.quantity, line.rate);
    const Money discount = discountMoney(line.discountType, line.discountValue, gross);
    const Money taxable = gross - discount;
    const Money half = gstBill ? taxable.halfPercent(line.gstRate) : Money();
    // For 2 at 100 with 10% off and 18% GST: gross 200, discount 20, taxable 180, halves 16.20
    // each, GST 32.40, total 212.40. GST and total are added from the same rounded halves, so the
    // printed parts add up to them.
    return {gross, discount, taxable, half, half, half + half, taxable + half + half};
}

// Any text other than exactly "Addition" makes the charge a deduction in computeTotals.
bool isAddition(const QString& chargeType)
{
    return chargeType == QLatin1String("Addition");
}

std::optional<double> chargePercent(const Row& catalogueCharge)
{
    if (catalogueCharge.value(QStringLiteral("value_type")).toString() == QLatin1String("Percentage"))
        return Format::readNumber(catalogueCharge.value(QStringLiteral("default_value")));
    return std::nullopt;
}

// With a subtotal of 1500, a "Percentage" entry of 2 starts at 30; an entry of another type starts
// at its default_value as it stands.
Money chargeStartAmount(const Row& catalogueCharge, Money subtotal)
{
    if (const auto percent = chargePercent(catalogueCharge))
        return subtotal.percent(*percent);
    return Money::fromStored(catalogueCharge.value(QStringLiteral("default_value")));
}

Totals computeTotals(const DocumentInput& input)
{
    // Every total is the sum of rounded parts, added in paise.
    Totals t;
    bool invalid = !Bounds::isAmount(input.billDiscountValue);
    for (const LineInput& line : input.lines) {
        const LineFigures f = lineFigures(line, input.gstBill);
        // Appended even when invalid, so that the figures keep the order and positions of the
        // input lines.
        t.lines.append(f);
        invalid = invalid || !f.total.isValid();
        t.subtotal += f.gross;
        t.lineDiscounts += f.discount;
        t.cgst += f.cgst;
        t.sgst += f.sgst;
    }
    t.taxable = t.subtotal - t.lineDiscounts;
    t.billDiscount = discountMoney(input.billDiscountType, input.billDiscountValue, t.taxable);
    // The cap applies only when the input asks for it, and keeps the discount from taking more
    // than the goods are worth.
    if (input.capBillDiscount && t.billDiscount > t.taxable)
        t.billDiscount = t.taxable;
    bool invalidCharges = false;
    for (const ChargeInput& charge : input.charges) {
        // A charge that follows the subtotal is as invalid as the subtotal.
        invalidCharges = invalidCharges || !Bounds::isAmount(charge.amount)
                         || (invalid && charge.percentOfSubtotal && !charge.typed);
        const Money amount = chargeMoney(charge, t.subtotal);
        t.chargeAmounts.append(amount);
        t.chargesTotal += isAddition(charge.type) ? amount : -amount;
    }
    t.tax = t.cgst + t.sgst;
    // The marking has to come after the sums and before the grand total, which is then worked out
    // from the invalid figures.
    if (invalid) {
        for (Money* figure : {&t.subtotal, &t.lineDiscounts, &t.taxable, &t.billDiscount, &t.cgst, &t.sgst, &t.tax})
            *figure = Money::invalid();
    }
    if (invalidCharges)
        t.chargesTotal = Money::invalid();
    // The bill discount comes off after tax and leaves the GST as it was: taxable 180, discount
    // 10, tax 32.40 and an added charge of 5 give 207.40.
    t.grandTotal = t.taxable - t.billDiscount + t.tax + t.chargesTotal;
    return t;
}

QString boundsProblem(const DocumentInput& input)
{
    Bounds::Check check;
    for (const LineInput& line : input.lines)
        check.quantity(line.quantity).rate(line.rate).rate(line.gstRate).amount(line.discountValue);
    for (const ChargeInput& charge : input.charges) {
        check.amount(charge.amount);
        if (charge.percentOfSubtotal)
            check.rate(*charge.percentOfSubtotal);
    }
    check.amount(input.billDiscountValue);
    // Typed values are judged first; the computed figures are looked at only when those pass,
    // since in-bounds inputs can still add up to a sum beyond the bound.
    if (!check.ok())
        return check.problem();
    const Totals t = computeTotals(input);
    for (const LineFigures& f : t.lines)
        check.amount(f.gross).amount(f.discount).amount(f.gst).amount(f.total);
    for (Money amount : t.chargeAmounts)
        check.amount(amount);
    check.amount(t.subtotal).amount(t.lineDiscounts).amount(t.taxable).amount(t.billDiscount).amount(t.tax);
    check.amount(t.chargesTotal).amount(t.grandTotal);
    return check.problem();
}

// Entries carry no discounts, and a charge's amount is taken as entered, with no percentage handed
// on.
DocumentInput entryInput(const QList<ItemEntry>& items, const QList<ChargeEntry>& charges, bool gstBill)
{
    DocumentInput input;
    input.gstBill = gstBill;
    for (const ItemEntry& item : items)
        input.lines.append(LineInput{item.quantity, item.rate, item.gstRate, DiscountType::None, 0});
    for (const ChargeEntry& charge : charges) {
        ChargeInput c;
        c.name = charge.name;
        c.type = charge.type;
        c.amount = charge.amount.rupees();
        input.charges.append(c);
    }
    return input;
}

QString itemsProblem(const QList<ItemEntry>& items)
{
    // A missing product on the first row counts as an empty bill and gets the "add" message; a gap
    // further down gets the "select" message.
    if (items.isEmpty() || !idOf(items.first().productId))
        return QStringLiteral("Please add at least one product");
    for (const ItemEntry& item : items) {
        if (!idOf(item.productId))
            return QStringLiteral("Please select a product on every item row.");
    }
    return {};
}

QString chargesProblem(const QList<ChargeEntry>& charges)
{
    for (const ChargeEntry& charge : charges) {
        // A row with neither name nor amount is let through as blank.
        if (charge.name.trimmed().isEmpty() && !charge.amount.isZero())
            return QStringLiteral("Please choose a charge for every charge row.");
    }
    return {};
}

namespace {

// The first problem found is the one shown. It reads r.accountId, so the reading must have its
// party id before this is called.
QString entriesProblem(const Entries& e, const Reading& r, const DocumentInput& input)
{
    // An invalid day would be stored as an empty date.
    if (!e.date.isValid())
        return invalidDateText();
    if (!r.accountId)
        return e.noPartyText;
    if (const QString problem = itemsProblem(e.items); !problem.isEmpty())
        return problem;
    if (const QString problem = chargesProblem(e.charges); !problem.isEmpty())
        return problem;
    // Money settled at save below zero would move the money account the
    // wrong way and the party's balance up; 0 is a bill on credit.
    Bounds::Check settled;
    settled.amount(e.settled);
    if (!settled.ok())
        return settled.problem();
    if (e.settled < Money())
        return Bounds::invalidAmount();
    return boundsProblem(input);
}

} // namespace

Reading readEntry(const Entries& entries)
{
    Reading r;
    r.entries = entries;
    r.accountId = idOf(entries.accountId);
    r.productIds.reserve(entries.items.size());
    // One entry per item, empty where no product is chosen, so that indexes match the items.
    for (const ItemEntry& item : entries.items)
        r.productIds.append(idOf(item.productId));
    const DocumentInput input = entryInput(entries.items, entries.charges, entries.gstBill);
    r.totals = computeTotals(input);
    // A blank number is drawn from the clock at each reading, so two readings of the same form can
    // differ.
    r.number = numberOrNew(entries.typedNumber, entries.numberPrefix);
    r.problem = entriesProblem(entries, r, input);
    return r;
}

QString storedProblem(const Row& header, const Rows& lines)
{
    // The refusal names the figure, so the user can find and mend it.
    Bounds::Check check;
    for (auto it = header.cbegin(); it != header.cend(); ++it)
        check.stored(Bounds::figureName(it.key()), it.value());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Row& line = lines.at(i);
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            check.stored(QStringLiteral("%1 of line %2").arg(Bounds::figureName(it.key())).arg(i + 1), it.value());
    }
    return check.problem();
}

QString storedProblem(DatabaseHandle& db, const Row& header, qint64 documentId)
{
    return storedProblem(header, db.queryTable(QStringLiteral("transaction_items"),
                                               QStringLiteral("transaction_id = ?"), {documentId}));
}

// For a total of 500, paid 500 or more is Paid, 200 is Partial and 0 is Udhar. A total of zero or
// less is Udhar whatever was paid.
PaymentStatus paymentStatus(Money t, Money p)
{
    if (p >= t && t > Money())
        return PaymentStatus::Paid;
    if (p > Money() && p < t)
        return PaymentStatus::Partial;
    return PaymentStatus::Udhar;
}

PaymentStatus paymentStatus(const QVariant& total, const QVariant& paid)
{
    // In paise: a residue of an earlier build's arithmetic is no debt.
    return paymentStatus(Money::fromStored(total), Money::fromStored(paid));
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

// Differs from the status on a zero total: 0 paid of 0 reads UDHAR, yet nothing can be received.
bool canReceivePayment(const QVariant& total, const QVariant& paid)
{
    return Money::fromStored(paid) < Money::fromStored(total);
}

qint64 activeFinancialYearId(DatabaseHandle& db)
{
    // The lowest id wins if several years are active; with none active the answer is 1.
    const Rows rows = db.querySql(
        QStringLiteral("SELECT id FROM financial_years WHERE is_active = 1 ORDER BY id LIMIT 1"));
    return rows.isEmpty() ? 1 : rows.first().value(QStringLiteral("id")).toLongLong();
}

std::optional<qint64> idOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // The fallback of 0 falls under the test below, so a value that gives no number is no id, just
    // like zero or a negative one.
    const qint64 id = Format::readInt(value, 0);
    if (id <= 0)
        return std::nullopt;
    return id;
}

} // namespace Documents
