/*
 * Turns a stored document into a page ready to print. load reads the seller, the header with its
 * party, the lines and the charges into a PrintData; printable then formats that into a Printable
 * without touching the database. The queries alias columns of the different tables to common names
 * (party_name, invoice_no, subtotal), and the formatting half looks values up by those names, so
 * an alias and its reader must change together. Amounts are printed from the stored figures:
 * nothing is added up or recomputed here, apart from rounding to the paisa. The same header row
 * also gives the number from which the PDF's file name is made.
 */
#include "services/print_document.h"

#include "services/format.h"
#include "services/money.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace PrintDocument {

namespace {

struct KindName {
    Kind kind;
    const char* text;
};
// Read in both directions, by kindFromText and by kindText, so each text and each kind may stand
// here once. A kind without an entry gets an empty text and cannot be loaded, since load starts
// from the text.
constexpr KindName kKinds[] = {
    {Kind::Sale, "sale"},
    {Kind::Purchase, "purchase"},
    {Kind::Quotation, "quotation"},
    {Kind::Order, "order"},
    {Kind::Weighbridge, "weighbridge"},
    {Kind::SaleReturn, "sale_return"},
    {Kind::PurchaseReturn, "purchase_return"},
    {Kind::Challan, "challan"},
};

// Absent means no value or a database NULL. An empty text ("") is a value and counts as present,
// which is why filledText tests for it separately.
bool absent(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// The first of the keys whose value is present.
QVariant firstOf(const Row& row, std::initializer_list<const char*> keys)
{
    // The order of the keys is their priority. A present but empty text already ends the search,
    // so a later key is not tried in its place.
    for (const char* key : keys) {
        const QVariant v = row.value(QLatin1String(key));
        if (!absent(v))
            return v;
    }
    return {};
}

// Keeps a stored empty text as an empty text; none is returned just for an absent value. Used for
// the seller's details.
std::optional<QString> presentText(const Row& row, const char* key)
{
    const QVariant v = row.value(QLatin1String(key));
    if (absent(v))
        return std::nullopt;
    return printed(v);
}

// Stricter than presentText: an empty text also gives none. Used for the party's phone and GST
// number, so a blank one is treated like a missing one.
std::optional<QString> filledText(const Row& row, const char* key)
{
    const QVariant v = row.value(QLatin1String(key));
    if (absent(v) || v.toString().isEmpty())
        return std::nullopt;
    return printed(v);
}

Rows copied(const Rows& rows)
{
    Rows out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.append(Row(r));
    return out;
}

// Put in place of %1 in load's queries, so each header query must call the accounts table "a" and
// each lines query must call products "p". The aliases are the keys that printable and
// printedLines read.
const char* kPartyColumns = "a.name AS party_name, a.phone AS party_phone, a.gst_no AS party_gst";
const char* kProductColumns = "p.name AS product_name, p.hsn_code, p.unit";

// Spells a whole number in Indian groups by splitting off the largest group and recursing on both
// parts. 1234567 gives 12 Lakh and 34567, then 34 Thousand and 567, then 5 Hundred and 67: "Twelve
// Lakh Thirty Four Thousand Five Hundred Sixty Seven". Zero gives an empty text, so empty groups
// vanish; numberToWords handles a plain zero before calling.
QString convert(quint64 n)
{
    static const char* units[] = {"",        "One",     "Two",       "Three",    "Four",
                                  "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                  "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                  "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    // The first two entries are placeholders: numbers below 20 have returned before this table is
    // read, so the index n / 10 runs from 2 to 9.
    static const char* tens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    // Trimming removes the space left behind when the remainder is zero: 20 joins to "Twenty " and
    // comes out as "Twenty".
    auto join = [](const QString& a, const char* word, const QString& b) {
        return (a + QLatin1String(word) + b).trimmed();
    };
    if (n < 20)
        return QLatin1String(units[n]);
    if (n < 100)
        return join(QLatin1String(tens[n / 10]), " ", QLatin1String(units[n % 10]));
    if (n < 1000)
        return join(QLatin1String(units[n / 100]), " Hundred ", convert(n % 100));
    if (n < 100000)
        return join(convert(n / 1000), " Thousand ", convert(n % 1000));
    if (n < 10000000)
        return join(convert(n / 100000), " Lakh ", convert(n % 100000));
    // The crore count has no upper group of its own and goes through the whole conversion again:
    // 1000000000000 is 100000 crore and reads "One Lakh Crore".
    return join(convert(n / 10000000), " Crore ", convert(n % 10000000));
}

} // namespace

// The match is exact and case-sensitive. These texts are not the values of transactions.type:
// "sale_return" is found here, "Sale_Return" is not.
std::optional<Kind> kindFromText(const QString& text)
{
    for (const KindName& k : kKinds) {
        if (text == QLatin1String(k.text))
            return k.kind;
    }
    return std::nullopt;
}

QString kindText(Kind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return QLatin1String(k.text);
    }
    return {};
}

QString title(Kind kind, const Row& doc)
{
    switch (kind) {
    case Kind::Sale: return QStringLiteral("TAX INVOICE");
    case Kind::Purchase: return QStringLiteral("PURCHASE BILL");
    case Kind::Quotation: return QStringLiteral("QUOTATION");
    case Kind::Weighbridge: return QStringLiteral("WEIGHBRIDGE SLIP");
    case Kind::SaleReturn: return QStringLiteral("CREDIT NOTE");
    case Kind::PurchaseReturn: return QStringLiteral("DEBIT NOTE");
    case Kind::Challan: return QStringLiteral("DELIVERY CHALLAN");
    // An order's title depends on its row, not just on its kind, so load must have read the header
    // before it asks for the title.
    case Kind::Order: {
        const QVariant type = doc.value(QStringLiteral("type"));
        if (type.toString() == QLatin1String("Sale"))
            return QStringLiteral("SALES ORDER");
        if (type.toString() == QLatin1String("Purchase"))
            return QStringLiteral("PURCHASE ORDER");
        return QStringLiteral("DOCUMENT");
    }
    }
    return QStringLiteral("DOCUMENT");
}

// Returns none for an unknown kind text or when no header row has this id. A missing tenant row is
// no failure: the tenant stays empty and printable puts its fallback names in. The parameter
// kindText hides the function of the same name inside this body.
std::optional<PrintData> load(DatabaseHandle& db, const QString& kindText, qint64 docId, qint64 tenantId)
{
    PrintData data;
    const Rows seller = db.queryTable(QStringLiteral("tenants"), QStringLiteral("id = ?"), {tenantId});
    if (!seller.isEmpty())
        data.tenant = Row(seller.first());

    const std::optional<Kind> kind = kindFromText(kindText);
    if (!kind)
        return std::nullopt;

    // Both stay empty for a weighbridge slip, which is read straight from its own table; the empty
    // linesSql is what later skips the query for lines.
    QString headerSql;
    QString linesSql;
    bool hasCharges = false;
    switch (*kind) {
    case Kind::Sale:
    case Kind::Purchase:
    case Kind::SaleReturn:
    case Kind::PurchaseReturn:
        // The LEFT JOIN keeps a document that has no matching account. Its party columns are then
        // NULL and printable names the party "Cash"; an inner join would make the document look as
        // if it did not exist.
        headerSql = QStringLiteral("SELECT t.*, %1 FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
                                   "WHERE t.id = ?")
                        .arg(QLatin1String(kPartyColumns));
        linesSql = QStringLiteral("SELECT i.*, %1 FROM transaction_items i LEFT JOIN products p ON i.product_id = p.id "
                                  "WHERE i.transaction_id = ?")
                       .arg(QLatin1String(kProductColumns));
        hasCharges = true;
        break;
    case Kind::Quotation:
        headerSql = QStringLiteral("SELECT q.*, %1 FROM quotations q LEFT JOIN accounts a ON q.account_id = a.id "
                                   "WHERE q.id = ?")
                        .arg(QLatin1String(kPartyColumns));
        linesSql = QStringLiteral("SELECT i.*, %1 FROM quotation_items i LEFT JOIN products p ON i.product_id = p.id "
                                  "WHERE i.quotation_id = ?")
                       .arg(QLatin1String(kProductColumns));
        break;
    case Kind::Order:
        // The order number and total are repeated under the names that documentNumber and
        // printedTotals look for, so orders need no branch of their own there.
        headerSql = QStringLiteral("SELECT o.*, o.order_no AS invoice_no, o.total_amount AS subtotal, %1 "
                                   "FROM orders o LEFT JOIN accounts a ON o.account_id = a.id WHERE o.id = ?")
                        .arg(QLatin1String(kPartyColumns));
        linesSql = QStringLiteral("SELECT i.*, %1 FROM order_items i LEFT JOIN products p ON i.product_id = p.id "
                                  "WHERE i.order_id = ?")
                       .arg(QLatin1String(kProductColumns));
        break;
    case Kind::Challan:
        // A challan keeps its number twice; the page reads it as the invoice
        // number and its estimated value as the subtotal, like an order.
        headerSql = QStringLiteral("SELECT c.id, c.tenant_id, c.account_id, c.status, c.date, c.challan_no, "
                                   "COALESCE(NULLIF(c.invoice_no, ''), c.challan_no) AS invoice_no, c.vehicle_no, "
                                   "c.total_amount, c.notes, c.total_amount AS subtotal, %1 "
                                   "FROM challans c LEFT JOIN accounts a ON c.account_id = a.id WHERE c.id = ?")
                        .arg(QLatin1String(kPartyColumns));
        linesSql = QStringLiteral("SELECT i.*, %1 FROM challan_items i LEFT JOIN products p ON i.product_id = p.id "
                                  "WHERE i.challan_id = ?")
                       .arg(QLatin1String(kProductColumns));
        break;
    case Kind::Weighbridge:
        break;
    }

    const Rows header = *kind == Kind::Weighbridge
                            ? db.queryTable(QStringLiteral("weighbridge_slips"), QStringLiteral("id = ?"), {docId})
                            : db.querySql(headerSql, {docId});
    if (header.isEmpty())
        return std::nullopt;
    data.doc = Row(header.first());
    data.title = title(*kind, data.doc);
    if (!linesSql.isEmpty())
        data.items = copied(db.querySql(linesSql, {docId}));
    if (hasCharges)
        data.charges =
            copied(db.queryTable(QStringLiteral("transaction_charges"), QStringLiteral("transaction_id = ?"), {docId}));
    return data;
}

// Orders and challans are found under invoice_no through the aliases in load. With no number
// stored the result is empty, and fileNameFor then falls back to its plain name.
QString documentNumber(Kind kind, const Row& doc)
{
    const QVariant n = kind == Kind::Weighbridge ? doc.value(QStringLiteral("slip_no"))
                                                 : firstOf(doc, {"invoice_no", "quotation_no"});
    return absent(n) ? QString() : printed(n);
}

// Makes a file name from a document number: "INV/2024-25/007" becomes
// "Document_INV_2024-25_007.pdf". Different numbers can share a name, as "A/1" and "A 1" both give
// "A_1".
QString fileNameFor(const QString& documentNumber)
{
    QString name;
    name.reserve(documentNumber.size());
    for (const QChar c : documentNumber) {
        const char16_t u = c.unicode();
        // Letters and digits are tested by ASCII range, so letters of other scripts become
        // underscores too, one for each UTF-16 unit.
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
                          || u == '-';
        name.append(kept ? c : QChar(u'_'));
    }
    // Runs before the test for an empty name, so a number made of dots alone ends as
    // "Document.pdf".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // What is left is plain ASCII, so 80 characters are also 80 bytes, and the whole name stays
    // within 93 with its prefix and extension.
    name.truncate(80);
    if (name.isEmpty())
        return QStringLiteral("Document.pdf");
    return QStringLiteral("Document_") + name + QStringLiteral(".pdf");
}

QString jobName(Kind kind, const Row& doc)
{
    return fileNameFor(documentNumber(kind, doc));
}

// Paise are dropped, not rounded or spelled: 1234.56 reads "One Thousand Two Hundred Thirty Four
// Rupees Only". An amount that is not finite counts as zero.
QString numberToWords(double amount)
{
    if (!std::isfinite(amount))
        amount = 0;
    // The sign is taken off before rounding down, so -1.5 gives 1; floor on the negative amount
    // would give 2 after the sign is dropped.
    const double whole = std::floor(std::fabs(amount));
    // Beyond 18 digits a double holds no exact rupees any more; keep the
    // conversion defined rather than overflow.
    const quint64 n = whole >= 1e19 ? quint64(1e19) : quint64(whole);
    // Amounts under one rupee end here, before the sign is looked at, so -0.50 reads "Zero Rupees
    // Only" without "Minus".
    if (n == 0)
        return QStringLiteral("Zero Rupees Only");
    const QString words = convert(n) + QStringLiteral(" Rupees Only");
    return amount < 0 ? QStringLiteral("Minus ") + words : words;
}

// The fallback stands in for an absent value, not for an empty text, which prints as empty.
QString printed(const QVariant& value, const QString& fallback)
{
    if (absent(value))
        return fallback;
    return Format::plain(value);
}

// A stored figure of money as printed: rounded to the paisa first, so the
// residue of an earlier build's arithmetic never reaches the page.
QString printedMoney(const QVariant& value, const QString& fallback = {})
{
    if (absent(value))
        return fallback;
    bool number = false;
    const double x = value.toDouble(&number);
    // A text that is no number is printed as stored, so it stays visible on the page instead of
    // turning into a zero.
    if (!number || !std::isfinite(x))
        return Format::plain(value);
    return Format::plain(QVariant(roundToPaisa(x)));
}

// Reformats a text that is wholly yyyy-MM-dd, apart from spaces around it. Anything else, such as
// a date followed by a time, comes back unchanged.
QString printedDate(const QVariant& value)
{
    if (absent(value))
        return {};
    const QString text = value.toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = iso.match(text.trimmed());
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The pattern checks digits, not the calendar: 2024-02-30 matches but is no valid date,
        // and so falls through to the stored text.
        if (d.isValid())
            return Format::dayMonthYear(d);
    }
    return text;
}

namespace {

// All three weights are printed as stored; the net weight is not worked out from gross and tare.
// date_time goes through printed, so it is not put in the day-month-year form.
QList<Printable::Pair> weighbridgeSlipRows(const Row& d)
{
    auto qtl = [&d](const char* key) { return printed(d.value(QLatin1String(key))) + QStringLiteral(" Qtl"); };
    return {
        {QStringLiteral("Slip Number:"), printed(d.value(QStringLiteral("slip_no")))},
        {QStringLiteral("Vehicle Number:"), printed(d.value(QStringLiteral("vehicle_no")))},
        {QStringLiteral("Date & Time:"), printed(d.value(QStringLiteral("date_time")))},
        {QStringLiteral("Gross Weight:"), qtl("gross_weight")},
        {QStringLiteral("Tare Weight:"), qtl("tare_weight")},
        {QStringLiteral("Net Weight:"), qtl("net_weight")},
    };
}

QList<Printable::Line> printedLines(const Rows& items)
{
    QList<Printable::Line> lines;
    int position = 0;
    for (const Row& line : items) {
        Printable::Line l;
        l.sn = QString::number(++position);
        l.description = printed(line.value(QStringLiteral("product_name")));
        l.hsn = printed(line.value(QStringLiteral("hsn_code")));
        l.qty = printed(firstOf(line, {"quantity", "qty"}), QStringLiteral("0")) + QLatin1Char(' ')
                + printed(line.value(QStringLiteral("unit")));
        // Printed without rounding to the paisa, unlike the amount below: a unit rate may hold up
        // to four decimals, and cutting it would make quantity times rate disagree with the
        // amount.
        l.rate = printed(firstOf(line, {"rate", "price"}), QStringLiteral("0"));
        l.amount = printedMoney(firstOf(line, {"amount", "total"}), QStringLiteral("0"));
        lines.append(l);
    }
    return lines;
}

// Subtotal, discount, charges and taxes, in print order.
QList<Printable::Pair> printedTotals(const PrintData& data, bool quotation)
{
    const Row& d = data.doc;
    QList<Printable::Pair> totals;
    totals.append({QStringLiteral("Subtotal"), printedMoney(firstOf(d, {"subtotal", "sub_total"}), QStringLiteral("0.00"))});
    const QVariant discount = d.value(QStringLiteral("discount_amount"));
    // A discount that is absent, zero or negative gets no row.
    if (Format::readNumber(discount) > 0)
        totals.append({QStringLiteral("Discount (-)"), printedMoney(discount)});
    for (const Row& c : data.charges) {
        // The sign shown comes from the type, not from the amount: any type other than exactly
        // "Addition" is marked as a deduction.
        const bool addition = c.value(QStringLiteral("type")).toString() == QLatin1String("Addition");
        totals.append({printed(c.value(QStringLiteral("charge_name"))) + (addition ? QStringLiteral(" (+)") : QStringLiteral(" (-)")),
                       printedMoney(c.value(QStringLiteral("amount")), QStringLiteral("0.00"))});
    }
    // Leaves out a tax that is not above zero, so a bill with CGST and SGST but no IGST shows two
    // tax rows.
    auto taxRow = [&totals, &d](const QString& label, const char* key) {
        const QVariant v = d.value(QLatin1String(key));
        if (Format::readNumber(v) > 0)
            totals.append({label, printedMoney(v)});
    };
    // A quotation holds its tax as one figure, while the other kinds print it split into its
    // parts.
    if (quotation) {
        taxRow(QStringLiteral("Tax Amount"), "tax_amount");
    } else {
        taxRow(QStringLiteral("CGST"), "cgst_amount");
        taxRow(QStringLiteral("SGST"), "sgst_amount");
        taxRow(QStringLiteral("IGST"), "igst_amount");
    }
    return totals;
}

} // namespace

Printable printable(const PrintData& data, Kind kind)
{
    Printable out;
    out.kind = kind;
    out.weighbridge = kind == Kind::Weighbridge;
    out.quotation = kind == Kind::Quotation;
    out.title = data.title;

    const Row& t = data.tenant;
    const QVariant business = t.value(QStringLiteral("business_name"));
    // The heading and the signature line have separate fallbacks: without a business name they
    // read "COMPANY NAME" and "For Company". The heading is in capitals; the signature keeps the
    // stored spelling.
    out.sellerName = absent(business) ? QStringLiteral("COMPANY NAME") : printed(business).toUpper();
    out.sellerAddress = presentText(t, "address");
    out.sellerPhone = presentText(t, "phone");
    out.sellerGst = presentText(t, "gst_no");
    out.signatory = QStringLiteral("For ") + printed(business, QStringLiteral("Company"));

    const Row& d = data.doc;
    out.partyName = printed(d.value(QStringLiteral("party_name")), QStringLiteral("Cash"));
    out.partyPhone = filledText(d, "party_phone");
    out.partyGst = filledText(d, "party_gst");
    out.numberLabel = out.quotation ? QStringLiteral("Quote No:") : QStringLiteral("Invoice No:");
    out.number = printed(firstOf(d, {"invoice_no", "quotation_no"}));
    out.date = printedDate(d.value(QStringLiteral("date")));
    if (out.quotation && !absent(d.value(QStringLiteral("valid_until"))))
        out.validUntil = printedDate(d.value(QStringLiteral("valid_until")));

    // A slip carries its figures in slipRows, its number included; lines, totals, grand total and
    // words are left as Printable starts them.
    if (out.weighbridge) {
        out.slipRows = weighbridgeSlipRows(d);
    } else {
        out.lines = printedLines(data.items);
        out.totals = printedTotals(data, out.quotation);
        out.grandTotal = QStringLiteral("₹") + printedMoney(d.value(QStringLiteral("total_amount")), QStringLiteral("0.00"));
        // Rounded to the paisa before the words are made, because numberToWords cuts off the
        // paise: a stored 99.999 prints as 100 and must read "One Hundred", not "Ninety Nine".
        out.amountInWords = numberToWords(roundToPaisa(Format::readNumber(d.value(QStringLiteral("total_amount")))));
    }

    if (out.quotation)
        out.terms = {QStringLiteral("1. Quote valid until the specified date."), QStringLiteral("2. Subject to product availability.")};
    else
        out.terms = {QStringLiteral("1. Goods once sold will not be taken back."),
                     QStringLiteral("2. Interest @ 18% p.a. will be charged if not paid within due date.")};
    return out;
}

} // namespace PrintDocument
