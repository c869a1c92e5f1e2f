#pragma once

#include "services/database_handle.h"
#include "services/sale_service.h"
#include "views/sales/document_register_kit.h"
#include "widgets/bill_payment_dialog.h"
#include "widgets/register_frame.h"

#include <QString>
#include <QWidget>

#include <optional>

// What the sales register knows without widgets.
struct SalesScreenState : DocumentRegisterKit::BillRow {
    // A register line as the cells read it.
    static Row rowOf(const SaleService::SaleListing& sale);
    // A window of the register's rows: sales not made at the counter, newest
    // first, with the customer's name as party_name; those below `beforeId`
    // when given, matching `search` (party or invoice number, any case).
    static RegisterFrame::Page fetchSales(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                          int limit);
    // A receipt can be taken exactly while less than the total is paid.
    static bool canReceive(const Row& row) { return canSettle(row); }
};

// The receipt of a payment against one sale ("Receive Payment", "Customer: ",
// "Amount Received", "Receive Now").
class ReceiptDialog : public BillPaymentDialog {
    Q_OBJECT
public:
    explicit ReceiptDialog(const Row& sale, QWidget* parent = nullptr);
};

// The register of sale invoices, with receipts, printing, edit and delete.
class SalesScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchSales();
    ReceiptDialog* showPaymentDialog(const Row& sale);
    void deleteSale(qint64 id);
    void openForm(std::optional<qint64> saleId);
    void printInvoice(qint64 id);

private:
    RegisterFrame* m_frame;
};
