#pragma once

#include "services/database_handle.h"
#include "services/inventory_service.h"

#include <QDate>
#include <QWidget>

#include <optional>

class FormField;
class FormFrame;
class PickBox;

// What the batch form knows without widgets.
struct BatchFormScreenState {
    Rows products;
    std::optional<qint64> productId;
    QString productName;
    QString batchNumber;
    QString quantity;
    std::optional<QDate> mfgDate;
    std::optional<QDate> expiryDate;

    InventoryService::BatchEntry entry() const { return {productId, batchNumber, quantity, mfgDate, expiryDate}; }
};

// Records a received batch with its dates.
class BatchFormScreen : public QWidget {
    Q_OBJECT
public:
    enum class DateField { Mfg, Expiry };

    explicit BatchFormScreen(QWidget* parent = nullptr);

    FormFrame* frame() const { return m_frame; }
    const BatchFormScreenState& state() const { return m_state; }
    void fetchDependencies();
    void openProductSearch();
    // What a pick in the product list does.
    void chooseProduct(std::optional<qint64> id, const QString& name);
    void selectDate(DateField which);
    // What a date picker's choice does (the picker calls it).
    void setDate(DateField which, const QDate& date);
    void saveBatch();

private:
    BatchFormScreenState m_state;
    FormFrame* m_frame;
    FormField* m_product = nullptr;
    PickBox* m_mfg = nullptr;
    PickBox* m_expiry = nullptr;
};
