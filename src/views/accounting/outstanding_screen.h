#pragma once

#include "services/statements_service.h"
#include "views/accounting/statement_page.h"

class FigureCard;
class QComboBox;
class QVBoxLayout;
class RegisterFrame;

// Accounts with a positive balance, receivable or payable, aged by their
// last bill, with the net totals and four ageing buckets. Each row opens
// the party's ledger.
class OutstandingScreen : public StatementScreen {
    Q_OBJECT
public:
    explicit OutstandingScreen(QWidget* parent = nullptr);

    const Statements::Outstanding& figures() const { return m_figures; }
    QString selectedType() const { return m_selectedType; }
    // "Customer", "Supplier" or "All", as the drop-down chooses it.
    void chooseType(const QString& type);
    void fetchOutstanding();

    // "₹" and the amount to the nearest whole rupee.
    static QString agingAmount(double amount);

    QComboBox* typePicker() const { return m_type; }
    FigureCard* summaryCard() const { return m_summary; }
    RegisterFrame* table() const { return m_table; }

private:
    void addTypePicker(QWidget* inner, QVBoxLayout* col);
    QWidget* buildSummary();
    void setOutstandingColumns();
    void render();
    void openLedger(const Row& row);

    Statements::Outstanding m_figures;
    QString m_selectedType = QStringLiteral("Customer");
    QComboBox* m_type;
    FigureCard* m_summary;
    RegisterFrame* m_table;
};
