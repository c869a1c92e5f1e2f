#pragma once

#include "services/statements_service.h"
#include "views/accounting/statement_page.h"

#include <QDateTime>

class FigureCard;
class QVBoxLayout;
class RegisterFrame;

// Every grouped account with its balance in the debit or credit column, a
// subtotal per group, the grand totals and whether they agree. The as-of
// date only names the live balances; a line opens the party's ledger.
class TrialBalanceScreen : public StatementScreen {
    Q_OBJECT
public:
    explicit TrialBalanceScreen(QWidget* parent = nullptr);

    const Statements::TrialBalance& figures() const { return m_figures; }
    QDateTime asOfDate() const { return m_asOfDate; }

    void fetchTrialBalance();
    // The date picker over the as-of date; a new date reloads.
    void pickDate();
    // An accepted pick of another date.
    void setAsOfDate(const QDate& date);

    // The table's lines: a "group" heading, its "account" lines and its
    // "total" line, each with name, debit, credit (and the account's id).
    static Rows tableRows(const Statements::TrialBalance& tb);
    // Two decimals without a sign, blank when not above 0.
    static QString amountCell(double amount);

    RegisterFrame* table() const { return m_table; }
    StatusBanner* banner() const { return m_banner; }
    FigureCard* footer() const { return m_footer; }
    DateChip* dateChip() const { return m_chip; }

private:
    void setTrialColumns();
    void addFooter(QWidget* content, QVBoxLayout* col);
    void render();
    void openLedger(const Row& line);

    Statements::TrialBalance m_figures;
    QDateTime m_asOfDate;
    DateChip* m_chip;
    StatusBanner* m_banner;
    RegisterFrame* m_table;
    FigureCard* m_footer;
};
