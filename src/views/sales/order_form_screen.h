#pragma once

#include "services/database_handle.h"
#include "services/order_service.h"
#include "views/sales/document_form_kit.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class PickBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// What the order form holds and its rules, free of widgets.
class OrderFormScreenState : public DocumentFormState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<OrderService::StoredOrder> order; // absent: new order, or the stored one is gone
        QString error;
    };
    // Reads parties, products and, for an edit, the stored order; a failure
    // stops the reading and is kept in `error`.
    static Loaded load(DatabaseHandle& db, std::optional<qint64> orderId);

    QString orderType = QStringLiteral("Sale");
    QString status = QStringLiteral("Pending");
    QString orderNo;
    QString notes;
    QDate date;
    DocumentTotals totals; // the lines' quantity x rate, each to the paisa

    OrderFormScreenState();

    static const QList<QPair<QString, QString>>& orderTypes(); // value, shown text
    static const QStringList& statuses();

    // Takes the loaded lists; a new order gets one empty row, an edit the stored order.
    void apply(const Loaded& loaded, bool editing);

    void calculateTotals() override;
    // "sale_price" for a sales order, "purchase_price" otherwise.
    QString priceKey() const;

    QString validationMessage() const override;
    OrderService::OrderEntry entry(std::optional<qint64> orderId) const;

protected:
    // Picks a product: name and unit, and the rate from the price key when
    // the product has one there (a number above 0 with two decimals, else its text).
    void takeProduct(DocumentItemRow& row, const QVariant& id, const QString& name, const Row& product) override;
};

// The sales / purchase order form: new without an id, else the edit of a stored order.
class OrderFormScreen : public DocumentFormScreen {
    Q_OBJECT
public:
    explicit OrderFormScreen(std::optional<qint64> orderId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& orderId() const { return m_orderId; }
    const OrderFormScreenState& state() const { return m_state; }

    void saveOrder();

private:
    void build() override;
    void render() override;
    void renderTotals() override;
    // Products (priced) by name, brand and category; parties by name and phone.
    void stylePickList(SearchableListModal::Options& o) const override;

    std::optional<qint64> m_orderId;
    OrderFormScreenState m_state;
    QComboBox* m_type = nullptr;
    QComboBox* m_status = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_orderNo = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};
