#pragma once

#include "ui/overlay_host.h"

#include "services/database_handle.h"
#include "services/money.h"
#include "services/outcome.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class Spinner;

// A payment against one bill, received from a customer or paid to a
// supplier: method "Cash" or "Bank", the amount (starting at the pending
// amount), "Cancel" and the write button. It opens in the amount, selected,
// so a figure typed replaces the pending one and Enter writes it. Only its
// buttons close it; while the payment is written both are disabled and the
// write button spins.
class BillPaymentDialog : public OverlayHost {
    Q_OBJECT
public:
    struct Texts {
        QString title;       // "Receive Payment" / "Record Payment"
        QString partyLabel;  // "Customer: " / "Supplier: "
        QString amountLabel; // "Amount Received" / "Amount to Pay"
        QString buttonText;  // "Receive Now" / "Pay Now"
    };
    // Writes `amount` against the bill on the database thread; `method` is
    // the chosen "Cash" or "Bank", which says the money account it moves.
    using Write = std::function<QFuture<Outcome>(Money amount, const QString& method)>;

    // `bill` is a register row: party_name, total_amount and amount_paid.
    BillPaymentDialog(const Row& bill, const Texts& texts, Write write, QWidget* parent = nullptr);

    QComboBox* methodBox() const { return m_method; }
    QLineEdit* amountEdit() const { return m_amount; }
    bool isProcessing() const { return m_processing; }
    // Runs the write button.
    void submit();

signals:
    // The payment was written (a done outcome, whose notice is what the
    // write adds to the success text); the dialog has closed. A refused or
    // failed write was reported and left the dialog open.
    void written(const Outcome& outcome);

protected:
    void reject() override; // Escape does not close it
    void closeEvent(QCloseEvent* e) override;

private:
    void setProcessing(bool on);
    QWidget* noticeAnchor();

    Texts m_texts;
    Write m_write;
    bool m_processing = false;
    bool m_closing = false;
    QComboBox* m_method;
    QLineEdit* m_amount;
    QPushButton* m_cancel;
    QPushButton* m_submit;
    Spinner* m_spinner;
};
