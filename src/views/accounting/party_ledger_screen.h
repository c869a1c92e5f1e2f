#pragma once

#include "widgets/placeholder_screen.h"

#include <optional>

// Opened from the menu without an account, or from a report's drill-down
// on one account.
class PartyLedgerScreen : public PlaceholderScreen {
    Q_OBJECT
public:
    explicit PartyLedgerScreen(std::optional<qint64> accountId = std::nullopt, QWidget* parent = nullptr)
        : PlaceholderScreen(QStringLiteral("Party Ledger (Khata)"), parent), m_accountId(accountId) {}

private:
    std::optional<qint64> m_accountId;
};
