#pragma once

#include "services/database_handle.h"

#include <QList>
#include <QString>

#include <optional>

// Printed documents without widgets: the document kinds, reading a stored
// document, and turning what was read into the texts of the printed page.
namespace PrintDocument {

// The only kinds of printable document; each names the table its id points into.
enum class Kind { Sale, Purchase, Quotation, Order, Weighbridge, SaleReturn, PurchaseReturn, Challan };

// "sale", "purchase", "quotation", "order", "weighbridge", "sale_return",
// "purchase_return", "challan"; anything else is no kind.
std::optional<Kind> kindFromText(const QString& text);
QString kindText(Kind kind);

// What a stored document reads as: the seller (empty when the tenant row is
// missing), the header row with its party columns, the lines with their
// product columns, the charges, and the page title.
struct PrintData {
    Row tenant;
    Row doc;
    Rows items;
    Rows charges;
    QString title = QStringLiteral("DOCUMENT");
};

// Reads the document of `kindText` with `docId` for the seller of `tenantId`.
// No value when the header row is not there (or the kind is unknown); database
// failures are thrown as DatabaseError.
std::optional<PrintData> load(DatabaseHandle& db, const QString& kindText, qint64 docId, qint64 tenantId);

// The page title of a kind; an order's title follows its `type`.
QString title(Kind kind, const Row& doc);

// The number that names the print job and the shared file: the slip's
// `slip_no` for a weighbridge slip, else `invoice_no`, else `quotation_no`;
// empty when the document has none.
QString documentNumber(Kind kind, const Row& doc);
// The name of a document's file, offered by Print / Save and Share alike:
// "Document_" + the number keeping only [A-Za-z0-9._-] (others become "_",
// so "INV/2026/001" names no folder), without leading dots and at most 80
// characters, + ".pdf"; "Document.pdf" when nothing of the number is left.
QString fileNameFor(const QString& documentNumber);
// The print job's name: the file name of its number.
QString jobName(Kind kind, const Row& doc);

// The whole rupees of an amount in Indian words: "One Lakh Rupees Only";
// paise are dropped; a negative amount reads "Minus " and the words of its size.
QString numberToWords(double amount);

// A stored value as printed: reals as their shortest text with ".0" when whole,
// integers as digits, text as stored; `fallback` when absent or null.
QString printed(const QVariant& value, const QString& fallback = {});
// A stored "yyyy-MM-dd" as "05 Jan 2026"; other text as stored; empty when absent.
QString printedDate(const QVariant& value);

// The texts of the printed page, ready to be laid out.
struct Printable {
    Kind kind = Kind::Sale;
    bool weighbridge = false;
    bool quotation = false;
    QString title;

    QString sellerName;                 // upper case, or "COMPANY NAME"
    std::optional<QString> sellerAddress;
    std::optional<QString> sellerPhone; // present (possibly empty) prints "Mob: "
    std::optional<QString> sellerGst;
    QString signatory;                  // "For " + name as stored, or "For Company"

    QString partyName;                  // "Cash" when the party is missing
    std::optional<QString> partyPhone;  // only when present and not empty
    std::optional<QString> partyGst;
    QString numberLabel;                // "Invoice No:" or "Quote No:"
    QString number;
    QString date;
    std::optional<QString> validUntil;  // quotations only

    struct Pair {
        QString label;
        QString value;
        bool operator==(const Pair&) const = default;
    };
    QList<Pair> slipRows; // weighbridge slips only

    struct Line {
        QString sn, description, hsn, qty, rate, amount;
        bool operator==(const Line&) const = default;
    };
    QList<Line> lines;

    QList<Pair> totals;   // subtotal, discount, charges, taxes, in print order
    QString grandTotal;   // "₹1180.0"
    QString amountInWords;
    QStringList terms;    // the two lines under "Terms & Conditions:"
};

Printable printable(const PrintData& data, Kind kind);

} // namespace PrintDocument
