#pragma once

#include "widgets/overlay_host.h"

#include "services/database_handle.h"
#include "services/outcome.h"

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
class RegisterFrame;
class Spinner;

// What the sales register knows without widgets.
struct SalesScreenState {
    // The register's rows: sales not made at the counter, newest first, with
    // the customer's name as party_name.
    static Rows fetchSales(DatabaseHandle& db);
    static QStringList searchedTexts(const Row& row);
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

// The receipt of a payment against one sale: method "Cash" or "Bank", the
// amount (starting at the pending amount), "Cancel" and "Receive Now". Only
// its buttons close it; while the receipt is written both are disabled.
class ReceiptDialog : public OverlayHost {
    Q_OBJECT
public:
    explicit ReceiptDialog(const Row& sale, QWidget* parent = nullptr);

    QComboBox* methodBox() const { return m_method; }
    QLineEdit* amountEdit() const { return m_amount; }
    bool isProcessing() const { return m_processing; }
    // Runs "Receive Now".
    void receive();

signals:
    // The receipt was written; the dialog has closed.
    void received();

protected:
    void reject() override; // Escape does not close it
    void closeEvent(QCloseEvent* e) override;

private:
    void setProcessing(bool on);
    QWidget* noticeAnchor();

    Row m_sale;
    bool m_processing = false;
    bool m_closing = false;
    QComboBox* m_method;
    QLineEdit* m_amount;
    QPushButton* m_cancel;
    QPushButton* m_receive;
    Spinner* m_spinner;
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
