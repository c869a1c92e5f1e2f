#include "views/purchases/purchases_screen.h"

#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "services/purchase_service.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/purchases/purchase_form_screen.h"
#include "views/sales/print_document_screen.h"
#include "widgets/register_frame.h"

#include <QPushButton>

namespace {
const QString kPurchasesRoute = QStringLiteral("Purchases");
} // namespace

// ---- state

QString PurchasesScreenState::statusText(const Row& row)
{
    return Documents::paymentStatusText(
        Documents::paymentStatus(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid"))));
}

QColor PurchasesScreenState::statusColor(const QString& status)
{
    if (status == QLatin1String("PAID"))
        return Brand::green;
    if (status == QLatin1String("PARTIAL"))
        return Brand::orange;
    return Brand::red;
}

bool PurchasesScreenState::canPay(const Row& row)
{
    return Documents::canReceivePayment(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid")));
}

QString PurchasesScreenState::invoiceText(const Row& row)
{
    const QString no = row.value(QStringLiteral("invoice_no")).toString();
    return no.isEmpty() ? QStringLiteral("INV-XXXX") : no;
}

QString PurchasesScreenState::partyText(const Row& row)
{
    const QString name = row.value(QStringLiteral("party_name")).toString();
    return name.isEmpty() ? QStringLiteral("Unknown Party") : name;
}

// ---- payment dialog

SupplierPaymentDialog::SupplierPaymentDialog(const Row& purchase, QWidget* parent)
    : BillPaymentDialog(purchase,
                        {QStringLiteral("Record Payment"), QStringLiteral("Supplier: "), QStringLiteral("Amount to Pay"),
                         QStringLiteral("Pay Now")},
                        [purchaseId = Format::readInt(purchase.value(QStringLiteral("id")))](Money amount, const QString& method) {
                            const qint64 tenantId = Preferences::currentTenantId();
                            const QDate today = Clock::now().date();
                            return LocalDatabaseService::instance().run(
                                [purchaseId, amount, method, tenantId, today](DatabaseHandle& db) {
                                    return PurchaseService::payPurchase(db, purchaseId, amount, tenantId, today, method);
                                });
                        },
                        parent)
{
    setObjectName(QStringLiteral("supplierPaymentDialog"));
}

// ---- screen

PurchasesScreen::PurchasesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchasesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party or invoice no..."));
    m_frame->setEmptyText(QStringLiteral("No purchase bills found."), QStringLiteral("shopping_bag"));
    m_frame->setColumns(
        {{QStringLiteral("Invoice & Date")},
         {QStringLiteral("Supplier / Party")},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Payment Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::twoLines(PurchasesScreenState::invoiceText(row),
                                              row.value(QStringLiteral("date")).toString(), Theme::mutedText());
            case 1:
                return RegisterCell::iconText(QStringLiteral("business"), Brand::muted, PurchasesScreenState::partyText(row));
            case 2:
                return RegisterCell::money(row.value(QStringLiteral("total_amount")));
            case 3: {
                const QString status = PurchasesScreenState::statusText(row);
                RegisterCell chip = RegisterCell::chipOf(status, PurchasesScreenState::statusColor(status));
                chip.chipBorder = true;
                return chip;
            }
            default: {
                QList<RegisterAction> actions;
                const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
                if (PurchasesScreenState::canPay(row))
                    actions.append({QStringLiteral("payments"), QStringLiteral("Record Payment"), Brand::green,
                                    [this, row] { showPaymentDialog(row); }});
                else
                    actions.append(RegisterAction::vacant());
                actions.append({QStringLiteral("print"), QStringLiteral("Print Bill"), Brand::blue, [this, id] { printBill(id); }});
                actions.append({QStringLiteral("edit"), QStringLiteral("Edit Bill"), RegisterFrame::editColor(), [this, id] { openForm(id); }});
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Bill"), Brand::red,
                                   [this, id] { deletePurchase(id); }};
                del.isDelete = true;
                actions.append(del);
                return RegisterCell::buttons(actions);
            }
            }
        });
    m_frame->setPageLoader(RegisterFrame::windowLoader(&PurchaseService::loadPurchasesPage),
                           QStringLiteral("Error fetching offline purchases: "));
    RegisterFrame::mount(this, m_frame, kPurchasesRoute, QStringLiteral("Purchases (Kharid)"),
                         RegisterFrame::floatingButton(QStringLiteral("New Bill"), [this] { openForm(std::nullopt); }));
    fetchPurchases();
}

void PurchasesScreen::fetchPurchases() { m_frame->reload(); }

void PurchasesScreen::openForm(std::optional<qint64> purchaseId)
{
    m_frame->pushForm(this, [purchaseId] { return new PurchaseFormScreen(purchaseId); });
}

void PurchasesScreen::printBill(qint64 id)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("purchase"), id));
}

SupplierPaymentDialog* PurchasesScreen::showPaymentDialog(const Row& purchase)
{
    auto* dialog = new SupplierPaymentDialog(purchase, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &BillPaymentDialog::written, this, [this](const QString& notice) {
        Notice::success(this, QStringLiteral("Payment Successful!") + (notice.isEmpty() ? QString() : QLatin1Char(' ') + notice));
        fetchPurchases();
    });
    dialog->open();
    return dialog;
}

void PurchasesScreen::deletePurchase(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Purchase Bill?"),
        QStringLiteral("This will delete the bill and reverse the inventory and party ledger balances. Are you sure?"),
        [id] {
            const qint64 tenantId = Preferences::currentTenantId();
            return LocalDatabaseService::instance().run(
                [id, tenantId](DatabaseHandle& db) { return PurchaseService::deletePurchase(db, id, tenantId); });
        },
        QStringLiteral("Bill deleted successfully"));
}
