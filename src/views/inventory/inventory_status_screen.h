#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QWidget>

class QLabel;
class RegisterFrame;

// What the live stock view knows without widgets.
struct InventoryStatusScreenState {
    // A register row (a row of StockStatus::lines) as its stock line.
    static InventoryService::StockLine lineOf(const Row& row);
    static QStringList searchedTexts(const Row& row);
    static QString totalText(double valuation);  // "₹12450.00"
    static QString lowStockText(int count);       // "3 Items"
};

// Every stock row with its value, the total valuation and the low-stock count.
class InventoryStatusScreen : public QWidget {
    Q_OBJECT
public:
    explicit InventoryStatusScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchInventory();

private:
    void buildSummary();
    void placeSummaryOverSearch();
    void setStockColumns();
    void setStockLoader();

    RegisterFrame* m_frame;
    QLabel* m_total = nullptr;
    QLabel* m_low = nullptr;
    QWidget* m_summary = nullptr;
};
