#pragma once

#include "services/database_handle.h"
#include "services/row_table.h"
#include "services/documents.h"
#include "services/outcome.h"
#include "services/register_page.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

// The point-of-sale counter without widgets: the terminal's catalogue and
// cart, the checkout, the cash register shifts and the POS history with its
// void. Every write runs in one transaction on the database thread.
namespace PosService {

// ---- catalogue ---------------------------------------------------------

// What the terminal reads once when it opens. Each product row carries
// `stock`: the sum of the product's stock rows (a product kept in several
// godowns shows its whole stock).
struct Catalogue {
    Rows categories;
    // Every account's id and name, held compactly: a book of thousands of
    // parties carries no map per account.
    RowTable accounts;
    // The active products: the terminal's columns and "stock", held compactly.
    RowTable products;
    // One text per product, as UTF-8 in one block: a catalogue of ten
    // thousand products keeps two blocks, not twenty thousand strings.
    struct Texts {
        QByteArray bytes;
        QList<qsizetype> ends; // where each product's text ends
        void append(QByteArrayView text);
        QByteArrayView at(qsizetype i) const;
    };
    // Lower-cased name and barcode of each product, for the search: made by
    // the first search that needs them, not when the terminal opens.
    const Texts& lowerNames() const;
    const Texts& lowerBarcodes() const;
    // The row of each barcode as stored (-2 where two products share it), for
    // a scan: made by the first scan, so a scan is one look-up, not a walk.
    const QHash<QByteArray, int>& barcodeRows() const;

private:
    void lowerTexts() const;
    mutable QHash<QByteArray, int> m_barcodeRows;
    mutable bool m_barcodesIndexed = false;
    mutable Texts m_lowerNames;
    mutable Texts m_lowerBarcodes;
    mutable bool m_lowered = false;
};

Catalogue loadCatalogue(DatabaseHandle& db);

// The account billed when the terminal opens: the first whose name, in any
// case, contains "walk-in" or "cash"; else the first; nullopt without accounts.
std::optional<int> defaultCustomerIndex(const RowTable& accounts);

// "sale_price" (Retail Rate), "wholesale_price" (Wholesale) or "mrp" (MRP):
// the product's price in that column, read leniently; any other tier reads
// sale_price.
double rateForTier(const Row& product, const QString& priceTier);

// A tile's stock badge: the quantity with at least one decimal ("12.0",
// "2.5") while above 0, else "Out".
QString stockBadge(double stock);

// The grid's rule: the category (0: all) and the lower-cased search text,
// found in the name or equal to the barcode.
QVector<int> filterProducts(const Catalogue& catalogue, qint64 categoryId, const QString& lowerSearch);

// Enter in the search field or a camera code: exact, letter case kept.
enum class BarcodeStatus { Found, Unknown, Duplicate, Blank };
struct BarcodeMatch {
    BarcodeStatus status = BarcodeStatus::Blank;
    int index = -1; // the product's index when Found
};
BarcodeMatch findBarcode(const Catalogue& catalogue, const QString& text);

// ---- cart --------------------------------------------------------------

struct CartLine {
    Row product; // the catalogue row, with its stock
    double qty = 1.0;
    double rate = 0.0;
    double gstRate = 0.0; // the product's rate, kept when GST is off
    Documents::DiscountType discountType = Documents::DiscountType::None;
    double discountValue = 0.0;
    // Set by Cart::calculate.
    Money discountAmount;
    Money taxAmount;
    Money lineTotal; // tax included

    qint64 productId() const;
};

// The cart with its tier, GST flag and bill discount. Every change runs
// calculate(), which works the figures out to the paisa.
struct Cart {
    QList<CartLine> lines;
    QString priceTier = QStringLiteral("sale_price");
    bool gstOn = false;
    Documents::DiscountType billDiscountType = Documents::DiscountType::None;
    QString discountText = QStringLiteral("0"); // as typed
    Money subtotal, lineDiscounts, taxable, billDiscount, taxTotal, grandTotal;
    Money cgst, sgst; // the sums of the lines' halves

    // A product already in the cart gains 1 at its old rate; a new one comes
    // in at 1 and the tier's price.
    void add(const Row& product);
    // Adds `change` to a line's quantity; a line at 0 or less goes.
    void changeQty(int line, double change);
    void setTier(const QString& tier);  // re-prices every line
    void setGst(bool on);
    // "None" also puts "0" in the discount text.
    void setDiscountType(Documents::DiscountType type);
    void setDiscountText(const QString& text);
    // Empty cart, no discount ("0"); tier and GST stay.
    void clear();
    void calculate();
    // The calculator's input of these lines, discount and GST choice.
    Documents::DocumentInput input() const;
    double discountNumber() const; // the discount text, by Bounds::typed (NaN when it reads as no finite number)
    double itemCount() const;       // sum of quantities
};

// ---- checkout ----------------------------------------------------------

struct CheckoutEntry {
    Cart cart;
    QVariant customerId;
    QString billNo;                            // empty: a new "POS-" number
    QString payMode = QStringLiteral("Cash");  // Cash, UPI, Bank (Card), Credit (Udhaar)
    QVariant brokerAccountId;                  // never set by the terminal
    QDateTime now;                             // date and created_at
};

// "Cart is empty!", "Select a customer to bill.", a figure out of bound and,
// for a sale paid at once, a total below 0 ("Enter a valid amount") are
// refusals. Otherwise,
// in one transaction: the POS sale, its lines, the stock of the main rows,
// the newest Open shift's totals (any tenant) and, for an unpaid part above
// 0, the customer's balance. Done carries the sale's id and its number.
// A failure rolls everything back and is logged "Offline Checkout Error: ".
Outcome checkout(DatabaseHandle& db, const CheckoutEntry& entry, qint64 tenantId);

// ---- cash register shifts ----------------------------------------------

struct Shift {
    qint64 id = 0;
    QString openedAt; // empty when absent
    Money openingCash, cashSales, onlineSales;
    Money expectedCash() const { return openingCash + cashSales; }
};

// The tenant's newest Open shift.
std::optional<Shift> openShiftOf(DatabaseHandle& db, qint64 tenantId);
// Opens a shift with the cash typed (read leniently, stored to the paisa);
// an empty text is refused with an empty message (nothing happens).
Outcome openShift(DatabaseHandle& db, qint64 tenantId, const QString& openingCash, const QDateTime& now);
// Closes the shift with the cash counted (to the paisa); an empty text is refused with
// "Please enter the actual cash counted.". The sales totals stay.
Outcome closeShift(DatabaseHandle& db, qint64 shiftId, const QString& countedCash, const QDateTime& now);
// "dd MMM yyyy, hh:mm a" of a stored time stamp; "Unknown" when absent, the
// text itself when it does not read as a date-time.
QString shiftTime(const QString& stored);

// ---- history and void --------------------------------------------------

// A window of the history, POS sales newest first with party_name and phone
// of their customer: up to `limit` sales below `beforeId` (none: from the
// newest) whose invoice number, customer or payment method holds `search`
// (any case).
RegisterPage::Window loadHistoryPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit);
// The line under the number: created_at as "dd MMM yyyy, hh:mm a" when
// present, else the date.
QString historyTime(const Row& row);

enum class PayKind { Cash, Online, Credit, Other };
// By the lower-cased method ("cash", "upi", "bank", "credit"); absent: Cash.
PayKind payKindOf(const QString& method);
QString payLabel(const QString& method); // upper case; absent: "CASH"
QString payIcon(const QString& method);  // Material icon name, by exact method

// Returns each line's quantity to the main stock row (none is made), takes
// the unpaid part above 0 off the customer, and deletes the charges, lines and
// sale. Shift totals stay. A sale that is gone fails with
// "Exception: Transaction not found" and changes nothing.
Outcome voidSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId);

} // namespace PosService
