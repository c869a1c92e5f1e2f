#pragma once

#include <QWidget>

class RegisterFrame;

// Every sale made at the counter, newest first, with a search over number,
// customer and payment method; each can be printed or voided.
class PosHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit PosHistoryScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchHistory();
    // Asks, then voids the sale: stock back, the customer's credit taken off.
    void voidSale(qint64 id, const QString& invoiceNo);
    void printReceipt(qint64 id);

private:
    RegisterFrame* m_frame;
};
