#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QWidget>

class QFrame;
class QLabel;
class RegisterFrame;

// What the item ledger knows without widgets.
struct StockLedgerScreenState {
    static QString inText(double inQty);   // "+10.0" or "-"
    static QString outText(double outQty); // "-3.0" or "-"
};

// The movements of one product, newest first, with a running balance.
class StockLedgerScreen : public QWidget {
    Q_OBJECT
public:
    StockLedgerScreen(qint64 productId, const QString& productName, QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchLedger();

private:
    QFrame* buildHeading(const QString& productName);
    void setLedgerColumns();
    void setLedgerLoader();

    qint64 m_productId;
    QString m_productName;
    RegisterFrame* m_frame;
    QLabel* m_unit = nullptr;
};
