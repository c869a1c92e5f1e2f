#pragma once

#include <QFuture>

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RegisterFrame;
struct RegisterCell;

// Bag movements with their forward running balance and the bag type master,
// on two tabs under three totals.
class BardanaScreen : public QWidget {
    Q_OBJECT
public:
    explicit BardanaScreen(QWidget* parent = nullptr);

    RegisterFrame* ledgerFrame() const { return m_ledger; }
    RegisterFrame* bagTypesFrame() const { return m_bagTypes; }
    const Bardana::Totals& totals() const { return m_totals; }
    void setActiveTab(int tab);

    void fetchBardana();
    void openForm(const std::optional<Row>& entry = std::nullopt);
    void showBagTypeDialog(const std::optional<Row>& typeData = std::nullopt);
    void saveBagType(const Row& row, std::optional<qint64> editId);
    void deleteBagType(std::optional<qint64> id);
    void deleteEntry(std::optional<qint64> id);

signals:
    void bagTypeSaved(bool ok);

private:
    void buildLedger();
    void buildBagTypes();
    QWidget* buildBody(); // the totals, the tab bar with the ledger's search, the two registers
    RegisterCell ledgerCell(const Row& row, int column);
    RegisterCell bagTypeCell(const Row& row, int column);
    void showTotals();

    RegisterFrame* m_ledger;
    RegisterFrame* m_bagTypes;
    QStackedWidget* m_tabs;
    QPushButton* m_ledgerTab;
    QPushButton* m_masterTab;
    QPushButton* m_fab;
    QLineEdit* m_search;
    QLabel* m_out;
    QLabel* m_in;
    QLabel* m_commission;
    Bardana::Totals m_totals;
    int m_tab = 0;
    std::shared_ptr<Rows> m_accounts = std::make_shared<Rows>();
    QFuture<Rows> m_parties; // the form's parties being read
    static void takeParties(const QFuture<Rows>& done, Rows& into);
    // The totals of the last load, handed over from the database thread.
    std::shared_ptr<Bardana::Totals> m_loadedTotals = std::make_shared<Bardana::Totals>();
    // The balance after the newest movement as the last reload read it, on the database thread.
    struct NewestBalance {
        std::atomic<bool> known{false};
        std::atomic<qint64> balance{0};
    };
    std::shared_ptr<NewestBalance> m_newestBalance = std::make_shared<NewestBalance>();
};
