#include "views/sales/sales_screen.h"

#include "services/async.h"
#include "services/clock.h"
#include "services/documents.h"
#include "services/format.h"
#include "services/local_db_service.h"
#include "services/preferences.h"
#include "services/sale_service.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/notice.h"
#include "ui/theme.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/sale_form_screen.h"
#include "widgets/form_frame.h"
#include "widgets/register_frame.h"
#include "widgets/spinner.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSalesRoute = QStringLiteral("Sales & Quotes");
} // namespace

// ---- state

Row SalesScreenState::rowOf(const SaleService::SaleListing& s)
{
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("invoice_no"), s.invoiceNo},
            {QStringLiteral("date"), s.date},
            {QStringLiteral("total_amount"), s.totalAmount},
            {QStringLiteral("amount_paid"), s.amountPaid},
            {QStringLiteral("account_id"), s.accountId},
            {QStringLiteral("payment_method"), s.paymentMethod},
            {QStringLiteral("party_name"), s.partyName}};
}

RegisterFrame::Page SalesScreenState::fetchSales(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                                int limit)
{
    const SaleService::SalesPage page = SaleService::loadSalesPage(db, search, beforeId, limit);
    RegisterFrame::Page out;
    out.more = page.more;
    out.rows.reserve(page.sales.size());
    for (const SaleService::SaleListing& s : page.sales)
        out.rows.append(rowOf(s));
    return out;
}

QString SalesScreenState::statusText(const Row& row)
{
    return Documents::paymentStatusText(
        Documents::paymentStatus(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid"))));
}

QColor SalesScreenState::statusColor(const QString& status)
{
    if (status == QLatin1String("PAID"))
        return Brand::green;
    if (status == QLatin1String("PARTIAL"))
        return Brand::orange;
    return Brand::red;
}

bool SalesScreenState::canReceive(const Row& row)
{
    return Documents::canReceivePayment(row.value(QStringLiteral("total_amount")), row.value(QStringLiteral("amount_paid")));
}

double SalesScreenState::pending(const Row& row)
{
    return Format::readNumber(row.value(QStringLiteral("total_amount"))) -
           Format::readNumber(row.value(QStringLiteral("amount_paid")));
}

QString SalesScreenState::invoiceText(const Row& row)
{
    const QString no = row.value(QStringLiteral("invoice_no")).toString();
    return no.isEmpty() ? QStringLiteral("INV-XXXX") : no;
}

QString SalesScreenState::partyText(const Row& row)
{
    const QString name = row.value(QStringLiteral("party_name")).toString();
    return name.isEmpty() ? QStringLiteral("Unknown Party") : name;
}

// ---- receipt dialog

ReceiptDialog::ReceiptDialog(const Row& sale, QWidget* parent)
    : BillPaymentDialog(sale,
                        {QStringLiteral("Receive Payment"), QStringLiteral("Customer: "),
                         QStringLiteral("Amount Received"), QStringLiteral("Receive Now")},
                        [saleId = Format::readInt(sale.value(QStringLiteral("id")))](Money amount, const QString& method) {
                            const qint64 tenantId = Preferences::currentTenantId();
                            const QDate today = Clock::now().date();
                            return LocalDatabaseService::instance().run(
                                [saleId, amount, method, tenantId, today](DatabaseHandle& db) {
                                    return SaleService::receivePayment(db, saleId, amount, tenantId, today, method);
                                });
                        },
                        parent)
{
    setObjectName(QStringLiteral("receiptDialog"));
}

// ---- screen

SalesScreen::SalesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesScreen"));
    m_frame = new RegisterFrame;
    m_frame->setSearch(QStringLiteral("Search by party or invoice no..."));
    m_frame->setEmptyText(QStringLiteral("No sales bills found."), QStringLiteral("point_of_sale"));
    m_frame->setColumns(
        {{QStringLiteral("Invoice & Date")},
         {QStringLiteral("Customer / Party")},
         {QStringLiteral("Total Amount (₹)"), true},
         {QStringLiteral("Payment Status")},
         {QStringLiteral("Actions")}},
        [this](const Row& row, int column) -> RegisterCell {
            switch (column) {
            case 0:
                return RegisterCell::twoLines(SalesScreenState::invoiceText(row), row.value(QStringLiteral("date")).toString(),
                                              Theme::mutedText());
            case 1:
                return RegisterCell::iconText(QStringLiteral("person"), Brand::muted, SalesScreenState::partyText(row));
            case 2:
                return RegisterCell::money(row.value(QStringLiteral("total_amount")));
            case 3: {
                const QString status = SalesScreenState::statusText(row);
                return RegisterCell::chipOf(status, SalesScreenState::statusColor(status));
            }
            default: {
                QList<RegisterAction> actions;
                const qint64 id = Format::readInt(row.value(QStringLiteral("id")));
                if (SalesScreenState::canReceive(row))
                    actions.append({QStringLiteral("payments"), QStringLiteral("Receive Payment"), Brand::green,
                                    [this, row] { showPaymentDialog(row); }});
                else
                    actions.append(RegisterAction::vacant());
                actions.append({QStringLiteral("print"), QStringLiteral("Print Invoice"), Brand::blue, [this, id] { printInvoice(id); }});
                actions.append({QStringLiteral("edit"), QStringLiteral("Edit Invoice"), RegisterFrame::editColor(), [this, id] { openForm(id); }});
                RegisterAction del{QStringLiteral("delete"), QStringLiteral("Delete Invoice"), Brand::red, [this, id] { deleteSale(id); }};
                del.isDelete = true;
                actions.append(del);
                return RegisterCell::buttons(actions);
            }
            }
        });
    // A window of rows at a time: a book of a million sales opens as fast as an empty one.
    m_frame->setPageLoader(
        [](const QString& search, const std::optional<Row>& after, int limit) {
            std::optional<qint64> beforeId;
            if (after)
                beforeId = Format::readInt(after->value(QStringLiteral("id")));
            return LocalDatabaseService::instance().run([search, beforeId, limit](DatabaseHandle& db) {
                return SalesScreenState::fetchSales(db, search, beforeId, limit);
            });
        },
        QStringLiteral("Error fetching offline sales: "));
    RegisterFrame::mount(this, m_frame, kSalesRoute, QStringLiteral("Sales (Bikri)"),
                         RegisterFrame::floatingButton(QStringLiteral("New Sale"), [this] { openForm(std::nullopt); }));
    fetchSales();
}

void SalesScreen::fetchSales() { m_frame->reload(); }

void SalesScreen::openForm(std::optional<qint64> saleId)
{
    m_frame->pushForm(this, [saleId] { return new SaleFormScreen(saleId); });
}

void SalesScreen::printInvoice(qint64 id)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("sale"), id));
}

ReceiptDialog* SalesScreen::showPaymentDialog(const Row& sale)
{
    auto* dialog = new ReceiptDialog(sale, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &BillPaymentDialog::written, this, [this](const QString& notice) {
        Notice::success(this, QStringLiteral("Payment Received!") + (notice.isEmpty() ? QString() : QLatin1Char(' ') + notice));
        fetchSales();
    });
    dialog->open();
    return dialog;
}

void SalesScreen::deleteSale(qint64 id)
{
    m_frame->confirmDelete(
        QStringLiteral("Delete Sales Bill?"),
        QStringLiteral("This will delete the invoice and reverse the inventory and party ledger balances. Are you sure?"),
        [id] {
            const qint64 tenantId = Preferences::currentTenantId();
            return LocalDatabaseService::instance().run(
                [id, tenantId](DatabaseHandle& db) { return SaleService::deleteSale(db, id, tenantId); });
        },
        QStringLiteral("Bill deleted successfully"));
}
