#pragma once

#include "services/database_handle.h"
#include "services/sale_service.h"
#include "views/sales/document_form_kit.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class PickBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

// What the sale invoice form holds and its rules, free of widgets.
class SaleFormScreenState : public BillFormState {
public:
    // What the opening reads: the lists and, on edit, the stored sale.
    struct Loaded {
        Rows accounts, products, mandiCharges;
        std::optional<Row> sale; // absent: new invoice, or the stored sale is gone
        Rows saleItems, saleCharges;
        QString error;           // a read failed; the lists hold what came before
    };
    // Reads in the opening's order; a failure stops the reading and is kept in `error`.
    static Loaded load(DatabaseHandle& db, std::optional<qint64> saleId);

    std::optional<qint64> selectedCommissionId;
    std::optional<QString> selectedCommissionName;
    QString priceTier = QStringLiteral("sale_price");

    // The tiers and methods of the drop-downs: stored value, shown text.
    static const QList<QPair<QString, QString>>& priceTiers();
    static const QList<QPair<QString, QString>>& paymentMethods();

    // Takes the loaded lists; a new invoice gets one empty line, an edit the stored sale.
    void apply(const Loaded& loaded, bool editing);

    using BillFormState::calculateTotals;
    void updateAllItemRates();
    void setPriceTier(const QString& tier);
    // An id that is not a number (the ".. No Commission .." row) clears the broker.
    void chooseBroker(const QVariant& id, const QString& name);

    // The broker pick-list: ".. No Commission .." without an id, then every account.
    Rows brokerChoices() const;
    // What the save writes: the entries read leniently, the rows in order.
    SaleService::SaleEntry entry(std::optional<qint64> saleId) const;
    QString validationMessage() const override;

protected:
    // Id, name, brand, unit, GST rate and the rate of the price tier.
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;
};

// The sale invoice form: new without a sale id, else the edit of a stored sale.
class SaleFormScreen : public BillFormScreen {
    Q_OBJECT
public:
    explicit SaleFormScreen(std::optional<qint64> saleId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& saleId() const { return m_saleId; }
    const SaleFormScreenState& state() const { return m_state; }

    void saveSale();

private:
    void build() override;
    void render() override;
    // Products and charges searched by name, brand and category.
    void stylePickList(SearchableListModal::Options& o) const override;

    std::optional<qint64> m_saleId;
    SaleFormScreenState m_state;
    PickBox* m_customer = nullptr;
    PickBox* m_broker = nullptr;
    QComboBox* m_tier = nullptr;
    QLineEdit* m_invoiceNo = nullptr;
    QCheckBox* m_gst = nullptr;
};
