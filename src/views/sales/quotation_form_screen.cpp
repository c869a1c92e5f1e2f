/*
 * Edits a quotation with its lines, expiry date and overall discount, and turns it into an entry
 * for the quotation service. Loaded data is copied into the widget-free state, which build() and
 * render() show and which the signal handlers update. The entry is the hub: totals, validation and
 * saving each build it from the state and pass it to the service, so the figures on screen rest on
 * the same input as the saved ones. Changes to the discount must go through the state's setters,
 * which recompute the totals before the screen redraws them.
 */
#include "views/sales/quotation_form_screen.h"

#include "services/bounds.h"
#include "services/clock.h"
#include "services/format.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// ---- state

QuotationFormScreenState::QuotationFormScreenState() : date(Clock::now().date()) {}

QuotationFormScreenState::Loaded QuotationFormScreenState::load(DatabaseHandle& db, std::optional<qint64> quotationId)
{
    return readLoaded<Loaded>([&](Loaded& l) {
        l.accounts = readAccounts(db);
        l.products = readProducts(db);
        if (quotationId) {
            // A quotation that no longer exists leaves the header unset and the lines empty, and
            // apply() then keeps the default fields.
            if (const auto stored = QuotationService::loadQuotation(db, *quotationId)) {
                l.quotation = stored->header;
                l.quotationItems = stored->lines;
            }
        }
    });
}

const QStringList& QuotationFormScreenState::discountTypes()
{
    // The order matters: build() fills the combo box from this list and render() uses a position
    // in it as the combo index.
    static const QStringList types{QStringLiteral("None"), QStringLiteral("Fixed"), QStringLiteral("Percentage")};
    return types;
}

void QuotationFormScreenState::apply(const Loaded& loaded, bool editing)
{
    // The last argument is true only for a new quotation whose read succeeded; an edit or a failed
    // read passes false.
    takeLists(loaded.accounts, loaded.products, !editing && loaded.error.isEmpty());
    if (editing && loaded.quotation) {
        const Row& q = *loaded.quotation;
        loadParty(q.value(QStringLiteral("account_id")));
        quotationNo = Format::plainOr(q.value(QStringLiteral("quotation_no")));
        notes = Format::plainOr(q.value(QStringLiteral("notes")));
        if (!Format::isBlank(q.value(QStringLiteral("date")))) {
            const QDate d = storedDate(q.value(QStringLiteral("date")));
            // An unreadable quotation date falls back to today, since a quotation needs one. The
            // expiry date below is optional, so an unreadable one becomes no date at all.
            date = d.isValid() ? d : Clock::now().date();
        }
        if (!Format::isBlank(q.value(QStringLiteral("valid_until")))) {
            const QDate d = storedDate(q.value(QStringLiteral("valid_until")));
            validUntil = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        }
        discountType = Format::plainOr(q.value(QStringLiteral("discount_type")), QStringLiteral("None"));
        // A stored type outside the known list is replaced, so the state and the combo box cannot
        // disagree on which discount applies.
        if (!discountTypes().contains(discountType))
            discountType = QStringLiteral("None");
        discountValue = Format::plainOr(q.value(QStringLiteral("discount_value")), QStringLiteral("0"));
        // Stored quotation lines name their columns "qty", "price" and "tax_rate", so the keys are
        // mapped here before the rows are loaded. A blank quantity reads as "1".
        StoredLineKeys keys;
        keys.qty = QStringLiteral("qty");
        keys.rate = QStringLiteral("price");
        keys.gstRate = QStringLiteral("tax_rate");
        keys.gstFromProduct = true;
        keys.blankQty = QStringLiteral("1");
        keys.unit = true;
        loadItems(loaded.quotationItems, keys);
        // Comes after both the discount and the rows are set, because the totals depend on the two
        // together.
        calculateTotals();
    }
    isLoading = false;
}

void QuotationFormScreenState::calculateTotals()
{
    // Works on the entry without an id, as the figures do not need one. entry() does not read the
    // totals, so there is no circular dependency.
    totals = QuotationService::quotationTotals(entry(std::nullopt));
}

// Replaces the product, unit and GST rate outright, so nothing of those remains from an earlier
// pick. The rate changes only when sale_price holds a usable price; otherwise the one in the row
// stays.
void QuotationFormScreenState::takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name,
                                           const Row& product)
{
    row.productId = Documents::idOf(id);
    row.productName = name;
    const QVariant unit = product.value(QStringLiteral("unit"));
    row.unit = unit.isValid() && !unit.isNull() ? std::optional<QString>(Format::plainOr(unit)) : std::nullopt;
    row.gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
    if (const auto rate = rateFromPrice(product.value(QStringLiteral("sale_price"))))
        row.rate = *rate;
}

void QuotationFormScreenState::setDiscountType(const QString& type)
{
    discountType = type;
    // The value is zeroed before the totals are computed, so an earlier discount of, say, 10 stops
    // counting at once. Switching between "Fixed" and "Percentage" keeps the typed value and just
    // reads it differently.
    if (type == QLatin1String("None"))
        discountValue = QStringLiteral("0");
    calculateTotals();
}

void QuotationFormScreenState::typeDiscountValue(const QString& text)
{
    // Keeps the text exactly as typed. It is turned into a number in entry(), so a half-typed
    // figure is not reformatted under the cursor.
    discountValue = text;
    calculateTotals();
}

QDate QuotationFormScreenState::validUntilStart() const
{
    // Offers a starting date without storing it: on 10 March it gives 17 March, yet validUntil
    // stays empty until the user picks a date.
    return validUntil ? *validUntil : Clock::now().addDays(7).date();
}

DocumentTotals QuotationFormScreenState::footerTotals() const
{
    DocumentTotals t;
    t.subtotal = totals.subtotal;
    t.taxAmount = totals.tax;
    // The footer has no discount field of its own, so the discount travels as a negative charge:
    // 100 becomes -100. Without a discount, a plain zero is passed.
    t.chargesTotal = totals.discount > Money() ? -totals.discount : Money();
    t.grandTotal = totals.grandTotal;
    return t;
}

QuotationService::QuotationEntry QuotationFormScreenState::entry(std::optional<qint64> quotationId) const
{
    QuotationService::QuotationEntry e;
    e.quotationId = quotationId;
    e.accountId = partyId();
    e.quotationNo = quotationNo;
    e.date = date;
    e.validUntil = validUntil;
    e.discountType = discountType;
    // The typed text becomes a number here, which is why typedFiguresProblem() checks the same
    // text separately for the user.
    e.discountValue = Bounds::typed(discountValue);
    e.notes = notes;
    // The member pointer tells the shared row conversion which field of the item takes the tax
    // rate.
    e.items = entryItems<QuotationService::QuotationItem>(&QuotationService::QuotationItem::taxRate);
    return e;
}

QString QuotationFormScreenState::typedFiguresProblem() const
{
    // Problems in the rows are reported first, and the discount is looked at once the rows have
    // none. An empty text means there is no problem.
    if (const QString problem = DocumentFormState::typedFiguresProblem(); !problem.isEmpty())
        return problem;
    return Bounds::amountText(discountValue);
}

QString QuotationFormScreenState::validationMessage() const
{
    return QuotationService::checkQuotation(entry(std::nullopt));
}

// ---- screen

QuotationFormScreen::QuotationFormScreen(std::optional<qint64> quotationId, QWidget* parent)
    : DocumentFormScreen(QStringLiteral("quotationFormScreen"), QStringLiteral("Sales & Quotes"), m_state, parent),
      m_quotationId(quotationId)
{
    // The refusal is recognised by its opening words, so rewording the service's "Grand total"
    // message would stop it from matching here.
    m_pages->setRedRefusal([](const QString& message) { return message.startsWith(QLatin1String("Grand total")); });
    loadForm(m_state, [quotationId](DatabaseHandle& db) { return QuotationFormScreenState::load(db, quotationId); },
             QStringLiteral("Error loading offline form data: "), m_quotationId.has_value());
}

void QuotationFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("quotationFormScroll"));

    QVBoxLayout* cc = nullptr;
    QFrame* details = DocumentWidgets::card(QStringLiteral("Customer & Details"), &cc);
    m_customer = new PickBox(QStringLiteral("Select Customer *"), QStringLiteral("person"));
    m_customer->setObjectName(QStringLiteral("selectedAccountId"));
    cc->addWidget(m_customer);
    m_number = new QLineEdit(m_state.quotationNo);
    m_number->setObjectName(QStringLiteral("quoteNoController"));
    m_number->setMinimumHeight(40);
    m_number->setPlaceholderText(QStringLiteral("Quote No. (Auto)"));
    m_date = new DateField(m_state.date);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setRange(QDate(2020, 1, 1), QDate(2035, 1, 1));
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Quote No. (Auto)"), m_number),
                                        new FormField(QStringLiteral("Date"), m_date)));
    // Without an expiry date the field gets a null QDate, and the placeholder with its suggested
    // start date is set below.
    m_validUntil = new DateField(m_state.validUntil.value_or(QDate()));
    m_validUntil->setObjectName(QStringLiteral("validUntil"));
    m_validUntil->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_validUntil->setRange(QDate(2020, 1, 1), QDate(2035, 1, 1));
    m_validUntil->setIcon(QStringLiteral("event"), Brand::orange);
    m_validUntil->setPlaceholder(QStringLiteral("Select Expiry Date"), m_state.validUntilStart());
    cc->addWidget(new FormField(QStringLiteral("Valid Until (Optional)"), m_validUntil));
    col->addWidget(details);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Items")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);

    QVBoxLayout* dc = nullptr;
    QFrame* discount = DocumentWidgets::card(QStringLiteral("Overall Discount & Notes"), &dc);
    m_discountType = new QComboBox;
    m_discountType->setObjectName(QStringLiteral("discountType"));
    m_discountType->setMinimumHeight(40);
    m_discountType->addItems(QuotationFormScreenState::discountTypes());
    m_discountValue = new QLineEdit(m_state.discountValue);
    m_discountValue->setObjectName(QStringLiteral("discountValueController"));
    m_discountValue->setMinimumHeight(40);
    m_discountValue->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    dc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Discount Type"), m_discountType),
                                        new FormField(QStringLiteral("Value"), m_discountValue)));
    m_notes = new QPlainTextEdit(m_state.notes);
    m_notes->setObjectName(QStringLiteral("notesController"));
    m_notes->setPlaceholderText(QStringLiteral("Customer Notes / Terms"));
    // Room for three lines of the current font plus 20 pixels: a line spacing of 17 gives 71.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 20);
    dc->addWidget(new FormField(QStringLiteral("Customer Notes / Terms"), m_notes));
    col->addWidget(discount);

    m_footer = new TotalsFooter(QStringLiteral("SAVE QUOTATION"));
    m_footer->setCaptions(QStringLiteral("Tax Amount"), QStringLiteral("Discount"), Brand::red);
    m_footer->putChargesBeforeTax();
    m_pages->endForm(m_footer, m_quotationId ? QStringLiteral("Edit Quotation") : QStringLiteral("New Quotation"));

    pickPartyOn(m_customer, QStringLiteral("Select Customer"),
                [this](const QVariant& id, const QString& name) { m_state.chooseParty(id, name); });
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.quotationNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    connect(m_validUntil, &DateField::dateChosen, this, [this](const QDate& d) { m_state.validUntil = d; });
    connectItems();
    connect(m_discountType, &QComboBox::activated, this, [this](int i) {
        m_state.setDiscountType(m_discountType->itemText(i));
        // A full render is needed, as the change may have reset the value to "0" and also decides
        // whether the value field is read-only.
        render();
    });
    // textEdited fires for typing and not for setText(), so render() can fill the field without
    // coming back here. Just the totals are redrawn, which leaves the field being typed in alone.
    connect(m_discountValue, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_state.typeDiscountValue(t);
        renderTotals();
    });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state.notes = m_notes->toPlainText(); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &QuotationFormScreen::saveQuotation);
    finishBuild();
}

void QuotationFormScreen::render()
{
    m_customer->setValue(m_state.selectedAccountName);
    // indexOf() gives -1 for an unknown type, and the maximum with 0 turns that into the first
    // entry, "None".
    m_discountType->setCurrentIndex(std::max<qsizetype>(0, QuotationFormScreenState::discountTypes().indexOf(m_state.discountType)));
    // The text is set only when it differs, because setText() moves the cursor to the end.
    if (m_discountValue->text() != m_state.discountValue)
        m_discountValue->setText(m_state.discountValue);
    m_discountValue->setReadOnly(m_state.discountType == QLatin1String("None"));
    m_items->refresh(m_state.items);
    renderTotals();
}

void QuotationFormScreen::renderTotals()
{
    // The flag is true when there is tax above zero, unlike the order form, which passes false.
    m_footer->setTotals(m_state.footerTotals(), m_state.totals.tax > Money());
}

void QuotationFormScreen::stylePickList(SearchableListModal::Options& o) const
{
    // The same options serve customers and products, so the subtitle is chosen row by row: a row
    // with a sale price gets the product line, one without gets the phone line.
    o.priceKey = QStringLiteral("sale_price");
    DocumentPick::searchProducts(o);
    o.subtitleBuilder = [](const Row& row) {
        return Format::isBlank(row.value(QStringLiteral("sale_price"))) ? DocumentPick::phoneLine(row)
                                                                         : DocumentPick::productLine(row);
    };
}

void QuotationFormScreen::saveQuotation()
{
    // Copied out of the state before the job starts, so edits made while saving do not reach the
    // entry being written. The id, if present, marks it as an edit.
    const QuotationService::QuotationEntry entry = m_state.entry(m_quotationId);
    saveWith([entry](DatabaseHandle& db,
                     qint64 tenantId) { return QuotationService::saveQuotation(db, entry, tenantId); },
             QStringLiteral("Quotation Saved Successfully!"), true, QStringLiteral("Offline Quotation Save Error: "));
}
