/*
 * Shows the sale invoice form and passes input on to SaleFormScreenState, which holds the values
 * and rules. The constructor starts the load, build makes the widgets and connects them, and
 * render writes the state back to the screen. Most handlers change the state first and then redraw
 * what depends on it, so the widgets are not the source of what gets saved. saveSale takes one
 * entry from the state and hands it to SaleService.
 */
#include "views/sales/sale_form_screen.h"

#include "services/format.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SaleFormScreen::SaleFormScreen(std::optional<qint64> saleId, QWidget* parent)
    : BillFormScreen(QStringLiteral("saleFormScreen"), QStringLiteral("Sales & Quotes"), m_state, parent),
      m_saleId(saleId)
{
    // Members are constructed after the base class, so the load that fills m_state starts in this
    // body. The reader captures only the sale id, by value, and works on the handle it is given;
    // the last argument is true for an edit.
    loadForm(m_state, [saleId](DatabaseHandle& db) { return SaleFormScreenState::load(db, saleId); },
             QStringLiteral("Error loading offline form data: "), m_saleId.has_value());
}

// Reads the invoice number, date and GST flag from m_state once, while making their widgets.
// render does not write these three back, so a later change to them in the state needs its own
// update of the widget.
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
    // The stored value travels as item data: setPriceTier receives it on a choice and render finds
    // the entry by it, so the shown text can change freely.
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
    // Set before toggled is connected below, so showing the initial value does not run setGstBill.
    m_gst->setChecked(m_state.isGstBill);
    cc->addWidget(m_gst);
    col->addWidget(settings);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Items Sold")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);
    addChargesAndPayment(col, QStringLiteral("Charges & Taxes"), SaleFormScreenState::paymentMethods(),
                         QStringLiteral("Amount Received Right Now"), QStringLiteral("amountReceivedController"));

    m_footer = new TotalsFooter(QStringLiteral("SAVE INVOICE"));
    m_pages->endForm(m_footer, m_saleId ? QStringLiteral("Edit Sales Invoice") : QStringLiteral("New Sales Invoice"));

    // Input goes to the state; the state's answer is shown again.
    pickPartyOn(m_customer, QStringLiteral("Select Customer"),
                [this](const QVariant& id, const QString& name) { m_state.chooseParty(id, name); });
    // The choices are read at the click, so the list is made from the accounts the state holds
    // then. Picking one stores it, and render shows the state's answer, which for the row without
    // an id is no broker.
    connect(m_broker, &QPushButton::clicked, this, [this] {
        openPickList(
            m_state.brokerChoices(),
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseBroker(id, name);
                render();
            },
            QStringLiteral("Select Broker/Commission"));
    });
    // activated fires for a user's choice only, not for setCurrentIndex. render can therefore set
    // the index without coming back here and pricing the rows again.
    connect(m_tier, &QComboBox::activated, this, [this](int i) {
        m_state.setPriceTier(m_tier->itemData(i).toString());
        render();
    });
    // Each keystroke goes straight to the state with no redraw, so the text and cursor under the
    // user's hands are left alone.
    connect(m_invoiceNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.invoiceNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.setDate(d); });
    // Only the totals are redrawn; the rows, the tier and the pickers stay as they are.
    connect(m_gst, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setGstBill(on);
        renderTotals();
    });
    // Passed as a function, not a value, so the tier is read whenever it is asked for and follows
    // the drop-down.
    connectItems([this] { return std::optional<QString>(m_state.priceTier); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &SaleFormScreen::saveSale);
    // Kept last: render and the handlers use the widget pointers without checks, so each must be
    // set before any of them runs.
    finishBuild();
}

void SaleFormScreen::render()
{
    m_customer->setValue(m_state.selectedAccountName);
    m_broker->setValue(m_state.selectedCommissionName);
    // findData gives -1 for a tier that is not in the list; the drop-down then keeps its entry
    // while the state keeps its own tier.
    const int tier = m_tier->findData(m_state.priceTier);
    if (tier >= 0)
        m_tier->setCurrentIndex(tier);
    m_items->refresh(m_state.items);
    renderTotals();
}

void SaleFormScreen::stylePickList(SearchableListModal::Options& o) const
{
    DocumentPick::searchProducts(o);
    // A priced row or one with a unit is a product; else an account with its phone.
    o.subtitleBuilder = [priceKey = o.priceKey](const Row& row) {
        // The optional price key is tested before it is dereferenced; without one, the unit alone
        // decides. With the key "mrp", a row holding an mrp of 50 and no unit still gets the
        // product line, while a row with neither gets the phone line.
        const bool priced = priceKey && !Format::isBlank(row.value(*priceKey));
        return priced || !Format::isBlank(row.value(QStringLiteral("unit"))) ? DocumentPick::productLine(row)
                                                                              : DocumentPick::phoneLine(row);
    };
}

void SaleFormScreen::saveSale()
{
    // The entry is a copy taken at the time of the call and captured by value, so later typing
    // cannot alter what is written. An empty m_saleId means a new invoice, a set one the edit of
    // that sale.
    const SaleService::SaleEntry entry = m_state.entry(m_saleId);
    saveWith([entry](DatabaseHandle& db, qint64 tenantId) { return SaleService::saveSale(db, entry, tenantId); },
             QStringLiteral("Sales Invoice Saved!"));
}
