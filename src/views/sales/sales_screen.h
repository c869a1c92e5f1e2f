#pragma once

#include "services/database_handle.h"
#include "services/outcome.h"
#include "services/sale_service.h"
#include "widgets/bill_payment_dialog.h"
#include "widgets/register_frame.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;

// What the sales register knows without widgets.
struct SalesScreenState {
    // A window of the register's rows: sales not made at the counter, newest
    // first, with the customer's name as party_name; those below `beforeId`
    // when given, matching `search` (party or invoice number, any case).
    // A register line as the cells read it.
    static Row rowOf(const SaleService::SaleListing& sale);
    static RegisterFrame::Page fetchSales(DatabaseHandle& db, const QString& search, std::optional<qint64> beforeId,
                                          int limit);
    // "PAID", "PARTIAL" or "UDHAR" from the row's total and amount paid.
    static QString statusText(const Row& row);
    static QColor statusColor(const QString& status);
    // A receipt can be taken exactly while less than the total is paid.
    static bool canReceive(const Row& row);
    // What is still owed: total - paid.
    static double pending(const Row& row);
    static QString invoiceText(const Row& row); // "INV-XXXX" when empty
    static QString partyText(const Row& row);   // "Unknown Party" when empty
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
