#pragma once

#include "services/outcome.h"
#include "services/tax_returns.h"
#include "ui/overlay_host.h"
#include "views/tax/tax_period_screen.h"

#include <functional>

class QLineEdit;
class RegisterFrame;

// The e-way bill and vehicle numbers of one tracked sale. "SAVE DETAILS"
// closes the dialog and hands both texts to onSave; Cancel, the close button
// and a click outside save nothing.
class EwayUpdateDialog : public OverlayHost {
    Q_OBJECT
public:
    EwayUpdateDialog(const Row& row, std::function<void(const QString&, const QString&)> onSave, QWidget* parent);
    QLineEdit* numberField() const { return m_number; }
    QLineEdit* vehicleField() const { return m_vehicle; }

private:
    QLineEdit* m_number;
    QLineEdit* m_vehicle;
};

// The month's sales of 50,000 or more and whether each carries an e-way bill.
class EwayTrackerScreen : public TaxPeriodScreen {
    Q_OBJECT
public:
    explicit EwayTrackerScreen(QWidget* parent = nullptr);
    const TaxReturns::EwayTracker& tracker() const { return m_tracker; }
    RegisterFrame* table() const { return m_table; }
    FigureCard* countBox(int which) const { return m_counts[which]; }

    void showUpdateDialog(const Row& row);
    void updateEway(qint64 id, const QString& ewayBillNo, const QString& vehicleNo);
    void printInvoice(const Row& row);

    static QString amountText(const QVariant& total); // "₹" and the stored number as it reads

protected:
    void fetch() override;

private:
    void render();
    TaxReturns::EwayTracker m_tracker;
    RegisterFrame* m_table;
    FigureCard* m_counts[3];
};
