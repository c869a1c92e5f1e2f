#pragma once

#include "services/database_handle.h"
#include "services/money.h"
#include "services/row_table.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

// The financial statements read back from the books: trial balance, profit
// and loss, balance sheet, outstanding with ageing, receivables and payables.
// No widgets: each load runs on the database thread and answers a plain
// struct that the screens only show. Balances are the live ones in
// `accounts`; nothing here re-derives them. Every figure is read to the paisa
// and every total is added in paise.
namespace Statements {

// ------------------------------------------------------------ trial balance

struct TrialLine {
    qint64 id = 0;
    QString name;
    Money debit;
    Money credit;
};

struct TrialGroup {
    QString name;
    Money totalDr;
    Money totalCr;
    QList<TrialLine> accounts;
};

struct TrialBalance {
    QList<TrialGroup> groups; // ascending group name; groups of one name form one block
    Money totalDebit;
    Money totalCredit;
    bool isBalanced = false;
};

// The debit and credit cells of one balance. A null side counts as "Dr";
// "Dr" / "Cr" put the balance in their column, a balance below 0 standing as
// its absolute value in the other one; any other side text fills neither.
std::pair<Money, Money> trialColumns(Money balance, const QVariant& side);
// The grand totals agree: they are the same to the paisa.
bool totalsAgree(Money debit, Money credit);
// Every grouped account whose balance is not 0. Throws DatabaseError, or
// std::runtime_error for a group without a name.
TrialBalance loadTrialBalance(DatabaseHandle& db);

// ---------------------------------------------------------- profit and loss

struct StatementItem {
    QString name;
    Money balance;
};

struct ItemList {
    QList<StatementItem> items;
    Money total;
};

struct ProfitLoss {
    Money salesTotal;
    Money purchaseTotal;
    Money closingStockValue;
    Money grossProfit;
    ItemList indirectExpenses;
    ItemList otherIncome;
    Money netProfit;
};

// Σ quantity × avg_cost over stock rows with a quantity above 0, now.
Money closingStockValue(DatabaseHandle& db);
// Sales and purchases (GST-inclusive totals) dated start..end inclusive; the
// closing stock now; expense accounts by their debit balances and income
// accounts by their credit balances, each read with its side.
// A bad row in the expense or income list ends that list only (logged).
ProfitLoss loadProfitLoss(DatabaseHandle& db, const QDate& start, const QDate& end);

// ------------------------------------------------------------ balance sheet

struct SheetBlock {
    QString groupName;
    QList<StatementItem> accounts; // highest account id first
    Money total;
};

struct BalanceSheet {
    QList<SheetBlock> liabilities;
    QList<SheetBlock> assets;
    Money closingStock;
    Money assetsTotal;      // account balances plus closing stock
    Money netProfit;        // the balancing line on the liabilities side
    Money liabilitiesTotal; // liabilities plus the balancing line
    bool isBalanced = false;
};

// Which side a balance stands on: "Dr" (null counts as "Dr") is an asset,
// anything else a liability; a balance below 0 moves to the other side as
// its absolute value. Returns true for assets.
bool isAssetSide(double balance, const QVariant& side);
// A group tile shows only when its total is not exactly 0.
bool showsTile(const SheetBlock& block);
BalanceSheet loadBalanceSheet(DatabaseHandle& db);

// -------------------------------------------------------------- outstanding

struct Ageing {
    Money totalDr;
    Money totalCr;
    Money b1; // 0-30 days
    Money b2; // 31-60
    Money b3; // 61-90
    Money b4; // 90+
};

// A statement's rows of parties held compactly (a long list is read often):
// the outstanding accounts, or the receivables and payables, whose row reads
// back as name, date, source and amount; an advance's row also has principal
// and interest (in the table they are null for the others).
class PartyRows {
public:
    PartyRows() = default;
    explicit PartyRows(RowTable table) : m_table(std::move(table)) {}
    const RowTable& table() const { return m_table; }
    qsizetype size() const { return m_table.size(); }
    bool isEmpty() const { return m_table.isEmpty(); }
    Row at(qsizetype row) const;
    Row operator[](qsizetype row) const { return at(row); }
    Row first() const { return at(0); }
    Rows toRows() const;

    class const_iterator {
    public:
        const_iterator(const PartyRows* rows, qsizetype at) : m_rows(rows), m_at(at) {}
        Row operator*() const { return m_rows->at(m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        const PartyRows* m_rows;
        qsizetype m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    RowTable m_table;
};

struct Outstanding {
    // id, name, city_name, phone, current_balance, current_balance_type,
    // last_tx_date (date part only) and days_old.
    PartyRows accounts;
    Ageing summary;
};

// 1 to 4: up to 30 days, 31-60, 61-90, above 90.
int ageingBucket(qint64 days);
// Whole days from a stored date or date-time to now, 0 when absent,
// unreadable or in the future.
qint64 daysSince(const QVariant& dateText, const QDateTime& now);
// selectedType "Customer" (side Dr), "Supplier" (side Cr) or "All".
Outstanding loadOutstanding(DatabaseHandle& db, const QString& selectedType, const QDateTime& now);

// ------------------------------------------------- receivables and payables

struct DateRange {
    QDate start;
    QDate end;
};

struct PartyReport {
    PartyRows rows; // newest date first
    Money total;
};

// filter "All", "Sales" or "Advances". Sales with an unpaid remainder and
// active advances with their interest to `now`; a range selects by the
// bill's or advance's own date.
PartyReport loadReceivables(DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range,
                            const QDateTime& now);
// filter "All", "Purchases" or "Salary". Purchases with what is still owed
// and pending payslips (dated the first of their month). Throws for a
// payslip whose year or month is not a whole number.
PartyReport loadPayables(DatabaseHandle& db, const QString& filter, const std::optional<DateRange>& range);

} // namespace Statements
