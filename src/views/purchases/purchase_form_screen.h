#pragma once

#include "services/database_handle.h"
#include "services/purchase_service.h"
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
class FormField;
class ItemRowsEditor;
class PaymentBlock;
class PickBox;
class QCheckBox;
class QLineEdit;
class TotalsFooter;

// What the purchase bill form holds and its rules, free of widgets.
class PurchaseFormScreenState {
public:
    // What the opening reads: the lists and, on edit, the stored bill.
    struct Loaded {
        Rows accounts, products, mandiCharges, freeSlips;
        std::optional<PurchaseService::StoredPurchase> purchase; // absent: new bill, or the stored bill is gone
        QString error; // a read failed; the lists hold what came before
    };
    // Reads in the opening's order; a failure stops the reading and is kept in `error`.
    static Loaded load(DatabaseHandle& db, std::optional<qint64> purchaseId);

    bool isLoading = true;
    bool isSaving = false;
    Rows accounts, products, mandiCharges, freeSlips;
    std::optional<qint64> selectedAccountId;
    std::optional<QString> selectedAccountName;
    std::optional<qint64> selectedSlipId;
    std::optional<QString> selectedSlipNo;
    std::optional<QString> selectedVehicleNo;
    QString invoiceNo;
    QDateTime selectedDate;
    bool isGstBill = false;
    PaymentFollower payment; // method, amount paid and whether it was typed
    QList<DocumentItemRow> items;
    QList<DocumentChargeRow> charges;
    DocumentTotals totals;

    PurchaseFormScreenState();

    // "Cash", "Bank" and "Credit" (shown as "Credit (Udhar)").
    static const QList<QPair<QString, QString>>& paymentMethods();

    // Takes the loaded lists; a new bill gets one empty line, an edit the stored bill.
    void apply(const Loaded& loaded, bool editing);

    void addItemRow();
    void removeItemRow(int index);
    void addChargeRow();
    // A read-only (advance) row stays.
    void removeChargeRow(int index);
    void calculateTotals(bool autoUpdatePayment = true);

    void setGstBill(bool on);
    void setDate(const QDate& date);
    // A supplier other than the one chosen takes the earlier supplier's
    // advance rows off the bill.
    void chooseSupplier(const QVariant& id, const QString& name);
    // Id, name, brand, unit and GST rate of the product; the rate from its
    // purchase price (else its last purchase rate above 0), the quantity stays.
    void chooseProduct(int index, const QVariant& id, const QString& name, const Row& product);
    void chooseCharge(int index, const Row& charge);
    // Links the slip; with item rows and a net weight, the first row's
    // quantity becomes the net weight. Answers the notice to show ("Net
    // Weight (1250.0) auto-filled."), or nothing.
    std::optional<QString> onSlipSelected(const QVariant& id, const QString& slipNo, const Row& slip);
    // The advance rows replace any earlier ones: principal, and interest when above 0.
    void applyAdvanceDeductions(double principal, double interest);
    void choosePaymentMethod(const QString& method);
    void typeAmountPaid(const QString& text);
    void typeQty(int index, const QString& text);
    void typeRate(int index, const QString& text);
    void typeChargeAmount(int index, const QString& text);

    // The slip field shows while a slip is free or linked.
    bool showsSlipField() const { return !freeSlips.isEmpty() || selectedSlipId.has_value(); }
    // "No Slip Linked" or "slip - vehicle".
    QString slipText() const;
    // The offer dialog's text for these sums.
    static QString advanceOfferText(double principal, double interest);

    PurchaseService::PurchaseEntry entry(std::optional<qint64> purchaseId) const;
    QString validationMessage() const;
    QString dateText() const;

private:
    void loadStored(const PurchaseService::StoredPurchase& stored);
    void dropAdvanceRows();
};

// The purchase bill form: new without a bill id, else the edit of a stored bill.
class PurchaseFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseFormScreen(std::optional<qint64> purchaseId = std::nullopt, QWidget* parent = nullptr);

    const std::optional<qint64>& purchaseId() const { return m_purchaseId; }
    const PurchaseFormScreenState& state() const { return m_state; }

    void initForm();
    void savePurchase();
    void openSearchableDropdown(const Rows& items,
                                std::function<void(const QVariant&, const QString&, const Row&)> onSelected,
                                const QString& title, const QString& displayKey = QStringLiteral("name"),
                                const std::optional<QString>& priceKey = std::nullopt);
    void selectDate();
    // Reads the supplier's active advances and, when they hold principal, offers to deduct them.
    void checkFarmerAdvances(qint64 accountId);

signals:
    // The opening ended and the form shows its fields.
    void ready();
    // The advance check ended (with or without an offer).
    void advancesChecked();

private:
    void build();
    void render();
    void renderTotals();
    void setSaving(bool saving);

    std::optional<qint64> m_purchaseId;
    PurchaseFormScreenState m_state;
    DocumentPages* m_pages = nullptr;
    PickBox* m_supplier = nullptr;
    QLineEdit* m_invoiceNo = nullptr;
    DateField* m_date = nullptr;
    FormField* m_slipField = nullptr;
    PickBox* m_slip = nullptr;
    QCheckBox* m_gst = nullptr;
    ItemRowsEditor* m_items = nullptr;
    ChargesEditor* m_charges = nullptr;
    PaymentBlock* m_payment = nullptr;
    TotalsFooter* m_footer = nullptr;
};
