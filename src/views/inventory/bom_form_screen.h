#pragma once

#include "services/database_handle.h"
#include "services/manufacturing_service.h"

#include <QWidget>

#include <optional>

class FormFrame;
class FormField;
class QVBoxLayout;

// The entries of the BOM form, free of widgets.
struct BomFormScreenState {
    struct Line {
        std::optional<qint64> id;
        std::optional<qint64> productId;
        QString productName = QStringLiteral("Select Raw Material");
        QString quantity;
    };

    QString name;
    QString labourCost;
    std::optional<qint64> productId;
    std::optional<QString> productName;
    bool active = true;
    QList<Line> lines;
    QList<qint64> removedIds;

    // Without a BOM: one empty line.
    void initializeForm(const std::optional<Row>& bom);
    void addItemRow() { lines.append(Line{}); }
    void removeItemRow(int index);
    Manufacturing::BomEntry entry(const std::optional<Row>& bom) const;
    // The first typed figure that is not a number, as its field's refusal
    // (blank passes); checked at save before the entry is.
    QString typedFiguresProblem() const;
};

// Creates or edits a bill of materials.
class BomFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit BomFormScreen(std::optional<Row> bom = std::nullopt, QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const BomFormScreenState& state() const { return m_state; }
    void fetchDependencies();
    void addItemRow();
    void removeItemRow(int index);
    // The finished good without an index, a raw-material line with one.
    void openProductSearch(std::optional<int> itemIndex);
    void saveBom();

private:
    void showLines();

    std::optional<Row> m_bom;
    BomFormScreenState m_state;
    Rows m_products;
    FormFrame* m_frame;
    FormField* m_finishedGood = nullptr;
    QVBoxLayout* m_lines = nullptr;
};
