#pragma once

#include "services/tax_returns.h"
#include "views/tax/tax_period_screen.h"

class RegisterFrame;

// The J-form register: the month's purchase bills with the farmer, the
// farmer's city, gross, GST and net, and the month's totals.
class MandiReturnsScreen : public TaxPeriodScreen {
    Q_OBJECT
public:
    explicit MandiReturnsScreen(QWidget* parent = nullptr);
    const TaxReturns::MandiReturns& returns() const { return m_returns; }
    FigureCard* summaryCard() const { return m_summary; }
    RegisterFrame* table() const { return m_table; }
    void printJForm(const Row& row);

    static QList<CardLine> summaryLines(const TaxReturns::MandiReturns& r);
    // The table's cells as read: "Invoice & Date", "Farmer & City", gross, tax, net.
    static QStringList lineTexts(const Row& row);

protected:
    void fetch() override;

private:
    void render();
    TaxReturns::MandiReturns m_returns;
    FigureCard* m_summary;
    RegisterFrame* m_table;
};
