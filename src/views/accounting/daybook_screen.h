/*
 * Declares the daybook screen, which keeps the chosen day and the figures last loaded for its
 * three cards, while the register frame holds the ledger lines. Changing the day with setDay()
 * starts a new load.
 */
#pragma once

#include "services/books_service.h"

#include <QDate>
#include <QWidget>

#include <memory>

class QPushButton;
class RegisterFrame;
class SummaryBox;

// The general-ledger lines of one day with its totals and the cash and bank
// position before it.
class DaybookScreen : public QWidget {
    Q_OBJECT
public:
    explicit DaybookScreen(QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }
    void fetchDaybook();
    void setDay(const QDate& day);
    QDate day() const { return m_day; }
    SummaryBox* openingCard() const { return m_opening; }
    SummaryBox* debitCard() const { return m_debit; }
    SummaryBox* creditCard() const { return m_credit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitDayChip();
    void pickDate();
    void showFigures();
    RegisterFrame* m_frame;
    QDate m_day;
    QPushButton* m_dayChip;
    SummaryBox* m_opening;
    SummaryBox* m_debit;
    SummaryBox* m_credit;
    // Holds the figures only; its entries are left empty, since fetchDaybook() hands the lines to
    // the frame.
    std::shared_ptr<BooksService::Daybook> m_book;
};
