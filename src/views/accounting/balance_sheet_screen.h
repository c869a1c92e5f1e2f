#pragma once

#include "services/statements_service.h"
#include "views/accounting/statement_page.h"

#include <QAbstractButton>
#include <QDateTime>

class FigureCard;
class QBoxLayout;
class QVBoxLayout;

// A group of the balance sheet: its name and total on a line that expands
// to one line per account.
class GroupTile : public QWidget {
    Q_OBJECT
public:
    explicit GroupTile(const Statements::SheetBlock& block, QWidget* parent = nullptr);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    FigureCard* accountLines() const { return m_lines; }

private:
    QAbstractButton* m_header;
    FigureCard* m_lines;
};

// Liabilities and assets from the live balances by side and group, closing
// stock among the assets, and the profit or loss line that makes both
// totals agree.
class BalanceSheetScreen : public StatementScreen {
    Q_OBJECT
public:
    explicit BalanceSheetScreen(QWidget* parent = nullptr);

    const Statements::BalanceSheet& statement() const { return m_statement; }
    QDateTime asOfDate() const { return m_asOfDate; }

    void fetchBalanceSheet();
    void pickDate();
    void setAsOfDate(const QDate& date);

    // Every text of one side's card, "|"-joined (for tests).
    QString liabilitiesText() const;
    QString assetsText() const;
    StatusBanner* banner() const { return m_banner; }
    DateChip* dateChip() const { return m_chip; }
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void render();
    void fillSide(QVBoxLayout* side, bool liabilities);

    Statements::BalanceSheet m_statement;
    bool m_loaded = false;
    QDateTime m_asOfDate;
    DateChip* m_chip;
    StatusBanner* m_banner;
    QBoxLayout* m_sides;
    QWidget* m_liabilitiesCard;
    QWidget* m_assetsCard;
    QVBoxLayout* m_liabilities;
    QVBoxLayout* m_assets;
};
