#pragma once

#include "services/database_handle.h"
#include "services/manufacturing_service.h"

#include <QLabel>
#include <QWidget>

#include <atomic>
#include <memory>

class RegisterFrame;

// A headline figure: at full size while it has room, else in smaller type, never cut.
class YieldFigure : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSmallestPixelSize = 10;
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {kSmallestPixelSize, QLabel::minimumSizeHint().height()}; }
    // The type size the figure is drawn in at its present width.
    int shownPixelSize() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The figures of the yield report as the screen shows them.
struct YieldReportScreenState {
    // One register row per batch: batch_no, date, input_display, output_display,
    // yield_pct, cost_per_unit; the unrounded yield and cost ride along for the averages.
    static Rows rowsOf(const Manufacturing::YieldReport& report);
    static Manufacturing::YieldReport summaryOf(const Rows& rows);
    // The four headline texts; before any load they read 0, 0, 0% and ₹0.
    static QStringList headlines(const std::optional<Manufacturing::YieldReport>& summary);
};

// Yield and unit cost of the completed processing batches.
class YieldReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit YieldReportScreen(QWidget* parent = nullptr);

    RegisterFrame* frame() const { return m_frame; }
    void fetchReport();

private:
    QWidget* buildSummary();
    void setYieldColumns();
    QWidget* buildSummaryBox(const QString& objectName, const QString& title, const QString& tone, QLabel** value);
    void showSummary();

    RegisterFrame* m_frame;
    QList<QLabel*> m_values;
    // Set on the database thread once a load succeeded; shared, as the load may outlive the screen.
    std::shared_ptr<std::atomic_bool> m_loaded = std::make_shared<std::atomic_bool>(false);
};
