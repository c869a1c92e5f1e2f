#pragma once

#include "services/database_handle.h"
#include "services/sale_service.h"
#include "widgets/document_rows.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ChargesEditor;
class DateField;
class DocumentPages;
class ItemRowsEditor;
class PaymentBlock;
class PickBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class TotalsFooter;

// What the sale invoice form holds and its rules, free of widgets.
class SaleFormScreenState {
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

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products, mandiCharges;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    std::optional<qint64> selectedCommissionId;
    std::optional<QString> selectedCommissionName;
    QString priceTier = QStringLiteral("sale_price");
    QString invoiceNo;
    QDateTime selectedDate;
    bool isGstBill = false;
    PaymentFollower payment; // method, amount received and whether it was typed
    QList<DocumentItemRow> items;
    QList<DocumentChargeRow> charges;
    DocumentTotals totals;

    SaleFormScreenState();

    // The tiers and methods of the drop-downs: stored value, shown text.
    static const QList<QPair<QString, QString>>& priceTiers();
    static const QList<QPair<QString, QString>>& paymentMethods();

    // Takes the loaded lists; a new invoice gets one empty line, an edit the stored sale.
    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void addChargeRow();
    void removeChargeRow(int index);
    // Totals of the rows; percentage charges follow the subtotal first. With
    // autoUpdatePayment the amount received follows the grand total.
    void calculateTotals(bool autoUpdatePayment = true);
    void updateAllItemRates();

    void setPriceTier(const QString& tier);
    void setGstBill(bool on);
    void setDate(const QDate& date);
    void chooseCustomer(const QVariant& id, const QString& name);
    // An id that is not a number (the ".. No Commission .." row) clears the broker.
    void chooseBroker(const QVariant& id, const QString& name);
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);
    void chooseCharge(int index, const Row& charge);
    void choosePaymentMethod(const QString& method);
    void typeAmountReceived(const QString& text);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);
    void typeChargeAmount(int index, const QString& text);

    // The broker pick-list: ".. No Commission .." without an id, then every account.
    Rows brokerChoices() const;
    // What the save writes: the entries read leniently, the rows in order.
    SaleService::SaleEntry entry(std::optional<qint64> saleId) const;
    // The message of the first failed check before a save, or empty text.
    QString validationMessage() const;
    // The date as the save writes it.
    QString dateText() const;

private:
    void loadStored(const Loaded& loaded);
};

// The sale invoice form: new without a sale id, else the edit of a stored sale.
class SaleFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit SaleFormScreen(std::optional<qint64> saleId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& saleId() const { return m_saleId; }
    const SaleFormScreenState& state() const { return m_state; }

    void initForm();
    void saveSale();
    // Opens the shared pick-list over `items`, searching name, category and brand.
    void openSearchableDropdown(const Rows& items, std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title, const std::optional<QString>& priceKey = std::nullopt);
    void selectDate();

signals:
    // The opening ended and the form shows its fields.
    void ready();

private:
    void build();
    void render();  // fields, rows and totals from the state
    void renderTotals();
    void setSaving(bool saving);

    std::optional<qint64> m_saleId;
    SaleFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    PickBox* m_customer = nullptr;
    PickBox* m_broker = nullptr;
    QComboBox* m_tier = nullptr;
    QLineEdit* m_invoiceNo = nullptr;
    DateField* m_date = nullptr;
    QCheckBox* m_gst = nullptr;
    ItemRowsEditor* m_items = nullptr;
    ChargesEditor* m_charges = nullptr;
    PaymentBlock* m_payment = nullptr;
    TotalsFooter* m_footer = nullptr;
};
