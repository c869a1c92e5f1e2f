/*
 * Runs the sales counter from product list to stored sale. The active products are read once into
 * a compact table, and the lowered texts and barcode index that searches use are built from it on
 * first use and then kept. Products go into a cart that recomputes its figures through
 * computeTotals after each change made by its methods. Checkout takes a copy of that cart,
 * recomputes it, posts it as a sale and adds its total to the open shift inside one save. Shifts
 * are rows of pos_registers, and the history part lists the stored counter sales and voids them.
 */
#include "services/pos_service.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/money.h"
#include "services/posting.h"
#include "services/register_page.h"
#include "services/row_table.h"
#include "services/saving.h"
#include "services/stored_value.h"

#include <QByteArrayMatcher>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Documents;

namespace PosService {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kBarcode = QStringLiteral("barcode");

// Tries the form with milliseconds first, then plain ISO. When neither fits, the result is an
// invalid QDateTime, which both callers test so that they can show the stored text instead.
QDateTime readStamp(const QString& stored)
{
    QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(stored, Qt::ISODate);
    return at;
}

// The locale is fixed to English, so month names and the AM/PM mark do not follow the machine's
// settings. With AP in the pattern hh counts twelve hours: 14:07 reads "02:07 PM".
QString stampText(const QDateTime& at)
{
    return QLocale(QLocale::English).toString(at, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

} // namespace

// ---- catalogue

void Catalogue::Texts::append(QByteArrayView text)
{
    // Texts lie end to end in one block, and ends holds where each one stops: "ab", "" and "cde"
    // give the block "abcde" and ends 2, 2, 5. An empty text still takes an entry, which keeps
    // entry i in step with row i.
    bytes.append(text);
    ends.append(bytes.size());
}

// A text starts where the one before it stops; with ends 2, 2, 5 entry 2 covers bytes 2 to 4. The
// view points into the block, so it must not be held across an append.
QByteArrayView Catalogue::Texts::at(qsizetype i) const
{
    const qsizetype from = i == 0 ? 0 : ends.at(i - 1);
    return QByteArrayView(bytes).sliced(from, ends.at(i) - from);
}

namespace {

// Lower-cased as QString::toLower() lowers it: plain ASCII in place, any
// other text through QString.
void appendLower(Catalogue::Texts& texts, QByteArrayView utf8, QByteArray& scratch)
{
    // The cast matters where char is signed: a byte above 0x7F would be negative there, pass as
    // below 0x80 and be lowered as ASCII.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; })) {
        // The caller hands in the same scratch buffer for each text, so its storage can be reused
        // instead of allocated per text.
        scratch.resize(utf8.size());
        std::transform(utf8.begin(), utf8.end(), scratch.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        texts.append(scratch);
    } else {
        // Lowering text beyond ASCII can change its length in bytes, so this path builds a new
        // string rather than mapping byte for byte.
        texts.append(QString::fromUtf8(utf8).toLower().toUtf8());
    }
}

} // namespace

// Like the two getters after it, this builds the lowered texts on the first call. Entry i belongs
// to row i of products.
const Catalogue::Texts& Catalogue::lowerNames() const
{
    lowerTexts();
    return m_lowerNames;
}

const Catalogue::Texts& Catalogue::lowerBarcodes() const
{
    lowerTexts();
    return m_lowerBarcodes;
}

const QList<int>& Catalogue::rowsByLowerBarcode() const
{
    lowerTexts();
    return m_byLowerBarcode;
}

// Fills both lowered text blocks and the sorted barcode order together, once. Later calls return
// at the flag, so products must be complete before the first search: rows added afterwards would
// not be in these lists.
void Catalogue::lowerTexts() const
{
    if (m_lowered)
        return;
    m_lowered = true;
    const int name = products.columnOf(kName);
    const int barcode = products.columnOf(kBarcode);
    // Room for names and barcodes of a usual length, so the blocks seldom grow.
    m_lowerNames.ends.reserve(products.size());
    m_lowerNames.bytes.reserve(products.size() * 32);
    m_lowerBarcodes.ends.reserve(products.size());
    m_lowerBarcodes.bytes.reserve(products.size() * 16);
    QByteArray text, scratch;
    // Gives a view into the table for a text cell, or into the shared `text` buffer for any other
    // kind. The next call may overwrite that buffer, so each view is appended before another is
    // asked for. A missing column gives an empty text, which still keeps entries and rows aligned.
    const auto textAt = [&](qsizetype i, int column) -> QByteArrayView {
        if (column < 0)
            return {};
        if (products.kindAt(i, column) == RowTable::Kind::Text)
            return products.bytesAt(i, column);
        text = StoredValue::textOf(products.at(i, column)).toUtf8();
        return text;
    };
    for (qsizetype i = 0; i < products.size(); ++i) {
        appendLower(m_lowerNames, textAt(i, name), scratch);
        appendLower(m_lowerBarcodes, textAt(i, barcode), scratch);
    }
    // Row numbers are sorted, not the texts themselves: barcodes "b", "a", "b" give 1, 0, 2. The
    // stable sort leaves rows with equal barcodes in row order, and rowsWithCode relies on that.
    m_byLowerBarcode.resize(products.size());
    std::iota(m_byLowerBarcode.begin(), m_byLowerBarcode.end(), 0);
    std::stable_sort(m_byLowerBarcode.begin(), m_byLowerBarcode.end(),
                     [this](int a, int b) { return m_lowerBarcodes.at(a) < m_lowerBarcodes.at(b); });
}

// Maps each barcode, in its stored letter case, to its row, or to -2 when more than one row
// carries it. Products without a barcode share the empty key; findBarcode returns before looking
// that one up.
const QHash<QByteArray, int>& Catalogue::barcodeRows() const
{
    if (m_barcodesIndexed)
        return m_barcodeRows;
    // A flag rather than a test for an empty map, so a catalogue without products or without a
    // barcode column is not indexed again on each scan.
    m_barcodesIndexed = true;
    const int column = products.columnOf(kBarcode);
    if (column < 0)
        return m_barcodeRows;
    m_barcodeRows.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        // A text cell as stored; any other value as textOf reads it.
        const QByteArray code = products.kindAt(i, column) == RowTable::Kind::Text
                                    ? products.bytesAt(i, column).toByteArray()
                                    : StoredValue::textOf(products.at(i, column)).toUtf8();
        // The first row with a code stores its number, the second replaces it with -2, and a third
        // finds the key present and writes -2 again. Rows 0 and 3 sharing a code therefore leave
        // -2, not 0 or 3.
        const auto it = m_barcodeRows.constFind(code);
        if (it == m_barcodeRows.cend())
            m_barcodeRows.insert(code, int(i));
        else
            m_barcodeRows[code] = -2;
    }
    return m_barcodeRows;
}

Catalogue loadCatalogue(DatabaseHandle& db)
{
    Catalogue c;
    c.categories = db.queryTable(QStringLiteral("product_categories"));
    c.accounts = RowTable({kId, kName});
    // Names seldom repeat, so they are not looked up for repeats; nothing
    // forbids one, and a repeated name is only held twice.
    c.accounts.holdTextsAsMet(1);
    forEachRow(db, QStringLiteral("SELECT id, name FROM accounts"), {}, [&](const RowCursor& r) {
        r.copyTo(c.accounts, 0);
        r.copyTo(c.accounts, 1);
    });
    // Each product's summed stock, in product id order.
    QList<std::pair<qint64, double>> stock;
    // Stays true only while each stock id is stored as an integer. Then the rows come in ascending
    // numeric order and can be walked beside the products; ids of another kind may sort
    // differently from the numbers read out of them, so they go through the hash below.
    bool wholeIds = true;
    forEachRow(db,
               QStringLiteral("SELECT product_id, SUM(IFNULL(quantity, 0)) AS quantity FROM inventory "
                              "GROUP BY product_id ORDER BY product_id"),
               {}, [&](const RowCursor& r) {
                   // Ids of another kind are read as whole numbers.
                   const bool whole = r.kind(0) == RowTable::Kind::Integer;
                   wholeIds = wholeIds && whole;
                   const double quantity = r.kind(1) == RowTable::Kind::Integer ? double(r.integer(1))
                                                                                 : Format::readNumber(r.value(1));
                   stock.append({whole ? r.integer(0) : Format::readInt(r.value(0)), quantity});
               });
    // The last of equal ids is kept.
    QHash<qint64, double> byId;
    if (!wholeIds)
        for (const auto& [id, quantity] : std::as_const(stock))
            byId.insert(id, quantity);
    // Only the columns the terminal uses, read into one compact table: a
    // catalogue of ten thousand products carries no map per product.
    const QString sql = QStringLiteral("SELECT id, name, category_id, is_active, sale_price, wholesale_price, mrp, "
                                       "default_gst_rate, barcode, image_url FROM products WHERE is_active = 1 "
                                       "ORDER BY id");
    // The number of columns in the SELECT. The table's first ten columns must stand in the same
    // order, because cells are copied by position; the eleventh, stock, comes from the other
    // query.
    constexpr int kRead = 10;
    c.products = RowTable({kId, kName, QStringLiteral("category_id"), QStringLiteral("is_active"),
                           QStringLiteral("sale_price"), QStringLiteral("wholesale_price"), QStringLiteral("mrp"),
                           QStringLiteral("default_gst_rate"), kBarcode, QStringLiteral("image_url"),
                           QStringLiteral("stock")});
    // Names and barcodes seldom repeat (as for the accounts above).
    c.products.holdTextsAsMet(1);
    // Position 8 is the barcode column, as 1 is the name; both numbers must follow any change to
    // the column order.
    c.products.holdTextsAsMet(8);
    qsizetype next = 0; // the first stock row not below the product's id
    forEachRow(db, sql, {}, [&](const RowCursor& r) {
        // The ten read cells go in first and appendReal adds the stock last, completing the row in
        // the order of the table's columns.
        for (int i = 0; i < kRead; ++i)
            r.copyTo(c.products, i);
        const qint64 id = r.kind(0) == RowTable::Kind::Integer ? r.integer(0) : Format::readInt(r.value(0));
        double quantity = 0;
        if (!wholeIds) {
            quantity = byId.value(id, 0.0);
        } else {
            // Both reads run in id order, so the stock rows are walked once.
            while (next < stock.size() && stock.at(next).first < id)
                ++next;
            // A product without stock rows keeps 0. With stock ids 2 and 5, product 1 leaves
            // `next` at 2 and gets 0, product 2 matches, product 4 moves `next` on to 5 and gets
            // 0, and product 5 matches.
            if (next < stock.size() && stock.at(next).first == id)
                quantity = stock.at(next).second;
        }
        c.products.appendReal(quantity);
    });
    return c;
}

// Picks the first account whose name contains "walk-in" or "cash" in any letter case, so "Petty
// Cash" qualifies too. Without such a name the first account is taken; the result is empty only
// when there are no accounts.
std::optional<int> defaultCustomerIndex(const RowTable& accounts)
{
    if (accounts.isEmpty())
        return std::nullopt;
    const int column = accounts.columnOf(kName);
    for (int i = 0; column >= 0 && i < accounts.size(); ++i) {
        const QString name = StoredValue::textOf(accounts.at(i, column)).toLower();
        if (name.contains(QLatin1String("walk-in")) || name.contains(QLatin1String("cash")))
            return i;
    }
    return 0;
}

// The tier is the name of a price column. Any text other than "mrp" or "wholesale_price" falls
// back to the sale price.
double rateForTier(const Row& product, const QString& priceTier)
{
    const QString column = priceTier == QLatin1String("mrp")               ? QStringLiteral("mrp")
                           : priceTier == QLatin1String("wholesale_price") ? QStringLiteral("wholesale_price")
                                                                           : QStringLiteral("sale_price");
    return Format::readNumber(product.value(column));
}

QString stockBadge(double stock)
{
    // Written as a negated comparison so that NaN also reads "Out", along with zero and negative
    // stock.
    if (!(stock > 0))
        return QStringLiteral("Out");
    // Whole numbers get a decimal, so 12 shows as "12.0" while 2.5 stays as it is. A figure in
    // exponent form, such as 1e+15, is left alone because ".0" after the exponent would not be a
    // number.
    QString text = QString::number(stock, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

namespace {

// The rows whose text in `texts` holds `needle`, in row order. The texts lie
// end to end in one block, so the block is searched once rather than row by
// row; a find that runs into the next row's text is no match.
void rowsHolding(const Catalogue::Texts& texts, const QByteArrayMatcher& needle, QVector<int>& rows)
{
    // Needs a needle that is not empty, which filterProducts ensures by answering an empty search
    // before it gets here.
    const QByteArray& block = texts.bytes;
    const qsizetype length = needle.pattern().size();
    const qsizetype count = texts.ends.size();
    qsizetype row = 0;
    qsizetype from = 0;
    while (row < count) {
        const qsizetype at = needle.indexIn(block, from);
        if (at < 0)
            break;
        // Moves on to the row that holds the found byte. Empty texts are passed over because their
        // end equals their start. No bound check is needed: a found byte lies inside the block, so
        // it is below the last end.
        while (texts.ends.at(row) <= at)
            ++row;
        const qsizetype end = texts.ends.at(row);
        // With "tea" and "apple" the block is "teaapple". Searching "aap" finds byte 2 in row 0,
        // but 2 + 3 = 5 runs past that row's end at 3, so the row is not listed and the search
        // resumes at byte 3.
        if (at + length <= end) {
            rows.append(int(row));
            // Skipping to the end of the row lists it once, even when its text holds the needle
            // several times.
            from = end;
            ++row;
        } else {
            from = at + 1;
        }
    }
}

// The rows whose lower-cased barcode is `code`, in row order.
void rowsWithCode(const Catalogue& catalogue, QByteArrayView code, QVector<int>& rows)
{
    // Binary search for the first row whose barcode is not below the code, then a walk over the
    // equal ones. The whole barcode must match, unlike names, where a part is enough, and the code
    // must come already lowered.
    const Catalogue::Texts& codes = catalogue.lowerBarcodes();
    const QList<int>& sorted = catalogue.rowsByLowerBarcode();
    auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), code,
                               [&](int row, QByteArrayView c) { return codes.at(row) < c; });
    for (; it != sorted.cend() && codes.at(*it) == code; ++it)
        rows.append(*it);
}

} // namespace

// Category 0 stands for all categories. The search text must arrive lower-cased, since it is
// compared byte for byte with the lowered texts. The result holds row numbers of the products
// table, not product ids.
QVector<int> filterProducts(const Catalogue& catalogue, qint64 categoryId, const QString& lowerSearch)
{
    const int categoryColumn = catalogue.products.columnOf(QStringLiteral("category_id"));
    const auto inCategory = [&](int i) {
        return categoryId == 0 || Format::readInt(catalogue.products.at(i, categoryColumn)) == categoryId;
    };
    QVector<int> shown;
    if (lowerSearch.isEmpty()) {
        shown.reserve(catalogue.products.size());
        for (int i = 0; i < catalogue.products.size(); ++i)
            if (inCategory(i))
                shown.append(i);
        return shown;
    }
    // UTF-8 keeps a substring of characters a substring of bytes.
    const QByteArray search = lowerSearch.toUtf8();
    QVector<int> byName, byCode;
    rowsHolding(catalogue.lowerNames(), QByteArrayMatcher(search), byName);
    rowsWithCode(catalogue, search, byCode);
    // Found by name or by barcode, once, in catalogue order.
    shown.reserve(byName.size() + byCode.size());
    auto name = byName.cbegin();
    auto code = byCode.cbegin();
    // Merges the two ascending lists and takes a row found in both only once: names 1, 4, 7 and
    // barcodes 4, 5 give 1, 4, 5, 7. The category is tested last, on the rows found.
    while (name != byName.cend() || code != byCode.cend()) {
        int i;
        if (code == byCode.cend() || (name != byName.cend() && *name < *code))
            i = *name++;
        else if (name == byName.cend() || *code < *name)
            i = *code++;
        else {
            i = *name++;
            ++code;
        }
        if (inCategory(i))
            shown.append(i);
    }
    return shown;
}

// Matches the whole trimmed text against the stored barcode, letter case included, unlike the
// search in filterProducts. The row number is given only with Found; the other results carry -1.
BarcodeMatch findBarcode(const Catalogue& catalogue, const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return {BarcodeStatus::Blank, -1};
    const QHash<QByteArray, int>& rows = catalogue.barcodeRows();
    const auto it = rows.constFind(code.toUtf8());
    // -1 stands for no such code, beside the -2 that barcodeRows stores for a repeated one, so -2
    // has to be tested before the general check for negatives.
    const int found = it == rows.cend() ? -1 : it.value();
    if (found == -2)
        return {BarcodeStatus::Duplicate, -1};
    if (found < 0)
        return {BarcodeStatus::Unknown, -1};
    return {BarcodeStatus::Found, found};
}

// ---- cart

qint64 CartLine::productId() const
{
    return Format::readInt(product.value(kId));
}

// A product already in the cart gains one on its line, and that line keeps its rate. A new line
// takes its rate from the current tier and its GST rate from the product.
void Cart::add(const Row& product)
{
    const qint64 id = Format::readInt(product.value(kId));
    bool found = false;
    for (CartLine& line : lines) {
        if (line.productId() == id) {
            line.qty += 1.0;
            found = true;
            break;
        }
    }
    if (!found) {
        CartLine line;
        line.product = product;
        line.rate = rateForTier(product, priceTier);
        line.gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
        lines.append(line);
    }
    calculate();
}

// An index outside the cart changes nothing. A line that falls to zero or below is removed, which
// moves the later lines down by one, so line numbers held from before the call may no longer fit.
void Cart::changeQty(int line, double change)
{
    if (line < 0 || line >= lines.size())
        return;
    lines[line].qty += change;
    if (lines[line].qty <= 0)
        lines.removeAt(line);
    calculate();
}

// Reprices the lines already in the cart as well as those added later, replacing their current
// rates. A line without a product row keeps its rate, as there is no price column to read.
void Cart::setTier(const QString& tier)
{
    priceTier = tier;
    for (CartLine& line : lines) {
        if (!line.product.isEmpty())
            line.rate = rateForTier(line.product, priceTier);
    }
    calculate();
}

void Cart::setGst(bool on)
{
    gstOn = on;
    calculate();
}

void Cart::setDiscountType(DiscountType type)
{
    billDiscountType = type;
    // Choosing no discount also resets the text, so an old figure does not come back when a type
    // is chosen again. Switching between other types keeps the text.
    if (type == DiscountType::None)
        discountText = QStringLiteral("0");
    calculate();
}

void Cart::setDiscountText(const QString& text)
{
    discountText = text;
    calculate();
}

// Empties the lines and the bill discount only; the price tier and the GST switch stay as they
// were for the next bill.
void Cart::clear()
{
    lines.clear();
    billDiscountType = DiscountType::None;
    discountText = QStringLiteral("0");
    calculate();
}

double Cart::discountNumber() const
{
    return Bounds::typed(discountText);
}

// Adds up quantities rather than counting lines: lines of 2 and 1.5 give 3.5.
double Cart::itemCount() const
{
    double count = 0;
    for (const CartLine& line : lines)
        count += line.qty;
    return count;
}

// Lines go in cart order, because calculate() matches the resulting figures back to them by
// position.
DocumentInput Cart::input() const
{
    DocumentInput input;
    input.gstBill = gstOn;
    input.billDiscountType = billDiscountType;
    input.billDiscountValue = discountNumber();
    input.capBillDiscount = true;
    for (const CartLine& line : lines)
        input.lines.append(LineInput{line.qty, line.rate, line.gstRate, line.discountType, line.discountValue});
    return input;
}

// Copies the results of computeTotals into the lines and the cart's totals. A change made directly
// to a field leaves these figures as they were until this runs again.
void Cart::calculate()
{
    const Totals t = computeTotals(input());
    for (int i = 0; i < lines.size(); ++i) {
        const LineFigures& f = t.lines.at(i);
        lines[i].discountAmount = f.discount;
        lines[i].taxAmount = f.gst;
        lines[i].lineTotal = f.total;
    }
    subtotal = t.subtotal;
    lineDiscounts = t.lineDiscounts;
    taxable = t.taxable;
    billDiscount = t.billDiscount;
    taxTotal = t.tax;
    cgst = t.cgst;
    sgst = t.sgst;
    grandTotal = t.grandTotal;
}

// ---- checkout

namespace {

// The POS sale as the books post it, from a cart already worked out.
Posting::Document checkoutDocument(const CheckoutEntry& entry, const Cart& cart, qint64 tenantId, qint64 year,
                                   const QString& number, const QDateTime& now)
{
    // A credit sale settles nothing at the counter; any other payment mode settles the full total.
    // For a total of 500, settled is 0 on credit and 500 otherwise.
    const bool credit = entry.payMode == QLatin1String("Credit");
    Posting::Document doc;
    doc.kind = &Posting::saleKind();
    doc.accountId = idOf(entry.customerId);
    doc.total = cart.grandTotal;
    doc.settled = credit ? Money() : cart.grandTotal;
    doc.number = number;
    doc.date = Format::businessDate(now.date());
    Posting::setHeader(doc, tenantId, year, {cart.subtotal, cart.cgst, cart.sgst, cart.gstOn, entry.payMode});
    doc.header.insert(QStringLiteral("is_pos"), 1);
    doc.header.insert(QStringLiteral("discount_amount"), cart.billDiscount.rupees());
    doc.header.insert(QStringLiteral("discount_type"), discountTypeName(cart.billDiscountType));
    doc.header.insert(QStringLiteral("discount_value"), cart.discountNumber());
    doc.header.insert(QStringLiteral("commission_account_id"), StoredValue::idOrNull(entry.brokerAccountId));
    doc.header.insert(QStringLiteral("created_at"), Format::isoTimestamp(now));
    // Each cart line goes in twice: a short entry of product, quantity and rate in doc.lines, and
    // the row of column values in doc.items. The line total includes tax, so a total of 118 with
    // 18 tax gives an amount of 100.
    for (const CartLine& line : cart.lines) {
        doc.lines.append({idOf(line.productId()), line.qty, line.rate});
        doc.items.append(Row{
            {QStringLiteral("product_id"), line.productId()},
            {QStringLiteral("quantity"), line.qty},
            {QStringLiteral("rate"), line.rate},
            {QStringLiteral("discount_type"), discountTypeName(line.discountType)},
            {QStringLiteral("discount_value"), line.discountValue},
            {QStringLiteral("discount_amount"), line.discountAmount.rupees()},
            // As on every document: quantity x rate less the line's discount.
            {QStringLiteral("amount"), (line.lineTotal - line.taxAmount).rupees()},
            {QStringLiteral("gst_rate"), line.gstRate},
            {QStringLiteral("gst_amount"), line.taxAmount.rupees()},
        });
    }
    return doc;
}

// The newest Open shift's total of the money's kind, added here in paise:
// never a sum of doubles in SQL. Credit moves no shift total.
void addToOpenShift(DatabaseHandle& tx, const QString& payMode, Money amount)
{
    const bool cash = payMode == QLatin1String("Cash");
    if (!cash && payMode != QLatin1String("UPI") && payMode != QLatin1String("Bank"))
        return;
    // The column name is put into the SQL text because a placeholder cannot stand for a name. It
    // is one of two fixed names, not the payment mode itself.
    const QString column = cash ? QStringLiteral("total_cash_sales") : QStringLiteral("total_online_sales");
    const Rows shift = tx.querySql(
        QStringLiteral("SELECT id, %1 AS total FROM pos_registers WHERE status = 'Open' ORDER BY id DESC LIMIT 1").arg(column));
    // Without an open shift the sale still goes through and no total is changed.
    if (shift.isEmpty())
        return;
    const QVariant stored = shift.first().value(QStringLiteral("total"));
    const QString figure = cash ? QStringLiteral("The shift's cash sales") : QStringLiteral("The shift's online sales");
    // The stored total is checked before the sum and the new one after it. The throw leaves
    // checkout's callback before it can report the sale as done, although the sale has been posted
    // by then.
    if (!Bounds::isStoredAmount(stored))
        throw Bounds::Exceeded(Bounds::beyondAmount(figure));
    const Money after = Money::fromStored(stored) + amount;
    Bounds::holdAmount(after, figure);
    tx.updateSql(QStringLiteral("UPDATE pos_registers SET %1 = ? WHERE id = ?").arg(column),
                 {after.rupees(), shift.first().value(QStringLiteral("id"))});
}

// An empty text means the sale may go on. The bounds are checked before the total is worked out,
// and the first problem found is the one reported.
QString checkoutRefusal(const CheckoutEntry& entry)
{
    if (entry.cart.lines.isEmpty())
        return QStringLiteral("Cart is empty!");
    if (!idOf(entry.customerId))
        return QStringLiteral("Select a customer to bill.");
    if (const QString problem = boundsProblem(entry.cart.input()); !problem.isEmpty())
        return problem;
    // A paid sale settles its total at save: a total below zero (discounts
    // beyond the lines) would be money paid out as if received.
    if (entry.payMode != QLatin1String("Credit") && computeTotals(entry.cart.input()).grandTotal < Money())
        return Bounds::invalidAmount();
    return {};
}

} // namespace

Outcome checkout(DatabaseHandle& db, const CheckoutEntry& entry, qint64 tenantId)
{
    return Saving::save(db, checkoutRefusal(entry), QStringLiteral("Offline Checkout Error: "), [&](DatabaseHandle& tx) {
        // The figures are worked out again from the lines, so a cart whose
        // totals were not recalculated cannot store stale amounts.
        Cart cart = entry.cart;
        cart.calculate();
        // The time is read once, so the document's business date and its created_at come from the
        // same moment even around midnight.
        const QDateTime now = entry.now.isValid() ? entry.now : Clock::now();
        // Read under the sale's own lock: no read transaction of its own.
        const qint64 year = activeFinancialYearId(tx);
        const QString number = numberOrNew(entry.billNo, QStringLiteral("POS-"));
        QStringList made;
        const qint64 saleId = Posting::post(tx, tenantId, checkoutDocument(entry, cart, tenantId, year, number, now),
                                            std::nullopt, &made);
        // Uses the total of the recalculated copy, the same figure the document was posted with,
        // so the shift and the sale agree.
        addToOpenShift(tx, entry.payMode, cart.grandTotal);
        Outcome done = Outcome::done(saleId, number);
        done.notice = Posting::madeNotice(made);
        return done;
    });
}

// ---- shifts

std::optional<Shift> openShiftOf(DatabaseHandle& db, qint64 tenantId)
{
    // Descending id with a limit of one gives the newest when several shifts are open.
    const Rows rows = db.queryTable(QStringLiteral("pos_registers"), QStringLiteral("tenant_id = ? AND status = ?"),
                                    {tenantId, QStringLiteral("Open")}, QStringLiteral("id DESC"), 1);
    if (rows.isEmpty())
        return std::nullopt;
    const Row& r = rows.first();
    Shift s;
    s.id = Format::readInt(r.value(kId));
    s.openedAt = StoredValue::textOf(r.value(QStringLiteral("opened_at")));
    s.openingCash = Money::fromStored(r.value(QStringLiteral("opening_cash_balance")));
    s.cashSales = Money::fromStored(r.value(QStringLiteral("total_cash_sales")));
    s.onlineSales = Money::fromStored(r.value(QStringLiteral("total_online_sales")));
    return s;
}

Outcome openShift(DatabaseHandle& db, qint64 tenantId, const QString& openingCash, const QDateTime& now)
{
    // A blank field is refused without a message. To open with an empty drawer, 0 has to be typed.
    if (openingCash.isEmpty())
        return Outcome::refused(QString());
    const double opening = Bounds::typedAmountAtSave(openingCash);
    if (!Bounds::isAmount(opening))
        return Outcome::refused(Bounds::invalidAmount());
    return Saving::save(db, QString(), QStringLiteral("Shift Open Error: "), [&](DatabaseHandle& tx) {
        // Both sales totals start at 0.0, the base to which addToOpenShift adds each paid sale.
        const qint64 id = tx.insertRow(QStringLiteral("pos_registers"),
                                       Row{
                                           {QStringLiteral("tenant_id"), tenantId},
                                           {QStringLiteral("user_id"), 1},
                                           {QStringLiteral("opened_at"), Format::isoTimestamp(now)},
                                           {QStringLiteral("opening_cash_balance"), opening},
                                           {QStringLiteral("total_cash_sales"), 0.0},
                                           {QStringLiteral("total_online_sales"), 0.0},
                                           {QStringLiteral("status"), QStringLiteral("Open")},
                                       });
        return Outcome::done(id, QStringLiteral("Shift Opened Successfully!"));
    });
}

Outcome closeShift(DatabaseHandle& db, qint64 shiftId, const QString& countedCash, const QDateTime& now)
{
    if (countedCash.isEmpty())
        return Outcome::refused(QStringLiteral("Please enter the actual cash counted."));
    const double counted = Bounds::typedAmountAtSave(countedCash);
    if (!Bounds::isAmount(counted))
        return Outcome::refused(Bounds::invalidAmount());
    return Saving::save(db, QString(), QStringLiteral("Shift Close Error: "), [&](DatabaseHandle& tx) {
        // The status change takes the shift out of the queries in openShiftOf and addToOpenShift,
        // so later sales no longer add to it. The counted cash is stored as entered, without
        // working out a difference from the sales totals.
        tx.updateRows(QStringLiteral("pos_registers"),
                      Row{
                          {QStringLiteral("closed_at"), Format::isoTimestamp(now)},
                          {QStringLiteral("closing_cash_balance"), counted},
                          {QStringLiteral("status"), QStringLiteral("Closed")},
                      },
                      QStringLiteral("id = ?"), {shiftId});
        return Outcome::done(shiftId, QStringLiteral("Shift Closed Successfully!"));
    });
}

// An empty stamp shows as "Unknown"; one that cannot be read as a time is shown as stored.
QString shiftTime(const QString& stored)
{
    if (stored.isEmpty())
        return QStringLiteral("Unknown");
    const QDateTime at = readStamp(stored);
    return at.isValid() ? stampText(at) : stored;
}

// ---- history

// The (type, is_pos) index holds the counter's sales in id order.
const RegisterPage::Listing& historyListing()
{
    // Built on the first call and kept, so the returned reference stays valid. The LEFT JOIN keeps
    // sales without a matching account in the list, with the name and phone null.
    static const RegisterPage::Listing l{
        "SELECT t.id, t.invoice_no, t.date, t.total_amount, t.payment_method, t.created_at, t.account_id, "
        "a.name AS party_name, a.phone AS phone FROM transactions t LEFT JOIN accounts a ON t.account_id = a.id "
        "WHERE t.is_pos = 1 AND t.type = 'Sale'",
        "t.id",
        {"t.invoice_no", "a.name", "t.payment_method"},
        {RegisterPage::kDocumentNumbersOrPayments, RegisterPage::kDocumentsOfParties}};
    return l;
}

RegisterPage::Window loadHistoryPage(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId, int limit)
{
    return RegisterPage::read(db, historyListing(), search, beforeId, limit);
}

// Falls back twice: to the document's date when no creation time is stored, and to the stored text
// when that time cannot be read.
QString historyTime(const Row& row)
{
    const QString created = StoredValue::textOf(row.value(QStringLiteral("created_at")));
    if (created.isEmpty())
        return StoredValue::textOf(row.value(QStringLiteral("date")));
    const QDateTime at = readStamp(created);
    return at.isValid() ? stampText(at) : created;
}

// Letter case does not matter, and a blank method counts as cash. UPI and bank fall together as
// online, the same grouping addToOpenShift uses for its totals.
PayKind payKindOf(const QString& method)
{
    const QString m = method.isEmpty() ? QStringLiteral("cash") : method.toLower();
    if (m == QLatin1String("cash"))
        return PayKind::Cash;
    if (m == QLatin1String("upi") || m == QLatin1String("bank"))
        return PayKind::Online;
    if (m == QLatin1String("credit"))
        return PayKind::Credit;
    return PayKind::Other;
}

QString payLabel(const QString& method)
{
    return method.isEmpty() ? QStringLiteral("CASH") : method.toUpper();
}

// A blank method takes the cash icon, matching its "CASH" label. Everything besides cash and
// credit shares the scanner icon.
QString payIcon(const QString& method)
{
    if (method.isEmpty() || method == QLatin1String("Cash"))
        return QStringLiteral("payments");
    if (method == QLatin1String("Credit"))
        return QStringLiteral("money_off");
    return QStringLiteral("qr_code_scanner");
}

Outcome voidSale(DatabaseHandle& db, qint64 saleId, qint64 tenantId)
{
    const QString logPrefix = QStringLiteral("POS Void Error: ");
    return Saving::remove(db, QString(), logPrefix, [&](DatabaseHandle& tx) {
        const Rows stored = tx.queryTable(QStringLiteral("transactions"), QStringLiteral("id = ?"), {saleId});
        if (stored.isEmpty())
            return Saving::failure(QStringLiteral("Exception: Transaction not found"), logPrefix);
        const Row& sale = stored.first();
        // Undoing an Inf would wipe the real stock and balance.
        const Rows items = Posting::storedItems(tx, saleId);
        // The sale and its items are checked before anything is undone. The same items are then
        // handed to Posting::remove, so what was checked is what gets reversed.
        if (const QString bad = storedProblem(sale, items); !bad.isEmpty())
            return Outcome::refused(bad);
        Posting::remove(tx, tenantId, sale, saleId, &items);
        return Outcome::done(saleId, QStringLiteral("POS Sale Voided Successfully."));
    });
}

} // namespace PosService
