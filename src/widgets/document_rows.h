#pragma once

#include "services/database_handle.h"
#include "services/money.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The editable rows of a document form (sale, purchase, notes, quotation,
// order, challan) and the rules that fill them. Free of widgets, so a form's
// state holds them and its tests drive them without clicking; the document
// widgets only show them and report what the user did.

// The product column that prices a line for a price tier ("sale_price",
// "wholesale_price", "mrp"); any other tier reads sale_price.
QString priceColumnOf(const QString& priceTier);

// One line of a document: the chosen product with its full row (kept to
// re-price the line when the tier changes), and the quantity and rate as typed.
struct DocumentItemRow {
    std::optional<qint64> productId;
    std::optional<QString> productName;
    std::optional<QString> brandName;
    std::optional<QString> unit;
    std::optional<Row> fullProduct;
    QString qty = QStringLiteral("1");
    QString rate = QStringLiteral("0");
    double gstRate = 0.0;
    std::optional<qint64> storedLineId; // the stored line an edit writes back to (challans)

    bool hasProduct() const { return productId.has_value(); }
    // Read by Bounds::typed: leniently, but text that reads as a number that
    // is not finite ("inf", "nan", "1e999") is NaN, which the saves refuse.
    double quantity() const;
    double rateValue() const;
    // "Brand - Name (unit)": the brand only when not empty, the unit likewise;
    // empty while no product is chosen.
    QString productText() const;
    QString qtyHint() const;  // "Qty (Kg)" or "Qty"
    QString rateHint() const; // "Rate / Kg (₹)" or "Rate (₹)"

    // A product chosen from the pick-list: id, shown name, brand, unit, GST
    // rate, and the rate of the tier with two decimals. The quantity stays.
    void choose(const QVariant& id, const QString& shownName, const Row& product, const QString& priceTier);
    // The rate of the tier from the kept product (two decimals); a row
    // without a product keeps its rate.
    void reprice(const QString& priceTier);
    // The price of a product in a tier, read leniently.
    static double priceIn(const Row& product, const QString& priceTier);
};

// One charge or deduction: its name and type from the charge catalogue and
// the amount as typed. A percentage charge follows the subtotal until typed.
struct DocumentChargeRow {
    std::optional<QString> name;
    QString type = QStringLiteral("Addition");
    QString amount = QStringLiteral("0");
    std::optional<double> percent; // set while the amount follows the subtotal
    // A deduction the form made itself (an advance repayment): shown bold,
    // neither chosen again, typed over nor removed.
    bool readOnly = false;

    bool isAddition() const { return type == QLatin1String("Addition"); }
    double amountValue() const;
    // +amount for "Addition", -amount for any other type.
    double signedAmount() const;
    // A catalogue row chosen: name, type and its starting amount (the
    // default value, or that percentage of the subtotal when the charge's
    // value_type is "Percentage").
    void choose(const Row& charge, Money subtotal);
    // The user typed an amount: it no longer follows the subtotal.
    void typeAmount(const QString& text);
    // A percentage charge takes its share of the new subtotal.
    void followSubtotal(Money subtotal);
};

// The amount paid on a bill form: it follows the grand total (two decimals)
// while the method is not "Credit" and the user has not typed into it;
// choosing a method fills it again ("0" for "Credit"). Text the form puts
// there itself, a loaded bill's amount included, never counts as typing.
struct PaymentFollower {
    QString method = QStringLiteral("Credit");
    QString amount = QStringLiteral("0");
    bool manual = false;

    bool amountShown() const { return method != QLatin1String("Credit"); }
    void chooseMethod(const QString& chosen, Money grandTotal);
    void typeAmount(const QString& text);
    void follow(Money grandTotal);
    // A stored bill: its method ("Credit" when empty) and amount, not typed.
    void load(const QVariant& storedMethod, const QVariant& storedAmount);
    Money amountValue() const; // the typed text to the paisa; invalid when it reads as no finite number
};

// The four totals of a document form, to the paisa.
struct DocumentTotals {
    Money subtotal;
    Money taxAmount;
    Money chargesTotal;
    Money grandTotal;
};

// Totals of the rows: subtotal of quantity x rate, tax (only on a GST bill),
// signed charges, and their sum.
DocumentTotals documentTotals(const QList<DocumentItemRow>& items, const QList<DocumentChargeRow>& charges,
                              bool isGstBill);

// "+ ₹50.00" / "- ₹250.00": the charges line of a footer.
QString signedChargesText(Money chargesTotal);
