#pragma once

#include "services/database_handle.h"
#include "services/money.h"
#include "services/outcome.h"

#include <QDate>

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Pieces shared by every document save and form: numbering, the line and
// totals calculator, the entries of the forms, payment status and the
// financial-year stamp. Nothing here writes: stock moves are StockMoves',
// balances Posting's. The calculator works on plain structs; every figure it
// gives is rounded half away from zero to the paisa (see services/money.h),
// and every total is the sum of rounded parts.
namespace Documents {

// ---- numbering ---------------------------------------------------------

// prefix + the last eight digits of the clock's milliseconds ("INV-", "PUR-",
// "CRN-", "DBN-", "QT-", "ORD-", "POS-", ...). Repeats every 100,000 s;
// nothing requires numbers to be unique.
QString documentNumber(const QString& prefix);
// The typed number trimmed, or a new number when nothing was typed.
QString numberOrNew(const QString& typed, const QString& prefix);

// ---- calculator --------------------------------------------------------

enum class DiscountType { None, Fixed, Percentage };
// "Fixed" and "Percentage" as stored; anything else is None.
DiscountType discountTypeFrom(const QString& text);
QString discountTypeName(DiscountType type); // "None", "Fixed", "Percentage"

struct LineInput {
    double quantity = 0;
    double rate = 0;
    double gstRate = 0; // percent; ignored on a bill without GST
    DiscountType discountType = DiscountType::None;
    double discountValue = 0;
};

// A line's figures, each to the paisa; all invalid when the line is out of
// its bounds.
struct LineFigures {
    Money gross;    // quantity x rate (the stored `amount` of sale/purchase/note lines)
    Money discount; // the line's own discount
    Money taxable;  // gross - discount
    Money cgst;     // taxable x (gstRate / 2) / 100 to the paisa, 0 without GST
    Money sgst;     // the same as cgst
    Money gst;      // cgst + sgst
    Money total;    // taxable + gst
};

LineFigures lineFigures(const LineInput& line, bool gstBill);

// "Addition" adds to the bill, any other type subtracts.
bool isAddition(const QString& chargeType);

struct ChargeInput {
    QString name; // empty: no charge chosen yet
    QString type = QStringLiteral("Addition");
    double amount = 0; // as entered, without sign
    // A "Percentage" charge of the catalogue: its amount is this share of
    // the subtotal until the user types an amount (typed = true).
    std::optional<double> percentOfSubtotal;
    bool typed = false;
};

// The amount a newly chosen catalogue charge starts with (a mandi_charges
// row): default_value % of the subtotal for value_type "Percentage", else
// default_value.
Money chargeStartAmount(const Row& catalogueCharge, Money subtotal);
// The percent that a newly chosen charge follows, when it is a percentage.
std::optional<double> chargePercent(const Row& catalogueCharge);

struct DocumentInput {
    QList<LineInput> lines;
    bool gstBill = false;
    DiscountType billDiscountType = DiscountType::None;
    double billDiscountValue = 0; // rupees or percent of the taxable amount
    bool capBillDiscount = false; // POS: the bill discount never exceeds the taxable amount
    QList<ChargeInput> charges;
};

// Every total is the sum of rounded parts. An out-of-bound line makes the
// line figures' sums and the grand total invalid; an out-of-bound charge
// makes the charges and the grand total invalid.
struct Totals {
    QList<LineFigures> lines;
    QList<Money> chargeAmounts; // unsigned, per charge, in order
    Money subtotal;             // sum of gross
    Money lineDiscounts;
    Money taxable;              // subtotal - line discounts
    Money billDiscount;
    Money tax;                  // sum of line GST; a bill discount never lowers it
    Money cgst;                 // sum of the lines' CGST halves
    Money sgst;                 // sum of the lines' SGST halves
    Money chargesTotal;         // signed
    Money grandTotal;           // taxable - bill discount + tax + charges
};

Totals computeTotals(const DocumentInput& input);

// The refusal of the first number of a document out of its bound
// (services/bounds.h), or an empty text: each line's quantity ("Enter a valid
// quantity"), rate ("Enter a valid rate"), GST percent and discount, each
// charge, the bill discount, and every figure (each line's gross, discount,
// tax and total, the subtotal, tax, charges and grand total: "Enter a valid
// amount"). Every document save asks it before writing.
QString boundsProblem(const DocumentInput& input);

// The calculator's input of bare quantity x rate lines (orders, challans):
// any list of rows with `quantity` and `rate`.
template <typename Lines>
DocumentInput plainInput(const Lines& lines)
{
    DocumentInput input;
    for (const auto& line : lines)
        input.lines.append(LineInput{line.quantity, line.rate, 0, DiscountType::None, 0});
    return input;
}

// ---- entries of the sale, purchase and note forms -------------------------

// One item row as entered (numbers already read leniently). Quantity and rate
// are no money figures: the calculator reads them as exact decimals (3 and 4
// places) and makes each line's figures in paise.
struct ItemEntry {
    QVariant productId; // empty: no product chosen
    double quantity = 0;
    double rate = 0;
    double gstRate = 0; // kept on the row; stored as 0 on a bill without GST
};

// One charge row; `amount` is the figure in its amount entry, to the paisa
// (invalid when it reads as no finite number).
struct ChargeEntry {
    QString name; // empty: no charge chosen
    QString type = QStringLiteral("Addition");
    Money amount;
};

// The calculator's input of a document's rows.
DocumentInput entryInput(const QList<ItemEntry>& items, const QList<ChargeEntry>& charges, bool gstBill);
// "Please add at least one product" or "Please select a product on every
// item row.", else empty.
QString itemsProblem(const QList<ItemEntry>& items);
// "Please choose a charge for every charge row." for an unnamed row with an
// amount, else empty.
QString chargesProblem(const QList<ChargeEntry>& charges);

// A sale, purchase or note as its form enters it, with the words of its kind.
struct Entries {
    QVariant accountId; // the party
    QDate date;
    QList<ItemEntry> items;
    QList<ChargeEntry> charges;
    bool gstBill = false;
    QString paymentMethod = QStringLiteral("Credit");
    Money settled;        // received or paid at save
    QString typedNumber;  // trimmed; a new number after `numberPrefix` when empty
    QString numberPrefix; // "INV-", "PUR-", "CRN-", "DBN-"
    QString noPartyText;  // the refusal of an entry without a party
};

// The entries read once, for the check and the save alike: the party and
// each line's product as ids, the figures, the number to store and the
// refusal. A save takes its ids, figures and number from here alone.
struct Reading {
    Entries entries;                         // as read
    std::optional<qint64> accountId;         // the party; none when not chosen
    QList<std::optional<qint64>> productIds; // each item row's product, in order
    Totals totals;
    QString number;                          // numberOrNew of the typed number
    // The first of: an invalid day, no party (noPartyText), itemsProblem,
    // chargesProblem, the amount settled out of bound or below 0 ("Enter a
    // valid amount"), boundsProblem; else empty.
    QString problem;
};
Reading readEntry(const Entries& entries);
// The reading of a sale's or purchase's entry: any struct with accountId,
// date, items, charges, isGstBill, paymentMethod and invoiceNo.
template <typename Bill>
Reading readBill(const Bill& bill, Money settled, const QString& numberPrefix, const QString& noPartyText)
{
    return readEntry({.accountId = bill.accountId,
                      .date = bill.date,
                      .items = bill.items,
                      .charges = bill.charges,
                      .gstBill = bill.isGstBill,
                      .paymentMethod = bill.paymentMethod,
                      .settled = settled,
                      .typedNumber = bill.invoiceNo,
                      .numberPrefix = numberPrefix,
                      .noPartyText = noPartyText});
}

// The refusal for a stored document whose header or lines carry a value out
// of bound (an Inf of an earlier build, which an edit, delete or conversion
// would spread over stock and balances): Bounds::storedInvalid(), else empty.
QString storedProblem(const Row& header, const Rows& lines);
// The same for a transactions row, its lines read from `transaction_items`.
QString storedProblem(DatabaseHandle& db, const Row& header, qint64 documentId);

// ---- payment status ----------------------------------------------------

enum class PaymentStatus { Paid, Partial, Udhar };
// PAID when paid >= total > 0; PARTIAL when 0 < paid < total; else UDHAR;
// compared in paise.
PaymentStatus paymentStatus(Money total, Money paid);
PaymentStatus paymentStatus(const QVariant& total, const QVariant& paid); // read leniently, each to the paisa
QString paymentStatusText(PaymentStatus status); // "PAID", "PARTIAL", "UDHAR"
// A payment can be recorded exactly while less than the total is paid.
bool canReceivePayment(const QVariant& total, const QVariant& paid);

// ---- stamps ------------------------------------------------------------

// id of the first active financial year (lowest id), else 1.
qint64 activeFinancialYearId(DatabaseHandle& db);

// A party or product id from a row value: nullopt when empty or not positive.
std::optional<qint64> idOf(const QVariant& value);

} // namespace Documents
