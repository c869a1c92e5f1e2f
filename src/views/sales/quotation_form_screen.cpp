#include "views/sales/quotation_form_screen.h"

#include "app/theme.h"
#include "services/clock.h"
#include "services/bounds.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/document_pages.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Sales & Quotes");

QString textOf(const QVariant& v, const QString& nullText = {})
{
    return !v.isValid() || v.isNull() ? nullText : Format::plain(v);
}

std::optional<Row> rowWithId(const Rows& rows, qint64 id)
{
    for (const Row& r : rows) {
        if (Documents::idOf(r.value(QStringLiteral("id"))) == id)
            return r;
    }
    return std::nullopt;
}

QDate storedDate(const QVariant& v)
{
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Brand, category and unit of a priced row; an account's phone otherwise.
std::optional<QString> pickSubtitle(const Row& row)
{
    if (!Format::isBlank(row.value(QStringLiteral("sale_price")))) {
        QStringList parts;
        for (const char* key : {"brand_name", "category_name", "unit"}) {
            const QString t = SearchableListModal::textOf(row.value(QLatin1String(key)));
            if (!t.isEmpty())
                parts.append(t);
        }
        return parts.join(QStringLiteral(" • "));
    }
    const QString phone = SearchableListModal::textOf(row.value(QStringLiteral("phone")));
    return phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
}
} // namespace

// ---- state

QuotationFormScreenState::QuotationFormScreenState() : date(Clock::now().date()) {}

QuotationFormScreenState::Loaded QuotationFormScreenState::load(DatabaseHandle& db, std::optional<qint64> quotationId)
{
    Loaded l;
    try {
        l.accounts = db.queryTable(QStringLiteral("accounts"), {}, {}, QStringLiteral("name ASC"));
        l.products = db.querySql(QStringLiteral(
            "SELECT p.*, c.name AS category_name, b.name AS brand_name FROM products p "
            "LEFT JOIN product_categories c ON p.category_id = c.id "
            "LEFT JOIN product_brands b ON p.brand_id = b.id WHERE p.is_active = 1"));
        if (quotationId) {
            if (const auto stored = QuotationService::loadQuotation(db, *quotationId)) {
                l.quotation = stored->header;
                l.quotationItems = stored->lines;
            }
        }
    } catch (const std::exception& e) {
        l.error = QString::fromUtf8(e.what());
    }
    return l;
}

const QStringList& QuotationFormScreenState::discountTypes()
{
    static const QStringList types{QStringLiteral("None"), QStringLiteral("Fixed"), QStringLiteral("Percentage")};
    return types;
}

void QuotationFormScreenState::apply(const Loaded& loaded, bool editing)
{
    accounts = loaded.accounts;
    products = loaded.products;
    if (!editing) {
        if (loaded.error.isEmpty())
            addItemRow();
    } else if (loaded.quotation) {
        const Row& q = *loaded.quotation;
        selectedAccountId = Documents::idOf(q.value(QStringLiteral("account_id")));
        if (selectedAccountId) {
            const auto account = rowWithId(accounts, *selectedAccountId);
            if (account && !account->value(QStringLiteral("name")).isNull())
                selectedAccountName = account->value(QStringLiteral("name")).toString();
        }
        quotationNo = textOf(q.value(QStringLiteral("quotation_no")));
        notes = textOf(q.value(QStringLiteral("notes")));
        if (!Format::isBlank(q.value(QStringLiteral("date")))) {
            const QDate d = storedDate(q.value(QStringLiteral("date")));
            date = d.isValid() ? d : Clock::now().date();
        }
        if (!Format::isBlank(q.value(QStringLiteral("valid_until")))) {
            const QDate d = storedDate(q.value(QStringLiteral("valid_until")));
            validUntil = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        }
        discountType = textOf(q.value(QStringLiteral("discount_type")), QStringLiteral("None"));
        if (!discountTypes().contains(discountType))
            discountType = QStringLiteral("None");
        discountValue = textOf(q.value(QStringLiteral("discount_value")), QStringLiteral("0"));
        items.clear();
        for (const Row& line : loaded.quotationItems) {
            DocumentItemRow row;
            row.productId = Documents::idOf(line.value(QStringLiteral("product_id")));
            const auto product = row.productId ? rowWithId(products, *row.productId) : std::nullopt;
            row.productName = product ? textOf(product->value(QStringLiteral("name"))) : QStringLiteral("Unknown Product");
            row.unit = product ? textOf(product->value(QStringLiteral("unit"))) : QString();
            row.qty = textOf(line.value(QStringLiteral("qty")), QStringLiteral("1"));
            row.rate = textOf(line.value(QStringLiteral("price")), QStringLiteral("0"));
            const QVariant rate = !Format::isBlank(line.value(QStringLiteral("tax_rate")))
                                      ? line.value(QStringLiteral("tax_rate"))
                                      : (product ? product->value(QStringLiteral("default_gst_rate")) : QVariant());
            row.gstRate = Format::readNumber(rate);
            items.append(row);
        }
        calculateTotals();
    }
    isLoading = false;
}

void QuotationFormScreenState::addItemRow()
{
    items.append(DocumentItemRow{});
    calculateTotals();
}

void QuotationFormScreenState::removeItemRow(int index)
{
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    calculateTotals();
}

void QuotationFormScreenState::calculateTotals()
{
    totals = QuotationService::quotationTotals(entry(std::nullopt));
}

void QuotationFormScreenState::chooseCustomer(const QVariant& id, const QString& name)
{
    selectedAccountId = Documents::idOf(id);
    selectedAccountName = name;
}

void QuotationFormScreenState::chooseProduct(int index, const QVariant& id, const QString& name, const Row& product)
{
    if (index < 0 || index >= items.size())
        return;
    DocumentItemRow& row = items[index];
    row.productId = Documents::idOf(id);
    row.productName = name;
    const QVariant unit = product.value(QStringLiteral("unit"));
    row.unit = unit.isValid() && !unit.isNull() ? std::optional<QString>(textOf(unit)) : std::nullopt;
    row.gstRate = Format::readNumber(product.value(QStringLiteral("default_gst_rate")));
    const QVariant price = product.value(QStringLiteral("sale_price"));
    if (price.isValid() && !price.isNull()) {
        double value = 0;
        if (Format::tryReadNumber(price, &value) && value > 0)
            row.rate = Format::fixed2(value);
        else if (!Format::plain(price).isEmpty())
            row.rate = Format::plain(price);
    }
    calculateTotals();
}

void QuotationFormScreenState::typeQty(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].qty = text;
    calculateTotals();
}

void QuotationFormScreenState::typeRate(int index, const QString& text)
{
    if (index >= 0 && index < items.size())
        items[index].rate = text;
    calculateTotals();
}

void QuotationFormScreenState::setDiscountType(const QString& type)
{
    discountType = type;
    if (type == QLatin1String("None"))
        discountValue = QStringLiteral("0");
    calculateTotals();
}

void QuotationFormScreenState::typeDiscountValue(const QString& text)
{
    discountValue = text;
    calculateTotals();
}

QDate QuotationFormScreenState::validUntilStart() const
{
    return validUntil ? *validUntil : Clock::now().addDays(7).date();
}

DocumentTotals QuotationFormScreenState::footerTotals() const
{
    DocumentTotals t;
    t.subtotal = totals.subtotal;
    t.taxAmount = totals.tax;
    t.chargesTotal = totals.discount > 0 ? -totals.discount : 0.0;
    t.grandTotal = totals.grandTotal;
    return t;
}

QuotationService::QuotationEntry QuotationFormScreenState::entry(std::optional<qint64> quotationId) const
{
    QuotationService::QuotationEntry e;
    e.quotationId = quotationId;
    if (selectedAccountId)
        e.accountId = *selectedAccountId;
    e.quotationNo = quotationNo;
    e.date = date;
    e.validUntil = validUntil;
    e.discountType = discountType;
    e.discountValue = Bounds::typed(discountValue);
    e.notes = notes;
    for (const DocumentItemRow& row : items) {
        QuotationService::QuotationItem item;
        if (row.productId)
            item.productId = *row.productId;
        item.quantity = row.quantity();
        item.rate = row.rateValue();
        item.taxRate = row.gstRate;
        e.items.append(item);
    }
    return e;
}

QString QuotationFormScreenState::validationMessage() const
{
    return QuotationService::checkQuotation(entry(std::nullopt));
}

// ---- screen

QuotationFormScreen::QuotationFormScreen(std::optional<qint64> quotationId, QWidget* parent)
    : QWidget(parent), m_quotationId(quotationId)
{
    setObjectName(QStringLiteral("quotationFormScreen"));
    m_pages = new DocumentPages(this, route);
    m_pages->setRedRefusal([](const QString& message) { return message.startsWith(QLatin1String("Grand total")); });
    initForm();
}

void QuotationFormScreen::initForm()
{
    const std::optional<qint64> id = m_quotationId;
    m_pages->load(
        [id](DatabaseHandle& db) { return QuotationFormScreenState::load(db, id); },
        QStringLiteral("Error loading offline form data: "), [this](const QuotationFormScreenState::Loaded& l) {
            m_state.apply(l, m_quotationId.has_value());
            build();
            emit ready();
        });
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
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 20);
    dc->addWidget(new FormField(QStringLiteral("Customer Notes / Terms"), m_notes));
    col->addWidget(discount);

    m_footer = new TotalsFooter(QStringLiteral("SAVE QUOTATION"));
    m_footer->setCaptions(QStringLiteral("Tax Amount"), QStringLiteral("Discount"), Brand::red);
    m_footer->putChargesBeforeTax();
    m_pages->endForm(m_footer, m_quotationId ? QStringLiteral("Edit Quotation") : QStringLiteral("New Quotation"));

    connect(m_customer, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseCustomer(id, name);
                render();
            },
            QStringLiteral("Select Customer"));
    });
    connect(m_number, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.quotationNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.date = d; });
    connect(m_validUntil, &DateField::dateChosen, this, [this](const QDate& d) { m_state.validUntil = d; });
    connectItemRows(m_items, this, m_state, [this] { render(); }, [this] { renderTotals(); });
    connect(m_items, &ItemRowsEditor::productTapped, this, [this](int i) {
        openSearchableDropdown(
            m_state.products,
            [this, i](const QVariant& id, const QString& name, const Row& row) {
                m_state.chooseProduct(i, id, name, row);
                render();
            },
            QStringLiteral("Select Product"));
    });
    connect(m_discountType, &QComboBox::activated, this, [this](int i) {
        m_state.setDiscountType(m_discountType->itemText(i));
        render();
    });
    connect(m_discountValue, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_state.typeDiscountValue(t);
        renderTotals();
    });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state.notes = m_notes->toPlainText(); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &QuotationFormScreen::saveQuotation);

    m_items->setRows(m_state.items);
    render();
    m_pages->showForm();
}

void QuotationFormScreen::render()
{
    m_customer->setValue(m_state.selectedAccountName);
    m_discountType->setCurrentIndex(std::max<qsizetype>(0, QuotationFormScreenState::discountTypes().indexOf(m_state.discountType)));
    if (m_discountValue->text() != m_state.discountValue)
        m_discountValue->setText(m_state.discountValue);
    m_discountValue->setReadOnly(m_state.discountType == QLatin1String("None"));
    m_items->refresh(m_state.items);
    renderTotals();
}

void QuotationFormScreen::renderTotals()
{
    m_footer->setTotals(m_state.footerTotals(), m_state.totals.tax > 0);
}

void QuotationFormScreen::openSearchableDropdown(const Rows& items,
                                                 std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                                 const QString& title)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.priceKey = QStringLiteral("sale_price");
    o.searchHint = QStringLiteral("Search by name, brand, or category...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
    o.subtitleBuilder = &pickSubtitle;
    SearchableListModal::show(this, o);
}

void QuotationFormScreen::selectDate(bool validUntil)
{
    if (validUntil && m_validUntil) {
        m_validUntil->setPlaceholder(QStringLiteral("Select Expiry Date"), m_state.validUntilStart());
        m_validUntil->pick();
    } else if (!validUntil && m_date) {
        m_date->pick();
    }
}

void QuotationFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void QuotationFormScreen::saveQuotation()
{
    if (m_state.isSaving || m_state.isLoading)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const QuotationService::QuotationEntry entry = m_state.entry(m_quotationId);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return QuotationService::saveQuotation(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Quotation Saved Successfully!"), [this] { setSaving(false); }, true,
                        QStringLiteral("Offline Quotation Save Error: "));
}
