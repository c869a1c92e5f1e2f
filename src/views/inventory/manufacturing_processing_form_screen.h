#pragma once

#include "services/database_handle.h"
#include "services/manufacturing_service.h"

#include <QDate>
#include <QWidget>

#include <optional>

class FormFrame;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The entries of the processing batch form, free of widgets.
struct ManufacturingProcessingFormScreenState {
    struct Line {
        std::optional<qint64> productId;
        QString productName;
        QString qty;
        QString cost;
    };

    QString batchNo;
    QString labourCost;
    QString otherCost;
    QDate selectedDate;
    QString status = QStringLiteral("Draft");
    QList<Line> inputItems;
    QList<Line> outputItems;

    static const QStringList& statusOptions();
    // Without a batch: one empty input and one empty output row.
    void initializeForm(const std::optional<Row>& processing);
    void addInputRow(std::optional<qint64> productId = std::nullopt, const QString& productName = {},
                     const QString& qty = {}, const QString& cost = {});
    void addOutputRow(std::optional<qint64> productId = std::nullopt, const QString& productName = {},
                      const QString& qty = {}, const QString& cost = {});
    Manufacturing::ProcessingEntry entry(const std::optional<Row>& processing) const;
    // The first typed figure that is not a number, as its field's refusal
    // (blank passes); checked at save before the entry is.
    QString typedFiguresProblem() const;
    double calculateTotalCost() const;
    // "Avg: ₹ " under an output's assigned cost.
    QString averageText(int outputIndex) const;
    QString statusNote() const;
};

// Records one processing batch and posts it to stock when completed.
class ManufacturingProcessingFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManufacturingProcessingFormScreen(std::optional<Row> processing = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const ManufacturingProcessingFormScreenState& state() const { return m_state; }
    void fetchDependencies();
    void openProductSearch(bool isInput, int index);
    void saveProcessing();

private:
    void addDetailsCard();
    QPushButton* addLinesCard(const QString& heading, const QString& action, QVBoxLayout** rows);
    void addOverheadCard();
    void addTotalCard();
    void showRows();
    void refreshFigures();

    std::optional<Row> m_processing;
    ManufacturingProcessingFormScreenState m_state;
    Rows m_products;
    FormFrame* m_frame;
    QVBoxLayout* m_inputs = nullptr;
    QVBoxLayout* m_outputs = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_note = nullptr;
    QList<QLabel*> m_averages;
};
