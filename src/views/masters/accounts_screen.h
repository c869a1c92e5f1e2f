#pragma once

#include "services/database_handle.h"

#include <QColor>
#include <QFuture>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class RegisterFrame;

// The register of parties and ledgers; also the mobile shell's "Ledgers" page.
class AccountsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AccountsScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }

    void fetchAccounts();
    void navigateToForm(const std::optional<Row>& account = std::nullopt);
    // Asks, then deletes; an id that does not read as a number is refused.
    void deleteAccount(std::optional<qint64> id);

    // The balance cell's texts: amount ("₹1234.50") and side ("Dr" when absent).
    static QString balanceText(const Row& row);
    static QString sideText(const Row& row);
    // Emerald for "Dr", red for any other side.
    static QColor sideColor(const Row& row);

private:
    RegisterFrame* m_frame;
};
