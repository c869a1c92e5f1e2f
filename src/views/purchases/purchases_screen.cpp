/*
 * Shows purchase bills in a register and leads from each row to payment, printing, editing or
 * deletion. The constructor hands the shared register kit the texts, the row callbacks and the
 * page loader, and keeps the frame it gets back. Later work goes through that frame: reloading,
 * opening the form and confirming a delete. A payment refreshes the list through fetchPurchases().
 */
#include "views/purchases/purchases_screen.h"

#include "services/purchase_service.h"
#include "ui/navigator.h"
#include "views/purchases/purchase_form_screen.h"
#include "views/sales/document_register_kit.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"

// ---- payment dialog

SupplierPaymentDialog::SupplierPaymentDialog(const Row& purchase, QWidget* parent)
    : BillPaymentDialog(purchase,
                        {QStringLiteral("Record Payment"), QStringLiteral("Supplier: "), QStringLiteral("Amount to Pay"),
                         QStringLiteral("Pay Now")},
                        DocumentRegisterKit::payThrough(purchase, &PurchaseService::payPurchase), parent)
{
    setObjectName(QStringLiteral("supplierPaymentDialog"));
}

// ---- screen

PurchasesScreen::PurchasesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchasesScreen"));
    DocumentRegisterKit::BillCells cells;
    cells.partyIcon = QStringLiteral("business");
    cells.chipBorder = true;
    cells.payTip = QStringLiteral("Record Payment");
    cells.noun = QStringLiteral("Bill");
    // These callbacks reach m_frame when they are called, not here, which is why they can be set
    // up before mount() has returned it.
    cells.pay = [this](const Row& row) { showPaymentDialog(row); };
    cells.print = [this](qint64 id) { printBill(id); };
    cells.edit = [this](qint64 id) { openForm(id); };
    cells.remove = [this](qint64 id) { deletePurchase(id); };
    // The named fields must stay in the order the struct declares them, or C++ rejects the
    // initialiser. `cells` is moved from in this call and must not be used after it.
    m_frame = DocumentRegisterKit::mount(
        this,
        {.route = QStringLiteral("Purchases"),
         .title = QStringLiteral("Purchases (Kharid)"),
         .searchHint = QStringLiteral("Search by party or invoice no..."),
         .emptyText = QStringLiteral("No purchase bills found."),
         .emptyIcon = QStringLiteral("shopping_bag"),
         .headers = {QStringLiteral("Invoice & Date"), QStringLiteral("Supplier / Party"),
                     QStringLiteral("Total Amount (₹)"), QStringLiteral("Payment Status"), QStringLiteral("Actions")},
         .loadError = QStringLiteral("Error fetching offline purchases: "),
         .newText = QStringLiteral("New Bill")},
        DocumentRegisterKit::billCells(std::move(cells)), RegisterFrame::windowLoader(&PurchaseService::loadPurchasesPage),
        [this] { openForm(std::nullopt); });
    // The first load needs m_frame, so it comes after mount().
    fetchPurchases();
}

void PurchasesScreen::fetchPurchases() { m_frame->reload(); }

void PurchasesScreen::openForm(std::optional<qint64> purchaseId)
{
    // The id is captured by copy, so building the form does not depend on this call's argument. An
    // empty id opens a new bill.
    m_frame->pushForm(this, [purchaseId] { return new PurchaseFormScreen(purchaseId); });
}

void PurchasesScreen::printBill(qint64 id)
{
    // The print screen is created only once a navigator is found, so no unowned widget is left
    // behind when there is none.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("purchase"), id));
}

SupplierPaymentDialog* PurchasesScreen::showPaymentDialog(const Row& purchase)
{
    // The dialog's parent is the top-level window, not this register. The list is reloaded by the
    // callback passed to openPayment().
    auto* dialog = new SupplierPaymentDialog(purchase, window());
    DocumentRegisterKit::openPayment(this, dialog, QStringLiteral("Payment Successful!"), [this] { fetchPurchases(); });
    return dialog;
}

void PurchasesScreen::deletePurchase(qint64 id)
{
    // Passes on the question, the id and the service function; this method touches no data itself.
    DocumentRegisterKit::confirmDelete(
        m_frame, QStringLiteral("Delete Purchase Bill?"),
        QStringLiteral("This will delete the bill and reverse the inventory and party ledger balances. Are you sure?"), id,
        &PurchaseService::deletePurchase, QStringLiteral("Bill deleted successfully"));
}
