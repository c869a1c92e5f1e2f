#pragma once

#include "services/books_service.h"

#include <QWidget>

#include <memory>

class RegisterFrame;
class SummaryBox;

// The funds held: every cash and bank account with its live balance and the totals.
class CashBankBookScreen : public QWidget {
    Q_OBJECT
public:
    explicit CashBankBookScreen(QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }
    void fetchBook();

private:
    void showTotals();
    RegisterFrame* m_frame;
    SummaryBox* m_cash;
    SummaryBox* m_bank;
    SummaryBox* m_liquidity;
    std::shared_ptr<BooksService::CashBankBook> m_book;
};
