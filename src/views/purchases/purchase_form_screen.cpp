/*
 * Builds the form for a new or existing purchase bill around m_state. The constructor starts the
 * load; build() creates the widgets and connects them, their edits go into the state, and render()
 * copies the state back to the widgets that picks and deductions can change. Choosing a supplier
 * also starts a background look-up of open advances, which may end in an offer to deduct them.
 * Saving takes a copy of the state as an entry and hands it to the purchase service.
 */
#include "views/purchases/purchase_form_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "ui/icons.h"
#include "ui/notice.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"
#include "widgets/document_widgets.h"
#include "widgets/form_frame.h"
#include "widgets/searchable_list_modal.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Matched against the whole refusal message in the constructor, so the two texts must stay
// identical for the red style to apply.
const QString grandTotalRefusal = QStringLiteral("Grand total must be > 0.");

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
    // With the anchor as context, the connection ends when the anchor is destroyed, so `deduct`
    // cannot run on a screen that is gone.
    QObject::connect(dlg, &QDialog::accepted, anchor, [deduct = std::move(deduct)] { deduct(); });
    // open() returns without waiting for an answer; the caller carries on while the dialog is up.
    dlg->open();
    // The focus starts on the choice that changes nothing, so a stray key press does not deduct.
    ignore->setFocus(Qt::OtherFocusReason);
}
} // namespace

// An empty `purchaseId` means a new bill. The id is kept in m_purchaseId, which later decides the
// form's title and goes into the saved entry.
PurchaseFormScreen::PurchaseFormScreen(std::optional<qint64> purchaseId, QWidget* parent)
    : BillFormScreen(QStringLiteral("purchaseFormScreen"), QStringLiteral("Purchases"), m_state, parent),
      m_purchaseId(purchaseId)
{
    m_pages->setRedRefusal([](const QString& message) { return message == grandTotalRefusal; });
    loadForm(m_state, [purchaseId](DatabaseHandle& db) { return PurchaseFormScreenState::load(db, purchaseId); },
             QStringLiteral("Error loading offline form data: "), m_purchaseId.has_value());
}

// Reads its starting values from m_state. The widgets are filled before their signals are
// connected, so setting the GST box, for instance, does not echo back into the state.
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
    m_gst->setProperty("role", QStringLiteral("switch"));
    m_gst->setChecked(m_state.isGstBill);
    sc->addWidget(m_gst);
    col->addWidget(info);

    col->addWidget(DocumentWidgets::heading(QStringLiteral("Items")));
    m_items = new ItemRowsEditor;
    col->addWidget(m_items);
    addChargesAndPayment(col, QStringLiteral("Mandi Charges & Deductions"), PurchaseFormScreenState::paymentMethods(),
                         QStringLiteral("Amount Paid Right Now"), QStringLiteral("amountPaidController"));

    m_footer = new TotalsFooter(QStringLiteral("SAVE BILL"));
    m_pages->endForm(m_footer,
                     m_purchaseId ? QStringLiteral("Edit Purchase Bill") : QStringLiteral("New Purchase Bill"));

    pickPartyOn(m_supplier, QStringLiteral("Select Supplier"), [this](const QVariant& id, const QString& name) {
        m_state.chooseSupplier(id, name);
        // Asks the state rather than the `id` just passed: without a chosen supplier there is
        // nothing to look up.
        if (m_state.selectedAccountId)
            checkFarmerAdvances(*m_state.selectedAccountId);
    });
    connect(m_slip, &QPushButton::clicked, this, [this] {
        openPickList(
            m_state.freeSlips,
            [this](const QVariant& id, const QString& slipNo, const Row& slip) {
                const std::optional<QString> notice = m_state.onSlipSelected(id, slipNo, slip);
                // Runs before the notice, so the form already shows the linked slip when the
                // message appears.
                render();
                if (notice)
                    Notice::show(this, *notice, NoticeKind::Success, 2000);
            },
            QStringLiteral("Link Weighbridge Slip"), std::nullopt, QStringLiteral("slip_no"));
    });
    connect(m_invoiceNo, &QLineEdit::textChanged, this, [this](const QString& t) { m_state.invoiceNo = t; });
    connect(m_date, &DateField::dateChosen, this, [this](const QDate& d) { m_state.setDate(d); });
    // The switch changes no row or pick box, so refreshing the totals is enough.
    connect(m_gst, &QCheckBox::toggled, this, [this](bool on) {
        m_state.setGstBill(on);
        renderTotals();
    });
    // The price key is the same at each call; neither the supplier nor the GST switch alters it.
    connectItems([] { return std::optional<QString>(QStringLiteral("purchase_price")); });
    connect(m_footer, &TotalsFooter::saveClicked, this, &PurchaseFormScreen::savePurchase);
    finishBuild();
}

// Invoice number, date and GST switch are not written here: they only feed the state. Code that
// changes those in m_state after build() must set their widgets itself.
void PurchaseFormScreen::render()
{
    m_supplier->setValue(m_state.selectedAccountName);
    m_slipField->setVisible(m_state.showsSlipField());
    m_slip->setValue(m_state.selectedSlipId ? std::optional<QString>(m_state.slipText()) : std::nullopt);
    // An invalid QColor stands for no emphasis, which clears the green once no slip is linked.
    m_slip->setProperty("emphasis", m_state.selectedSlipId ? QColor(Brand::green) : QColor());
    // Setting a dynamic property does not repaint a widget by itself.
    m_slip->update();
    m_items->refresh(m_state.items);
    renderTotals();
}

// Tells the pick lists apart by their options: a price key means products, the display key
// "slip_no" means weighbridge slips, and anything else is treated as a list of parties, with a
// phone line as subtitle.
void PurchaseFormScreen::stylePickList(SearchableListModal::Options& o) const
{
    const bool slips = o.displayKey == QLatin1String("slip_no");
    if (o.priceKey)
        DocumentPick::searchProducts(o);
    else if (slips)
        o.searchKeys = {QStringLiteral("slip_no"), QStringLiteral("vehicle_no")};
    // Captures two plain flags by value because the builder is stored inside `o` and can be called
    // after this method, and the reference with it, has ended.
    o.subtitleBuilder = [slips, priced = o.priceKey.has_value()](const Row& row) -> std::optional<QString> {
        if (slips)
            return QStringLiteral("Vehicle: ") + SearchableListModal::textOf(row.value(QStringLiteral("vehicle_no")));
        return priced ? DocumentPick::productLine(row) : DocumentPick::phoneLine(row);
    };
}

// Reads the supplier's advances through the database service and offers a deduction when principal
// is outstanding. The answer arrives later, so the supplier is compared with the current choice
// both before the dialog opens and when it is accepted.
void PurchaseFormScreen::checkFarmerAdvances(qint64 accountId)
{
    // Taken once, before the job is handed over, and copied into it, so the offer is worked out
    // for the moment of the choice.
    const QDateTime now = Clock::now();
    auto read = LocalDatabaseService::instance().run(
        [accountId, now](DatabaseHandle& db) { return PurchaseService::advanceOffer(db, accountId, now); });
    whenFinished(this, read, [this, accountId](QFuture<PurchaseService::AdvanceOffer> done) {
        const std::optional<PurchaseService::AdvanceOffer> read =
            valueOf(done, QStringLiteral("Error fetching offline advances: "));
        // An empty result means the read failed. The signal still goes out, so a listener is not
        // left waiting.
        if (!read) {
            emit advancesChecked();
            return;
        }
        const PurchaseService::AdvanceOffer offer = *read;
        // An answer for a supplier no longer chosen offers nothing.
        if (offer.principal > 0 && m_state.selectedAccountId == accountId) {
            // The principal alone decides: a principal of 0 with interest of 50 brings no offer.
            // `offer` is copied into the callback because this function has returned by the time
            // the user answers.
            offerAdvanceDeduction(this, offer.principal, offer.interest, [this, offer, accountId] {
                // Without this test, one supplier's advance could be deducted from another
                // supplier's bill.
                if (m_state.selectedAccountId != accountId)
                    return;
                m_state.applyAdvanceDeductions(offer.principal, offer.interest);
                render();
            });
        }
        // Sent once the look-up is dealt with, not once the user has answered: the offer dialog
        // may still be open.
        emit advancesChecked();
    });
}

void PurchaseFormScreen::savePurchase()
{
    // A copy taken at the click. The job works on this entry and not on m_state, so edits made
    // while it runs do not reach the bill being stored.
    const PurchaseService::PurchaseEntry entry = m_state.entry(m_purchaseId);
    saveWith([entry](DatabaseHandle& db,
                     qint64 tenantId) { return PurchaseService::savePurchase(db, entry, tenantId); },
             QStringLiteral("Purchase Bill Saved!"));
}
