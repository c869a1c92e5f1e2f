#include "views/purchases/purchase_form_screen.h"

#include "app/theme.h"
#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "widgets/document_pages.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/icons.h"
#include "widgets/notice.h"
#include "widgets/overlay_host.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString route = QStringLiteral("Purchases");
const QString grandTotalRefusal = QStringLiteral("Grand total must be > 0.");

// The second line of a pick-list row: a product's brand, category and unit,
// a slip's vehicle, else an account's phone.
std::optional<QString> pickSubtitle(const Row& row, const QString& displayKey, const std::optional<QString>& priceKey)
{
    if (displayKey == QLatin1String("slip_no"))
        return QStringLiteral("Vehicle: ") + SearchableListModal::textOf(row.value(QStringLiteral("vehicle_no")));
    if (priceKey) {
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

// "Active Udhaar Found": only its buttons answer; "Yes, Deduct" runs `deduct`.
void offerAdvanceDeduction(QWidget* anchor, double principal, double interest, std::function<void()> deduct)
{
    auto* dlg = new OverlayHost(anchor, {.maxWidth = 440, .minWidth = 380, .closeOnBackdrop = false});
    dlg->setObjectName(QStringLiteral("advanceOfferDialog"));
    dlg->setWindowTitle(QStringLiteral("Active Udhaar Found"));
    QWidget* panel = dlg->panel();
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(24, 24, 24, 16);
    lay->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(panel);
    icon->setPixmap(Icons::pixmap(QStringLiteral("warning_amber"), Brand::orange, 28));
    auto* title = new QLabel(QStringLiteral("Active Udhaar Found"), panel);
    title->setObjectName(QStringLiteral("dialogTitle"));
    head->addWidget(icon);
    head->addWidget(title, 1);
    lay->addLayout(head);
    auto* body = new QLabel(PurchaseFormScreenState::advanceOfferText(principal, interest), panel);
    body->setObjectName(QStringLiteral("dialogText"));
    body->setWordWrap(true);
    lay->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ignore = new QPushButton(QStringLiteral("Ignore"), panel);
    ignore->setObjectName(QStringLiteral("ignore"));
    ignore->setProperty("variant", QStringLiteral("text"));
    auto* yes = new QPushButton(QStringLiteral("Yes, Deduct"), panel);
    yes->setObjectName(QStringLiteral("yesDeduct"));
    yes->setProperty("variant", QStringLiteral("danger"));
    buttons->addWidget(ignore);
    buttons->addWidget(yes);
    lay->addLayout(buttons);
    QObject::connect(ignore, &QPushButton::clicked, dlg, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dlg, &QDialog::accept);
    QObject::connect(dlg, &QDialog::accepted, anchor, [deduct = std::move(deduct)] { deduct(); });
    dlg->open();
    ignore->setFocus(Qt::OtherFocusReason);
}
} // namespace

PurchaseFormScreen::PurchaseFormScreen(std::optional<qint64> purchaseId, QWidget* parent)
    : QWidget(parent), m_purchaseId(purchaseId)
{
    setObjectName(QStringLiteral("purchaseFormScreen"));
    m_pages = new DocumentPages(this, route);
    m_pages->setRedRefusal([](const QString& message) { return message == grandTotalRefusal; });
    initForm();
}

void PurchaseFormScreen::initForm()
{
    const std::optional<qint64> purchaseId = m_purchaseId;
    m_pages->load(
        [purchaseId](DatabaseHandle& db) { return PurchaseFormScreenState::load(db, purchaseId); },
        QStringLiteral("Error loading offline form data: "), [this](const PurchaseFormScreenState::Loaded& l) {
            m_state.apply(l, m_purchaseId.has_value());
            build();
            emit ready();
        });
}

void PurchaseFormScreen::build()
{
    QVBoxLayout* col = m_pages->beginForm(QStringLiteral("purchaseFormScroll"));

    // Supplier and bill.
    QVBoxLayout* sc = nullptr;
    QFrame* info = DocumentWidgets::card(QStringLiteral("Supplier & Bill Info"), &sc);
    m_supplier = new PickBox(QStringLiteral("Select Supplier *"), QStringLiteral("store"));
    m_supplier->setObjectName(QStringLiteral("selectedAccountId"));
    sc->addWidget(m_supplier);
    m_invoiceNo = new QLineEdit(m_state.invoiceNo);
    m_invoiceNo->setObjectName(QStringLiteral("invoiceNoController"));
    m_invoiceNo->setMinimumHeight(40);
    m_invoiceNo->setPlaceholderText(QStringLiteral("Invoice No"));
    m_date = new DateField(m_state.selectedDate.date());
    sc->addWidget(DocumentWidgets::pair(new FormField(QStringLiteral("Invoice No"), m_invoiceNo),
                                        new FormField(QStringLiteral("Date"), m_date)));
    m_slip = new PickBox(QStringLiteral("No Slip Linked"), QStringLiteral("scale"));
    m_slip->setObjectName(QStringLiteral("selectedSlipId"));
    m_slipField = new FormField(QStringLiteral("Link Weighbridge Slip"), m_slip);
    sc->addWidget(m_slipField);
    m_gst = new QCheckBox(QStringLiteral("GST Bill"));
    m_gst->setObjectName(QStringLiteral("isGstBill"));
    m_gst->setChecked(m_state.isGstBill);
    sc->addWidget(m_gst);
    col->addWidget(info);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Items")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Mandi Charges & Deductions")));
    m_charges = new ChargesEditor;
    col->addWidget(m_charges);

    QVBoxLayout* pc = nullptr;
    QFrame* paymentCard = DocumentWidgets::card(QStringLiteral("Payment Details"), &pc);
    m_payment = new PaymentBlock(PurchaseFormScreenState::paymentMethods(), QStringLiteral("Amount Paid Right Now"),
                                 QStringLiteral("amountPaidController"));
    pc->addWidget(m_payment);
    col->addWidget(paymentCard);

    m_footer = new TotalsFooter(QStringLiteral("SAVE BILL"));
    m_pages->endForm(m_footer,
                     m_purchaseId ? QStringLiteral("Edit Purchase Bill") : QStringLiteral("New Purchase Bill"));

    connect(m_supplier, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.accounts,
            [this](const QVariant& id, const QString& name, const Row&) {
                m_state.chooseSupplier(id, name);
                render();
                if (m_state.selectedAccountId)
                    checkFarmerAdvances(*m_state.selectedAccountId);
            },
            QStringLiteral("Select Supplier"));
    });
    connect(m_slip, &QPushButton::clicked, this, [this] {
        openSearchableDropdown(
            m_state.freeSlips,
            [this](const QVariant& id, const QString& slipNo, const Row& slip) {
                const std::optional<QString> notice = m_state.onSlipSelected(id, slipNo, slip);
                render();
                if (notice)
                    Notice::show(this, *notice, NoticeKind::Success, 2000);
            },
            QStringLiteral("Link Weighbridge Slip"), QStringLiteral("slip_no"));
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
            QStringLiteral("Select Product"), QStringLiteral("name"), QStringLiteral("purchase_price"));
    });
    connectChargeRows(m_charges, this, m_state, [this] { render(); }, [this] { renderTotals(); });
    connect(m_charges, &ChargesEditor::chargeTapped, this, [this](int i) {
        if (i < 0 || i >= m_state.charges.size() || m_state.charges.at(i).readOnly)
            return;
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
    connect(m_payment, &PaymentBlock::amountEdited, this, [this](const QString& t) { m_state.typeAmountPaid(t); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &PurchaseFormScreen::savePurchase);

    m_items->setRows(m_state.items);
    m_charges->setRows(m_state.charges);
    render();
    m_pages->showForm();
}

void PurchaseFormScreen::render()
{
    m_supplier->setValue(m_state.selectedAccountName);
    m_slipField->setVisible(m_state.showsSlipField());
    m_slip->setValue(m_state.selectedSlipId ? std::optional<QString>(m_state.slipText()) : std::nullopt);
    m_slip->setProperty("emphasis", m_state.selectedSlipId ? QColor(Brand::green) : QColor());
    m_slip->update();
    m_items->refresh(m_state.items);
    renderTotals();
}

void PurchaseFormScreen::renderTotals()
{
    m_charges->refresh(m_state.charges);
    m_payment->setState(m_state.payment);
    m_footer->setTotals(m_state.totals, m_state.isGstBill);
}

void PurchaseFormScreen::openSearchableDropdown(const Rows& items,
                                                std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                                const QString& title, const QString& displayKey,
                                                const std::optional<QString>& priceKey)
{
    SearchableListModal::Options o;
    o.title = title;
    o.items = items;
    o.isDesktop = SearchableListModal::isDesktopFor(this);
    o.onSelected = std::move(onSelected);
    o.displayKey = displayKey;
    o.priceKey = priceKey;
    if (priceKey) {
        o.searchHint = QStringLiteral("Search by name, brand, or category...");
        o.searchKeys = {QStringLiteral("name"), QStringLiteral("category_name"), QStringLiteral("brand_name")};
    } else if (displayKey == QLatin1String("slip_no")) {
        o.searchKeys = {QStringLiteral("slip_no"), QStringLiteral("vehicle_no")};
    }
    o.subtitleBuilder = [displayKey, priceKey](const Row& row) { return pickSubtitle(row, displayKey, priceKey); };
    SearchableListModal::show(this, o);
}

void PurchaseFormScreen::selectDate()
{
    if (m_date)
        m_date->pick();
}

void PurchaseFormScreen::checkFarmerAdvances(qint64 accountId)
{
    const QDateTime now = Clock::now();
    auto read = LocalDatabaseService::instance().run(
        [accountId, now](DatabaseHandle& db) { return PurchaseService::advanceOffer(db, accountId, now); });
    whenFinished(this, read, [this, accountId](QFuture<PurchaseService::AdvanceOffer> done) {
        PurchaseService::AdvanceOffer offer;
        try {
            offer = done.result();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Error fetching offline advances: ") + QString::fromUtf8(e.what());
            emit advancesChecked();
            return;
        }
        // An answer for a supplier no longer chosen offers nothing.
        if (offer.principal > 0 && m_state.selectedAccountId == accountId) {
            offerAdvanceDeduction(this, offer.principal, offer.interest, [this, offer, accountId] {
                if (m_state.selectedAccountId != accountId)
                    return;
                m_state.applyAdvanceDeductions(offer.principal, offer.interest);
                render();
            });
        }
        emit advancesChecked();
    });
}

void PurchaseFormScreen::setSaving(bool saving)
{
    m_state.isSaving = saving;
    if (m_footer)
        m_footer->setSaving(saving);
}

void PurchaseFormScreen::savePurchase()
{
    if (m_state.isSaving || m_state.isLoading)
        return;
    const QString message = m_state.validationMessage();
    if (!message.isEmpty()) {
        m_pages->showRefusal(message);
        return;
    }
    setSaving(true);
    const PurchaseService::PurchaseEntry entry = m_state.entry(m_purchaseId);
    const qint64 tenantId = Preferences::currentTenantId();
    auto saved = LocalDatabaseService::instance().run(
        [entry, tenantId](DatabaseHandle& db) { return PurchaseService::savePurchase(db, entry, tenantId); });
    m_pages->finishSave(saved, QStringLiteral("Purchase Bill Saved!"), [this] { setSaving(false); });
}
