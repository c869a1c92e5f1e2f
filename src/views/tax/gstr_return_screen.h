#pragma once

#include "services/tax_returns.h"
#include "views/tax/tax_period_screen.h"

class FigureCard;
class RegisterFrame;

// GSTR-1 (the month's sales, B2B and B2C) and GSTR-2 (the month's purchases,
// registered suppliers and URD) on one design.
class GstrReturnScreen : public TaxPeriodScreen {
    Q_OBJECT
public:
    TaxReturns::Register which() const { return m_which; }
    const TaxReturns::ReturnSummary& summary() const { return m_summary; }
    FigureCard* registeredCard() const { return m_registeredCard; }
    FigureCard* unregisteredCard() const { return m_unregisteredCard; }
    RegisterFrame* table() const { return m_table; }

    // "Taxable Value", "Tax Amount" (or "Input Tax (ITC)"), "Total Value" as shown.
    static QList<CardLine> summaryLines(const QString& title, const TaxReturns::SectionTotals& totals,
                                        const QColor& color, const QString& taxLabel);

protected:
    GstrReturnScreen(TaxReturns::Register which, QWidget* parent);
    void fetch() override;

private:
    void render();
    bool isSales() const { return m_which == TaxReturns::Register::Sales; }

    TaxReturns::Register m_which;
    TaxReturns::ReturnSummary m_summary;
    FigureCard* m_registeredCard;
    FigureCard* m_unregisteredCard;
    RegisterFrame* m_table;
};

class Gstr1Screen : public GstrReturnScreen {
    Q_OBJECT
public:
    explicit Gstr1Screen(QWidget* parent = nullptr) : GstrReturnScreen(TaxReturns::Register::Sales, parent) {}
};

class Gstr2Screen : public GstrReturnScreen {
    Q_OBJECT
public:
    explicit Gstr2Screen(QWidget* parent = nullptr) : GstrReturnScreen(TaxReturns::Register::Purchases, parent) {}
};
