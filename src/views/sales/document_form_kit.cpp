/*
 * Gives the document forms their shared state and screen logic: party and item lines for each,
 * plus charges, GST and payment for bills. Edits reach the state by row index, the state
 * recalculates its totals, and the screen then draws from it. Stored documents take the same path,
 * with the lists put in first because parties and products are looked up by id. Individual forms
 * plug in through takeProduct(), calculateTotals(), render() and stylePickList(). The helpers at
 * the end describe and search rows in the pick-lists.
 */
#include "views/sales/document_form_kit.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "widgets/document_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---- state

void DocumentFormState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotals();
}

void DocumentFormState::removeItemRow(int index)
{
    // An index outside the list removes nothing; the recalculation that follows then gives the
    // same totals.
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotals();
}

QString DocumentFormState::typedFiguresProblem() const
{
    for (const DocumentItemRow& row : items) {
        for (const QString& problem : {Bounds::quantityText(row.qty), Bounds::rateText(row.rate)})
            if (!problem.isEmpty())
                return problem;
    }
    return {};
}

void DocumentFormState::typeQty(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    // The text is kept exactly as typed, so a half-written figure such as "12." is not rewritten
    // under the user's hands.
    items[index].qty = text;
    calculateTotals();
}

void DocumentFormState::typeRate(int index, const QString& text)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].rate = text;
    calculateTotals();
}

void DocumentFormState::chooseParty(const QVariant& id, const QString& name)
{
    // No recalculation is needed, because the party plays no part in the totals.
    selectedAccountId = Documents::idOf(id);
    selectedAccountName = name;
}

void DocumentFormState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    // Each form decides here what a product brings to the line. Totals follow afterwards, since
    // the rate may have changed.
    takeProduct(items[index], id, name, product);
    calculateTotals();
}

Rows DocumentFormState::readAccounts(DatabaseHandle& db)
{
    return db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
}

Rows DocumentFormState::readProducts(DatabaseHandle& db)
{
    // The left joins keep products that have no category or brand. Only active products are read,
    // so loadItems() finds no product for a stored line whose product is no longer active.
    return db.querySql(QStringLiteral(
        "SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
        "LEFT JOIN product_categories c ON p.category_id = c.id "
        "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1"));
}

std::optional<Row> DocumentFormState::rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        // An id that cannot be read compares unequal to a number, so such rows are skipped. The
        // match is returned as a copy.
        if (Documents::idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}

QDate DocumentFormState::storedDate(const QVariant& value)
{
    // Cutting to ten characters drops a time part after the date. Text in another form gives an
    // invalid QDate, which callers have to test for.
    return QDate::fromString(value.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime DocumentFormState::storedDateTime(const QVariant& value, const QDateTime& current)
{
    if (Format::isBlank(value))
        return current;
    const QDate d = storedDate(value);
    // Only the day is taken from the stored value; the time is the present one. Text that is not a
    // date gives the present day and time, unlike a blank value, which keeps `current`.
    return d.isValid() ? QDateTime(d, Clock::now().time()) : Clock::now();
}

std::optional<QString> DocumentFormState::rateFromPrice(const QVariant& price)
{
    if (!price.isValid() || price.isNull())
        return std::nullopt;
    double value = 0;
    // A number above 0 is written by fixed2(). Zero, a negative number or other text falls through
    // and keeps its own wording, and blank text gives no rate.
    if (Format::tryReadNumber(price, &value) && value > 0)
        return Format::fixed2(value);
    const QString text = Format::plain(price).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void DocumentFormState::loadParty(const QVariant& accountId)
{
    selectedAccountId = Documents::idOf(accountId);
    // Cleared first so that an earlier party's name cannot stay when the id is missing or not in
    // the list. The id itself is kept even then.
    selectedAccountName.reset();
    if (const auto account = selectedAccountId ? rowWithId(accounts, *selectedAccountId) : std::nullopt)
        selectedAccountName = Format::optionalPlain(account->value(QStringLiteral("name")));
}

// Replaces the lines with stored ones. Names, brands and units are looked up in `products`, so
// takeLists() must have run. The totals are left alone; apply() and loadBill() recalculate them
// afterwards.
void DocumentFormState::loadItems(const Rows& lines, const StoredLineKeys& keys)
{
    items.clear();
    for (const Row& line : lines) {
        DocumentItemRow row;
        row.storedLineId = Documents::idOf(line.value(QStringLiteral("id")));
        row.productId = Documents::idOf(line.value(QStringLiteral("product_id")));
        const std::optional<Row> product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
        // Only the shown name changes when the product is not found; productId keeps the stored
        // id.
        row.productName = product ? Format::plainOr(product->value(QStringLiteral("name"))) : QStringLiteral("Unknown Product");
        if (product && keys.brand)
            row.brandName = Format::optionalPlain(product->value(QStringLiteral("brand_name")));
        if (keys.unit)
            row.unit = product ? Format::optionalPlain(product->value(QStringLiteral("unit"))) : QString();
        if (keys.keepProduct)
            row.fullProduct = product;
        row.qty = Format::plainOr(line.value(keys.qty), keys.blankQty);
        row.rate = Format::plainOr(line.value(keys.rate), keys.blankRate);
        if (!keys.gstRate.isEmpty()) {
            QVariant gst = line.value(keys.gstRate);
            // The line's own rate comes first. With gstFromProduct set, a line storing 5 keeps 5
            // although its product says 18, while a blank line takes the 18.
            if (keys.gstFromProduct && Format::isBlank(gst))
                gst = product ? product->value(QStringLiteral("default_gst_rate")) : QVariant();
            row.gstRate = Format::readNumber(gst);
        }
        items.append(row);
    }
}

void DocumentFormState::takeLists(const Rows& accountRows, const Rows& productRows, bool firstLine)
{
    accounts = accountRows;
    products = productRows;
    // The line is added after the lists are stored. An edit passes false, as its lines come from
    // loadItems().
    if (firstLine)
        addItemRow();
}

BillFormState::BillFormState() : selectedDate(Clock::now()) {}

QString BillFormState::typedFiguresProblem() const
{
    // Problems are reported in the order lines, charges, payment, and the first one found ends the
    // search.
    if (const QString problem = DocumentFormState::typedFiguresProblem(); !problem.isEmpty())
        return problem;
    for (const DocumentChargeRow& charge : charges) {
        if (const QString problem = Bounds::amountText(charge.amount); !problem.isEmpty())
            return problem;
    }
    // The paid amount is checked only while its field is shown, so text left in a hidden field
    // cannot block the user.
    return payment.amountShown() ? Bounds::amountText(payment.amount) : QString();
}

Rows BillFormState::readCharges(DatabaseHandle& db)
{
    return db.queryTable(QStringLiteral("mandi_charges"), QStringLiteral("is_active = 1"));
}

void BillFormState::addChargeRow()
{
    charges.append(DocumentChargeRow{});
    calculateTotals();
}

void BillFormState::removeChargeRow(int index)
{
    // Rows the form made itself are readOnly and cannot be removed by index; the form takes them
    // off through its own methods.
    if (index >= 0 && index < charges.size() && !charges.at(index).readOnly)
        charges.removeAt(index);
    calculateTotals();
}

void BillFormState::chooseCharge(int index, const Row& charge)
{
    if (index < 0 || index >= charges.size() || charges.at(index).readOnly)
        return;
    // The charge is given the value of the goods alone, before charges and GST, so the other
    // charges do not enter into its base.
    charges[index].choose(charge, documentTotals(items, {}, false).subtotal);
    calculateTotals();
}

void BillFormState::typeChargeAmount(int index, const QString& text)
{
    if (index < 0 || index >= charges.size() || charges.at(index).readOnly)
        return;
    charges[index].typeAmount(text);
    calculateTotals();
}

void BillFormState::calculateTotals(bool autoUpdatePayment)
{
    // The order matters. The goods subtotal comes first, the charges then adjust to it, and only
    // then are the full totals taken; otherwise they would use the charges' old amounts. Lines of
    // 10 at 50 and 5 at 20 give the charges a subtotal of 600.
    const Money subtotal = documentTotals(items, {}, false).subtotal;
    for (DocumentChargeRow& c : charges)
        c.followSubtotal(subtotal);
    totals = documentTotals(items, charges, isGstBill);
    // The payment follows the new grand total, so this has to come after `totals` is set.
    if (autoUpdatePayment)
        payment.follow(totals.grandTotal);
}

void BillFormState::setGstBill(bool on)
{
    isGstBill = on;
    calculateTotals();
}

void BillFormState::setDate(const QDate& date)
{
    // Keeps the time of day and changes just the day. An invalid date, or the day already set,
    // leaves everything as it was.
    if (date.isValid() && date != selectedDate.date())
        selectedDate = QDateTime(date, selectedDate.time());
}

// Hands over the grand total as last calculated, so `totals` must be up to date before this call.
void BillFormState::choosePaymentMethod(const QString& method) { payment.chooseMethod(method, totals.grandTotal); }

// The paid amount is not part of documentTotals(), so nothing is recalculated.
void BillFormState::typeAmountPaid(const QString& text) { payment.typeAmount(text); }

QString BillFormState::dateText() const { return Format::businessDate(selectedDate.date()); }

void BillFormState::loadBill(const Row& header, const Rows& lines, const Rows& storedCharges,
                             const StoredLineKeys& keys, const std::function<bool(const QString&)>& readOnly)
{
    loadParty(header.value(QStringLiteral("account_id")));
    invoiceNo = Format::plainOr(header.value(QStringLiteral("invoice_no")));
    payment.load(header.value(QStringLiteral("payment_method")), header.value(QStringLiteral("amount_paid")));
    // The present selectedDate is the fallback for a blank stored date.
    selectedDate = storedDateTime(header.value(QStringLiteral("date")), selectedDate);
    // Only the stored value 1 makes a GST bill.
    isGstBill = Format::readInt(header.value(QStringLiteral("is_gst_bill"))) == 1;
    loadItems(lines, keys);
    // Cleared so that loading again does not add the stored charges a second time.
    charges.clear();
    for (const Row& c : storedCharges) {
        DocumentChargeRow row;
        row.name = Format::optionalPlain(c.value(QStringLiteral("charge_name")));
        row.type = Format::plainOr(c.value(QStringLiteral("type")));
        row.amount = Format::plainOr(c.value(QStringLiteral("amount")), QStringLiteral("0"));
        // A charge is locked only if the form gave a test, the charge has a name and the test
        // accepts it; otherwise it can be edited.
        row.readOnly = readOnly && row.name && readOnly(*row.name);
        charges.append(row);
    }
    // Passing false keeps the stored paid amount. If a bill of 600 was saved with 200 paid, the
    // payment is not told to follow the 600 on opening.
    calculateTotals(false);
}

// ---- screen

DocumentFormScreen::DocumentFormScreen(const QString& objectName, const std::optional<QString>& drawerRoute,
                                       DocumentFormState& form, QWidget* parent)
    : QWidget(parent), m_form(form)
{
    // Nothing of `form` may be read in this constructor. The derived screens pass their own
    // member, which is not constructed until the base constructor has returned; binding the
    // reference is all that is allowed.
    setObjectName(objectName);
    m_pages = new DocumentPages(this, drawerRoute);
}

void DocumentFormScreen::selectDate()
{
    // m_date is null until the form has been built, and the request is then ignored.
    if (m_date)
        m_date->pick();
}

void DocumentFormScreen::openPickList(const Rows& items, PickHandler onSelected, const QString& title,
                                      const std::optional<QString>& priceKey, const QString& displayKey)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.displayKey = displayKey;
    o.priceKey = priceKey;
    // Called after the common options are set, so a form can add to them or replace them before
    // the list opens.
    stylePickList(o);
    SearchableListModal::show(this, o);
}

void DocumentFormScreen::pickPartyOn(QPushButton* box, const QString& title,
                                     std::function<void(const QVariant&, const QString&)> chosen)
{
    // `chosen` is moved into the click handler and copied from there for each opened list, so the
    // box can be used again and again. The accounts are read at the click, not when the box is
    // connected.
    connect(box, &QPushButton::clicked, this, [this, title, chosen = std::move(chosen)] {
        openPickList(
            m_form.accounts,
            [this, chosen](const QVariant& id, const QString& name, const Row&) {
                // The state changes first, because render() draws from it.
                chosen(id, name);
                render();
            },
            title);
    });
}

void DocumentFormScreen::connectItems(std::function<std::optional<QString>()> priceKey)
{
    connectItemRows(m_items, this, m_form, [this] { render(); }, [this] { renderTotals(); });
    // The price key is asked for at each tap, so it can depend on the state at that moment.
    // Without a function, no price key is set.
    connect(m_items, &ItemRowsEditor::productTapped, this, [this, priceKey = std::move(priceKey)](int i) {
        openPickList(
            m_form.products,
            [this, i](const QVariant& id, const QString& name, const Row& row) {
                // The list was opened for row i; chooseProduct() checks the index again, so a row
                // that has gone by then is simply ignored.
                m_form.chooseProduct(i, id, name, row);
                render();
            },
            QStringLiteral("Select Product"), priceKey ? priceKey() : std::nullopt);
    });
}

void DocumentFormScreen::finishBuild()
{
    // The rows are set before render() runs, and the page is shown last, once it holds its values.
    m_items->setRows(m_form.items);
    render();
    m_pages->showForm();
}

void DocumentFormScreen::setSaving(bool saving)
{
    m_form.isSaving = saving;
    // Held before the button goes grey, so it hands the focus to no field.
    if (saving)
        m_saveHold = SaveHold::begin(this);
    // The footer exists only after build(), while saving can also be switched before that.
    if (m_footer)
        m_footer->setSaving(saving);
    // The check covers a call with false when no hold was begun.
    if (!saving && m_saveHold)
        m_saveHold->end();
}

BillFormScreen::BillFormScreen(const QString& objectName, const QString& drawerRoute, BillFormState& bill,
                               QWidget* parent)
    : DocumentFormScreen(objectName, drawerRoute, bill, parent), m_bill(bill)
{
}

void BillFormScreen::addChargesAndPayment(QVBoxLayout* col, const QString& chargesHeading,
                                          const QList<QPair<QString, QString>>& methods, const QString& amountLabel,
                                          const QString& amountName)
{
    // The order in which widgets are added to `col` is their order on the screen.
    col->addWidget(DocumentWidgets::heading(chargesHeading));
    m_charges = new ChargesEditor;
    col->addWidget(m_charges);

    QVBoxLayout* pc = nullptr;
    QFrame* paymentCard = DocumentWidgets::card(QStringLiteral("Payment Details"), &pc);
    m_payment = new PaymentBlock(methods, amountLabel, amountName);
    pc->addWidget(m_payment);
    col->addWidget(paymentCard);

    connectChargeRows(m_charges, this, m_bill, [this] { render(); }, [this] { renderTotals(); });
    connect(m_charges, &ChargesEditor::chargeTapped, this, [this](int i) {
        // A deduction the form made itself is never chosen again.
        if (i < 0 || i >= m_bill.charges.size() || m_bill.charges.at(i).readOnly)
            return;
        // The charges are taken from the list as it is at the tap. chooseCharge() repeats the
        // index and readOnly checks, since the choice is made later.
        openPickList(
            m_bill.mandiCharges,
            [this, i](const QVariant&, const QString&, const Row& row) {
                m_bill.chooseCharge(i, row);
                render();
            },
            QStringLiteral("Select Charge"));
    });
    // A new method can change the payment state, so the payment block has to be drawn again.
    connect(m_payment, &PaymentBlock::methodChosen, this, [this](const QString& m) {
        m_bill.choosePaymentMethod(m);
        renderTotals();
    });
    // No redraw here: renderTotals() would push the state back into the block the user is typing
    // in.
    connect(m_payment, &PaymentBlock::amountEdited, this, [this](const QString& t) { m_bill.typeAmountPaid(t); });
    // Fills the editor with charges already loaded, before finishBuild() calls render().
    m_charges->setRows(m_bill.charges);
}

void BillFormScreen::renderTotals()
{
    // Uses the charges editor, payment block and footer unchecked, so a form must have created all
    // three before its first draw.
    m_charges->refresh(m_bill.charges);
    m_payment->setState(m_bill.payment);
    m_footer->setTotals(m_bill.totals, m_bill.isGstBill);
}

// ---- pick-lists

namespace DocumentPick {
std::optional<QString> productLine(const Row& row)
{
    QStringList parts;
    for (const char* key : {"brand_name", "category_name", "unit"}) {
        const QString t = SearchableListModal::textOf(row.value(QLatin1String(key)));
        // Blank parts are left out together with their separator: a brand A with no category and
        // unit Kg gives "A • Kg". If all are blank, the result is an empty text, not an absent
        // one.
        if (!t.isEmpty())
            parts.append(t);
    }
    return parts.join(QStringLiteral(" • "));
}

std::optional<QString> phoneLine(const Row& row)
{
    const QString phone = SearchableListModal::textOf(row.value(QStringLiteral("phone")));
    // Unlike productLine(), a missing phone gives no value at all.
    return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
}

void searchProducts(SearchableListModal::Options& o)
{
    o.searchHint = QStringLiteral("Search by name, brand, or category...");
    // The category and brand names are in the rows because readProducts() joins them in.
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
}
} // namespace DocumentPick
