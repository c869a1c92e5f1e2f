#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QWidget>

class FormField;
class FormFrame;

// What the adjustment form knows without widgets.
struct AdjustmentFormScreenState {
    Rows products;
    std::optional<qint64> productId;
    QString productName;
    QString type = QString::fromLatin1(InventoryService::kAdd);
    QString quantity;

    InventoryService::AdjustmentEntry entry() const { return {productId, type, quantity}; }
};

// Adds to or removes from a product's stock by hand.
class AdjustmentFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentFormScreen(QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const AdjustmentFormScreenState& state() const { return m_state; }
    void initForm();
    // What a pick in the product list does.
    void chooseProduct(std::optional<qint64> id, const QString& name);
    void saveAdjustment();

private:
    AdjustmentFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_product = nullptr;
};
