#pragma once

#include "services/statements_service.h"
#include "views/accounting/statement_page.h"

#include <QDateTime>

class FigureCard;
struct CardLine;

// The trading account (sales, closing stock, less purchases: the gross
// figure) and the profit and loss account (gross figure brought down,
// indirect incomes and expenses: the net figure) for a range of dates.
class ProfitLossScreen : public StatementScreen {
    Q_OBJECT
public:
    explicit ProfitLossScreen(QWidget* parent = nullptr);

    const Statements::ProfitLoss& statement() const { return m_statement; }
    QDateTime startDate() const { return m_start; }
    QDateTime endDate() const { return m_end; }

    void fetchPL();
    // The range picker; a confirmed range (also an unchanged one) reloads.
    void pickDateRange();
    void setRange(const QDate& start, const QDate& end);

    // "Period: 1/4/2025  TO  15/4/2025"
    static QString periodText(const QDate& start, const QDate& end);

    FigureCard* tradingCard() const { return m_trading; }
    FigureCard* grossBand() const { return m_gross; }
    FigureCard* profitLossCard() const { return m_account; }
    FigureCard* netBand() const { return m_net; }
    FigureCard* periodBand() const { return m_period; }

private:
    void render();

    Statements::ProfitLoss m_statement;
    QDateTime m_start;
    QDateTime m_end;
    FigureCard* m_period;
    FigureCard* m_trading;
    FigureCard* m_gross;
    FigureCard* m_account;
    FigureCard* m_net;
};
