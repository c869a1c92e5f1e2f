#pragma once

#include "services/database_handle.h"
#include "widgets/bill_payment_dialog.h"

#include <QString>
#include <QWidget>

#include <optional>

class RegisterFrame;

// A payment to the supplier against one bill ("Record Payment", "Supplier: ",
// "Amount to Pay", "Pay Now").
class SupplierPaymentDialog : public BillPaymentDialog {
    Q_OBJECT
public:
    explicit SupplierPaymentDialog(const Row& purchase, QWidget* parent = nullptr);
};

// The register of purchase bills, with supplier payments, printing, edit and delete.
class PurchasesScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchasesScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchPurchases();
    SupplierPaymentDialog* showPaymentDialog(const Row& purchase);
    void deletePurchase(qint64 id);
    void openForm(std::optional<qint64> purchaseId);
    void printBill(qint64 id);

private:
    RegisterFrame* m_frame;
};
