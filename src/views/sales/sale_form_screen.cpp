#include "views/sales/sale_form_screen.h"

#include "app/theme.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/document_pages.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/icons.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Sales & Quotes");

// The second line of a pick-list row: brand, category and unit of a
// product (a row priced or with a unit), else an account's phone.
std::optional<QString> pickSubtitle(const Row& row, const std::optional<QString>& priceKey)
{
    const bool priced = priceKey && !Format::isBlank(row.value(*priceKey));
    if (priced || !Format::isBlank(row.value(QStringLiteral("unit")))) {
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

SaleFormScreen::SaleFormScreen(std::optional<qint64> saleId, QWidget* parent) : QWidget(parent), m_saleId(saleId)
{
    setObjectName(QStringLiteral("saleFormScreen"));
    m_pages = new DocumentPages(this, route);
    initForm();
}

void SaleFormScreen::initForm()
{
    const std::optional<qint64> saleId = m_saleId;
    m_pages->load([saleId](DatabaseHandle& db) { return SaleFormScreenState::load(db, saleId); },
                  QStringLiteral("Error loading offline form data: "), [this](const SaleFormScreenState::Loaded& l) {
                      m_state.apply(l, m_saleId.has_value());
                      build();
                      emit ready();
                  });
}

void SaleFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("saleFormScroll"));

    // Customer and settings.
    QVBoxLayout* cc = nullptr;
    QFrame* settings = DocumentWidgets::card(QStringLiteral("Customer & Settings"), &cc);
    m_customer = new PickBox(QStringLiteral("Select Customer *"), QStringLiteral("person"));
    m_customer->setObjectName(QStringLiteral("selectedAccountId"));
    cc->addWidget(m_customer);
    m_tier = new QComboBox;
    m_tier->setObjectName(QStringLiteral("priceTier"));
    m_tier->setMinimumHeight(40);
    for (const auto& [value, shown] : SaleFormScreenState::priceTiers())
        m_tier->addItem(shown, value);
    m_broker = new PickBox(QStringLiteral(".. No Commission .."), QStringLiteral("handshake"));
    m_broker->setObjectName(QStringLiteral("selectedCommissionId"));
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Price Tier"), m_tier),
                                        new FormField(QStringLiteral("Broker/Comm"), m_broker)));
    m_invoiceNo = new QLineEdit(m_state.invoiceNo);
    m_invoiceNo->setObjectName(QStringLiteral("invoiceNoController"));
    m_invoiceNo->setMinimumHeight(40);
    m_invoiceNo->setPlaceholderText(QStringLiteral("Invoice No (Auto)"));
    m_date = new DateField(m_state.selectedDate.date());
    cc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Invoice No (Auto)"), m_invoiceNo),
                                        new FormField(QStringLiteral("Date"), m_date)));
    m_gst = new QCheckBox(QStringLiteral("GST Invoice"));
    m_gst->setObjectName(QStringLiteral("isGstBill"));
    // Drawn as a switch (track and thumb) by the theme.
    m_gst->setProperty("role", QStringLiteral("switch"));
    m_gst->setChecked(m_state.isGstBill);
    cc->addWidget(m_gst);
    col->addWidget(settings);

    // Items.
    col->addWidget(DocumentWidgets::heading(QStringLiteral("Items Sold")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);

    // Charges.
    col->addWidget(DocumentWidgets::heading(QStringLiteral("Charges & Taxes")));
    m_charges = new ChargesEditor;
    col->addWidget(m_charges);

    // Payment.
    QVBoxLayout* pc = nullptr;
    QFrame* paymentCard = DocumentWidgets::card(QStringLiteral("Payment Details"), &pc);
    m_payment = new PaymentBlock(SaleFormScreenState::paymentMethods(), QStringLiteral("Amount Received Right Now"));
    pc->addWidget(m_payment);
    col->addWidget(paymentCard);

    m_footer = new TotalsFooter(QStringLiteral("SAVE INVOICE"));
    m_pages->endForm(m_footer, m_saleId ? QStringLiteral("Edit Sales Invoice") : QStringLiteral("New Sales Invoice"));

    // Input goes to the state; the state's answer is shown again.
    connect(m_customer, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseCustomer(id, name);
                render();
            },
            QStringLiteral("Select Customer"));
    });
    connect(m_broker, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.brokerChoices(),
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseBroker(id, name);
                render();
            },
            QStringLiteral("Select Broker/Commission"));
    });
    connect(m_tier, &QComboBox::activated, this, [this](int i) {
        m_state.setPriceTier(m_tier->itemData(i).toString());
        render();
    });
    connect(m_invoiceNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.invoiceNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.setDate(d); });
    connect(m_gst, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setGstBill(on);
        renderTotals();
    });
    connectItemRows(m_items, this, m_state, [this] { render(); }, [this] { renderTotals(); });
    connect(m_items, &ItemRowsEditor::productTapped, this, [this](int i) {
        openSearchableDropdown(
            m_state.products,
            [this, i](const QVariant& id, const QString& name, const Row& row) {
                m_state.chooseProduct(i, id, name, row);
                render();
            },
            QStringLiteral("Select Product"), m_state.priceTier);
    });
    connectChargeRows(m_charges, this, m_state, [this] { render(); }, [this] { renderTotals(); });
    connect(m_charges, &ChargesEditor::chargeTapped, this, [this](int i) {
        SearchableListModal::Options o;
        openSearchableDropdown(
            m_state.mandiCharges,
            [this, i](const QVariant&, const QString&, const Row& row) {
                m_state.chooseCharge(i, row);
                render();
            },
            QStringLiteral("Select Charge"));
    });
    connect(m_payment, &PaymentBlock::methodChosen, this, [this](const QString& m) {
        m_state.choosePaymentMethod(m);
        renderTotals();
    });
    connect(m_payment, &PaymentBlock::amountEdited, this, [this](const QString& t) { m_state.typeAmountReceived(t); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &SaleFormScreen::saveSale);

    m_items->setRows(m_state.items);
    m_charges->setRows(m_state.charges);
    render();
    m_pages->showForm();
}

void SaleFormScreen::render()
{
    m_customer->setValue(m_state.selectedAccountName);
    m_broker->setValue(m_state.selectedCommissionName);
    const int tier = m_tier->findData(m_state.priceTier);
    if (tier >= 0)
        m_tier->setCurrentIndex(tier);
    m_items->refresh(m_state.items);
    renderTotals();
}

void SaleFormScreen::renderTotals()
{
    m_charges->refresh(m_state.charges);
    m_payment->setState(m_state.payment);
    m_footer->setTotals(m_state.totals, m_state.isGstBill);
}

void SaleFormScreen::openSearchableDropdown(const Rows& items,
                                            std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                            const QString& title, const std::optional<QString>& priceKey)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.priceKey = priceKey;
    o.searchHint = QStringLiteral("Search by name, brand, or category...");
    o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
    o.subtitleBuilder = [priceKey](const Row& row) { return pickSubtitle(row, priceKey); };
    SearchableListModal::show(this, o);
}

void SaleFormScreen::selectDate()
{
    if (m_date)
        m_date->pick();
}

void SaleFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void SaleFormScreen::saveSale()
{
    if (m_state.isSaving)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const SaleService::SaleEntry entry = m_state.entry(m_saleId);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return SaleService::saveSale(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Sales Invoice Saved!"), [this] { setSaving(false); });
}
