#pragma once

#include "services/database_handle.h"
#include "services/order_service.h"
#include "widgets/document_rows.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DateField;
class DocumentPages;
class ItemRowsEditor;
class PickBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TotalsFooter;

// What the order form holds and its rules, free of widgets.
class OrderFormScreenState {
public:
    struct Loaded {
        Rows accounts, products;
        std::optional<OrderService::StoredOrder> order; // absent: new order, or the stored one is gone
        QString error;
    };
    // Reads parties, products and, for an edit, the stored order; a failure
    // stops the reading and is kept in `error`.
    static Loaded load(DatabaseHandle& db, std::optional<qint64> orderId);

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    QString orderType = QStringLiteral("Sale");
    QString status = QStringLiteral("Pending");
    QString orderNo;
    QString notes;
    QDate date;
    QList<DocumentItemRow> items;
    double total = 0;

    OrderFormScreenState();

    static const QList<QPair<QString, QString>>& orderTypes(); // value, shown text
    static const QStringList& statuses();

    // Takes the loaded lists; a new order gets one empty row, an edit the stored order.
    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void calculateTotal();
    void chooseParty(const QVariant& id, const QString& name);
    // Picks a product: name and unit, and the rate from the price key when
    // the product has one there (a number above 0 with two decimals, else its text).
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);
    // "sale_price" for a sales order, "purchase_price" otherwise.
    QString priceKey() const;

    QString validationMessage() const;
    OrderService::OrderEntry entry(std::optional<qint64> orderId) const;
};

// The sales / purchase order form: new without an id, else the edit of a stored order.
class OrderFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderFormScreen(std::optional<qint64> orderId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& orderId() const { return m_orderId; }
    const OrderFormScreenState& state() const { return m_state; }

    void initForm();
    void saveOrder();
    void openSearchableDropdown(const Rows& items, std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title, const std::optional<QString>& priceKey = std::nullopt);
    void selectDate();

signals:
    void ready();

private:
    void build();
    void render();
    void renderTotal();
    void setSaving(bool saving);

    std::optional<qint64> m_orderId;
    OrderFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_status = nullptr;
    PickBox* m_party = nullptr;
    QLineEdit* m_orderNo = nullptr;
    DateField* m_date = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    ItemRowsEditor* m_items = nullptr;
    TotalsFooter* m_footer = nullptr;
};
