/*
 * Runs the sales register, a paged table of invoices with actions to receive a payment, print,
 * edit and delete. DocumentRegisterKit mounts the frame and its cells, while this code supplies
 * the texts, the page loader and the callbacks that lead back to SalesScreen's methods. Rows come
 * from SaleService through fetchSales of the state, one window at a time. Forms and print views
 * open as separate screens, and a received payment reloads the table.
 */
#include "views/sales/sales_screen.h"

#include "services/sale_service.h"
#include "ui/navigator.h"
#include "views/sales/document_register_kit.h"
#include "views/sales/print_document_screen.h"
#include "views/sales/sale_form_screen.h"
#include "widgets/register_frame.h"

// ---- state

Row SalesScreenState::rowOf(const SaleService::SaleListing& s)
{
    // The keys are looked up as plain text by whatever reads the row, so renaming one here gives
    // no compile error, only an empty value there. fetchSales does not pass through this method;
    // its rows arrive as a ready table.
    return {{QStringLiteral("id"), s.id},
            {QStringLiteral("invoice_no"), s.invoiceNo},
            {QStringLiteral("date"), s.date},
            {QStringLiteral("total_amount"), s.totalAmount},
            {QStringLiteral("amount_paid"), s.amountPaid},
            {QStringLiteral("account_id"), s.accountId},
            {QStringLiteral("payment_method"), s.paymentMethod},
            {QStringLiteral("party_name"), s.partyName}};
}

// Static and free of widgets, so the frame's loader can call it with just a handle. A window
// starts from beforeId, a sale's id, not from a row count, so a sale added on top between two
// loads does not shift the next window.
RegisterFrame::Page SalesScreenState::fetchSales(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                                int limit)
{
    // Held compactly from the statement on: a window of 25,600 sales makes
    // no map or listing per row for the frame to turn into its table.
    RegisterPage::Window window = SaleService::loadSalesWindow(db, search, beforeId, limit);
    RegisterFrame::Page out;
    out.more = window.more;
    // Moves the rows to the page without copying them; window.rows must not be read after this.
    out.table = std::move(window.rows);
    return out;
}

// ---- receipt dialog

ReceiptDialog::ReceiptDialog(const Row& sale, QWidget* parent)
    : BillPaymentDialog(sale,
                        {QStringLiteral("Receive Payment"), QStringLiteral("Customer: "),
                         QStringLiteral("Amount Received"), QStringLiteral("Receive Now")},
                        DocumentRegisterKit::payThrough(sale, &SaleService::receivePayment), parent)
{
    // Only the texts and the service call are particular to this dialog; payThrough ties the sale
    // to receivePayment, and the rest is left to BillPaymentDialog.
    setObjectName(QStringLiteral("receiptDialog"));
}

// ---- screen

SalesScreen::SalesScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("salesScreen"));
    DocumentRegisterKit::BillCells cells;
    cells.partyIcon = QStringLiteral("person");
    cells.payTip = QStringLiteral("Receive Payment");
    cells.noun = QStringLiteral("Invoice");
    // Payment gets the whole row because the dialog is built from the sale's values; the other
    // actions need only the id. All four capture this, so they must not be called once the screen
    // is gone.
    cells.pay = [this](const Row& row) { showPaymentDialog(row); };
    cells.print = [this](qint64 id) { printInvoice(id); };
    cells.edit = [this](qint64 id) { openForm(id); };
    cells.remove = [this](qint64 id) { deleteSale(id); };
    // m_frame has no value until mount returns, so nothing above may use it. cells is moved away
    // in this call and is not to be used afterwards.
    m_frame = DocumentRegisterKit::mount(
        this,
        {.route = QStringLiteral("Sales & Quotes"),
         .title = QStringLiteral("Sales (Bikri)"),
         .searchHint = QStringLiteral("Search by party or invoice no..."),
         .emptyText = QStringLiteral("No sales bills found."),
         .emptyIcon = QStringLiteral("point_of_sale"),
         .headers = {QStringLiteral("Invoice & Date"), QStringLiteral("Customer / Party"),
                     QStringLiteral("Total Amount (₹)"), QStringLiteral("Payment Status"), QStringLiteral("Actions")},
         .loadError = QStringLiteral("Error fetching offline sales: "),
         .newText = QStringLiteral("New Sale")},
        // A window of rows at a time: a book of a million sales opens as fast as an empty one.
        DocumentRegisterKit::billCells(std::move(cells)), RegisterFrame::pageLoader(&SalesScreenState::fetchSales),
        [this] { openForm(std::nullopt); });
    // The first load comes after the mount because it goes through m_frame.
    fetchSales();
}

void SalesScreen::fetchSales() { m_frame->reload(); }

void SalesScreen::openForm(std::optional<qint64> saleId)
{
    // The frame gets a recipe for the form, not the form itself, so the form is made only when the
    // frame calls it. The id is captured by value; without one the form is a new sale.
    m_frame->pushForm(this, [saleId] { return new SaleFormScreen(saleId); });
}

void SalesScreen::printInvoice(qint64 id)
{
    // Outside a navigator there is nowhere to push the screen, so the call does nothing.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new PrintDocumentScreen(QStringLiteral("sale"), id));
}

ReceiptDialog* SalesScreen::showPaymentDialog(const Row& sale)
{
    // The parent is the top-level window, not this screen. The dialog is also returned, so a
    // caller can reach it, but it is not the caller's to delete.
    auto* dialog = new ReceiptDialog(sale, window());
    DocumentRegisterKit::openPayment(this, dialog, QStringLiteral("Payment Received!"), [this] { fetchSales(); });
    return dialog;
}

void SalesScreen::deleteSale(qint64 id)
{
    // Nothing is deleted at this point: the question, the id and the service function are handed
    // over together, and the delete belongs to the confirmed answer. It takes the frame, not the
    // screen.
    DocumentRegisterKit::confirmDelete(
        m_frame, QStringLiteral("Delete Sales Bill?"),
        QStringLiteral("This will delete the invoice and reverse the inventory and party ledger balances. Are you sure?"),
        id, &SaleService::deleteSale, QStringLiteral("Bill deleted successfully"));
}
