#pragma once

#include "services/books_service.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class PickBox;
class QPushButton;
class RegisterFrame;

// The statement of one account over a range: opening balance, then each
// statement line with its running balance and side.
class PartyLedgerScreen : public QWidget {
    Q_OBJECT
public:
    explicit PartyLedgerScreen(std::optional<qint64> accountId = std::nullopt, QWidget* parent = nullptr);
    RegisterFrame* frame() const { return m_frame; }
    void fetchLedger();
    void chooseAccount(qint64 id, const QString& name);
    void setRange(const QDate& start, const QDate& end);
    QString rangeText() const;
    // The accounts the picker offers.
    const Rows& pickerAccounts() const { return *m_accounts; }

private:
    QWidget* buildHeader();
    void showHeader();

    RegisterFrame* m_frame;
    PickBox* m_account;
    QPushButton* m_range;
    std::optional<qint64> m_accountId;
    std::optional<QString> m_accountName;
    QDate m_start;
    QDate m_end;
    std::shared_ptr<Rows> m_accounts;
    bool m_accountsLoaded = false; // the picker's list is read once per opening
};
