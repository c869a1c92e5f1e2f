#pragma once

#include "services/database_handle.h"
#include "services/mandi_service.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class RegisterFrame;

// The open farmer advances with their interest to date and the three totals
// (which ignore the search); "Mark as Repaid" clears an advance.
class ArhtiyaAdvancesListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArhtiyaAdvancesListScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    const Advances::Totals& totals() const { return m_totals; }
    void fetchAdvances();
    // Reloads only when the form comes back with true.
    void navigateToForm(const std::optional<Row>& advance = std::nullopt);
    void clearAdvance(std::optional<qint64> id, const QString& farmerName);

private:
    QWidget* buildTotals();
    void setAdvanceColumns();
    void showTotals();
    void openForm(const std::optional<Row>& advance);

    RegisterFrame* m_frame;
    Advances::Totals m_totals;
    // The totals of the last load, handed over from the database thread.
    QLabel* m_principal;
    QLabel* m_interest;
    QLabel* m_due;
};
