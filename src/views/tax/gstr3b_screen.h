#pragma once

#include "services/tax_returns.h"
#include "views/tax/tax_period_screen.h"

// The month's outward tax against the credit of registered purchases, head
// by head, with the net payable or the credit carried forward.
class Gstr3bScreen : public TaxPeriodScreen {
    Q_OBJECT
public:
    explicit Gstr3bScreen(QWidget* parent = nullptr);
    const TaxReturns::Gstr3b& figures() const { return m_figures; }
    FigureCard* headsCard() const { return m_heads; }
    FigureCard* netCard() const { return m_net; }

    static QList<CardLine> headsLines(const TaxReturns::Gstr3b& g);
    static QList<CardLine> netLines(const TaxReturns::Gstr3b& g);

protected:
    void fetch() override;

private:
    void render();
    TaxReturns::Gstr3b m_figures;
    FigureCard* m_heads;
    FigureCard* m_net;
};
